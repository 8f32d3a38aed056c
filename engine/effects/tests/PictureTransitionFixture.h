// The device of the transition tests with two 800 x 600 pictures of four quadrants each, a scene
// begun, and the quadrant colour a picture shows at a point.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/D3DTiledImage.h"

namespace transitiontest {

// Top-left, top-right, bottom-left, bottom-right.
constexpr uint32_t kOldQuadrants[4] = {0xFF8000u, 0x208040u, 0x4060A0u, 0xC0C000u};
constexpr uint32_t kNewQuadrants[4] = {0x1020F0u, 0xE0E0E0u, 0x00A020u, 0xA00060u};
constexpr uint32_t kBackground = 0x303030u;

inline uint32_t Quadrant(const uint32_t (&colours)[4], float x, float y, int width = 800, int height = 600) {
  return colours[(x < static_cast<float>(width) / 2 ? 0 : 1) + (y < static_cast<float>(height) / 2 ? 0 : 2)];
}

inline bool FillQuadrants(CD3DTiledImage& image, const uint32_t (&colours)[4], int width = 800, int height = 600) {
  if (!image.Create(width, height, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false)) return false;
  int w = width / 2, h = height / 2;
  return image.FillRect(0xFF000000u | colours[0], 0, 0, w, h) &&
         image.FillRect(0xFF000000u | colours[1], w, 0, width, h) &&
         image.FillRect(0xFF000000u | colours[2], 0, h, w, height) &&
         image.FillRect(0xFF000000u | colours[3], w, h, width, height);
}

// Each channel within tolerance.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
  return true;
}

class PictureTransitionTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    ASSERT_TRUE(FillQuadrants(old_, kOldQuadrants));
    ASSERT_TRUE(FillQuadrants(new_, kNewQuadrants));
    ASSERT_TRUE(device_->BeginScene());
    ASSERT_TRUE(Clear());
  }
  void TearDown() override {
    device_->EndScene();
    old_.Release();
    new_.Release();
    TransitionTest::TearDown();
  }
  // The device made again with a depth buffer, so that the depth states can be seen.
  void WithDepthBuffer() {
    device_->EndScene();
    device_->SetAutoDepthStencil(true);
    ASSERT_TRUE(device_->ResetDevice(800, 600, 32));
    ASSERT_TRUE(device_->HasDepthBuffer());
    ASSERT_TRUE(device_->BeginScene());
  }
  bool Clear() { return device_->ClearTarget(0xFF000000u | kBackground); }
  // The filters of stage 0 as the device holds them.
  std::pair<DWORD, DWORD> Filters() { return {RawStage(0, D3DTSS_MINFILTER), RawStage(0, D3DTSS_MAGFILTER)}; }

  CD3DTiledImage old_, new_;
};

}  // namespace transitiontest
