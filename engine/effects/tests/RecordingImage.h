// A picture that draws nothing and remembers every transformed stretch it was asked for, so a
// test sees what a sprite drew: rectangles, matrix and colour.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/Image.h"

namespace effectstest {

struct DrawCall {
  RECT destination;
  RECT source;
  Matrix4 matrix;
  D3DCOLOR color;

  int Alpha() const { return static_cast<int>(color >> 24); }
  // A point of the destination rectangle through the matrix.
  Vector2 Map(float x, float y) const {
    return {x * matrix.m[0] + y * matrix.m[4] + matrix.m[12], x * matrix.m[1] + y * matrix.m[5] + matrix.m[13]};
  }
};

class RecordingImage : public IImage {
 public:
  RecordingImage(int width = 0, int height = 0) : width_(width), height_(height) {}

  void Release() override {}
  bool IsCreated() override { return true; }
  std::pair<int, int> GetSize() override { return {width_, height_}; }
  D3DFORMAT GetFormat() override { return D3DFMT_A8R8G8B8; }
  void SetUseAlpha(bool) override {}
  bool GetUseAlpha() override { return true; }
  void SetPixel(int, int, D3DCOLOR) override {}
  D3DCOLOR GetPixel(int, int) override { return 0; }
  bool FillRect(D3DCOLOR, const RECT&) override { return true; }
  bool Fill(D3DCOLOR) override { return true; }
  bool CopyFrom(IImage*, int, int, int, int, int, int) override { return true; }
  bool DrawStretchF(const FRECT&, const FRECT&, D3DCOLOR) override { return Unexpected(); }
  bool DrawStretch(const RECT&, const RECT&, D3DCOLOR) override { return Unexpected(); }
  bool Draw(int, int, D3DCOLOR) override { return Unexpected(); }
  bool DrawStretchFWithMatrix(const FRECT&, const FRECT&, const Matrix4&, D3DCOLOR) override { return Unexpected(); }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override {
    draws.push_back({destination, source, matrix, color});
    if (onDraw) onDraw();
    return true;
  }
  bool DrawWithMatrix(int, int, const Matrix4&, D3DCOLOR) override { return Unexpected(); }
  int GetKind() override { return kImageDirect3D; }
  IImage* AsDirect3D() override { return this; }
  IImage* AsSoftware() override { return nullptr; }

  // The one draw since the last Take (fails the test when there was not exactly one).
  DrawCall Take() {
    EXPECT_EQ(draws.size(), 1u);
    DrawCall last = draws.empty() ? DrawCall{} : draws.back();
    draws.clear();
    return last;
  }

  std::vector<DrawCall> draws;
  int otherDraws = 0;
  std::function<void()> onDraw;  // runs inside each recorded draw

 private:
  bool Unexpected() {
    ++otherDraws;
    return true;
  }
  int width_, height_;
};

}  // namespace effectstest
