/*
 * Punches holes into a copy of the leaving picture so that the entering one shows through. DrawOut
 * deals with both ends of the progress itself; in between, CTransitionCpuFrame supplies a result
 * and a source buffer, FindDissolveLoop picks the loop built for the pattern and the two pixel
 * formats, and the frame draws the result. The loops differ only in the test they hand to
 * Dissolve, which walks the pixels for all three.
 */
#include "engine/effects/DissolveTransition.h"

#include "engine/effects/RuleTransitionPixels.h"
#include "engine/effects/TransitionColors.h"
#include "engine/effects/TransitionCpuFrame.h"
#include "engine/foundation/RandomMT.h"
#include "engine/graphics/D3DImage.h"

// Eight thresholds, each in two cells, so the picture goes an eighth at a time: at progress 300
// the 128 and 256 cells are gone, a quarter of it.
const int32_t DitherMatrix4x4[4][4] = {
    {256, 640, 128, 768},
    {896, 512, 1024, 384},
    {128, 768, 256, 640},
    {1024, 384, 896, 512},
};
// Sixteen thresholds 64 apart, winding clockwise from the top-left corner inwards to 1024.
const int32_t SpiralMatrix4x4[4][4] = {
    {64, 128, 192, 256},
    {768, 832, 896, 320},
    {704, 1024, 960, 384},
    {640, 576, 512, 448},
};

namespace {

// Every pixel converted, or cleared where gone(x) says so; gone is asked once per pixel in row
// order, which the random dissolve relies on.
template <D3DFORMAT R, D3DFORMAT S, class Gone>
void Dissolve(uint8_t* result, const uint8_t* source, int resultPitch, int sourcePitch, int width, int height,
              Gone&& gone) {
  using Out = transitionpixels::Result<R>;
  using In = transitionpixels::Source<S>;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = result + static_cast<ptrdiff_t>(y) * resultPitch;
    const uint8_t* in = source + static_cast<ptrdiff_t>(y) * sourcePitch;
    // Must come before the row's first pixel, since MatrixTest answers from what it prepares here.
    gone.StartRow(y);
    for (int x = 0; x < width; ++x)
      Out::Write(out + x * Out::kBytes, gone(x) ? 0u : In::Read(in + x * In::kBytes));
  }
}

// The matrix test of one row, worked out once per row.
struct MatrixTest {
  const int32_t (*matrix)[4];
  int progress;
  bool row[4] = {};
  void StartRow(int y) {
    // At progress 300 row 0 becomes true, false, true, false, so its even pixels go.
    for (int i = 0; i < 4; ++i) row[i] = matrix[y & 3][i] < progress;
  }
  bool operator()(int x) const { return row[x & 3]; }
};

struct RandomTest {
  CRandomMT random;  // seeded from the clock, so each frame differs
  uint32_t progress;
  void StartRow(int) {}
  bool operator()(int) { return random.NextBelow(1024) < progress; }
};

template <D3DFORMAT R, D3DFORMAT S>
void DitherLoop(uint8_t* result, const uint8_t* source, int resultPitch, int sourcePitch, int width, int height,
                int progress) {
  Dissolve<R, S>(result, source, resultPitch, sourcePitch, width, height, MatrixTest{DitherMatrix4x4, progress});
}

template <D3DFORMAT R, D3DFORMAT S>
void SpiralLoop(uint8_t* result, const uint8_t* source, int resultPitch, int sourcePitch, int width, int height,
                int progress) {
  Dissolve<R, S>(result, source, resultPitch, sourcePitch, width, height, MatrixTest{SpiralMatrix4x4, progress});
}

template <D3DFORMAT R, D3DFORMAT S>
void RandomLoop(uint8_t* result, const uint8_t* source, int resultPitch, int sourcePitch, int width, int height,
                int progress) {
  // A negative progress cast to unsigned would turn huge and clear every pixel, hence the clamp to
  // 0.
  RandomTest test{CRandomMT(), static_cast<uint32_t>(progress < 0 ? 0 : progress)};
  Dissolve<R, S>(result, source, resultPitch, sourcePitch, width, height, test);
}

}  // namespace

TransitionPixelLoop FindDissolveLoop(DissolvePattern pattern, D3DFORMAT result, D3DFORMAT source) {
  TransitionPixelLoop loop = nullptr;
  transitionpixels::DispatchFormats(result, source, [&]<D3DFORMAT R, D3DFORMAT S>() {
    switch (pattern) {
      case DissolvePattern::kDither: loop = &DitherLoop<R, S>; break;
      case DissolvePattern::kSpiral: loop = &SpiralLoop<R, S>; break;
      case DissolvePattern::kRandom: loop = &RandomLoop<R, S>; break;
    }
  });
  return loop;
}

bool CDissolveTransition::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  if (device == nullptr || oldImage == nullptr) return false;
  if (progress < 1) return DrawWhole(oldImage);
  // Nothing is drawn from here on, which also removes the 1024 cells that no progress below this
  // could clear.
  if (progress >= 1023) return true;
  auto [w, h] = oldImage->GetSize();
  CTransitionCpuFrame frame;
  if (!frame.Begin(oldImage, w, h)) return false;
  if (TransitionPixelLoop loop = FindDissolveLoop(m_Pattern, frame.ResultFormat(), frame.SourceFormat()))
    loop(frame.ResultBits(), frame.SourceBits(), frame.ResultPitch(), frame.SourcePitch(), w, h, progress);
  return frame.Draw(D3DPOOL_DEFAULT);
}
