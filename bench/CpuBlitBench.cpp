// The CPU blits against pixman doing the same work in the same process: an alpha-plane picture
// drawn with an opacity (pixman: OVER through a solid mask), a 24-bit colour-keyed copy (pixman:
// the plain copy it cannot beat by skipping, and a memory copy of the same bytes), and a smooth
// 400 x 300 -> 800 x 600 stretch (pixman: its bilinear scale). Each benchmark times both sides
// on every iteration and reports the medians and ours / reference as "ratio" (goal: at most 1).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/software/BlendTables.h"
#include "engine/software/MemorySurface.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

using bench::Median;
using bench::NowMs;
using bench::Time;

// The ratio divides one median by the other; it is not a median of per-iteration ratios. Both
// lists need at least one sample, since Median returns 0 for an empty list and the division would
// then be by zero.
void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& reference,
            const char* name) {
  state.counters["ours_ms"] = Median(ours);
  state.counters[std::string(name) + "_ms"] = Median(reference);
  state.counters["ratio"] = Median(ours) / Median(reference);
}

// A picture of soft shapes: smooth colours, alpha from fully clear to fully opaque.
void Picture(CMemorySurface& image, bool alpha) {
  const SIZE size = image.GetSize();
  if (alpha) image.FillAlphaAll(0);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      // Red and green rise with x and y but stop at 254 on an 800 x 600 surface (599 * 255 / 600 =
      // 254), while blue is a sawtooth that wraps at 256. KeyedSprite depends on green staying
      // below 255.
      const uint32_t r = (x * 255) / size.cx, g = (y * 255) / size.cy, b = ((x + y) * 7) & 255;
      image.SetPixel(x, y, (r << 16) | (g << 8) | b);
      if (alpha) {
        const double dx = x - size.cx / 2.0, dy = y - size.cy / 2.0;
        // Distance from the centre in units of half the height. At 800 x 600 alpha is full up to d
        // = 0.5 (150 pixels), 127 at d = 1 (300 pixels) and zero from d = 1.5 (450 pixels), so the
        // corners, at d = 1.67, are clear.
        const double d = std::sqrt(dx * dx + dy * dy) / (size.cy / 2.0);
        image.SetAlpha(x, y, static_cast<int>(std::clamp(1.5 - d, 0.0, 1.0) * 255));
      }
    }
  }
}

void BM_AlphaPictureWithOpacity(benchmark::State& state) {
  InitBlendTables();
  CMemorySurface source, destination;
  source.SetAutoRestore(false);
  destination.SetAutoRestore(false);
  source.Create(kWidth, kHeight, 32, false);
  destination.Create(kWidth, kHeight, 32, false);
  Picture(source, true);
  source.SetAlphaEnable(true);
  const int opacity = 200;

  // The same picture for pixman: premultiplied A8R8G8B8 from the colour and the alpha plane.
  std::vector<uint32_t> premultiplied(kWidth * kHeight), target(kWidth * kHeight, 0x00404040);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The pixels are read back from the surface, so pixman gets what the surface really holds
      // and not a second computation of the picture.
      const uint32_t c = source.GetPixel(x, y), a = source.GetAlpha(x, y);
      // Adding 127 before dividing rounds to nearest: v = 200 with a = 127 gives 25527 / 255 =
      // 100, where plain truncation would give 99.
      auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
      premultiplied[y * kWidth + x] = (a << 24) | (m((c >> 16) & 255) << 16) | (m((c >> 8) & 255) << 8) | m(c & 255);
    }
  }
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, premultiplied.data(), kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
  // pixman colours have 16 bits per channel; multiplying by 257 stretches 0..255 exactly onto
  // 0..65535, so 200 becomes 51400.
  const pixman_color_t fade = {0, 0, 0, static_cast<uint16_t>(opacity * 257)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&fade);

  std::vector<double> ours, reference;
  for (auto _ : state) {
    // The refill stands outside Time, so it is not counted, and each draw blends over the same
    // grey.
    destination.FillAll(RGB(0x40, 0x40, 0x40));
    ours.push_back(Time([&] { destination.DrawAll(&source, 0, 0, opacity); }));
    reference.push_back(Time([&] {
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.data());
  }
  Report(state, ours, reference, "pixman");
  // The images only point at the pixel vectors, so they are released while those vectors still
  // exist.
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
// The library's own time covers the whole loop body, refill and reference included; the comparison
// is in the counters that Report sets.
BENCHMARK(BM_AlphaPictureWithOpacity)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// A sprite on the key colour: a disc of picture, the rest pure green.
void KeyedSprite(CMemorySurface& image) {
  Picture(image, false);
  const SIZE size = image.GetSize();
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      const double dx = x - size.cx / 2.0, dy = y - size.cy / 2.0;
      // Squared distances are compared, which saves a root. At 800 x 600 the radius is 270 pixels,
      // leaving about 48% of the surface as picture. No pixel inside the disc can equal the
      // surrounding green, because Picture's green never reaches 255.
      if (dx * dx + dy * dy > (size.cy * 0.45) * (size.cy * 0.45)) image.SetPixel(x, y, 0x00FF00);
    }
  }
  // This only switches keying on. The key colour is whatever the surface already holds, and it has
  // to match the green above for the surroundings to be skipped.
  image.SetColorKeyEnable(true);
}

void BM_KeyedCopy24(benchmark::State& state) {
  CMemorySurface source, destination;
  source.SetAutoRestore(false);
  destination.SetAutoRestore(false);
  source.Create(kWidth, kHeight, 24, false);
  destination.Create(kWidth, kHeight, 24, false);
  KeyedSprite(source);
  const int pitch = source.GetPitch();
  // The copy has the source's pitch, so a single memcpy of the whole block, row padding included,
  // reproduces the picture.
  std::vector<uint8_t> copy(static_cast<size_t>(pitch) * kHeight);
  // Both images wrap their memory in the same format, so the channel order does not matter and
  // PIXMAN_OP_SRC amounts to a plain copy.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(source.GetBits()), pitch);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r8g8b8, kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(copy.data()), pitch);

  std::vector<double> ours, reference, memory;
  for (auto _ : state) {
    destination.FillAll(RGB(0x40, 0x40, 0x40));
    ours.push_back(Time([&] { destination.DrawAll(&source, 0, 0, 255); }));
    reference.push_back(Time([&] {
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    // Writes the buffer pixman has just filled with the same picture, so the result does not
    // change.
    memory.push_back(Time([&] { std::memcpy(copy.data(), source.GetBits(), copy.size()); }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(copy.data());
  }
  Report(state, ours, reference, "pixman_copy");
  state.counters["memcpy_ms"] = Median(memory);
  state.counters["ratio_memcpy"] = Median(ours) / Median(memory);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
BENCHMARK(BM_KeyedCopy24)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SmoothStretch(benchmark::State& state) {
  CMemorySurface source, destination;
  source.SetAutoRestore(false);
  destination.SetAutoRestore(false);
  source.Create(kWidth / 2, kHeight / 2, 32, false);
  destination.Create(kWidth, kHeight, 32, false);
  Picture(source, false);
  std::vector<uint32_t> target(kWidth * kHeight);
  // pixman reads the surface's pixels in place; the source must not be recreated or destroyed
  // while src is in use.
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth / 2, kHeight / 2,
                                                 reinterpret_cast<uint32_t*>(source.GetBits()), source.GetPitch());
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
  pixman_transform_t scale;
  // A pixman transform maps destination to source, so enlarging twice takes a factor of 0.5: the
  // centre of the last column, 799.5, lands on 399.75 in the source.
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // At the borders the bilinear filter reaches past the picture: 399.75 lies between the centres
  // of columns 399 and 400, and the latter does not exist. PAD repeats the edge pixel; without it
  // the missing neighbour would count as transparent black and darken the border.
  pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);

  RECT dr{0, 0, kWidth, kHeight}, sr{0, 0, kWidth / 2, kHeight / 2};
  std::vector<double> ours, reference;
  for (auto _ : state) {
    ours.push_back(Time([&] { destination.StretchBltSmooth(&source, &dr, &sr, &dr, 255, 0); }));
    reference.push_back(Time([&] {
      // PIXMAN_OP_SRC replaces the target instead of blending with it, so the target needs no
      // refill between iterations.
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.data());
  }
  Report(state, ours, reference, "pixman");
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
BENCHMARK(BM_SmoothStretch)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
