// Ids 30 to 37: a picture broken into 64 x 64 cells, each cut along its diagonal into two
// triangles that tumble away. The old picture shatters (out-transitions) or the new one
// assembles from flying pieces (in-transitions, the same motion backwards); the pieces fly out
// from the centre (30 to 33) or each in its own random direction (34 to 37); each has a fading
// twin. The generator is seeded with one constant on every frame, so each piece keeps its rates
// and the motion depends only on the progress.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/effects/ScreenTransition.h"

class CD3DTexture;

// One cell of the walk: its top-left corner on the picture, the tile that holds it (null when
// the image has none there) and the cell's offset inside that tile.
struct TriangleBreakCell {
  int x;
  int y;
  CD3DTexture* tile;
  int tileX;
  int tileY;
};

// The cells of the picture row by row from the top, left to right; a cell that passes the
// right or bottom edge is visited whole.
void WalkTriangleBreakCells(CD3DImage* image, const std::function<void(const TriangleBreakCell&)>& visit);

struct TriangleBreakStyle {
  bool out;      // the old picture leaves; otherwise the new one arrives
  bool scatter;  // each piece in its own direction; otherwise away from the centre
  bool fade;
};

bool DrawTriangleBreak(CD3DDevice* device, CD3DImage* image, int32_t progress, TriangleBreakStyle style);

template <bool kScatter, bool kFade>
class Trans_TriangleBreakOut : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionOut; }
  bool DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) override {
    return DrawTriangleBreak(device, oldImage, progress, TriangleBreakStyle{true, kScatter, kFade});
  }
};

template <bool kScatter, bool kFade>
class Trans_TriangleBreakIn : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionIn; }
  bool DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) override {
    return DrawTriangleBreak(device, newImage, progress, TriangleBreakStyle{false, kScatter, kFade});
  }
};

class Trans_TriangleBreak1 final : public Trans_TriangleBreakOut<false, false> {};
class Trans_TriangleBreakFade1 final : public Trans_TriangleBreakOut<false, true> {};
class Trans_TriangleBreak2 final : public Trans_TriangleBreakIn<false, false> {};
class Trans_TriangleBreakFade2 final : public Trans_TriangleBreakIn<false, true> {};
class Trans_TriangleBreak3 final : public Trans_TriangleBreakOut<true, false> {};
class Trans_TriangleBreakFade3 final : public Trans_TriangleBreakOut<true, true> {};
class Trans_TriangleBreak4 final : public Trans_TriangleBreakIn<true, false> {};
class Trans_TriangleBreakFade4 final : public Trans_TriangleBreakIn<true, true> {};
