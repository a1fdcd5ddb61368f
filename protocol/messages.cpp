// Received messages, online and offline: the text for the conversation window (with the time
// an offline one was sent), or an authorization request for the Authorization Request dialog;
// and the typing notices that come with a conversation.
#include <cstring>

#include "protocol/field_text.h"
#include "protocol/senders.h"
#include "protocol/snac_handlers.h"
#include "protocol/typing.h"
#include "util/calendar.h"
#include "util/received_wide.h"

namespace {

constexpr uint16_t kChannelPlain = 1;
constexpr uint16_t kChannelTyped = 4;
constexpr uint16_t kTlvPlainMessage = 0x0002;
constexpr uint16_t kTlvTypedMessage = 0x0005;
constexpr uint8_t kTypePlain = 1;
constexpr uint8_t kTypeAuthRequest = 6;
// The message channel, after the SNAC data's 8-byte cookie.
constexpr size_t kIcbmChannelOffset = kSnacDataOffset + 8;
// An offline message in its meta reply: the sender's Uin, then year, month, day, hour and
// minute, the message type, its flags, the text's length, and the text.
constexpr size_t kOfflineSenderOffset = 30;
constexpr size_t kOfflineDateOffset = 34;
constexpr size_t kOfflineTypeOffset = 40;
constexpr size_t kOfflineTextOffset = 44;
// The image's head, the Uin's length byte and at most 10 digits, the reason's length word
// and the reason's NUL.
constexpr size_t kSyntheticOverhead = kSnacDataOffset + 1 + (kDecimalTextSize - 1) + 2 + 1;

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
    RouteIcqMessage(context, kTypePlain, sender, charset, data.Take(n), n);
  }
}

// A typed message: 4 bytes Uin (the sender is the one of the SNAC), type, flags, length,
// then the NUL-terminated text.
void RouteTyped(ProtocolContext& context, uint32_t sender, FrameReader value) {
  value.Skip(4);
  const uint8_t type = value.U8();
  value.Skip(3);
  if (!value.Ok()) return;
  const size_t n = value.Remaining();
  RouteIcqMessage(context, type, sender, kCharsetAscii, value.Take(n), n);
}

// The reason of a type-6 text (n bytes, or fewer up to a NUL): what follows its fifth 0xFE;
// empty when it has fewer. Its length goes to *length.
const uint8_t* AuthReason(const uint8_t* text, size_t n, size_t* length) {
  if (const void* nul = n ? std::memchr(text, 0, n) : nullptr)
    n = size_t(static_cast<const uint8_t*>(nul) - text);
  int separators = 0;
  for (size_t i = 0; i < n; ++i)
    if (text[i] == 0xFE && ++separators == 5) {
      *length = n - i - 1;
      return text + i + 1;
    }
  *length = 0;
  return text + n;
}

// A frame image laid out like a received authorization request, so the dialog reads a
// request that came as a message exactly as it reads one that came as SNAC(13,19), reason
// bytes as they came. Its FLAP length is its real length, so the dialog's reader sees all of
// it and nothing beyond.
void ShowAuthRequest(ProtocolContext& context, uint32_t sender, const uint8_t* text, size_t n) {
  size_t reasonLength;
  const uint8_t* reason = AuthReason(text, n, &reasonLength);
  // The reason came in a frame, so it always fits the image's 16-bit lengths; the cut only
  // keeps that true for any caller.
  constexpr size_t kMostReason = 0xFFFF + kFlapHeaderSize - kSyntheticOverhead;
  if (reasonLength > kMostReason) reasonLength = kMostReason;

  const size_t capacity = kSyntheticOverhead + reasonLength;
  uint8_t* image = new uint8_t[capacity];
  FrameWriter w(image, capacity);
  w.StartSnac(kFamilySsi, kSsiAuthRequestSend, 0x00010018);
  w.UinText(sender);
  w.Be16(uint16_t(reasonLength + 1));
  w.Bytes(reason, reasonLength);
  w.U8(0);
  if (w.Finish() != 0) context.frontend.OnAuthRequestMessage(image);
  delete[] image;
}

}  // namespace

void RouteIcqMessage(ProtocolContext& context, uint8_t type, uint32_t senderUin, uint16_t charset,
                     const uint8_t* text, size_t size, int64_t sentTime) {
  if (type == kTypePlain) {
    const ReceivedWideText shown(charset, text, size);
    context.frontend.OnText(senderUin, shown.Text(), sentTime);
  } else if (type == kTypeAuthRequest) {
    ShowAuthRequest(context, senderUin, text, size);
  }
}

void IncomingMessage(ProtocolContext& context, FrameReader frame) {
  uint32_t sender;
  frame.Seek(kIcbmChannelOffset);
  const uint16_t channel = frame.Be16();
  // Only channel 1 carries plain texts and channel 4 typed messages; the others (rendezvous
  // data on channel 2 among them) hold bytes that are not a message.
  uint16_t wanted;
  if (channel == kChannelPlain)
    wanted = kTlvPlainMessage;
  else if (channel == kChannelTyped)
    wanted = kTlvTypedMessage;
  else
    return;
  // A sender that is not a Uin (a screen name of a network joined to this one) has no
  // conversation here to go to: its text is dropped rather than put under a number it aliases.
  if (!ReadUin(frame, &sender)) return;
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
    if (type != wanted) continue;
    if (type == kTlvPlainMessage) return RouteFragments(context, sender, value);
    return RouteTyped(context, sender, value);
  }
}

void OfflineMessage(ProtocolContext& context, FrameReader frame) {
  // A record whose date fields are no date still carries its text: it is shown as come now.
  int64_t sentTime = 0;
  if (!ReadOfflineMessageTime(frame, &sentTime)) sentTime = 0;
  frame.Seek(kOfflineSenderOffset);
  const uint32_t sender = frame.Le32();
  frame.Seek(kOfflineTypeOffset);
  const uint8_t type = frame.U8();
  frame.Seek(kOfflineTextOffset);
  if (!frame.Ok()) return;
  const size_t n = frame.Remaining();
  RouteIcqMessage(context, type, sender, kCharsetAscii, frame.Take(n), n, sentTime);
}

bool ReadOfflineMessageTime(FrameReader frame, int64_t* utcSeconds) {
  frame.Seek(kOfflineDateOffset);
  CivilTime sent{};
  sent.year = frame.Le16();
  sent.month = frame.U8();
  sent.day = frame.U8();
  sent.hour = frame.U8();
  sent.minute = frame.U8();
  if (!frame.Ok() || !IsValidCivilTime(sent)) return false;
  *utcSeconds = SecondsOfCivilTime(sent);
  return true;
}

void OfflineMessagesEnd(ProtocolContext& context) { SendOfflineDelete(context.sink, OwnUin(context)); }

void TypingNoticeReceived(ProtocolContext& context, FrameReader frame) {
  uint32_t uin;
  TypingNotice notice;
  if (ReadTypingNotice(frame, &uin, &notice)) context.frontend.OnTypingNotice(uin, notice);
}
