// The MessageFrame layout and the cutting of long texts into frames.
#include "protocol/message_frame.h"

namespace {
// The same cookie in every message: the server only needs it to pair acknowledgements, and
// this program does not look at them.
constexpr uint8_t kCookie[8] = {0x0F, 0x6F, 0x36, 0x00, 0xFF, 0x0A, 0x00, 0x00};
constexpr uint32_t kRequestId = 0x00010006;
}  // namespace

size_t BuildMessageFrame(uint8_t* buffer, size_t capacity, uint32_t uin, const char* text, size_t length) {
  if (length == 0 || length > kMessageTextMax) return 0;
  FrameWriter w(buffer, capacity);
  w.StartSnac(kFamilyIcbm, kIcbmSendMessage, kRequestId);
  w.Bytes(kCookie, sizeof kCookie);
  w.Be16(0x0001);  // message channel 1: plain text
  w.UinText(uin);
  w.Be16(0x0002);  // TLV 2: message data
  w.Be16(uint16_t(length + 13));
  w.U8(0x05);  // capabilities fragment
  w.U8(0x01);
  w.Be16(0x0001);
  w.U8(0x01);
  w.U8(0x01);  // text fragment
  w.U8(0x01);
  w.Be16(uint16_t(length + 4));
  w.Be16(0x0000);  // character set
  w.Be16(0x0000);  // character subset
  w.Bytes(text, length);
  w.Be32(0x00030000);  // TLV 3, empty: ask for an acknowledgement
  w.Be32(0x00060000);  // TLV 6, empty: store it while the partner is offline
  return w.Finish();
}

size_t MessagePieceLength(const char* text, size_t length, LeadBytePredicate isLeadByte) {
  if (length <= kMessageTextMax) return length;
  // Walk whole characters so the cut never lands between a lead byte and its trail byte.
  size_t cut = 0;
  while (cut < length) {
    const size_t step =
        isLeadByte && isLeadByte(static_cast<unsigned char>(text[cut])) && cut + 1 < length ? 2 : 1;
    if (cut + step > kMessageTextMax) break;
    cut += step;
  }
  // A line break is one CR LF pair; keep it in one frame.
  if (cut > 1 && text[cut - 1] == '\r' && text[cut] == '\n') --cut;
  return cut;
}

size_t SendMessageText(FrameSink& sink, uint32_t uin, const char* text, size_t length,
                       LeadBytePredicate isLeadByte) {
  uint8_t frame[kMessageFrameMax];
  size_t sent = 0;
  while (sent < length) {
    const size_t piece = MessagePieceLength(text + sent, length - sent, isLeadByte);
    const size_t size = BuildMessageFrame(frame, sizeof frame, uin, text + sent, piece);
    if (size == 0) break;
    if (!sink.SendFrame(frame, size)) break;
    sent += piece;
  }
  return sent;
}
