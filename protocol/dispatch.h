// The one entry point for everything the session server says.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "protocol/frontend.h"
#include "protocol/protocol_state.h"
#include "protocol/settings.h"

// What the handlers work with; tests build a fresh one with recording fakes.
struct ProtocolContext {
  FrameSink& sink;
  Frontend& frontend;
  const Settings& settings;
  ProtocolState& state;
};

// One complete channel-2 frame: `size` bytes held from its FLAP marker (at least 6 + FLAP
// length when the receive loop hands it on). Never reads past 6 + FLAP length or `size`.
void DispatchSnac(ProtocolContext& context, const uint8_t* frame, size_t size);
