// Speed of TextLength and FormatDecimal, with the alternatives they were chosen over.
// For figures, build a tree of its own with optimisation (-O2) and run the program:
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2
//   cmake --build build/bench --target util_bench && build/bench/tests/bench/util_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/bench/fixed_point_decimal.h"
#include "util/text.h"

namespace {

// A byte-at-a-time scan, for comparison with the library routine behind TextLength.
unsigned ByteLoopLength(const char* text) {
  unsigned n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void Snprintf(uint32_t value, char* destination) { std::snprintf(destination, 11, "%u", unsigned(value)); }

template <unsigned (*Length)(const char*)>
void BM_Length(benchmark::State& state) {
  const std::string text(size_t(state.range(0)), 'x');
  for (auto _ : state) {
    const char* p = text.c_str();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(Length(p));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Length<TextLength>)->Name("TextLength")->Arg(15)->Arg(64)->Arg(512);
BENCHMARK(BM_Length<ByteLoopLength>)->Name("ByteLoopLength")->Arg(15)->Arg(64)->Arg(512);

// Values: range(0) 0 = spread over all of 32 bits, 9 = nine-digit Uins, 4 = port-sized.
std::vector<uint32_t> Values(int64_t kind) {
  std::vector<uint32_t> values(4096);
  uint32_t x = 2463534242u;
  for (auto& v : values) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = kind == 9 ? 100000000u + x % 900000000u : kind == 4 ? x % 65536u : x;
  }
  return values;
}

template <void (*Format)(uint32_t, char*)>
void BM_Format(benchmark::State& state) {
  const std::vector<uint32_t> values = Values(state.range(0));
  char out[16];
  size_t i = 0;
  for (auto _ : state) {
    Format(values[i++ & 4095], out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Format<FormatDecimal>)->Name("FormatDecimal")->Arg(0)->Arg(9)->Arg(4);
BENCHMARK(BM_Format<FixedPointDecimal>)->Name("FixedPointDecimal")->Arg(0)->Arg(9)->Arg(4);
BENCHMARK(BM_Format<Snprintf>)->Name("snprintf")->Arg(0)->Arg(9)->Arg(4);

}  // namespace
