// The division-free decimal formatting FormatDecimal was measured against (see
// text_bench.cpp): kept here so the benchmark and the exhaustive check share one copy.
#pragma once
#include <cstdint>

// The division-free form: split at 100000 by a multiplication with a fixed-point reciprocal,
// then expand each five-digit half from a 32.32 fixed-point fraction, one digit per
// multiplication by ten. Exact for every 32-bit value (checked exhaustively).
inline void FixedPointDecimal(uint32_t value, char* destination) {
  const auto high = uint32_t((uint64_t(value >> 5) * 175921861u) >> 39);  // value / 100000
  const uint32_t low = value - high * 100000u;
  char digits[10];
  auto expand = [](uint32_t n, char* out) {
    uint64_t t = uint64_t(n) * 429497u;  // n / 10^4 in 32.32 fixed point, rounded up
    out[0] = char('0' + (t >> 32));
    for (unsigned i = 1; i < 5; ++i) {
      t = (t & 0xFFFFFFFFu) * 10u;
      out[i] = char('0' + (t >> 32));
    }
  };
  expand(high, digits);
  expand(low, digits + 5);
  unsigned first = 0;
  while (first < 9 && digits[first] == '0') ++first;
  unsigned n = 0;
  for (unsigned i = first; i < 10; ++i) destination[n++] = digits[i];
  destination[n] = 0;
}
