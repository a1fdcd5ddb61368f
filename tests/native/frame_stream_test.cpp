// Reassembly of the session byte stream: whatever way the reads cut or join the frames, each
// channel-2 frame is handed on once, whole and in order.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "protocol/frame_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t channel, size_t payload, uint8_t fill) {
  Bytes f = {0x2A, channel, 0, 0, uint8_t(payload >> 8), uint8_t(payload)};
  for (size_t i = 0; i < payload; ++i) f.push_back(uint8_t(fill + i));
  return f;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Recorder : FrameConsumer {
  std::vector<Bytes> frames;
  size_t stopAfter = SIZE_MAX;
  bool OnFrame(const uint8_t* frame, size_t size) override {
    frames.emplace_back(frame, frame + size);
    return frames.size() < stopAfter;
  }
};

// The stream object holds a full-size frame buffer: keep it off the test's stack.
struct Fixture {
  std::unique_ptr<FrameStream> stream = std::make_unique<FrameStream>();
  Recorder out;
  bool Feed(const Bytes& b) { return stream->Feed(b.data(), b.size(), out); }
  bool Feed(const Bytes& b, size_t from, size_t to) { return stream->Feed(b.data() + from, to - from, out); }
};

}  // namespace

TEST(FrameStream, ThreeFramesInOneRead) {
  Fixture t;
  Bytes a = Frame(2, 10, 1), b = Frame(2, 0, 0), c = Frame(2, 300, 9);
  EXPECT_TRUE(t.Feed(Join({a, b, c})));
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{a, b, c}));
  EXPECT_EQ(t.stream->Held(), 0u);
}

TEST(FrameStream, AFrameInTwoReadsIsHandedOnOnceAfterTheSecond) {
  Fixture t;
  Bytes f = Frame(2, 300, 3);  // 306 bytes
  t.Feed(f, 0, 100);
  EXPECT_TRUE(t.out.frames.empty());
  EXPECT_EQ(t.stream->Held(), 100u);
  t.Feed(f, 100, 306);
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{f}));
}

TEST(FrameStream, TheLastByteCompletesTheFrame) {
  Fixture t;
  Bytes f = Frame(2, 40, 3);
  t.Feed(f, 0, f.size() - 1);  // total = 5 + length
  EXPECT_TRUE(t.out.frames.empty());
  t.Feed(f, f.size() - 1, f.size());
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{f}));
}

TEST(FrameStream, APartialHeaderIsHeld) {
  Fixture t;
  Bytes f = Frame(2, 8, 3);
  EXPECT_TRUE(t.Feed(f, 0, 4));
  EXPECT_TRUE(t.out.frames.empty());
  EXPECT_EQ(t.stream->Held(), 4u);
  t.Feed(f, 4, 5);  // still no length
  t.Feed(f, 5, f.size());
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{f}));
}

TEST(FrameStream, OtherChannelsAreSkippedAndTheWalkGoesOn) {
  Fixture t;
  Bytes a = Frame(2, 12, 1), keepAlive = Frame(5, 0, 0), hello = Frame(1, 4, 0), longHello = Frame(1, 600, 0),
        b = Frame(2, 20, 7);
  EXPECT_TRUE(t.Feed(Join({a, keepAlive, b, hello, a, longHello, b})));
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{a, b, a, b}));
}

TEST(FrameStream, AStreamOutOfStepEndsIt) {
  Fixture t;
  Bytes a = Frame(2, 4, 1);
  Bytes bad = Join({a, Bytes{0x00, 0x2A}, a});
  EXPECT_FALSE(t.Feed(bad));
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{a}));
  EXPECT_FALSE(t.Feed(a));  // nothing more is taken
  EXPECT_EQ(t.out.frames.size(), 1u);

  Fixture first;  // also when the very first byte of a read is wrong
  EXPECT_FALSE(first.Feed(Bytes{0x2B, 2, 0, 0, 0, 0}));
  EXPECT_TRUE(first.out.frames.empty());
}

TEST(FrameStream, TheConsumerCanStopTheWalk) {
  Fixture t;
  t.out.stopAfter = 2;
  Bytes a = Frame(2, 4, 1), b = Frame(2, 5, 2), c = Frame(2, 6, 3);
  EXPECT_FALSE(t.Feed(Join({a, b, c})));
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{a, b}));
  EXPECT_FALSE(t.Feed(c));
  EXPECT_EQ(t.out.frames.size(), 2u);
}

TEST(FrameStream, TheLargestFrameFitsWhenSplit) {
  Fixture t;
  Bytes big = Frame(2, 0xFFFF, 0);
  Bytes after = Frame(2, 3, 1);
  Bytes all = Join({big, after});
  t.Feed(all, 0, 7);
  t.Feed(all, 7, 0x8000);
  t.Feed(all, 0x8000, all.size());
  EXPECT_EQ(t.out.frames, (std::vector<Bytes>{big, after}));
}

namespace {

// A stream as a session server sends it: frames of many sizes, channel-2 ones among others.
Bytes RecordedStream() {
  return Join({Frame(2, 14, 0), Frame(2, 0, 0), Frame(5, 0, 0), Frame(2, 300, 0x10), Frame(2, 1, 0xAB),
               Frame(1, 3, 0), Frame(2, 250, 0x33), Frame(2, 5, 0x2A)});
}

std::vector<Bytes> ExpectedFrames() {
  return {Frame(2, 14, 0),   Frame(2, 0, 0),      Frame(2, 300, 0x10),
          Frame(2, 1, 0xAB), Frame(2, 250, 0x33), Frame(2, 5, 0x2A)};
}

}  // namespace

TEST(FrameStream, EverySplitPointGivesTheSameFrames) {
  Bytes stream = RecordedStream();
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    Fixture t;
    // Each read is its own heap block of exactly its size, so a read past it is caught.
    Bytes first(stream.begin(), stream.begin() + long(cut)), second(stream.begin() + long(cut), stream.end());
    EXPECT_TRUE(t.Feed(first));
    EXPECT_TRUE(t.Feed(second));
    ASSERT_EQ(t.out.frames, ExpectedFrames()) << "cut at " << cut;
    EXPECT_EQ(t.stream->Held(), 0u);
  }
}

TEST(FrameStream, RandomSplitsGiveTheSameFrames) {
  Bytes stream = RecordedStream();
  std::mt19937 random(20240611);
  for (int round = 0; round < 500; ++round) {
    Fixture t;
    size_t at = 0;
    while (at < stream.size()) {
      size_t n = std::uniform_int_distribution<size_t>(1, round % 2 ? 8 : 400)(random);
      if (n > stream.size() - at) n = stream.size() - at;
      Bytes piece(stream.begin() + long(at), stream.begin() + long(at + n));
      EXPECT_TRUE(t.Feed(piece));
      at += n;
    }
    ASSERT_EQ(t.out.frames, ExpectedFrames()) << "round " << round;
  }
}

namespace {
struct GoodbyeRecorder : Recorder {
  std::vector<Bytes> goodbyes;
  void OnGoodbye(const uint8_t* frame, size_t size) override { goodbyes.emplace_back(frame, frame + size); }
};
}  // namespace

// The server's goodbye (channel 4) is handed on and ends the stream: what follows it, in the
// same read or a later one, is not the session's any more.
TEST(FrameStream, AGoodbyeEndsTheStreamAfterTheFramesBeforeIt) {
  Bytes a = Frame(2, 10, 1), bye = Frame(4, 6, 0), b = Frame(2, 4, 5);
  for (size_t cut : {size_t(0), size_t(13), size_t(16), size_t(19)}) {
    auto stream = std::make_unique<FrameStream>();
    GoodbyeRecorder out;
    Bytes all = Join({a, bye, b});
    bool goesOn = cut == 0 || stream->Feed(all.data(), cut, out);
    EXPECT_TRUE(goesOn) << cut;
    EXPECT_FALSE(stream->Feed(all.data() + cut, all.size() - cut, out)) << cut;
    EXPECT_FALSE(stream->Feed(b.data(), b.size(), out)) << cut;
    EXPECT_EQ(out.frames, (std::vector<Bytes>{a})) << cut;
    EXPECT_EQ(out.goodbyes, (std::vector<Bytes>{bye})) << cut;
  }
}
