// The frame that tells the session server the user's own presence.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kStatusFrameSize = 24;

enum StatusCode : uint16_t {
  kStatusCodeOnline = 0x0000,
  kStatusCodeAway = 0x0001,
  kStatusCodeNotAvailable = 0x0005,
  kStatusCodeInvisible = 0x0100,
};

// SNAC(01,1E) with the status TLV carrying `code`; sequence 0, stamped when it is sent.
void BuildStatusFrame(uint8_t frame[kStatusFrameSize], uint16_t code);
