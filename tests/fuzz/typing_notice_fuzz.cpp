// The reading of a received typing notice. The receive loop hands on only whole frames, so the
// input is made one: its FLAP length says how much follows the header.
#include <vector>

#include "protocol/typing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 6 + 0xFFFF) return 0;
  std::vector<uint8_t> frame(data, data + size);
  PutBe16(frame.data() + kFlapLengthOffset, uint16_t(size - 6));
  uint32_t uin = 0;
  TypingNotice notice = TypingNotice::kFinished;
  if (ReadTypingNotice(FrameReader::OverFrame(frame.data(), frame.size()), &uin, &notice)) {
    if (uin == 0) __builtin_trap();
    if (notice != TypingNotice::kBegun && notice != TypingNotice::kTyped && notice != TypingNotice::kFinished)
      __builtin_trap();
  }
  return 0;
}
