// The LZSS decoder of the .dat archives against zlib's uncompress of the same picture data packed
// by zlib, in the same run; and the encoder against compress2 (reported, no goal).
#include <zlib.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/foundation/LZSSCodec.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

// A 4 MiB picture file as the game's folders hold them: smooth gradients with some grain.
const std::string& Picture() {
  // Built on the first call and kept, so every measurement and both packers work on the same
  // bytes. 1024 x 1365 pixels at 3 bytes each make 4,193,280 bytes, just short of 4 MiB.
  static const std::string bytes = sampledata::MakeBmp24(1024, 1365, [](int x, int y) {
    // A repeatable value from 0 to 7: x = 1, y = 0 gives 7919 >> 3 = 989, and 989 & 7 = 5. The
    // largest sum, about 151 million, still fits an int.
    uint32_t grain = static_cast<uint32_t>((x * 7919 + y * 104729) >> 3) & 7;
    uint32_t r = static_cast<uint32_t>(x / 4) & 0xFF, g = static_cast<uint32_t>(y / 6) & 0xFF;
    // Only blue carries the grain. Near the far corner the sum passes 255 (2387 / 9 + 7 = 272), so
    // the mask wraps it and keeps it out of green's bits.
    uint32_t b = static_cast<uint32_t>((x + y) / 9 + grain) & 0xFF;
    return r << 16 | g << 8 | b;
  });
  return bytes;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string LzssCode() {
  CLZSSEncoder encoder;
  size_t length = encoder.Encode(Bytes(Picture()), Picture().size());
  return std::string(reinterpret_cast<const char*>(encoder.GetOutput()), length);
}

std::string ZlibCode() {
  uLongf length = compressBound(static_cast<uLong>(Picture().size()));
  std::string out(length, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &length, Bytes(Picture()), static_cast<uLong>(Picture().size()), 9);
  // compress2 has replaced the capacity in length with the packed size; the unused tail must go,
  // or zlib_ratio would count it.
  out.resize(length);
  return out;
}

void BM_DecodeAgainstUncompress(benchmark::State& state) {
  // Packed once, outside the timed lambdas, however often the library calls this function.
  static const std::string lzss = LzssCode(), zlib = ZlibCode();
  std::vector<uint8_t> out(Picture().size());
  CLZSSDecoder decoder;
  bench::Interleaved(
      state, "uncompress",
      [&] {
        // uncompress overwrites length, so the capacity is set afresh each time.
        uLongf length = static_cast<uLongf>(out.size());
        uncompress(out.data(), &length, Bytes(zlib), static_cast<uLong>(zlib.size()));
        benchmark::DoNotOptimize(out.data());
      },
      [&] {
        decoder.Decode(Bytes(lzss), lzss.size(), out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
      });
  state.counters["lzss_ratio"] = static_cast<double>(lzss.size()) / static_cast<double>(Picture().size());
  state.counters["zlib_ratio"] = static_cast<double>(zlib.size()) / static_cast<double>(Picture().size());
}

void BM_EncodeAgainstCompress2(benchmark::State& state) {
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(Picture().size())));
  CLZSSEncoder encoder;
  bench::Interleaved(
      state, "compress2",
      [&] {
        uLongf length = static_cast<uLongf>(packed.size());
        compress2(packed.data(), &length, Bytes(Picture()), static_cast<uLong>(Picture().size()), 9);
        benchmark::DoNotOptimize(packed.data());
      },
      [&] { benchmark::DoNotOptimize(encoder.Encode(Bytes(Picture()), Picture().size())); });
}

}  // namespace

BENCHMARK(BM_DecodeAgainstUncompress)->UseManualTime()->Unit(benchmark::kMillisecond);
// The count is fixed at four instead of being left to the library to choose.
BENCHMARK(BM_EncodeAgainstCompress2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);

BENCHMARK_MAIN();
