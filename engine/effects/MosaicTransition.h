// The mosaics (ids 6, 8, 10), mosaic fades (7, 9, 11) and blurs (38 to 40): a screen drawn
// small into the corner of the render target, copied back into its capture and enlarged again,
// with point sampling for blocks or bilinear sampling for blur. The number at the end of a name
// is the direction: 1 width only, 2 height only, 3 both.
#pragma once

#include "engine/effects/ScreenTransition.h"

enum class MosaicDirection { kWidth = 1, kHeight = 2, kBoth = 3 };

// The block size grows until the middle, where the leaving screen gives way to the entering one.
class CMosaicTransition : public CScreenTransition {
 public:
  explicit CMosaicTransition(MosaicDirection direction) : m_Direction(direction) {}
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;

 private:
  MosaicDirection m_Direction;
};

// Both screens reduced at once and cross-faded; the blur samples its reduced copies bilinearly.
class CMosaicFadeTransition : public CScreenTransition {
 public:
  CMosaicFadeTransition(MosaicDirection direction, bool blur) : m_Direction(direction), m_Blur(blur) {}
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;

 private:
  MosaicDirection m_Direction;
  bool m_Blur;
};

class Trans_Mosaic1 : public CMosaicTransition {
 public:
  Trans_Mosaic1() : CMosaicTransition(MosaicDirection::kWidth) {}
};
class Trans_Mosaic2 : public CMosaicTransition {
 public:
  Trans_Mosaic2() : CMosaicTransition(MosaicDirection::kHeight) {}
};
class Trans_Mosaic3 : public CMosaicTransition {
 public:
  Trans_Mosaic3() : CMosaicTransition(MosaicDirection::kBoth) {}
};
class Trans_MosaicFade1 : public CMosaicFadeTransition {
 public:
  Trans_MosaicFade1() : CMosaicFadeTransition(MosaicDirection::kWidth, false) {}
};
class Trans_MosaicFade2 : public CMosaicFadeTransition {
 public:
  Trans_MosaicFade2() : CMosaicFadeTransition(MosaicDirection::kHeight, false) {}
};
class Trans_MosaicFade3 : public CMosaicFadeTransition {
 public:
  Trans_MosaicFade3() : CMosaicFadeTransition(MosaicDirection::kBoth, false) {}
};
class Trans_Blur1 : public CMosaicFadeTransition {
 public:
  Trans_Blur1() : CMosaicFadeTransition(MosaicDirection::kWidth, true) {}
};
class Trans_Blur2 : public CMosaicFadeTransition {
 public:
  Trans_Blur2() : CMosaicFadeTransition(MosaicDirection::kHeight, true) {}
};
class Trans_Blur3 : public CMosaicFadeTransition {
 public:
  Trans_Blur3() : CMosaicFadeTransition(MosaicDirection::kBoth, true) {}
};
