// The blend tables' start-up cost and the per-pixel operators against a plain copy of the same
// pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/software/BlendTables.h"

namespace {

constexpr int kPixels = 800 * 600;

// The table is handed to DoNotOptimize so that its contents count as used and the initialisation
// stays in the loop.
void BM_InitBlendTables(benchmark::State& state) {
  for (auto _ : state) {
    InitBlendTables();
    benchmark::DoNotOptimize(g_blendTable888);
  }
}
BENCHMARK(BM_InitBlendTables)->Unit(benchmark::kMillisecond);

// The tables are initialised before the timed loop, so their start-up cost stays out of the
// per-pixel figure.
void BM_BlendPixel565(benchmark::State& state) {
  InitBlendTables();
  std::vector<uint16_t> destination(kPixels), source(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    // The cast wraps the products at 16 bits, giving varied pixels without a random generator: i =
    // 9363 gives 65541, stored as 5.
    destination[i] = static_cast<uint16_t>(i * 7);
    source[i] = static_cast<uint16_t>(i * 13 + 5);
  }
  for (auto _ : state) {
    // The destination is not refilled, so each pass blends over what the one before left there.
    for (int i = 0; i < kPixels; ++i) BlendPixel565(&destination[i], &source[i], 128);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 2);
}
BENCHMARK(BM_BlendPixel565)->Unit(benchmark::kMillisecond);

void BM_BlendPixel32(benchmark::State& state) {
  InitBlendTables();
  std::vector<uint8_t> destination(kPixels * 4), source(kPixels * 4);
  for (int i = 0; i < kPixels * 4; ++i) {
    destination[i] = static_cast<uint8_t>(i * 7);
    source[i] = static_cast<uint8_t>(i * 13 + 5);
  }
  for (auto _ : state) {
    for (int i = 0; i < kPixels; ++i) BlendPixel32(&destination[i * 4], &source[i * 4], 100);
    benchmark::ClobberMemory();
  }
  // Counts 1,920,000 bytes per iteration, the same as BM_PlainCopy32, so the two rates compare
  // directly; the 565 case counts half as much.
  state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_BlendPixel32)->Unit(benchmark::kMillisecond);

void BM_PlainCopy32(benchmark::State& state) {
  std::vector<uint8_t> destination(kPixels * 4), source(kPixels * 4, 1);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kPixels * 4);
}
BENCHMARK(BM_PlainCopy32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
