// The picture each status word shows on a contact's row.
#include <gtest/gtest.h>

#include "protocol/status_picture.h"

namespace {

// Puts status words through ImageOfStatusWord and compares the picture each one gives. The cases
// fix a ranking of bits that does not follow their values: 0x0004, then 0x0002, 0x0010, 0x0001 and
// last 0x0020. So 0x0013 shows do not disturb, as 0x0002 beats 0x0010 and 0x0001. A word with none
// of these five bits shows online. The second test then runs through all 65536 words to bound the
// result.
TEST(StatusPicture, EachWordShowsItsStrongestBit) {
  const struct {
    uint16_t status;
    int image;
    const char* what;
  } cases[] = {
      {0x0000, kImageOnline, "online"},
      {0x0001, kImageAway, "away"},
      {0x0005, kImageNotAvailable, "not available as clients set it (away + NA bits)"},
      {0x0004, kImageNotAvailable, "the NA bit alone"},
      {0x0011, kImageOccupied, "occupied as clients set it (away + occupied bits)"},
      {0x0010, kImageOccupied, "the occupied bit alone"},
      {0x0013, kImageDoNotDisturb, "do not disturb as clients set it (away + DND + occupied bits)"},
      {0x0002, kImageDoNotDisturb, "the DND bit alone"},
      {0x0003, kImageDoNotDisturb, "DND outranks away"},
      {0x0006, kImageNotAvailable, "NA outranks DND"},
      {0x0014, kImageNotAvailable, "NA outranks occupied"},
      {0x0012, kImageDoNotDisturb, "DND outranks occupied"},
      {0x0020, kImageFreeForChat, "free for chat"},
      {0x0021, kImageAway, "away outranks free for chat"},
      {0x0030, kImageOccupied, "occupied outranks free for chat"},
      {0x0100, kImageOnline, "invisible shows online"},
      {0x0120, kImageFreeForChat, "invisible and free for chat"},
      {0x0101, kImageAway, "invisible and away"},
      {0x0008, kImageOnline, "the birthday bit and others change nothing"},
      {0xFF48, kImageOnline, "only bits no picture is for"},
      {0xFFFF, kImageNotAvailable, "every bit"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageOfStatusWord(c.status), c.image) << c.what;
}

TEST(StatusPicture, NoWordShowsTheOwnInvisibleOrOfflinePicture) {
  // The counter is wider than the word: a uint16_t would wrap from 0xFFFF to 0 and the loop would
  // not end.
  for (uint32_t status = 0; status <= 0xFFFF; ++status) {
    const int image = ImageOfStatusWord(uint16_t(status));
    ASSERT_NE(image, kImageInvisible) << status;
    ASSERT_NE(image, kImageOffline) << status;
    ASSERT_LT(image, kContactImageCount) << status;
  }
}

}  // namespace
