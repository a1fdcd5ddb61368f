// The receive stream fed arbitrary bytes in arbitrary chunks, and well-formed streams checked:
// every channel-2 frame comes out once, whole and in order, however the reads cut it.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "protocol/frame_stream.h"

namespace {

struct Recorder : FrameConsumer {
  std::vector<std::vector<uint8_t>> frames;
  bool OnFrame(const uint8_t* frame, size_t size) override {
    frames.emplace_back(frame, frame + size);
    return true;
  }
};

// Feeds `stream` in chunks whose sizes come from `cuts` (cycled).
void FeedInChunks(FrameStream& stream, const std::vector<uint8_t>& bytes, const uint8_t* cuts, size_t ncuts,
                  Recorder& out) {
  size_t at = 0, k = 0;
  while (at < bytes.size()) {
    size_t n = ncuts ? 1 + cuts[k++ % ncuts] * 7 : bytes.size();
    if (n > bytes.size() - at) n = bytes.size() - at;
    if (!stream.Feed(bytes.data() + at, n, out)) break;
    at += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t ncuts = data[0] % 16;
  if (ncuts > size - 1) ncuts = size - 1;
  const uint8_t* cuts = data + 1;
  const uint8_t* body = data + 1 + ncuts;
  size_t nbody = size - 1 - ncuts;

  // Arbitrary bytes: whatever comes out must be a frame that lies within what went in.
  {
    static FrameStream stream;  // large; one per process, reset by a fresh object below
    stream = FrameStream();
    Recorder out;
    FeedInChunks(stream, std::vector<uint8_t>(body, body + nbody), cuts, ncuts, out);
    for (auto& f : out.frames) {
      if (f.size() < 6 || f[0] != 0x2A || f[1] != 2 || f.size() != 6u + (f[4] << 8 | f[5])) abort();
    }
  }

  // A well-formed stream made from the body: each record is a channel byte and a length byte,
  // then that many payload bytes taken from the body; it ends at the first goodbye.
  std::vector<uint8_t> stream_bytes;
  std::vector<std::vector<uint8_t>> expected;
  size_t at = 0;
  while (at + 2 <= nbody) {
    uint8_t channel = uint8_t(1 + body[at] % 5);
    size_t len = body[at + 1];
    at += 2;
    if (len > nbody - at) len = nbody - at;
    std::vector<uint8_t> frame = {0x2A, channel, 0, 0, uint8_t(len >> 8), uint8_t(len)};
    frame.insert(frame.end(), body + at, body + at + len);
    at += len;
    stream_bytes.insert(stream_bytes.end(), frame.begin(), frame.end());
    if (channel == 2) expected.push_back(frame);
    if (channel == 4) break;  // the server's goodbye: the stream ends with it
  }
  static FrameStream stream;
  stream = FrameStream();
  Recorder out;
  FeedInChunks(stream, stream_bytes, cuts, ncuts, out);
  if (out.frames != expected) abort();
  return 0;
}
