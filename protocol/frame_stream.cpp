// Stream reassembly for the receive loop.
#include "protocol/frame_stream.h"

#include <cstring>

bool FrameStream::Deliver(const uint8_t* frame, size_t size, FrameConsumer& consumer) {
  if (frame[1] == kChannelEnd) {
    ended_ = true;
    consumer.OnGoodbye(frame, size);
    return false;
  }
  if (frame[1] != kChannelSnac) return true;  // hellos, keep-alives: not for the handlers
  if (!consumer.OnFrame(frame, size)) ended_ = true;
  return !ended_;
}

bool FrameStream::Feed(const uint8_t* data, size_t size, FrameConsumer& consumer) {
  if (ended_) return false;

  // First complete the frame held from earlier reads, if any.
  while (held_ > 0 && size > 0) {
    size_t want = held_ < kFlapHeaderSize ? kFlapHeaderSize : FlapFrameSize(pending_);
    size_t take = want - held_ < size ? want - held_ : size;
    std::memcpy(pending_ + held_, data, take);
    held_ += take;
    data += take;
    size -= take;
    if (held_ >= kFlapHeaderSize && held_ == FlapFrameSize(pending_)) {
      held_ = 0;
      if (!Deliver(pending_, FlapFrameSize(pending_), consumer)) return false;
    }
  }

  // Then walk the frames that lie whole in this read, without copying them.
  while (size > 0) {
    if (data[0] != kFlapMarker) {
      ended_ = true;  // out of step: nothing after this can be trusted to be a frame
      return false;
    }
    if (size < kFlapHeaderSize || size < FlapFrameSize(data)) {
      std::memcpy(pending_, data, size);
      held_ = size;
      return true;
    }
    size_t whole = FlapFrameSize(data);
    if (!Deliver(data, whole, consumer)) return false;
    data += whole;
    size -= whole;
  }
  return true;
}
