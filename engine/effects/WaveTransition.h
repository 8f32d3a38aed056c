// The waves: the screen cut into bands 4 pixels thick, each shifted along a sine whose swing
// follows the progress; rows moved sideways (ids 12 to 14) or columns up and down (15 to 17),
// the leaving screen going, the entering one arriving, or both cross-fading.
#pragma once

#include "engine/effects/ScreenTransition.h"

class Trans_Wave1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
};

class Trans_Wave2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
};

class Trans_Wave3 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;
};

class Trans_Wave4 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
};

class Trans_Wave5 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
};

class Trans_Wave6 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;
};
