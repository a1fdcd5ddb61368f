// Compares FormatDecimal (and the fixed-point form it was measured against) with the C
// library for every 32-bit value, on all cores, and prints the mismatches and the time taken.
// Run by hand; not part of the suite.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/bench/fixed_point_decimal.h"
#include "util/text.h"

int main() {
  const unsigned threads = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 4;
  std::atomic<uint64_t> mismatches{0};
  std::atomic<uint64_t> firstBad{~0ull};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      uint64_t bad = 0;
      for (uint64_t v = t; v <= 0xFFFFFFFFull; v += threads) {
        char got[16], other[16], want[16];
        std::memset(got, '#', sizeof got);
        std::memset(other, '#', sizeof other);
        FormatDecimal(uint32_t(v), got);
        FixedPointDecimal(uint32_t(v), other);
        std::snprintf(want, sizeof want, "%u", unsigned(v));
        const size_t n = std::strlen(want);
        if (std::memcmp(got, want, n + 1) != 0 || got[n + 1] != '#' || std::memcmp(other, want, n + 1) != 0 ||
            other[n + 1] != '#') {
          if (bad++ == 0) {
            uint64_t expected = ~0ull;
            firstBad.compare_exchange_strong(expected, v);
          }
        }
      }
      mismatches += bad;
    });
  }
  for (auto& th : pool) th.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu mismatches over 2^32 values in %.1f s on %u threads\n",
              (unsigned long long)mismatches.load(), seconds, threads);
  if (mismatches) std::printf("first mismatch at %llu\n", (unsigned long long)firstBad.load());
  return mismatches ? 1 : 0;
}
