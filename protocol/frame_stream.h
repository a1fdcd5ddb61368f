// Cuts the session connection's byte stream into FLAP frames, however the reads split or
// join them, and hands on each complete channel-2 frame exactly once, in order, and the
// server's goodbye (a channel-4 frame), after which the stream ends.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

// Receives the frames the stream hands on. The frame lives until the call returns.
class FrameConsumer {
 public:
  // Returns false to stop the stream (the session is ending).
  virtual bool OnFrame(const uint8_t* frame, size_t size) = 0;
  // The server ends the connection with this channel-4 frame; nothing after it is read.
  virtual void OnGoodbye(const uint8_t* frame, size_t size) {
    (void)frame;
    (void)size;
  }

 protected:
  ~FrameConsumer() = default;
};

// The largest frame the header can describe.
constexpr size_t kMaxFrameSize = kFlapHeaderSize + 0xFFFF;

class FrameStream {
 public:
  // Takes the next `size` bytes of the stream. Whole frames inside them are handed on in
  // place; only a frame cut off at the end is copied, and is completed by later calls.
  // Frames of other channels (hellos of any length, keep-alives) are skipped. Returns false,
  // and takes nothing more, once the stream is out of step (a frame that does not start with
  // 0x2A), the server said goodbye, or the consumer stopped it.
  bool Feed(const uint8_t* data, size_t size, FrameConsumer& consumer);
  // Bytes of an incomplete frame held for the next call.
  size_t Held() const { return held_; }

 private:
  bool Deliver(const uint8_t* frame, size_t size, FrameConsumer& consumer);
  uint8_t pending_[kMaxFrameSize];
  size_t held_ = 0;
  bool ended_ = false;
};
