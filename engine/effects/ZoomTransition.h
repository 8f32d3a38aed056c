// Ids 18 to 21 and 53: a picture scaled about its own centre on a sine curve. The new picture
// grows out of the centre (18, 19), the old one shrinks into it (20, 21), each with a fading twin;
// 53 pushes the old picture out to 1.5 while the new one settles from 1.5 to 1, fading in.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "engine/foundation/Matrix.h"

// The scaling by s about the centre of a width x height picture placed at (0, 0).
Matrix4 ZoomMatrix(int width, int height, float scale);

class Trans_Zoom1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
};

class Trans_ZoomFade1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override;
};

class Trans_Zoom2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
};

class Trans_ZoomFade2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override;
};

class Trans_Zoom3 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;
};
