// The window and device of the graphics tests, with the adapter's video memory and texture
// limit settable before the device is made, and the pixels of the current render target; and
// the graphics handle of the runs that play a transition player frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/effects/TransitionPlayer.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/graphics/D3DImage.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"

namespace transitiontest {

namespace seam = platform::d3d8::testing;

inline DWORD g_videoMemory = 256u << 20;

inline bool TestVideoMemory(DWORD* total, DWORD* free) {
  *total = g_videoMemory;
  *free = g_videoMemory / 2;
  return true;
}

class TransitionTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    graphicstest::GraphicsTest::SetUp();
    g_videoMemory = 256u << 20;
    SetVideoMemoryProvider(TestVideoMemory);
    device_ = Start();
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    SetVideoMemoryProvider(nullptr);
    graphicstest::GraphicsTest::TearDown();
  }

  // The device made again for an adapter with this much video memory, hardware T&L or not, and
  // textures up to side x side.
  void Restart(DWORD videoMemory, bool hardwareTnL, UINT side = 2048) {
    g_videoMemory = videoMemory;
    D3DCAPS8 caps = seam::DefaultCaps();
    if (hardwareTnL) caps.DevCaps |= D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    caps.MaxTextureWidth = side;
    caps.MaxTextureHeight = side;
    seam::SetCaps(caps);
    device_ = StartAgain();
    ASSERT_NE(device_, nullptr);
  }

  // The colour (without alpha) at (x, y) of the current render target.
  uint32_t Target(int x, int y) {
    CD3DSurface target;
    if (!target.Attach(device_->GetRenderTargetSurface())) return 0xDEADBEEF;
    return target.GetPixel(x, y) & 0xFFFFFFu;
  }
  bool TargetIsBackBuffer() {
    IDirect3DSurface8* target = device_->GetRenderTargetSurface();
    IDirect3DSurface8* back = device_->GetBackBuffer();
    bool same = target != nullptr && target == back;
    if (target != nullptr) target->Release();
    if (back != nullptr) back->Release();
    return same;
  }

  CD3DDevice* device_ = nullptr;
};

// A graphics handle as the program makes it, on an adapter that passes every gate (so each id
// plays its own class), with frames drawn as a scene node drives a transition player.
class TransitionRunTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    graphicstest::GraphicsTest::SetUp();
    g_videoMemory = 256u << 20;
    SetVideoMemoryProvider(TestVideoMemory);
  }
  void TearDown() override {
    graphics_.reset();
    SetVideoMemoryProvider(nullptr);
    graphicstest::GraphicsTest::TearDown();
  }

  // The handle on a device whose textures are at most side x side (below 1024 the transitions
  // capture by copying the back buffer). Call through ASSERT_NO_FATAL_FAILURE.
  void StartGraphics(UINT side) {
    D3DCAPS8 caps = seam::DefaultCaps();
    caps.MaxTextureWidth = caps.MaxTextureHeight = side;
    seam::SetCaps(caps);
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer()->AsDirect3D();
    ASSERT_NE(renderer_, nullptr);
    device_ = renderer_->GetDevice();
    ASSERT_NE(device_, nullptr);
  }

  // One presented frame: the target cleared to clear when given, the old and the new picture
  // drawn between the player's capture brackets, then the player's draw at progress, whose
  // answer is returned.
  bool PlayFrame(CTransitionPlayer& player, CD3DImage& oldPicture, CD3DImage& newPicture, int progress,
                 std::optional<D3DCOLOR> clear = std::nullopt) {
    EXPECT_TRUE(renderer_->BeginScene());
    if (clear) {
      EXPECT_TRUE(device_->ClearTarget(*clear));
    }
    player.BeginCaptureOld();
    EXPECT_TRUE(oldPicture.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
    player.EndCaptureOld();
    player.BeginCaptureNew();
    EXPECT_TRUE(newPicture.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
    player.EndCaptureNew();
    bool drawn = player.Draw(progress);
    EXPECT_TRUE(renderer_->EndScene());
    EXPECT_TRUE(renderer_->Present());
    return drawn;
  }

  // One presented frame of the picture alone, as the first frame after a transition.
  void ShowAlone(CD3DImage& picture, std::optional<D3DCOLOR> clear = std::nullopt) {
    ASSERT_TRUE(renderer_->BeginScene());
    if (clear) {
      ASSERT_TRUE(device_->ClearTarget(*clear));
    }
    ASSERT_TRUE(picture.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
    ASSERT_TRUE(renderer_->EndScene());
    ASSERT_TRUE(renderer_->Present());
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CD3DScreenRenderer* renderer_ = nullptr;
  CD3DDevice* device_ = nullptr;
};

}  // namespace transitiontest
