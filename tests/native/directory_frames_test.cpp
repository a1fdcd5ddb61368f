// Directory search frames: exact bytes for each kind of search, every length field, the cuts
// of over-long input, and the name search that has nothing to send.
#include "protocol/directory_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/frame.h"
#include "tests/native/builder_cases.h"

namespace {

constexpr uint32_t kOwnUin = 123456789;  // 0x075BCD15, little-endian 15 CD 5B 07

// Each expected frame repeats its size in three places. For the empty e-mail, 44 bytes in all,
// these are 0x26 (44 - 6) at offset 4 and 0x18 (44 - 20) at offset 18, both high byte first, then
// 0x16 (44 - 22) at offset 20, low byte first. A changed field therefore alters all three.
const BuilderCase kSearches[] = {
    {"uin empty field asks for 0",
     [](uint8_t* b, size_t c) { return BuildSearchByUinFrame(b, c, kOwnUin, 0); },
     "2A 02 00 00 00 1E  00 15 00 02 00 00 00 07 00 02  00 01 00 10"
     "0E 00 15 CD 5B 07 D0 07 08 00 1F 05  00 00 00 00"},
    {"uin 7654321", [](uint8_t* b, size_t c) { return BuildSearchByUinFrame(b, c, kOwnUin, 7654321); },
     "2A 02 00 00 00 1E  00 15 00 02 00 00 00 07 00 02  00 01 00 10"
     "0E 00 15 CD 5B 07 D0 07 08 00 1F 05  B1 CB 74 00"},
    {"email empty: 44 bytes, TLV length 3, string length 1, one NUL",
     [](uint8_t* b, size_t c) { return BuildEmailSearchFrame(b, c, kOwnUin, ""); },
     "2A 02 00 00 00 26  00 15 00 02 00 00 00 00 00 00  00 01 00 18"
     "16 00 15 CD 5B 07 D0 07 00 03 5F 05"
     "5E 01 03 00 01 00 00  30 02 01 00 00"},
    {"email of five characters",
     [](uint8_t* b, size_t c) { return BuildEmailSearchFrame(b, c, kOwnUin, "a@b.c"); },
     "2A 02 00 00 00 2B  00 15 00 02 00 00 00 00 00 00  00 01 00 1D"
     "1B 00 15 CD 5B 07 D0 07 00 03 5F 05"
     "5E 01 08 00 06 00 61 40 62 2E 63 00  30 02 01 00 00"},
    {"first name only, three letters: T 10, 47 bytes",
     [](uint8_t* b, size_t c) { return BuildNameSearchFrame(b, c, kOwnUin, "", "Bob", ""); },
     "2A 02 00 00 00 29  00 15 00 02 00 00 00 00 00 00  00 01 00 1B"
     "19 00 15 CD 5B 07 D0 07 00 03 5F 05"
     "40 01 06 00 04 00 42 6F 62 00  30 02 01 00 00"},
    {"nickname and last name, in that order, first name skipped",
     [](uint8_t* b, size_t c) { return BuildNameSearchFrame(b, c, kOwnUin, "ab", "", "Xyz"); },
     "2A 02 00 00 00 32  00 15 00 02 00 00 00 00 00 00  00 01 00 24"
     "22 00 15 CD 5B 07 D0 07 00 03 5F 05"
     "54 01 05 00 03 00 61 62 00  4A 01 06 00 04 00 58 79 7A 00  30 02 01 00 00"},
    {"all three names",
     [](uint8_t* b, size_t c) { return BuildNameSearchFrame(b, c, kOwnUin, "n", "f", "l"); },
     "2A 02 00 00 00 37  00 15 00 02 00 00 00 00 00 00  00 01 00 29"
     "27 00 15 CD 5B 07 D0 07 00 03 5F 05"
     "54 01 04 00 02 00 6E 00  40 01 04 00 02 00 66 00  4A 01 04 00 02 00 6C 00"
     "30 02 01 00 00"},
};

TEST(DirectorySearchFrames, ExactBytes) { ExpectBuilt<kSearchFrameCapacity>(kSearches); }

// With every name empty the builder returns 0 rather than a frame without a criterion, so the
// caller can tell that there is nothing to send.
TEST(DirectorySearchFrames, NameSearchWithNothingToSearchForBuildsNothing) {
  uint8_t buf[kSearchFrameCapacity];
  EXPECT_EQ(BuildNameSearchFrame(buf, sizeof buf, kOwnUin, "", "", ""), 0u);
}

// Over-long fields are cut to what the dialog's fields hold, and the lengths follow the cut.
TEST(DirectorySearchFrames, OverlongInputIsCutAndLengthsAgree) {
  std::string longText(200, 'x');
  uint8_t buf[kSearchFrameCapacity];

  size_t n = BuildEmailSearchFrame(buf, sizeof buf, kOwnUin, longText.c_str());
  // An empty address already makes 44 bytes, its NUL included, and each character kept adds one.
  ASSERT_EQ(n, kMaxSearchEmail + 44);
  EXPECT_EQ(GetBe16(buf + 4), n - 6);
  EXPECT_EQ(GetBe16(buf + 18), kMaxSearchEmail + 24);
  EXPECT_EQ(GetLe16(buf + 20), kMaxSearchEmail + 22);
  // The last two lengths belong to the address itself: offset 36 counts the characters kept plus
  // the NUL, and offset 34 counts that string and its own two-byte length, hence 3 more than the
  // characters.
  EXPECT_EQ(GetLe16(buf + 34), kMaxSearchEmail + 3);
  EXPECT_EQ(GetLe16(buf + 36), kMaxSearchEmail + 1);

  n = BuildNameSearchFrame(buf, sizeof buf, kOwnUin, longText.c_str(), longText.c_str(), longText.c_str());
  // A name costs 7 bytes beyond its characters: two for the tag, two for the field length, two for
  // the string length and one for the NUL. "Bob" thus takes 10.
  size_t t = 3 * (kMaxSearchName + 7);
  // The other 37 bytes are the 32 before the first field and the 5 that close the search.
  ASSERT_EQ(n, t + 37);
  EXPECT_EQ(GetBe16(buf + 4), t + 31);
  EXPECT_EQ(GetBe16(buf + 18), t + 17);
  EXPECT_EQ(GetLe16(buf + 20), t + 15);
  // The closing field must still stand whole behind three cut names.
  EXPECT_EQ(HexOf(buf + n - 5, 5), "30 02 01 00 00");
}

// The first three capacities are each one byte short of the frame asked for: 36, 44 and 47 bytes.
// The result must be 0, not a shortened frame.
TEST(DirectorySearchFrames, TooSmallABufferBuildsNothing) {
  uint8_t buf[kSearchFrameCapacity];
  EXPECT_EQ(BuildSearchByUinFrame(buf, 35, kOwnUin, 1), 0u);
  EXPECT_EQ(BuildEmailSearchFrame(buf, 43, kOwnUin, ""), 0u);
  EXPECT_EQ(BuildNameSearchFrame(buf, 46, kOwnUin, "", "Bob", ""), 0u);
  // Here room runs out much earlier, right before the little-endian length at offset 20, so that
  // the builder must also cope when its length fields do not fit.
  EXPECT_EQ(BuildNameSearchFrame(buf, 20, kOwnUin, "", "Bob", ""), 0u);
}

}  // namespace
