// The MessageFrame layout and the cutting of long texts into frames.
#include "protocol/message_frame.h"

#include <memory>

#include "util/charset.h"
#include "util/outgoing_text.h"

namespace {
// The same cookie in every message: the server only needs it to pair acknowledgements, and
// this program does not look at them.
constexpr uint8_t kCookie[8] = {0x0F, 0x6F, 0x36, 0x00, 0xFF, 0x0A, 0x00, 0x00};
constexpr uint32_t kRequestId = 0x00010006;
}  // namespace

size_t BuildMessageFrame(uint8_t* buffer, size_t capacity, uint32_t uin, uint16_t charset,
                         const uint8_t* bytes, size_t length) {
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
  w.Be16(charset);
  w.Be16(0x0000);  // character subset
  w.Bytes(bytes, length);
  w.Be32(0x00030000);  // TLV 3, empty: ask for an acknowledgement
  w.Be32(0x00060000);  // TLV 6, empty: store it while the partner is offline
  return w.Finish();
}

namespace {

// The text's characters as the cut sees them: UCS-2 in big-endian units, others in bytes.
struct TextUnits {
  uint16_t charset;
  const uint8_t* bytes;
  size_t length;
  LeadBytePredicate isLeadByte;

  bool Ucs2() const { return charset == kCharsetUcs2; }
  size_t UnitSize() const { return Ucs2() ? 2 : 1; }
  uint16_t At(size_t offset) const { return Ucs2() ? GetBe16(bytes + offset) : bytes[offset]; }
  // The bytes of the character at offset (past the end of a cut-short text: more than remain).
  size_t CharacterSize(size_t offset) const {
    if (Ucs2()) {
      if (length - offset < 2) return 2;
      const uint16_t unit = At(offset);
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && length - offset >= 4 &&
                        At(offset + 2) >= 0xDC00 && At(offset + 2) <= 0xDFFF;
      return pair ? 4 : 2;
    }
    return isLeadByte && isLeadByte(bytes[offset]) && offset + 1 < length ? 2 : 1;
  }
};

}  // namespace

size_t MessagePieceLength(uint16_t charset, const uint8_t* bytes, size_t length,
                          LeadBytePredicate isLeadByte) {
  const TextUnits text{charset, bytes, length, isLeadByte};
  if (length <= kMessageTextMax && length % text.UnitSize() == 0) return length;
  // Walk whole characters to the limit, remembering where the last space ended.
  size_t cut = 0;
  size_t afterSpace = 0;
  while (cut < length) {
    const size_t step = text.CharacterSize(cut);
    if (step > length - cut || cut + step > kMessageTextMax) break;
    const bool space = step == text.UnitSize() && text.At(cut) == ' ';
    cut += step;
    if (space) afterSpace = cut;
  }
  if (cut == length) return cut;
  // At a space the word after it starts the next piece whole, and the space stays here.
  if (afterSpace) return afterSpace;
  // A line break is one CR LF pair; keep it in one frame.
  const size_t unit = text.UnitSize();
  if (cut > unit && length - cut >= unit && text.At(cut - unit) == '\r' && text.At(cut) == '\n') cut -= unit;
  return cut;
}

bool BuildMessageFrames(Growable<uint8_t, 1024>& frames, uint32_t uin, uint16_t charset, const uint8_t* bytes,
                        size_t length, LeadBytePredicate isLeadByte) {
  const size_t before = frames.Count();
  uint8_t frame[kMessageFrameMax];
  for (size_t at = 0; at < length;) {
    const size_t piece = MessagePieceLength(charset, bytes + at, length - at, isLeadByte);
    const size_t size = BuildMessageFrame(frame, sizeof frame, uin, charset, bytes + at, piece);
    if (size == 0 || !frames.Append(frame, size)) {
      frames.Truncate(before);
      return false;
    }
    at += piece;
  }
  return frames.Count() > before;
}

bool SendWideMessageText(FrameSink& sink, uint32_t uin, const char16_t* text, size_t n, bool contactTakesUcs2,
                         const SendReceipt* receipt, LeadBytePredicate isLeadByte) {
  if (n == 0) return true;
  std::unique_ptr<uint8_t[]> encoded(new uint8_t[MessageBytesRoom(n)]);
  uint16_t charset;
  const size_t size = EncodeMessageText(text, n, contactTakesUcs2, encoded.get(), &charset);
  Growable<uint8_t, 1024> frames;
  if (!BuildMessageFrames(frames, uin, charset, encoded.get(), size, isLeadByte)) return false;
  return sink.SendFrames(frames.Items(), frames.Count(), receipt);
}
