// The reading of received authorization requests and replies. The receive loop hands on only
// whole frames, so the input is made one: its FLAP length says how much follows the header.
#include <vector>

#include "protocol/auth_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 6 + 0xFFFF) return 0;
  std::vector<uint8_t> frame(data, data + size);
  frame[4] = uint8_t((size - 6) >> 8);
  frame[5] = uint8_t(size - 6);
  const uint8_t* begin = frame.data();
  const uint8_t* end = begin + frame.size();
  for (AuthNotice n : {ReadAuthRequest(begin), ReadAuthReply(begin)}) {
    auto inside = [&](const char* p, size_t len) {
      auto b = reinterpret_cast<const uint8_t*>(p);
      return len == 0 || (b >= begin && b + len <= end);
    };
    if (!inside(n.uinText, n.uinLength) || !inside(n.reason, n.reasonLength)) __builtin_trap();
  }
  return 0;
}
