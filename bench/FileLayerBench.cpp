// The file layer's copies and packed blocks against a plain memory copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/FastMemCopy.h"
#include "engine/foundation/MemoryCompressor.h"

namespace {

// Fills the buffer by index alone, so every run copies or packs the same bytes. At i = 128 the
// product's low byte is 0x80 and the shift gives 1, storing 0x81. The whole pattern repeats every
// 32,768 bytes.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 31) ^ (i >> 7));
  return bytes;
}

void BM_MemcpyBaseline(benchmark::State& state) {
  std::vector<uint8_t> source = Pattern(static_cast<size_t>(state.range(0))), target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Mirrors the baseline's buffers and loop, so the two rates differ only by the copy call. The
// length is passed as 32 bits, which limits the sizes that can be registered.
void BM_FastMemCopy(benchmark::State& state) {
  std::vector<uint8_t> source = Pattern(static_cast<size_t>(state.range(0))), target(source.size());
  for (auto _ : state) {
    FastMemCopy(target.data(), source.data(), static_cast<uint32_t>(source.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Packs once before timing starts; only the unpacking side is measured.
void BM_UnpackBlock(benchmark::State& state) {
  std::vector<uint8_t> source = Pattern(static_cast<size_t>(state.range(0)));
  CMemoryCompressor packer;
  packer.SetPackSource(source.data(), static_cast<uint32_t>(source.size()));
  packer.Pack(9);
  std::vector<uint8_t> block(packer.GetPackedData(), packer.GetPackedData() + packer.GetPackedSize());
  for (auto _ : state) {
    // This copy and the unpacker's construction fall inside the timed loop, so the reported rate
    // includes them.
    std::vector<uint8_t> copy = block;  // unpacking unscrambles in place
    CMemoryCompressor unpacker;
    unpacker.SetUnpackSource(copy.data(), static_cast<uint32_t>(copy.size()));
    benchmark::DoNotOptimize(unpacker.Unpack());
  }
  // Counts unpacked bytes, not the packed size, to compare with the plain copies.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// Keep these sizes equal to the next line's, so results pair up.
BENCHMARK(BM_MemcpyBaseline)->Arg(4096)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(BM_FastMemCopy)->Arg(4096)->Arg(1 << 20)->Arg(8 << 20);
BENCHMARK(BM_UnpackBlock)->Arg(1 << 20);
BENCHMARK_MAIN();
