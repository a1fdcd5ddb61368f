// The DeleteItemFrame on the wire.
#include "protocol/delete_item_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/frame.h"

using Bytes = std::vector<uint8_t>;

TEST(DeleteItemFrame, ExactBytes) {
  struct Case {
    uint32_t uin;
    // Written to the frame as they stand, straight after the digits, with no change of byte order.
    uint8_t ids[4];
    Bytes expected;
  };
  // Beyond the digits a frame has 30 fixed bytes: 6 + 10 for the heads, 2 for the name's length, 4
  // ids and 8 at the end. Three digits make 33, so the FLAP length is 0x1B; one digit makes 31, so
  // it is 25.
  const Case cases[] = {
      {123, {0x12, 0x34, 0x56, 0x78}, {0x2A, 0x02, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x13, 0x00, 0x0A, 0x00,
                                       0x00, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x03, '1',  '2',  '3',  0x12,
                                       0x34, 0x56, 0x78, 0x00, 0x00, 0x00, 0x04, 0x01, 0x31, 0x00, 0x00}},
      {1, {0x00, 0x00, 0x00, 0x01}, {0x2A, 0x02, 0x00, 0x00, 0x00, 25,   0x00, 0x13, 0x00, 0x0A, 0x00,
                                     0x00, 0x00, 0x06, 0x00, 0x0A, 0x00, 0x01, '1',  0x00, 0x00, 0x00,
                                     0x01, 0x00, 0x00, 0x00, 0x04, 0x01, 0x31, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    uint8_t buf[kDeleteItemFrameMax];
    const size_t size = BuildDeleteItemFrame(buf, sizeof buf, c.uin, c.ids);
    EXPECT_EQ(Bytes(buf, buf + size), c.expected) << c.uin;
  }
}

TEST(DeleteItemFrame, LargestUinFitsAndAShortBufferIsRefused) {
  const uint8_t ids[4] = {1, 2, 3, 4};
  uint8_t buf[kDeleteItemFrameMax + 1];
  buf[kDeleteItemFrameMax - 1] = 0xEE;
  // Ten digits make 30 + 10 = 40 bytes, and the FLAP length checked next is 40 - 6 = 34.
  EXPECT_EQ(BuildDeleteItemFrame(buf, sizeof buf, 4294967295u, ids), 40u);
  EXPECT_EQ(GetBe16(buf + 4), 34);
  // Marks the first byte past the capacity of 30 given below; a refused build must leave it alone.
  buf[30] = 0xEE;
  EXPECT_EQ(BuildDeleteItemFrame(buf, 30, 1, ids), 0u);  // needs 31
  EXPECT_EQ(buf[30], 0xEE);
}
