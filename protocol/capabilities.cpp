// Reading a contact's capability list.
#include "protocol/capabilities.h"

#include <cstring>

bool HasUtf8Capability(FrameReader list) {
  // Checking the room before each Take keeps every comparison on 16 whole bytes; 40 bytes give
  // two.
  while (list.Remaining() >= kCapabilitySize) {
    const uint8_t* value = list.Take(kCapabilitySize);
    if (std::memcmp(value, kCapabilityUtf8, kCapabilitySize) == 0) return true;
  }
  return false;
}
