// The growable array: what it keeps as it grows, how its room grows, and a refusal that
// leaves it as it was.
#include <gtest/gtest.h>

#include <cstdint>

#include "util/growable.h"

namespace {

// The sizes of the members usually leave padding at the end, so the test compares a and b and not
// the raw memory.
struct Pair {
  uint32_t a;
  uint16_t b;
};

TEST(Growable, StartsEmptyWithoutMemory) {
  Growable<int> items;
  EXPECT_EQ(items.Count(), 0u);
  EXPECT_EQ(items.Room(), 0u);
  EXPECT_EQ(items.Items(), nullptr);
}

TEST(Growable, FirstRoomThenDoubles) {
  // The second template argument is the room taken at the first Add; without it the later tests
  // expect 64.
  Growable<int, 4> items;
  ASSERT_TRUE(items.Add(1));
  EXPECT_EQ(items.Room(), 4u);
  for (int i = 2; i <= 5; ++i) ASSERT_TRUE(items.Add(i));
  EXPECT_EQ(items.Room(), 8u);
  // Asked for far more at once: doubled until it fits.
  ASSERT_TRUE(items.Reserve(33));
  // From 8 the room goes to 16, 32 and 64, the first doubling that holds 33.
  EXPECT_EQ(items.Room(), 64u);
  // Room enough already: nothing moves.
  int* before = items.Items();
  ASSERT_TRUE(items.Reserve(64));
  EXPECT_EQ(items.Items(), before);
}

TEST(Growable, KeepsItemsInOrderAcrossGrowth) {
  // Starting from 2, a hundred items need six doublings, up to 128, and each must carry the
  // earlier items over.
  Growable<Pair, 2> items;
  for (uint32_t i = 0; i < 100; ++i) ASSERT_TRUE(items.Add(Pair{i, uint16_t(i * 3)}));
  ASSERT_EQ(items.Count(), 100u);
  for (uint32_t i = 0; i < 100; ++i) {
    EXPECT_EQ(items[i].a, i);
    EXPECT_EQ(items[i].b, uint16_t(i * 3));
  }
}

TEST(Growable, AppendsRunsAndEmptyRuns) {
  Growable<char, 8> text;
  // The counts include the terminating zero, so both texts can be read as C strings later. 6 + 17
  // = 23 items take the room from 8 through 16 to 32.
  ASSERT_TRUE(text.Append("hello", 6));
  ASSERT_TRUE(text.Append(nullptr, 0));
  EXPECT_EQ(text.Count(), 6u);
  ASSERT_TRUE(text.Append("and a longer one", 17));
  EXPECT_EQ(text.Count(), 23u);
  EXPECT_EQ(text.Room(), 32u);
  EXPECT_STREQ(text.Items(), "hello");
  EXPECT_STREQ(text.Items() + 6, "and a longer one");
}

TEST(Growable, RefusesWhatCannotFitAndStaysAsItWas) {
  Growable<uint64_t> items;
  ASSERT_TRUE(items.Add(7));
  uint64_t* before = items.Items();
  EXPECT_FALSE(items.Reserve(SIZE_MAX));
  // This is one item more than PTRDIFF_MAX bytes can hold, a limit reached well before the count
  // itself overflows.
  EXPECT_FALSE(items.Reserve(size_t(PTRDIFF_MAX) / sizeof(uint64_t) + 1));
  // 1 + SIZE_MAX wraps to 0, which would seem to fit if the sum were not checked. The refusal must
  // also come before anything is read from the source.
  EXPECT_FALSE(items.Append(items.Items(), SIZE_MAX));
  EXPECT_EQ(items.Count(), 1u);
  EXPECT_EQ(items.Room(), 64u);
  EXPECT_EQ(items.Items(), before);
  EXPECT_EQ(items[0], 7u);
}

TEST(Growable, TruncateDropsTheItemsPastACountAndKeepsTheRoom) {
  Growable<int> items;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(items.Add(i));
  items.Truncate(9);  // more than there are: nothing changes
  EXPECT_EQ(items.Count(), 5u);
  items.Truncate(2);
  EXPECT_EQ(items.Count(), 2u);
  EXPECT_EQ(items.Room(), 64u);
  // The next item goes right behind the kept ones, at index 2, over the value that was dropped.
  ASSERT_TRUE(items.Add(7));
  EXPECT_EQ(items[1], 1);
  EXPECT_EQ(items[2], 7);
}

TEST(Growable, FreeGivesTheMemoryBack) {
  Growable<int> items;
  ASSERT_TRUE(items.Add(1));
  items.Free();
  EXPECT_EQ(items.Count(), 0u);
  EXPECT_EQ(items.Room(), 0u);
  EXPECT_EQ(items.Items(), nullptr);
  // A freed array can be used again and takes new memory at the next Add.
  ASSERT_TRUE(items.Add(2));
  EXPECT_EQ(items[0], 2);
}

}  // namespace
