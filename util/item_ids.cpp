// The random item ids of new contacts: an MT19937 state seeded afresh from the time-stamp
// counter for every draw, so nothing is carried between draws or shared between threads.
#include "util/item_ids.h"

#include <x86intrin.h>

namespace {

constexpr unsigned kN = kRandomStateWords;
constexpr unsigned kM = 397;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr uint32_t kMatrix = 0x9908B0DFu;

// One full regeneration, in place and in order, so word 623 takes the new word 0 and the
// new word 396.
void Regenerate(uint32_t* state) {
  for (unsigned i = 0; i < kN; ++i) {
    const uint32_t y = (state[i] & kUpperMask) | (state[(i + 1) % kN] & kLowerMask);
    state[i] = state[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
  }
}

uint32_t Temper(uint32_t y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

uint32_t DrawNext(void*) { return NextRandom(); }

}  // namespace

void SeedRandom(uint32_t seed, uint32_t* state) {
  state[0] = seed;
  for (unsigned i = 1; i < kN; ++i) state[i] = state[i - 1] * 69069u;
}

uint32_t DrawFromSeed(uint32_t seed) {
  uint32_t state[kN];
  SeedRandom(seed, state);
  Regenerate(state);
  return Temper(state[kN - 1]);
}

uint32_t NextRandom() { return DrawFromSeed(uint32_t(__rdtsc())); }

void NewItemIds(const uint8_t* rosterGroupId, uint8_t* itemIds, ItemIdsTakenFn taken, void* takenContext,
                RandomDrawFn draw, void* drawContext) {
  if (draw == nullptr) draw = DrawNext;
  itemIds[0] = rosterGroupId[0];
  itemIds[1] = rosterGroupId[1];
  do {
    const uint32_t r = draw(drawContext);
    itemIds[2] = uint8_t(r);
    itemIds[3] = uint8_t(r >> 8);
  } while (taken(itemIds, takenContext));
}
