// Builders of the sent authorization frames and the bounded reading of the received ones.
#include "protocol/auth_frames.h"

#include "protocol/frame.h"

namespace {

// SNAC(13,xx) with request id 00 01 00 xx, the Uin as a byte-counted decimal text, then `tail`.
size_t BuildUinFrame(uint8_t* out, size_t capacity, uint16_t subtype, uint32_t uin, const uint8_t* tail,
                     size_t tailSize) {
  FrameWriter w(out, capacity);
  w.StartSnac(kFamilySsi, subtype, 0x00010000u | subtype);
  w.UinText(uin);
  w.Bytes(tail, tailSize);
  return w.Finish();
}

// Takes up to `wanted` bytes: a length that claims more than the frame holds gets what is there.
const char* TakeUpTo(FrameReader& r, size_t wanted, size_t& got) {
  got = wanted < r.Remaining() ? wanted : r.Remaining();
  return reinterpret_cast<const char*>(r.Take(got));
}

AuthNotice ReadNotice(const uint8_t* frame, bool hasGrantByte) {
  AuthNotice notice;
  FrameReader r = FrameReader::OverFrame(frame, FlapFrameSize(frame));
  r.Seek(kSnacFlagsOffset);
  uint16_t flags = r.Be16();
  r.Seek(kSnacDataOffset);
  if (flags & kSnacFlagOptionalBlock) {
    size_t skipped;
    TakeUpTo(r, r.Be16(), skipped);
  }
  size_t n;
  const char* uin = TakeUpTo(r, r.U8(), n);
  if (!r.Ok()) return notice;
  notice.uinText = uin;
  notice.uinLength = n;
  if (hasGrantByte) notice.granted = r.U8() == 1;
  size_t length;
  const char* reason = TakeUpTo(r, r.Be16(), length);
  if (!r.Ok()) return notice;
  notice.reason = reason;
  notice.reasonLength = length;
  return notice;
}

}  // namespace

size_t BuildFutureAuthFrame(uint8_t* out, size_t capacity, uint32_t uin) {
  static constexpr uint8_t kNoReason[] = {0x00, 0x00};
  return BuildUinFrame(out, capacity, kSsiFutureAuthGrant, uin, kNoReason, sizeof kNoReason);
}

size_t BuildAuthRequestFrame(uint8_t* out, size_t capacity, uint32_t uin) {
  static constexpr uint8_t kNoText[] = {0x00, 0x00, 0x00, 0x00};
  return BuildUinFrame(out, capacity, kSsiAuthRequestSend, uin, kNoText, sizeof kNoText);
}

size_t BuildAuthReplyFrame(uint8_t* out, size_t capacity, uint32_t uin, bool grant) {
  const uint8_t tail[] = {uint8_t(grant ? 1 : 0), 0x00, 0x00, 0x00, 0x00};
  return BuildUinFrame(out, capacity, kSsiAuthReplySend, uin, tail, sizeof tail);
}

AuthNotice ReadAuthRequest(const uint8_t* frame) { return ReadNotice(frame, false); }
AuthNotice ReadAuthReply(const uint8_t* frame) { return ReadNotice(frame, true); }
