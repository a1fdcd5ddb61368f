// Received messages, online and offline: the text for the conversation window, or an
// authorization request for the Authorization Request dialog.
#include "handlers/field_text.h"
#include "handlers/senders.h"
#include "handlers/snac_handlers.h"

namespace {

constexpr uint16_t kTlvPlainMessage = 0x0002;
constexpr uint16_t kTlvTypedMessage = 0x0005;
constexpr uint8_t kTypePlain = 1;
constexpr uint8_t kTypeAuthRequest = 6;
constexpr uint16_t kCharsetUcs2 = 0x0002;
constexpr size_t kTextCapacity = 1024;
constexpr size_t kSyntheticCapacity = 1024;

// Every 0x01 0x01 fragment of a plain message is one text, routed in order.
void RouteFragments(ProtocolContext& context, uint32_t sender, FrameReader value) {
  while (value.Remaining() > 0) {
    const uint8_t id = value.U8();
    const uint8_t version = value.U8();
    const uint16_t length = value.Be16();
    FrameReader data = value.Sub(length);
    if (!value.Ok()) return;  // a fragment running past the message ends the walk
    if (id != 1 || version != 1 || length < 4) continue;
    const uint16_t charset = data.Be16();
    data.Skip(2);  // character subset
    const size_t n = data.Remaining();
    const uint8_t* bytes = data.Take(n);
    char text[kTextCapacity];
    // Unicode-capable senders put UCS-2 here; taken as ANSI it would show as nothing.
    if (charset == kCharsetUcs2)
      ConvertUcs2BeToAnsi(bytes, n, text, sizeof text);
    else
      CopyField(text, sizeof text, bytes, n);
    RouteIcqMessage(context, kTypePlain, sender, text);
  }
}

// A typed message: 4 bytes Uin (the sender is the one of the SNAC), type, flags, length,
// then the NUL-terminated text.
void RouteTyped(ProtocolContext& context, uint32_t sender, FrameReader value) {
  value.Skip(4);
  const uint8_t type = value.U8();
  value.Skip(3);
  if (!value.Ok()) return;
  char text[kTextCapacity];
  CopyRestAsText(text, sizeof text, value);
  RouteIcqMessage(context, type, sender, text);
}

// The reason of a type-6 text: what follows its fifth 0xFE; empty when it has fewer.
const char* AuthReason(const char* text) {
  int separators = 0;
  for (const char* p = text; *p; ++p)
    if (uint8_t(*p) == 0xFE && ++separators == 5) return p + 1;
  return "";
}

// A frame image laid out like a received authorization request, so the dialog reads a
// request that came as a message exactly as it reads one that came as SNAC(13,19). Its FLAP
// length is its real length, so the dialog's reader sees all of it and nothing beyond.
void ShowAuthRequest(ProtocolContext& context, uint32_t sender, const char* text) {
  char digits[11];
  FormatDecimal(sender, digits);
  const size_t digitCount = TextLength(digits);
  const char* reason = AuthReason(text);
  const size_t room = kSyntheticCapacity - (16 + 1 + digitCount + 2 + 1);
  size_t reasonLength = TextLength(reason);
  if (reasonLength > room) reasonLength = room;

  uint8_t image[kSyntheticCapacity];
  FrameWriter w(image, sizeof image);
  w.StartSnac(0x0013, 0x0018, 0x00010018);
  w.U8(uint8_t(digitCount));
  w.Bytes(digits, digitCount);
  w.Be16(uint16_t(reasonLength + 1));
  w.Bytes(reason, reasonLength);
  w.U8(0);
  if (w.Finish() == 0) return;
  context.frontend.ShowAuthRequestDialog(image);
}

}  // namespace

void RouteIcqMessage(ProtocolContext& context, uint8_t type, uint32_t senderUin, const char* text) {
  if (type == kTypePlain)
    context.frontend.IncomingText(senderUin, text);
  else if (type == kTypeAuthRequest)
    ShowAuthRequest(context, senderUin, text);
}

void IncomingMessage(ProtocolContext& context, FrameReader frame) {
  char uinText[512];
  uint32_t sender;
  frame.Seek(26);
  if (!ReadUinText(frame, uinText, sizeof uinText, &sender)) return;
  // Warning level, then the sender's user-information TLVs, counted. They are skipped by
  // their count: servers put types 0x0002 and 0x0005 there too (account dates), which must
  // not be taken for the message.
  frame.Skip(2);
  for (uint16_t n = frame.Be16(); n > 0 && frame.Ok(); --n) {
    frame.Skip(2);
    frame.Skip(frame.Be16());
  }
  if (!frame.Ok()) return;
  while (frame.Ok() && frame.Remaining() > 0) {
    const uint16_t type = frame.Be16();
    const uint16_t length = frame.Be16();
    FrameReader value = frame.Sub(length);
    if (!frame.Ok()) return;
    if (type == kTlvPlainMessage) return RouteFragments(context, sender, value);
    if (type == kTlvTypedMessage) return RouteTyped(context, sender, value);
  }
}

void OfflineMessage(ProtocolContext& context, FrameReader frame) {
  frame.Seek(30);
  const uint32_t sender = frame.Le32();
  frame.Seek(40);
  const uint8_t type = frame.U8();
  frame.Seek(44);  // past flags and text length
  if (!frame.Ok()) return;
  char text[kTextCapacity];
  CopyRestAsText(text, sizeof text, frame);
  RouteIcqMessage(context, type, sender, text);
}

void OfflineMessagesEnd(ProtocolContext& context) { SendOfflineDelete(context.sink, OwnUin(context)); }
