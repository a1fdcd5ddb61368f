// Item ids for new entries of the server-stored contact list: the group half is the roster's
// group id, the item half a random draw, drawn again until no contact carries the result.
#pragma once
#include <cstdint>

constexpr unsigned kRandomStateWords = 624;

// Fills state with the seed and its powers of 69069 (word i = word i-1 * 69069).
void SeedRandom(uint32_t seed, uint32_t* state);
// The draw for one seed: seed the state, regenerate all 624 words once, temper word 623.
uint32_t DrawFromSeed(uint32_t seed);
// A draw seeded from the low 32 bits of the processor's time-stamp counter. Its state is its
// own, so the two threads may draw at the same time.
uint32_t NextRandom();

// Says whether a contact already carries these four itemIds bytes.
using ItemIdsTakenFn = bool (*)(const uint8_t* itemIds, void* context);
// Gives the next random value (NextRandom unless a test wants a fixed sequence).
using RandomDrawFn = uint32_t (*)(void* context);

// itemIds = rosterGroupId as stored (two wire-order bytes), then bits 0-7 and 8-15 of a draw;
// drawn again while taken() says a contact already has it.
void NewItemIds(const uint8_t* rosterGroupId, uint8_t* itemIds, ItemIdsTakenFn taken, void* takenContext,
                RandomDrawFn draw = nullptr, void* drawContext = nullptr);
