// The reading of an offline message's date, from whole frames of any content.
#include <vector>

#include "protocol/snac_handlers.h"
#include "util/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 6 + 0xFFFF) return 0;
  std::vector<uint8_t> frame(data, data + size);
  PutBe16(frame.data() + kFlapLengthOffset, uint16_t(size - 6));
  int64_t seconds = -1;
  if (ReadOfflineMessageTime(FrameReader::OverFrame(frame.data(), frame.size()), &seconds)) {
    if (seconds < kEarliestTime || seconds > kLatestTime) __builtin_trap();
    if (SecondsOfCivilTime(CivilTimeOfSeconds(seconds)) != seconds) __builtin_trap();
  }
  return 0;
}
