// Item ids of new contacts: the seeding and the draw against an independent MT19937 (the
// standard library's engine loaded with the same state), and the redraw on collisions.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "util/item_ids.h"

namespace {

// The standard engine given our seeded state: its 624th output is the tempering of word 623
// after one full regeneration, as the standard defines the engine.
uint32_t ReferenceDraw(uint32_t seed) {
  std::stringstream words;
  uint32_t w = seed;
  for (unsigned i = 0; i < 624; ++i, w *= 69069u) words << w << ' ';
  std::mt19937 engine;
  words >> engine;
  engine.discard(623);
  return uint32_t(engine());
}

TEST(SeedRandom, MultipliesBy69069) {
  std::vector<uint32_t> state(kRandomStateWords, 0xDEADBEEFu);
  SeedRandom(1, state.data());
  EXPECT_EQ(state[0], 1u);
  EXPECT_EQ(state[1], 69069u);
  EXPECT_EQ(state[2], 475559465u);  // 69069 squared, modulo 2^32
  uint32_t expected = 1;
  for (unsigned i = 0; i < kRandomStateWords; ++i, expected *= 69069u)
    ASSERT_EQ(state[i], expected) << "word " << i;
}

TEST(DrawFromSeed, EqualsTheReferenceGenerator) {
  const uint32_t seeds[] = {0u,          1u,          2u,          4357u,       19650218u,
                            0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x12345678u, 0xCAFEF00Du};
  for (uint32_t seed : seeds) EXPECT_EQ(DrawFromSeed(seed), ReferenceDraw(seed)) << seed;
}

TEST(NextRandom, IsSeededAfreshForEveryDraw) {
  // Successive draws read different counter values; a seed that did not change (for
  // example the counter's high half) would give the same value every time.
  std::set<uint32_t> seen;
  for (unsigned i = 0; i < 8; ++i) seen.insert(NextRandom());
  EXPECT_GT(seen.size(), 1u);
}

// A fixed draw sequence, and a set of itemIds already carried by contacts.
struct Fixture {
  std::vector<uint32_t> draws;
  size_t next = 0;
  std::set<std::vector<uint8_t>> taken;
  std::vector<std::vector<uint8_t>> asked;

  static uint32_t Draw(void* self) {
    auto* f = static_cast<Fixture*>(self);
    return f->draws.at(f->next++);
  }
  static bool Taken(const uint8_t* ids, void* self) {
    auto* f = static_cast<Fixture*>(self);
    std::vector<uint8_t> v(ids, ids + 4);
    f->asked.push_back(v);
    return f->taken.count(v) != 0;
  }
  std::vector<uint8_t> New(const uint8_t group[2]) {
    uint8_t ids[4];
    NewItemIds(group, ids, Taken, this, Draw, this);
    return {ids, ids + 4};
  }
};

TEST(NewItemIds, GroupAsStoredThenTheLowSixteenBitsOfTheDraw) {
  const struct {
    uint8_t group[2];
    uint32_t draw;
    std::vector<uint8_t> ids;
  } cases[] = {
      {{0x12, 0x34}, 0xAABBCCDDu, {0x12, 0x34, 0xDD, 0xCC}},
      {{0x00, 0x00}, 0x00000102u, {0x00, 0x00, 0x02, 0x01}},
      {{0x00, 0x07}, 0xFFFF0000u, {0x00, 0x07, 0x00, 0x00}},  // item half 0 is allowed
  };
  for (const auto& c : cases) {
    Fixture f;
    f.draws = {c.draw};
    EXPECT_EQ(f.New(c.group), c.ids);
    EXPECT_EQ(f.next, 1u);
  }
}

TEST(NewItemIds, DrawsAgainUntilNoContactHasTheIds) {
  Fixture f;
  const uint8_t group[2] = {0x00, 0x05};
  // Three collisions (one only in the high half, which is dropped), then a free value.
  f.taken = {{0x00, 0x05, 0x01, 0x00}, {0x00, 0x05, 0x02, 0x00}};
  f.draws = {0x00000001u, 0x00000002u, 0x55550001u, 0x00000003u, 0x00000004u};
  EXPECT_EQ(f.New(group), (std::vector<uint8_t>{0x00, 0x05, 0x03, 0x00}));
  EXPECT_EQ(f.next, 4u) << "stops at the first free candidate";
  for (const auto& ids : f.asked) EXPECT_EQ(ids[1], 0x05) << "every candidate is in the group";

  // Same item half in another group is not a collision: all four bytes are compared.
  Fixture other;
  other.taken = {{0x00, 0x05, 0x01, 0x00}};
  other.draws = {0x00000001u};
  const uint8_t otherGroup[2] = {0x00, 0x06};
  EXPECT_EQ(other.New(otherGroup), (std::vector<uint8_t>{0x00, 0x06, 0x01, 0x00}));
}

TEST(NewItemIds, RealDrawsAvoidEveryTakenValue) {
  // One item half in seven taken, so the real draws collide now and then.
  Fixture f;
  const uint8_t group[2] = {0x00, 0x01};
  for (unsigned half = 0; half < 0x10000; half += 7)
    f.taken.insert({0x00, 0x01, uint8_t(half), uint8_t(half >> 8)});
  for (unsigned i = 0; i < 200; ++i) {
    uint8_t out[4];
    NewItemIds(group, out, Fixture::Taken, &f);
    EXPECT_EQ(f.taken.count({out, out + 4}), 0u);
    EXPECT_EQ(out[1], 0x01);
  }
  EXPECT_GT(f.asked.size(), 200u) << "no collision happened; the check proved nothing";
}

}  // namespace
