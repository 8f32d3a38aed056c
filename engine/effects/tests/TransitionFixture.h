// The window and device of the graphics tests, with the adapter's video memory and texture
// limit settable before the device is made, and the pixels of the current render target.
#pragma once

#include <gtest/gtest.h>

#include "engine/foundation/SystemUtil.h"
#include "engine/graphics/D3DSurface.h"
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

}  // namespace transitiontest
