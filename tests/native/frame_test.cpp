// Framing: sequence numbers, the frame writer's length fields, the bounded reader.
#include "protocol/frame.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

// The counter is shared by the whole process, so this test has to take its numbers before any
// other does.
TEST(Sequence, FirstIsOneAndWrapsAfter65535) {
  // This test program takes no other sequence numbers before this test.
  uint8_t frame[6] = {};
  StampSequence(frame);
  EXPECT_EQ(frame[2], 0x00);
  EXPECT_EQ(frame[3], 0x01);
  // Takes numbers 2 to 65535, which leaves the 65536th for the next stamp; in 16 bits that is 0.
  for (int i = 2; i < 65536; ++i) NextSequence();
  StampSequence(frame);  // the 65536th
  EXPECT_EQ(frame[2], 0x00);
  EXPECT_EQ(frame[3], 0x00);
  EXPECT_EQ(NextSequence(), 1);
}

// 2000 numbers are far fewer than 65536, so the counter cannot come round within the test, and a
// smaller set means that a number was given twice.
TEST(Sequence, TwoThreadsNeverShareANumber) {
  std::vector<uint16_t> a(1000), b(1000);
  std::thread ta([&] {
    for (auto& v : a) v = NextSequence();
  });
  std::thread tb([&] {
    for (auto& v : b) v = NextSequence();
  });
  ta.join();
  tb.join();
  std::set<uint16_t> all(a.begin(), a.end());
  all.insert(b.begin(), b.end());
  EXPECT_EQ(all.size(), 2000u);
}

TEST(FrameWriter, EmptyFrameIsTheHeaderAndLengthIsSizeMinusSix) {
  uint8_t buf[64];
  // Finish fills in the length but leaves bytes 2 and 3 at zero; the sequence number is stamped
  // separately.
  FrameWriter close(buf, sizeof buf);
  close.StartFlap(kChannelEnd);
  ASSERT_EQ(close.Finish(), 6u);
  EXPECT_EQ(std::vector<uint8_t>(buf, buf + 6), (std::vector<uint8_t>{0x2A, 0x04, 0, 0, 0, 0}));

  FrameWriter w(buf, sizeof buf);
  w.StartSnac(0x0013, 0x0008, 0x00060008);
  w.Tlv(0x0131, "ab", 2);
  w.Le32(0x01020304);
  size_t n = w.Finish();
  // 6 bytes of FLAP header and 10 of SNAC header, then a TLV of 4 + 2 and the 4-byte number: 26,
  // so the length field says 20.
  ASSERT_EQ(n, 16u + 6u + 4u);
  EXPECT_EQ(GetBe16(buf + 4), n - 6);
  EXPECT_EQ(std::vector<uint8_t>(buf + 6, buf + 16),
            (std::vector<uint8_t>{0, 0x13, 0, 0x08, 0, 0, 0, 0x06, 0, 0x08}));
  EXPECT_EQ(std::vector<uint8_t>(buf + 16, buf + 26),
            (std::vector<uint8_t>{0x01, 0x31, 0, 2, 'a', 'b', 4, 3, 2, 1}));
}

TEST(FrameWriter, OverflowIsRefusedNotWritten) {
  uint8_t buf[20] = {};
  // A guard byte just past the 19 the writer is told of; it must survive the refused write.
  buf[19] = 0xEE;
  FrameWriter w(buf, 19);
  w.StartSnac(1, 2, 3);
  w.Be32(0xFFFFFFFF);  // 20 bytes: one too many
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(w.Finish(), 0u);
  EXPECT_EQ(buf[19], 0xEE);
}

TEST(FrameReader, RefusesEveryReadPastTheEnd) {
  // FLAP length says 4, but 8 more bytes are held: the reader stops at 6 + 4.
  const uint8_t frame[] = {0x2A, 2, 0, 1, 0, 4, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 1, 2};
  FrameReader r = FrameReader::OverFrame(frame, sizeof frame);
  EXPECT_EQ(r.Size(), 10u);
  ASSERT_TRUE(r.Seek(6));
  EXPECT_EQ(r.Be16(), 0xAABB);
  // Sub takes its two bytes out of the parent, which then stands at its end. A failure in the part
  // does not spread to the parent.
  FrameReader sub = r.Sub(2);
  EXPECT_EQ(sub.Be16(), 0xCCDD);
  EXPECT_EQ(sub.U8(), 0);
  EXPECT_FALSE(sub.Ok());
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_EQ(r.U8(), 0);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.Take(0), nullptr);  // a failed reader stays failed

  struct Case {
    const char* what;
    size_t held;
  };
  for (Case c : {Case{"nothing", 0}, Case{"half a header", 3}, Case{"header only", 6}}) {
    // The header claims 10 bytes, but the reader may never cover more than are held.
    FrameReader t = FrameReader::OverFrame(frame, c.held);
    EXPECT_LE(t.Size(), c.held) << c.what;
    // The results are not looked at here, since a failure in either call stays visible in Ok.
    t.Seek(6);
    t.Be32();
    EXPECT_FALSE(t.Ok()) << c.what;
  }
  FrameReader big(frame, 4);
  // Added to a pointer, this count would wrap to one byte before it, so it must be refused by
  // comparing it with what remains.
  EXPECT_FALSE(big.Skip(size_t(-1)));
  EXPECT_FALSE(FrameReader(frame, 4).Sub(5).Ok());
}
