// The software effects against pixman doing the same work in the same process, on 800 x 600
// 32-bit images: a crossfade at half progress (pixman: OVER through a solid 50 % mask), a blit
// turned by 30 degrees (pixman: its nearest affine transform), a mosaic of 8-pixel cells (pixman:
// a nearest scale down to a small image and back up), and the rule transition at half progress
// (pixman: OVER through an a8 mask of the same ramp). Each benchmark times both sides on every
// iteration and reports the medians and ours / reference as "ratio" (goal: at most 1).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "engine/effects/RuleImage.h"
#include "engine/software/BlendTables.h"
#include "engine/software/MemorySurface.h"
#include "engine/software_effects/RuleBlit.h"

namespace {

// Both sides divide by 8 without a remainder, so the mosaic's small image is exactly 100 x 75
// cells.
constexpr int kWidth = 800, kHeight = 600;

using bench::Median;
using bench::NowMs;
using bench::Time;

// The ratio is taken between the two medians, not as a median of per-iteration ratios, so ours_ms
// / pixman_ms gives the same figure and a single slow iteration hardly moves it.
void Report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& reference) {
  state.counters["ours_ms"] = Median(ours);
  state.counters["pixman_ms"] = Median(reference);
  state.counters["ratio"] = Median(ours) / Median(reference);
}

// Smooth colours that differ between the two pictures, the fourth byte 0xFF (opaque for pixman).
void Picture(CMemorySurface& image, int shift) {
  image.SetAutoRestore(false);
  image.Create(kWidth, kHeight, 32, false);
  for (int y = 0; y < kHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(image.GetBits() + static_cast<ptrdiff_t>(y) * image.GetPitch());
    for (int x = 0; x < kWidth; ++x) {
      // The division happens before the mask, so a shifted ramp wraps instead of overflowing into
      // the next channel: with shift 300, red at x = 504 is 804 * 255 / 800 = 256, which becomes
      // 0.
      const uint32_t r = ((x + shift) * 255) / kWidth & 255, g = ((y + shift) * 255) / kHeight & 255;
      // Blue climbs by 7 a pixel and wraps about every 37 pixels, so neighbouring pixels differ in
      // value.
      row[x] = 0xFF000000u | (r << 16) | (g << 8) | (((x + y + shift) * 7) & 255);
    }
  }
}

// The pixman image works directly on the surface's own memory and does not own it. The surface
// must therefore stay alive and keep its buffer until the image is unreferenced, which is why each
// benchmark drops its images before its surfaces go out of scope.
pixman_image_t* Wrap(CMemorySurface& image, pixman_format_code_t format) {
  return pixman_image_create_bits(format, kWidth, kHeight, reinterpret_cast<uint32_t*>(image.GetBits()),
                                  image.GetPitch());
}

void BM_Crossfade(benchmark::State& state) {
  InitBlendTables();
  CMemorySurface oldImage, newImage, destination, target;
  Picture(oldImage, 0);
  Picture(newImage, 300);
  Picture(destination, 0);
  Picture(target, 0);
  // The source is read with alpha, and Picture makes that 255 throughout, so under OVER the mask
  // alone decides the weight of the new picture.
  pixman_image_t* src = Wrap(newImage, PIXMAN_a8r8g8b8);
  pixman_image_t* dst = Wrap(target, PIXMAN_x8r8g8b8);
  // Pixman colours have 16 bits a channel; 0x8080 of 0xFFFF equals 128 / 255, about 50.2 %. Only
  // the alpha matters, since the mask is not used per component.
  const pixman_color_t half = {0, 0, 0, 0x8080};
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    ours.push_back(Time([&] { destination.Transition(1, &oldImage, &newImage, 512); }));
    // Pixman blends in place, so from the second iteration on it starts from its own last result
    // rather than from the old picture; only the time is used.
    reference.push_back(Time([&] {
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.GetBits());
  }
  Report(state, ours, reference);
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
// The library may call the function several times while it looks for an iteration count that fills
// a second. The sample vectors are local, so each call's medians cover just its own iterations.
BENCHMARK(BM_Crossfade)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Rotate30(benchmark::State& state) {
  InitBlendTables();
  CMemorySurface source, destination, target;
  Picture(source, 0);
  Picture(destination, 100);
  Picture(target, 100);
  pixman_image_t* src = Wrap(source, PIXMAN_x8r8g8b8);
  pixman_image_t* dst = Wrap(target, PIXMAN_x8r8g8b8);
  // Destination to source: about the centre, the turn the effect makes (angle 85 of 1024, 42
  // steps of the 512-step table, 29.5 degrees).
  const double turn = 42.0 * 2.0 * M_PI / 512.0;
  pixman_f_transform_t f;
  pixman_f_transform_init_identity(&f);
  // The steps apply in call order: the centre (400, 300) moves to the origin, the turn happens
  // there, and the last step moves it back. Another order would turn the picture about a different
  // point.
  pixman_f_transform_translate(&f, nullptr, -kWidth / 2.0, -kHeight / 2.0);
  pixman_f_transform_rotate(&f, nullptr, std::cos(turn), std::sin(turn));
  pixman_f_transform_translate(&f, nullptr, kWidth / 2.0, kHeight / 2.0);
  pixman_transform_t t;
  pixman_transform_from_pixman_f_transform(&t, &f);
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  // Without repeat, a destination pixel that maps outside the source reads as transparent black,
  // and SRC writes that too. The corner (0, 0), for example, maps to about (200, -158).
  pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    ours.push_back(Time([&] { destination.Effect(2, &source, 0, 0, 255, 85); }));
    reference.push_back(Time([&] {
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.GetBits());
  }
  Report(state, ours, reference);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
BENCHMARK(BM_Rotate30)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_Mosaic8(benchmark::State& state) {
  InitBlendTables();
  CMemorySurface source, destination, target;
  Picture(source, 0);
  Picture(destination, 100);
  Picture(target, 100);
  std::vector<uint32_t> small(static_cast<size_t>(kWidth / 8) * (kHeight / 8));
  pixman_image_t* src = Wrap(source, PIXMAN_x8r8g8b8);
  pixman_image_t* cells = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth / 8, kHeight / 8, small.data(), kWidth / 8 * 4);
  pixman_image_t* dst = Wrap(target, PIXMAN_x8r8g8b8);
  pixman_transform_t down, up;
  // Pixman's transforms lead from destination to source, so shrinking takes the factor 8 and
  // enlarging takes 1/8, which 16.16 fixed point holds exactly. Cell 1 has its centre at 1.5 * 8 =
  // 12, in the middle of source pixels 8 to 15.
  pixman_transform_init_scale(&down, pixman_int_to_fixed(8), pixman_int_to_fixed(8));
  pixman_transform_init_scale(&up, pixman_double_to_fixed(1.0 / 8), pixman_double_to_fixed(1.0 / 8));
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_set_filter(cells, PIXMAN_FILTER_NEAREST, nullptr, 0);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    ours.push_back(Time([&] { destination.Effect(11, &source, 0, 0, 255, 8); }));
    reference.push_back(Time([&] {
      // The first composite writes the cells and the second reads them, so the enlarging transform
      // is on only for the read and comes off again before the next round. Setting the transforms
      // counts towards pixman's time.
      pixman_image_set_transform(src, &down);
      pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, cells, 0, 0, 0, 0, 0, 0, kWidth / 8, kHeight / 8);
      pixman_image_set_transform(cells, &up);
      pixman_image_composite32(PIXMAN_OP_SRC, cells, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
      pixman_image_set_transform(cells, nullptr);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.GetBits());
  }
  Report(state, ours, reference);
  pixman_image_unref(dst);
  pixman_image_unref(cells);
  pixman_image_unref(src);
}
BENCHMARK(BM_Mosaic8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_RuleTransition(benchmark::State& state) {
  InitBlendTables();
  CMemorySurface oldImage, newImage, destination, target, rampPicture;
  Picture(oldImage, 0);
  Picture(newImage, 300);
  Picture(destination, 0);
  Picture(target, 0);
  // A diagonal ramp as the rule, and the mask pixman draws through: the ramp's opacities at p.
  rampPicture.SetAutoRestore(false);
  rampPicture.Create(kWidth, kHeight, 24, false);
  // Levels rise along the diagonal from 0 to (799 + 599) * 255 / 1400 = 254, so each fits the
  // lowest byte of the colour.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) rampPicture.SetPixel(x, y, static_cast<uint32_t>((x + y) * 255 / (kWidth + kHeight)));
  // The transition call takes no rule argument, so the ramp has to be in this shared object before
  // the timing starts.
  CRuleImage& rule = GetSoftTransitionRuleImage();
  rule.Build(&rampPicture, 0, 0);
  const int progress = 512;
  uint8_t ramp[256];
  // The progress stays fixed, so one table of 256 opacities, indexed by rule level, serves the
  // whole run.
  BuildRuleRamp(rule.GetLevel(), progress, 255, ramp);
  // Pixman needs rows whose length is a multiple of four bytes, so the width is rounded up: 800
  // stays 800, while 801 would become 804.
  const int maskPitch = (kWidth + 3) & ~3;
  std::vector<uint8_t> maskBytes(static_cast<size_t>(maskPitch) * kHeight);
  // The lookup runs before the loop, so pixman's time covers the compositing alone.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) maskBytes[y * maskPitch + x] = ramp[rule.GetBits()[y * rule.GetPitch() + x]];
  pixman_image_t* src = Wrap(newImage, PIXMAN_a8r8g8b8);
  pixman_image_t* mask =
      pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, reinterpret_cast<uint32_t*>(maskBytes.data()), maskPitch);
  pixman_image_t* dst = Wrap(target, PIXMAN_x8r8g8b8);
  std::vector<double> ours, reference;
  for (auto _ : state) {
    ours.push_back(Time([&] { destination.Transition(2, &oldImage, &newImage, progress); }));
    reference.push_back(Time([&] {
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }));
    benchmark::DoNotOptimize(destination.GetBits());
    benchmark::DoNotOptimize(target.GetBits());
  }
  Report(state, ours, reference);
  // The rule object outlives this function, so its contents are released here.
  rule.Free();
  pixman_image_unref(dst);
  pixman_image_unref(mask);
  pixman_image_unref(src);
}
BENCHMARK(BM_RuleTransition)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
