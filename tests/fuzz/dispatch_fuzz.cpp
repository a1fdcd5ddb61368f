// DispatchSnac with every handler behind it, fed one frame per input through the recording
// sink and fake front end of the unit tests. The first input byte picks what the next
// short-information reply is for, so all three of its paths are reached.
#include <cstring>
#include <vector>

#include "protocol/dispatch.h"
#include "tests/native/protocol_fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const uint32_t kTargets[] = {0, 1, 20002, 4294967295u};
  uint32_t target = kTargets[data[0] % 4];
  bool fixLength = data[0] & 4;
  ++data;
  --size;

  // An exactly sized block, so a read past its end is caught. With fixLength the FLAP length
  // is made to fit, as the receive loop guarantees; otherwise it may lie.
  std::vector<uint8_t> frame(data, data + size);
  if (fixLength && size >= 6 && size - 6 <= 0xFFFF) {
    frame[4] = uint8_t((size - 6) >> 8);
    frame[5] = uint8_t(size - 6);
  }
  RecordingSink sink;
  FakeFrontend frontend;
  Settings settings = {};
  std::strcpy(settings.OwnUinText, "10001");
  ProtocolState state;
  state.ShortInfoTarget = target;
  ProtocolContext context{sink, frontend, settings, state};
  DispatchSnac(context, frame.data(), frame.size());
  if (state.OwnNickname[kOwnNicknameCapacity - 1] != 0) __builtin_trap();
  return 0;
}
