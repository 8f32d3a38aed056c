// A window on the test's own thread, registered as that thread's application and active, a
// private current folder for info.txt, the log's lines, and the Direct3D start-up of the window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/Direct3D8.h"
#include "platform/d3d8/D3D8Testing.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"

namespace graphicstest {

// The device's back-buffer pixel (x, y) as 0x00RRGGBB (0xDEADBEEF when it cannot be read).
inline uint32_t BackBufferPixel(CD3DDevice* device, int x, int y) {
  IDirect3DSurface8* back = device != nullptr ? device->GetBackBuffer() : nullptr;
  if (back == nullptr) return 0xDEADBEEFu;
  D3DLOCKED_RECT locked{};
  uint32_t pixel = 0xDEADBEEFu;
  if (back->LockRect(&locked, nullptr, 0) == D3D_OK) {
    pixel = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
    back->UnlockRect();
  }
  back->Release();
  return pixel;
}

using LogLines = LogCapture;

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::d3d8::testing::ResetAll();
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CWindowCreateParams params;
    params.clientWidth = 800;
    params.clientHeight = 600;
    params.clientSize = true;
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    hwnd_ = app_.GetHWnd();
    ShowWindow(hwnd_, SW_SHOW);
    app_.PumpMessages();
    platform::testing::CaptureFrames(true);
    log_.lines.clear();
  }

  void TearDown() override {
    CDirect3D8Manager::Finalize(hwnd_);
    EXPECT_EQ(platform::d3d8::testing::LiveObjectCount(), 0u) << "every Direct3D object was given back";
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
    platform::d3d8::testing::ResetAll();
    platform::testing::SetDesktopSize(0, 0, 0);
    platform::testing::CaptureFrames(false);
    platform::testing::SetDesktopBitsPerPixel(32);
  }

  // The Direct3D start-up of the window; the device object (with or without a Direct3D device).
  CD3DDevice* Start() {
    if (!CDirect3D8Manager::Initialize(hwnd_)) return nullptr;
    return CAppManager::GetD3DDevice(nullptr);
  }

  // Adapter settings a test changed reach only Direct3D objects made afterwards: start again.
  CD3DDevice* StartAgain() {
    CDirect3D8Manager::Finalize(hwnd_);
    log_.lines.clear();
    return Start();
  }

  IDirect3DDevice8* Raw() {
    CD3DDevice* device = CAppManager::GetD3DDevice(nullptr);
    return device != nullptr ? device->GetD3DDevice() : nullptr;
  }
  DWORD RawState(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    Raw()->GetRenderState(state, &value);
    return value;
  }
  DWORD RawStage(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    Raw()->GetTextureStageState(stage, type, &value);
    return value;
  }

  testsupport::TempDir dir_;
  LogLines log_;
  CFullScreenApp app_;
  HWND hwnd_ = nullptr;
};

}  // namespace graphicstest
