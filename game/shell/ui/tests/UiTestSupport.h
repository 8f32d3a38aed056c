// What the UI-kit suites share: a picture that records its draws and answers pixels from a
// function (for logic without a device), and a real Direct3D screen with pictures written as
// BMP files into the test's own data folder (for draws and hit tests read back from the screen).
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/tests/SurfaceTestSupport.h"

namespace uitest {

struct RecordedDraw {
  enum Kind { kStretch, kStretchWithMatrix, kPlain, kPlainWithMatrix } kind;
  RECT destination;
  RECT source;
  Matrix4 matrix;
  D3DCOLOR color;
  int x, y;
};

class FakeImage : public IImage {
 public:
  FakeImage(int width, int height) : width_(width), height_(height) {}

  void Release() override { created = false; }
  bool IsCreated() override { return created; }
  std::pair<int, int> GetSize() override { return created ? std::pair{width_, height_} : std::pair{0, 0}; }
  D3DFORMAT GetFormat() override { return D3DFMT_A8R8G8B8; }
  void SetUseAlpha(bool use) override { useAlpha = use; }
  bool GetUseAlpha() override { return useAlpha; }
  void SetPixel(int x, int y, D3DCOLOR color) override { setPixels.push_back({x, y, color}); }
  D3DCOLOR GetPixel(int x, int y) override {
    reads.push_back({x, y});
    return pixel ? pixel(x, y) : 0xFFFFFFFFu;
  }
  bool FillRect(D3DCOLOR, const RECT&) override { return true; }
  bool Fill(D3DCOLOR) override { return true; }
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override {
    copies.push_back({source, x, y, sourceX, sourceY, width, height});
    return true;
  }
  bool DrawStretchF(const FRECT&, const FRECT&, D3DCOLOR) override { return true; }
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override {
    draws.push_back({RecordedDraw::kStretch, destination, source, {}, color, 0, 0});
    return true;
  }
  bool Draw(int x, int y, D3DCOLOR color) override {
    draws.push_back({RecordedDraw::kPlain, {}, {}, {}, color, x, y});
    return true;
  }
  bool DrawStretchFWithMatrix(const FRECT&, const FRECT&, const Matrix4&, D3DCOLOR) override { return true; }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override {
    draws.push_back({RecordedDraw::kStretchWithMatrix, destination, source, matrix, color, 0, 0});
    return true;
  }
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override {
    draws.push_back({RecordedDraw::kPlainWithMatrix, {}, {}, matrix, color, x, y});
    return true;
  }
  int GetKind() override { return kImageSoftware; }
  IImage* AsDirect3D() override { return nullptr; }
  IImage* AsSoftware() override { return this; }

  struct Point {
    int x, y;
  };
  struct SetPixelCall {
    int x, y;
    D3DCOLOR color;
  };
  struct CopyCall {
    IImage* source;
    int x, y, sourceX, sourceY, width, height;
  };

  bool created = true;
  bool useAlpha = false;
  std::function<D3DCOLOR(int, int)> pixel;
  std::vector<RecordedDraw> draws;
  std::vector<Point> reads;
  std::vector<SetPixelCall> setPixels;
  std::vector<CopyCall> copies;

 private:
  int width_, height_;
};

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A window, its Direct3D device and the thread's graphics handle; pictures go to files under
// the test's current folder, where the game looks for "obj\..." names.
class ScreenTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_NE(renderer_->AsDirect3D(), nullptr);
    ASSERT_TRUE(renderer_->IsUsable());
    mkdir(dir_.File("obj").c_str(), 0700);
  }
  void TearDown() override {
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  // "name" is the file name inside obj/.
  void Picture(const std::string& name, int width, int height, const std::function<uint32_t(int, int)>& colour) {
    testsupport::WriteFileBytes(dir_.File("obj/" + name), cpuimage_test::MakeBmp24(width, height, colour));
  }
  // The raw alpha plane beside a picture: width x height bytes, top row first.
  void AlphaPlane(const std::string& name, int width, int height, const std::function<uint8_t(int, int)>& alpha) {
    std::string bytes(static_cast<size_t>(width) * height, '\0');
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bytes[static_cast<size_t>(y) * width + x] = static_cast<char>(alpha(x, y));
    testsupport::WriteFileBytes(dir_.File("obj/" + name), bytes);
  }

  // 0x00RRGGBB of the back buffer.
  uint32_t BackPixel(int x, int y) {
    return graphicstest::BackBufferPixel(renderer_->AsDirect3D()->GetDevice(), x, y);
  }

  // One frame over black with draw() inside the scene.
  void Frame(const std::function<void()>& draw) {
    ASSERT_TRUE(renderer_->Clear(0xFF000000));
    ASSERT_TRUE(renderer_->BeginScene());
    draw();
    ASSERT_TRUE(renderer_->EndScene());
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CScreenRenderer* renderer_ = nullptr;
};

}  // namespace uitest
