// The frame that tells the session server the user's own presence.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/protocol_state.h"

constexpr size_t kStatusFrameSize = 24;

// SNAC(01,1E) with the status TLV carrying `code`; sequence 0, stamped when it is sent.
void BuildStatusFrame(uint8_t frame[kStatusFrameSize], uint16_t code);
