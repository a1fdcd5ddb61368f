// Where the receive loop hands the bytes of each received block: the whole frames in them go
// through the handlers (DispatchSnac), and what the handlers tell the windows is gathered as
// the block's events, for the loop to queue at the block's end.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "protocol/dispatch.h"
#include "protocol/frame_stream.h"
#include "protocol/login.h"
#include "protocol/session_events.h"

// Takes a frame in the handlers' place: tests that look at the frames a session hands on.
using FrameHandler = void (*)(Frontend& frontend, const uint8_t* frame, size_t size);

class BlockDispatcher final : public FrameConsumer {
 public:
  // The handlers work with `context`'s sink, settings and state (its front end is this
  // dispatcher's own); `handler`, when not null, takes the frames instead. Once `stopped`
  // holds (the user went offline), no frame is handed on and the stream stops.
  BlockDispatcher(FrameSink& sink, const Settings& settings, ProtocolState& state, uint32_t session,
                  FrameHandler handler, const std::atomic<bool>& stopped)
      : frontend_(events_, session),
        context_{sink, frontend_, settings, state},
        handler_(handler),
        stopped_(stopped) {}

  // (Inline, so the class has no key function: the tests, built with type information, find
  // its tables in their own objects.)
  bool OnFrame(const uint8_t* frame, size_t size) override {
    if (stopped_.load()) return false;  // offline: the rest of the block is stale
    if (handler_)
      handler_(frontend_, frame, size);
    else
      DispatchSnac(context_, frame, size);
    return true;
  }
  void OnGoodbye(const uint8_t* frame, size_t size) override {
    saidGoodbye_ = true;
    goodbyeCode_ = GoodbyeCode(frame, size);
  }

  // The events of the frames handed on since the last time they were taken.
  EventChain& Events() { return events_; }
  // Whether a sign-on completed; whether the server said goodbye, and with which code.
  bool SignedOn() const { return frontend_.SignedOn(); }
  bool SaidGoodbye() const { return saidGoodbye_; }
  uint16_t GoodbyeCodeGiven() const { return goodbyeCode_; }

 private:
  EventChain events_;
  EventFrontend frontend_;
  ProtocolContext context_;
  FrameHandler handler_;
  const std::atomic<bool>& stopped_;
  bool saidGoodbye_ = false;
  uint16_t goodbyeCode_ = 0;
};
