// Senders of the handlers' fixed frames: copy the image, patch it, stamp it, send it.
#include "protocol/senders.h"

#include <cstring>

#include "protocol/templates.h"
#include "util/text.h"

namespace {

// Each request starts as a constant image, is copied to the stack so that the image stays
// unpatched for the next call, gets its Uins written in little-endian order and leaves through
// StampAndSend. The add-item frame varies in length, so it is only built here, into the caller's
// buffer, and its caller sends it.
template <size_t N>
void SendWithOwnUin(FrameSink& sink, const uint8_t (&image)[N], uint32_t ownUin) {
  uint8_t frame[N];
  std::memcpy(frame, image, N);
  PutLe32(frame + kMetaOwnUinOffset, ownUin);
  StampAndSend(sink, frame, N);
}

}  // namespace

bool StampAndSend(FrameSink& sink, uint8_t* frame, size_t size) { return sink.SendFrame(frame, size); }

bool SendEditBegin(FrameSink& sink) { return SendImage(sink, kEditBeginFrame); }
bool SendEditEnd(FrameSink& sink) { return SendImage(sink, kEditEndFrame); }

bool SendShortInfoRequest(FrameSink& sink, uint32_t ownUin, uint32_t targetUin) {
  uint8_t frame[sizeof kShortInfoRequestFrame];
  std::memcpy(frame, kShortInfoRequestFrame, sizeof frame);
  PutLe32(frame + kMetaOwnUinOffset, ownUin);
  PutLe32(frame + kShortInfoTargetOffset, targetUin);
  return StampAndSend(sink, frame, sizeof frame);
}

void SendOfflineRequest(FrameSink& sink, uint32_t ownUin) {
  SendWithOwnUin(sink, kOfflineRequestFrame, ownUin);
}

void SendOfflineDelete(FrameSink& sink, uint32_t ownUin) {
  SendWithOwnUin(sink, kOfflineDeleteFrame, ownUin);
}

size_t BuildAddItemFrame(uint8_t* out, size_t capacity, const char* uinText, const uint8_t itemIds[4],
                         const char* nickname, const uint8_t* extraTlvs, size_t extraSize) {
  const size_t nameLength = TextLength(uinText);
  const size_t nickLength = TextLength(nickname);
  // The 4 is the nickname TLV's own type and length words: a 5-byte nickname without extras makes
  // a block of 9, an empty one still makes 4.
  const size_t block = 4 + nickLength + extraSize;
  // These lengths go out as 16-bit words; a larger one is refused here, before the casts below
  // could cut it.
  if (nameLength > 0xFFFF || nickLength > 0xFFFF || block > 0xFFFF) return 0;
  FrameWriter w(out, capacity);
  w.StartFrom(kAddItemFrameHead, sizeof kAddItemFrameHead);
  w.Be16(uint16_t(nameLength));
  w.Bytes(uinText, nameLength);
  w.Bytes(itemIds, 4);
  w.Be16(0x0000);  // buddy
  w.Be16(uint16_t(block));
  w.Tlv(0x0131, nickname, nickLength);
  if (extraSize) w.Bytes(extraTlvs, extraSize);
  return w.Finish();
}
