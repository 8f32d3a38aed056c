// The two fading transitions: the leaving screen fading out (id 1), and the entering screen
// revealed in the order of the rule image (id 2), in one pass through the rule shader where the
// device has it and the entering screen is one texture, else blended on the CPU every frame.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "platform/d3d8/d3d8.h"

class Trans_Fade : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
};

class Trans_BitmapFade : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
};

// A CPU reveal of one (result, source) format pair: every result pixel of the width x height
// area becomes the source pixel's colour widened to 8 bits a channel with the alpha of its mask
// value at (level, progress); the source's own alpha is not used. The offsets place the area in
// the result and the source; the mask is read at the area's own coordinates and must cover it.
using RuleBlendLoop = void (*)(uint8_t* result, const uint8_t* source, const uint8_t* mask, int resultPitch,
                               int sourcePitch, int maskPitch, int resultX, int resultY, int sourceX, int sourceY,
                               int width, int height, int level, int progress);

// The loop of a result in A8R8G8B8 or A4R4G4B4 (the real format of the result surface) and a
// source in one of the ten colour formats; null for any other pair.
RuleBlendLoop FindRuleBlendLoop(D3DFORMAT result, D3DFORMAT source);

// Whether a reveal of this image on this device takes the one-pass shader path.
bool UsesRuleShader(CD3DDevice* device, CD3DImage* image);
