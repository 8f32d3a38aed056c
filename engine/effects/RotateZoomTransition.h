// Ids 22 to 29: a picture spun while it scales about its centre. The new picture spins in from
// nothing (22, 23, 26, 27) or the old one spins out to nothing (24, 25, 28, 29); the first four
// turn about the axis facing the viewer, the last four also tumble about the horizontal and
// vertical axes, shown flat. Each has a fading twin.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "engine/foundation/Matrix.h"

// The turn of one frame at time t (the progress for the in-transitions, 1024 - progress for the
// out-transitions): scale t / 1024, z angle on an eased curve of up to two turns and, for the
// three axes, the angles about x and y falling to 0 as t reaches 1024. Angles are in 512ths of a
// turn.
struct RotateZoomPose {
  float scale;
  int zAngle;
  int xAngle;
  int yAngle;
  static RotateZoomPose At(int32_t time, bool threeAxes);
  // The picture's corners mapped through it, about the centre of width x height.
  Matrix4 Matrix(int width, int height) const;
};

// Draws of an in-transition (the new picture) and an out-transition (the old one).
bool DrawRotateZoomIn(CD3DDevice* device, CD3DImage* image, int32_t progress, bool threeAxes, bool fade);
bool DrawRotateZoomOut(CD3DDevice* device, CD3DImage* image, int32_t progress, bool threeAxes, bool fade);

class Trans_RotateZoom1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return DrawRotateZoomIn(device, newImage, progress, false, false);
  }
};

class Trans_RotateZoomFade1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return DrawRotateZoomIn(device, newImage, progress, false, true);
  }
};

class Trans_RotateZoom2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return DrawRotateZoomOut(device, oldImage, progress, false, false);
  }
};

class Trans_RotateZoomFade2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return DrawRotateZoomOut(device, oldImage, progress, false, true);
  }
};

class Trans_RotateZoom3 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return DrawRotateZoomIn(device, newImage, progress, true, false);
  }
};

class Trans_RotateZoomFade3 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return DrawRotateZoomIn(device, newImage, progress, true, true);
  }
};

class Trans_RotateZoom4 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return DrawRotateZoomOut(device, oldImage, progress, true, false);
  }
};

class Trans_RotateZoomFade4 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return DrawRotateZoomOut(device, oldImage, progress, true, true);
  }
};
