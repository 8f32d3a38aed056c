// Ids 41 to 52: the new picture uncovered over the old one in bands, like opening blinds, each
// band drawn in place from the same rectangle of the picture. 41 to 44 open every 32-pixel band
// at once; 45 to 52 cut the picture into sixteenths and open them one after another from one
// edge. Each has a twin that also fades the picture in.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"

enum class BlindOpening {
  kDown,   // horizontal bands, from the top, each from its top edge
  kRight,  // vertical bands, from the left, each from its left edge
  kUp,     // horizontal bands, from the bottom, each from its bottom edge
  kLeft,   // vertical bands, from the right, each from its right edge
};

// Every 32-pixel band opened by progress x 32 / 1024 pixels (only kDown and kRight).
bool DrawFixedBlinds(CD3DDevice* device, CD3DImage* image, int32_t progress, BlindOpening opening, bool fade);
// Sixteenths opened one after another, each 4 pixels behind the one before. False while a band
// has not started opening (what was drawn stays) and for a picture under 16 pixels across the
// bands.
bool DrawStaggeredBlinds(CD3DDevice* device, CD3DImage* image, int32_t progress, BlindOpening opening, bool fade);

template <bool kStaggered, BlindOpening kOpening, bool kFade>
class Trans_BlindOf : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return kStaggered ? DrawStaggeredBlinds(device, newImage, progress, kOpening, kFade)
                      : DrawFixedBlinds(device, newImage, progress, kOpening, kFade);
  }
};

class Trans_Blind1 final : public Trans_BlindOf<false, BlindOpening::kDown, false> {};
class Trans_BlindFade1 final : public Trans_BlindOf<false, BlindOpening::kDown, true> {};
class Trans_Blind2 final : public Trans_BlindOf<false, BlindOpening::kRight, false> {};
class Trans_BlindFade2 final : public Trans_BlindOf<false, BlindOpening::kRight, true> {};
class Trans_Blind3 final : public Trans_BlindOf<true, BlindOpening::kDown, false> {};
class Trans_BlindFade3 final : public Trans_BlindOf<true, BlindOpening::kDown, true> {};
class Trans_Blind4 final : public Trans_BlindOf<true, BlindOpening::kRight, false> {};
class Trans_BlindFade4 final : public Trans_BlindOf<true, BlindOpening::kRight, true> {};
class Trans_Blind5 final : public Trans_BlindOf<true, BlindOpening::kUp, false> {};
class Trans_BlindFade5 final : public Trans_BlindOf<true, BlindOpening::kUp, true> {};
class Trans_Blind6 final : public Trans_BlindOf<true, BlindOpening::kLeft, false> {};
class Trans_BlindFade6 final : public Trans_BlindOf<true, BlindOpening::kLeft, true> {};
