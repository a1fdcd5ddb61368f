// A contact's capability list from the server: read only within its bytes, whatever their
// length.
#include <cstring>

#include "protocol/capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool found = HasUtf8Capability(FrameReader(data, size));
  // The answer is the list's own: a whole value equal to the capability, at a value's edge.
  bool expected = false;
  for (size_t at = 0; at + kCapabilitySize <= size; at += kCapabilitySize)
    expected = expected || std::memcmp(data + at, kCapabilityUtf8, kCapabilitySize) == 0;
  if (found != expected) __builtin_trap();
  return 0;
}
