// The dissolves (ids 3 to 5): the leaving screen falls apart pixel by pixel over the entering
// one as the progress passes each pixel's threshold, from a 4 x 4 dither or spiral matrix or a
// fresh random draw per pixel. The pixel work runs on the CPU over a copy of the capture, which
// goes back into a texture image to be drawn. The random-run transitions (ids 54, 55) share that
// pipeline with the run routines of their own.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "platform/d3d8/d3d8.h"

// Thresholds of pixel (x, y) at [y & 3][x & 3]: a pixel goes once the progress is above. The CPU
// effects tile the same patterns.
extern const int32_t DitherMatrix4x4[4][4];
extern const int32_t SpiralMatrix4x4[4][4];

// A loop over a locked result and a locked source of the same size: (result bits, source bits,
// result pitch, source pitch in bytes, width, height, progress).
using TransitionPixelLoop = void (*)(uint8_t* result, const uint8_t* source, int resultPitch, int sourcePitch,
                                     int width, int height, int progress);

enum class DissolvePattern { kDither = 1, kSpiral = 2, kRandom = 3 };

// The dissolve loop of a result in A8R8G8B8 or A4R4G4B4 and a source in one of the ten colour
// formats: a pixel that passes its test becomes 0, every other one is converted; null for any
// other pair.
TransitionPixelLoop FindDissolveLoop(DissolvePattern pattern, D3DFORMAT result, D3DFORMAT source);

class CDissolveTransition : public CScreenTransition {
 public:
  explicit CDissolveTransition(DissolvePattern pattern) : m_Pattern(pattern) {}
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;

 private:
  DissolvePattern m_Pattern;
};

class Trans_Bit1 : public CDissolveTransition {
 public:
  Trans_Bit1() : CDissolveTransition(DissolvePattern::kDither) {}
};
class Trans_Bit2 : public CDissolveTransition {
 public:
  Trans_Bit2() : CDissolveTransition(DissolvePattern::kSpiral) {}
};
class Trans_Bit3 : public CDissolveTransition {
 public:
  Trans_Bit3() : CDissolveTransition(DissolvePattern::kRandom) {}
};
