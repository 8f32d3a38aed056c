/*
 * Follows a CD3DDevice through its life: start-up, fall-back between device types, frames,
 * full-screen formats, loss, restore, reset in place and destruction. CDirect3D8Manager keeps one
 * Direct3D object per window, and that object leads to the device. Registered resources hear of a
 * loss, a reset or a destruction, which a small counting class records. The log matters as much as
 * the return values: refused creations write lines in a fixed order, while calls on a lost device
 * stay silent.
 */
#include <gtest/gtest.h>

#include "engine/graphics/D3DResource.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "platform/window/Present.h"
#include "platform/window/Window.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// Counts the notices it receives.
class Counter : public ID3DDeviceResource {
 public:
  // The three notices are counted apart, so a test can tell a loss without a reset from a
  // completed restore.
  void OnLostDevice() override { ++lost; }
  void OnResetDevice() override { ++reset; }
  void OnDestroyDevice() override { ++destroyed; }
  int lost = 0, reset = 0, destroyed = 0;
};

TEST_F(GraphicsTest, StartUpMakesAWindowedHardwareDeviceAndLogsNothing) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->GetD3DDevice(), nullptr);
  EXPECT_TRUE(device->IsDeviceOK());
  // 0 goes with the windowed device; after a full-screen creation the same getter returns the
  // depth asked for.
  EXPECT_EQ(device->GetBits(), 0);
  // Cleared first, so a query that wrote nothing would leave a type of 0 and fail the check.
  D3DCAPS8 caps{};
  device->GetD3DDevice()->GetDeviceCaps(&caps);
  EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
  EXPECT_EQ(CDirect3D8Manager::Get(hwnd_)->GetDevice(), device);
  // A null window handle still has to lead to the capabilities of the running device.
  EXPECT_NE(CAppManager::GetD3DDeviceCaps(nullptr), nullptr);
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(GraphicsTest, ASecondStartUpForTheSameWindowIsRefused) {
  ASSERT_NE(Start(), nullptr);
  CDirect3D8* first = CDirect3D8Manager::Get(hwnd_);
  // The refusal must leave the first object in place, which the pointer comparison below confirms.
  EXPECT_FALSE(CDirect3D8Manager::Initialize(hwnd_));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0], "CDirect3DManager::Initialize() hWndにDirect3Dが複数作成されようとしました");
  EXPECT_EQ(CDirect3D8Manager::Get(hwnd_), first);
  // An arbitrary handle value with no window behind it; it serves as a key that the manager does
  // not know.
  HWND other = reinterpret_cast<HWND>(0x7777);
  EXPECT_EQ(CDirect3D8Manager::Get(other), nullptr);
  // Finishing an unknown window does nothing to the object of the known one.
  CDirect3D8Manager::Finalize(other);
  EXPECT_EQ(CDirect3D8Manager::Get(hwnd_), first);
}

TEST_F(GraphicsTest, WithoutDirect3DTheStartUpFailsWithOneLine) {
  seam::SetDirect3DAvailable(false);
  EXPECT_EQ(Start(), nullptr);
  EXPECT_EQ(CDirect3D8Manager::Get(hwnd_), nullptr);
  // The device object is built all the same and finds no type to make.
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗",
                                                  "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗",
                                                  "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗",
                                                  "CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません",
                                                  "CDirect3D8::CDirect3D8() Direct3D作成に失敗しました"}));
}

struct FallBack {
  // Which types the Direct3D layer refuses, in the order in which they are tried.
  bool refuseHal, refuseSw, refuseRef;
  D3DDEVTYPE made;  // 0: none
};

// Joins the fixture with a parameter, so each row of refusals runs as a test with its own
// start-up.
class DeviceFallBack : public GraphicsTest, public ::testing::WithParamInterface<FallBack> {};

TEST_P(DeviceFallBack, EachRefusedTypeLogsTwoLinesAndTheNextIsTried) {
  const FallBack& c = GetParam();
  // Set before Start(), since the device type is chosen during start-up.
  seam::SetDeviceTypeRefused(D3DDEVTYPE_HAL, c.refuseHal);
  seam::SetDeviceTypeRefused(D3DDEVTYPE_SW, c.refuseSw);
  seam::SetDeviceTypeRefused(D3DDEVTYPE_REF, c.refuseRef);
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr) << "the Direct3D object exists even without a device";
  std::vector<std::string> expected;
  const char* kApi = "CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]";
  // The expected lines build up in the order of the attempts: for a refused type first the API
  // line, then the line naming that type.
  if (c.refuseHal) {
    expected.push_back(kApi);
    expected.push_back("CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗");
  }
  // Software is tried after hardware was refused, so its own refusal alone leaves no trace in the
  // log.
  if (c.refuseHal && c.refuseSw) {
    expected.push_back(kApi);
    expected.push_back("CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗");
  }
  if (c.made == 0) {
    expected.push_back(kApi);
    expected.push_back("CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗");
    expected.push_back("CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません");
  }
  EXPECT_EQ(log_.lines, expected);
  if (c.made == 0) {
    EXPECT_EQ(device->GetD3DDevice(), nullptr);
    // Emptied here so that the check at the end sees just the lines of the calls in between.
    log_.lines.clear();
    EXPECT_TRUE(device->IsDeviceLost());
    EXPECT_FALSE(device->BeginScene());
    EXPECT_FALSE(device->ClearTarget(0xFF000000u));
    EXPECT_FALSE(device->Present());
    EXPECT_FALSE(device->EnableAlphaBlend(true));
    EXPECT_EQ(device->GetBackBuffer(), nullptr);
    EXPECT_TRUE(log_.lines.empty()) << "a device that could not be made answers false silently";
  } else {
    ASSERT_NE(device->GetD3DDevice(), nullptr);
    D3DCAPS8 caps{};
    device->GetD3DDevice()->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.DeviceType, c.made);
  }
}

// The rows end at the second type, at the third, at none and at the first. In the last row
// software and reference are refused too, but hardware succeeds, so neither is tried and the log
// stays empty.
INSTANTIATE_TEST_SUITE_P(Types, DeviceFallBack,
                         ::testing::Values(FallBack{true, false, false, D3DDEVTYPE_SW},
                                           FallBack{true, true, false, D3DDEVTYPE_REF},
                                           FallBack{true, true, true, static_cast<D3DDEVTYPE>(0)},
                                           FallBack{false, true, true, D3DDEVTYPE_HAL}));

TEST_F(GraphicsTest, FrameCallsAndTheSceneFlag) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(device->IsInScene());
  ASSERT_TRUE(device->BeginScene());
  EXPECT_TRUE(device->IsInScene());
  EXPECT_TRUE(device->ClearTarget(0xFF102030u));
  EXPECT_FALSE(device->ClearZBuffer(1.0f)) << "the game's device has no depth buffer";
  ASSERT_TRUE(device->EndScene());
  EXPECT_FALSE(device->IsInScene());
  ASSERT_TRUE(device->Present());
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  EXPECT_EQ(frame.window, hwnd_);
  // The presented frame has the client size, 800 x 600, with one 32-bit value per pixel.
  ASSERT_EQ(frame.pixels.size(), 800u * 600u);
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFFu, 0x102030u);
  EXPECT_TRUE(log_.lines.empty());

  // A lost device: the frame calls answer false without a line, and EndScene still leaves the scene.
  ASSERT_TRUE(device->BeginScene());
  seam::ForceDeviceLost(hwnd_, true);
  EXPECT_TRUE(device->IsDeviceLost());
  EXPECT_FALSE(device->EndScene());
  // The flag is cleared although EndScene() answered false. Otherwise the device would still count
  // as in a scene when the next frame begins.
  EXPECT_FALSE(device->IsInScene());
  EXPECT_FALSE(device->Present());
  EXPECT_FALSE(device->ClearTarget(0));
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(GraphicsTest, FullScreenDepthsChooseTheBackBufferFormat) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  // The desktop is made larger than the window's client area, so that a width of 800 can be told
  // from the desktop's 1024.
  platform::testing::SetDesktopSize(1024, 768, 75);
  const struct {
    int bits;
    // A depth of 24 maps to the same 32-bit format as 32, while GetBits() still returns the 24
    // that was asked for.
    D3DFORMAT format;
  } kCases[] = {{16, D3DFMT_R5G6B5}, {15, D3DFMT_X1R5G5B5}, {32, D3DFMT_X8R8G8B8}, {24, D3DFMT_X8R8G8B8}};
  for (const auto& c : kCases) {
    // The same device object is given a new Direct3D device on each turn; a width and height of 0
    // leave the size to the client area.
    ASSERT_TRUE(device->CreateDevice(0, 0, c.bits)) << c.bits;
    IDirect3DSurface8* back = device->GetBackBuffer();
    ASSERT_NE(back, nullptr);
    D3DSURFACE_DESC desc{};
    back->GetDesc(&desc);
    // The counted reference is given back before the next turn replaces the device that owns the
    // surface.
    back->Release();
    EXPECT_EQ(desc.Format, c.format) << c.bits;
    EXPECT_EQ(desc.Width, 800u) << "full screen takes the client size";
    EXPECT_EQ(device->GetWidth(), 800);
    EXPECT_EQ(device->GetBits(), c.bits);
  }
}

TEST_F(GraphicsTest, RestoreSendsLossThenResetAndTakesTheDefaultTargetsAgain) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  Counter first, second;
  RegisterD3DResource(&first);
  RegisterD3DResource(&second);
  // A running total, so the test compares the difference and not an absolute number.
  const size_t made = seam::DevicesMade();
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device->IsDeviceLost());
  ASSERT_TRUE(device->RestoreDevice());
  EXPECT_EQ(seam::DevicesMade(), made + 1) << "a lost device is made again from scratch";
  EXPECT_TRUE(device->IsDeviceOK());
  // Exactly one loss and one reset: a successful restore must not repeat a notice.
  EXPECT_EQ(first.lost, 1);
  EXPECT_EQ(first.reset, 1);
  EXPECT_EQ(second.reset, 1);
  // The kept target is the new device's back buffer, so going back to it works.
  EXPECT_TRUE(device->DefaultRenderTarget());
  EXPECT_TRUE(device->DefaultViewport());
  CD3DViewport viewport = device->GetViewport();
  EXPECT_EQ(viewport.GetWidth(), 800u);
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
  // The registry holds a plain pointer to a local object, so it has to be taken out before the
  // object goes out of scope.
  UnregisterD3DResource(&first);
  UnregisterD3DResource(&second);
}

TEST_F(GraphicsTest, RestoreWaitsWhileTheWindowIsMinimised) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  Counter resource;
  RegisterD3DResource(&resource);
  ShowWindow(hwnd_, SW_MINIMIZE);
  seam::ForceDeviceLost(hwnd_, true);
  EXPECT_FALSE(device->RestoreDevice());
  EXPECT_FALSE(device->RestoreDevice());
  // A resource therefore has to accept several losses in a row with no reset in between, and must
  // not release its parts twice.
  EXPECT_EQ(resource.lost, 2) << "each attempt tells the loss again";
  EXPECT_EQ(resource.reset, 0);
  EXPECT_TRUE(device->IsDeviceLost());
  ShowWindow(hwnd_, SW_RESTORE);
  // The window's pending messages are handled before the next attempt, which then succeeds.
  app_.PumpMessages();
  EXPECT_TRUE(device->RestoreDevice());
  EXPECT_EQ(resource.reset, 1);
  EXPECT_TRUE(log_.lines.empty());
  UnregisterD3DResource(&resource);
}

TEST_F(GraphicsTest, ResetInPlaceKeepsTheDeviceAndRestatesTheDefaults) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  IDirect3DDevice8* raw = device->GetD3DDevice();
  // Blending is switched on so that its return to the default can be seen after the reset.
  ASSERT_TRUE(device->EnableAlphaBlend(true));
  ASSERT_TRUE(device->ResetDevice(0, 0, 0));
  // Unlike the restore after a loss, this keeps the same Direct3D device, so raw pointers to it
  // stay valid.
  EXPECT_EQ(device->GetD3DDevice(), raw);
  EXPECT_FALSE(device->IsAlphaBlendEnabled());
  // The device's remembered state and the real render state are both checked, since they have to
  // agree after the reset.
  EXPECT_EQ(RawState(D3DRS_ALPHABLENDENABLE), 0u);
  // Direct3D turns lighting on by default, so the engine has to switch it off again after each
  // reset.
  EXPECT_EQ(RawState(D3DRS_LIGHTING), 0u) << "the reset device's own default is on";
  EXPECT_TRUE(device->DefaultRenderTarget());
}

TEST_F(GraphicsTest, DestroyingTheDeviceTellsTheResources) {
  ASSERT_NE(Start(), nullptr);
  Counter resource;
  RegisterD3DResource(&resource);
  // The counter is still registered at this point; taken out earlier, it would miss the
  // destruction notice.
  CDirect3D8Manager::Finalize(hwnd_);
  EXPECT_EQ(resource.destroyed, 1);
  EXPECT_EQ(CDirect3D8Manager::Get(hwnd_), nullptr);
  UnregisterD3DResource(&resource);
}

}  // namespace
