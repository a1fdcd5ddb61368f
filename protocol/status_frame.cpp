// The status frame: a fixed image with only the sequence, the flags and the status word
// patched.
#include "protocol/status_frame.h"

#include <cstring>

#include "protocol/frame.h"

namespace {
constexpr uint8_t kStatusImage[kStatusFrameSize] = {
    0x2A, 0x02, 0x00, 0x00, 0x00, 0x12,              // FLAP, length 18
    0x00, 0x01, 0x00, 0x1E, 0x00, 0x00,              // SNAC(01,1E), flags 0
    0x00, 0x00, 0x00, 0x1E,                          // request id
    0x00, 0x06, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,  // TLV 6: status flags, status word
};
constexpr size_t kStatusFlagsOffset = 20;
constexpr size_t kStatusWordOffset = 22;
}  // namespace

void BuildStatusFrame(uint8_t frame[kStatusFrameSize], uint16_t flags, uint16_t word) {
  std::memcpy(frame, kStatusImage, kStatusFrameSize);
  PutBe16(frame + kStatusFlagsOffset, flags);
  PutBe16(frame + kStatusWordOffset, word);
}
