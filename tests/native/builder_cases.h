// Test helper: a table of frame builders, each called with a buffer of the size the program
// gives it, and the exact bytes each must write.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "tests/native/hex.h"

struct BuilderCase {
  const char* name;
  size_t (*build)(uint8_t* buffer, size_t capacity);
  const char* expected;
};

template <size_t Capacity, size_t N>
void ExpectBuilt(const BuilderCase (&cases)[N]) {
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t buffer[Capacity];
    const size_t size = c.build(buffer, sizeof buffer);
    EXPECT_EQ(HexOf(buffer, size), HexOf(Hex(c.expected)));
  }
}
