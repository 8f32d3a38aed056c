/*
 * Tests how a device is lost and brought back, and what Reset demands and changes. Loss comes
 * either from a forcing hook, from published window events or from a real window being minimised
 * in full screen. The loss tests follow one order: working, D3DERR_DEVICELOST while the cause
 * lasts, D3DERR_DEVICENOTRESET once it ends, and working again after a successful Reset. Further
 * tests cover which objects block a Reset or survive it, objects that outlive their device, and
 * calls from two threads.
 */
#include <gtest/gtest.h>

#include "platform/d3d8/tests/D3D8Fixture.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"

namespace {

using namespace d3d8test;
namespace seam = platform::d3d8::testing;

// Width and height stay 0, which for a windowed device means the size of the window's client area.
// Tests that need a given size fill them in themselves.
D3DPRESENT_PARAMETERS Windowed() {
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  return pp;
}

TEST_F(D3D8Test, ForcedLossNeedsAResetAfterItEnds) {
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // Leaves a known colour in the target, so that the white clear made during the loss can be shown
  // to have changed nothing.
  Clear(0xFF112233);
  seam::ForceDeviceLost(FakeWindow(), true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Drawing on a lost device is accepted and does nothing.
  EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(0, 0), 0x112233u);
  D3DPRESENT_PARAMETERS pp = Windowed();
  // Reset cannot end a loss whose cause still lasts; it reports the loss again and the device
  // stays as it was.
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  seam::ForceDeviceLost(FakeWindow(), false);
  // The end of the cause is not enough by itself: the device waits in this state until Reset
  // succeeds.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Two default-pool objects are released one at a time, to show that a single one is enough to
// refuse the Reset. The managed texture and the image surface stay alive throughout and must not
// count.
TEST_F(D3D8Test, ResetIsRefusedWhileDefaultPoolObjectsRemain) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(280, 0, kTexFvf, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  IDirect3DTexture8* managed = MakeTexture(4, 4, D3DFMT_A8R8G8B8, Pattern);
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
  Own(image);
  // Forcing the loss on and off again leaves the device waiting for a Reset, the state in which an
  // application would have to drop its default-pool objects.
  seam::ForceDeviceLost(nullptr, true);
  seam::ForceDeviceLost(nullptr, false);
  D3DPRESENT_PARAMETERS pp = Windowed();
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  target->Release();
  EXPECT_EQ(device->Reset(&pp), D3DERR_INVALIDCALL);
  // A refused Reset leaves the device waiting, so the caller can release what is left and try
  // again.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  buffer->Release();
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  // Managed and system-memory objects survive with their contents.
  D3DLOCKED_RECT locked;
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), Pattern(0, 0));
  managed->UnlockRect(0);
}

// Reset here is called on a working device, with no loss before it. The back buffer reference is
// held across the call, and the same object must then describe the new size and format.
TEST_F(D3D8Test, ResetRestoresDefaultStatesAndKeepsTheBackBufferObject) {
  IDirect3DSurface8* kept = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &kept);
  Own(kept);
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, Pattern);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  D3DVIEWPORT8 vp = {10, 10, 20, 20, 0, 1};
  device->SetViewport(&vp);
  D3DPRESENT_PARAMETERS pp = Windowed();
  pp.Windowed = FALSE;
  pp.BackBufferWidth = 640;
  pp.BackBufferHeight = 480;
  pp.BackBufferFormat = D3DFMT_R5G6B5;
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  // Starts at 1 so that a read that writes nothing cannot pass for the default of 0.
  DWORD value = 1;
  device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  IDirect3DBaseTexture8* bound = nullptr;
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  device->GetViewport(&vp);
  // The 20 pixel wide viewport set above has gone back to the full width of the new target.
  EXPECT_EQ(vp.Width, 640u);
  D3DSURFACE_DESC desc;
  kept->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 640u);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  IDirect3DSurface8* target = nullptr;
  device->GetRenderTarget(&target);
  EXPECT_EQ(target, kept);
  // GetRenderTarget adds a reference, which is given back here.
  target->Release();
  D3DDISPLAYMODE mode;
  device->GetDisplayMode(&mode);
  EXPECT_EQ(mode.Width, 640u);
}

// Two devices on two windows: events for the first window must move its device through loss and
// reset, while the second device keeps working.
TEST_F(D3D8Test, MinimisingTheWindowLosesItsDevicesOnly) {
  D3DPRESENT_PARAMETERS pp = Windowed();
  IDirect3DDevice8* other = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(0x3000), D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &other),
            D3D_OK);
  using platform::WindowEvent;
  // A window minimised while not full screen keeps its devices.
  platform::PublishWindowEvent(WindowEvent{WindowEvent::kMinimized, FakeWindow(), false});
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  platform::PublishWindowEvent(WindowEvent{WindowEvent::kMinimized, FakeWindow(), true});
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(other->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
  // A change of desktop mode does not end the loss; the device waits for the restore of its
  // window.
  platform::PublishWindowEvent(WindowEvent{WindowEvent::kDesktopModeChanged, nullptr});
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  platform::PublishWindowEvent(WindowEvent{WindowEvent::kRestored, FakeWindow()});
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device->Reset(&pp), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  other->Release();
}

// Handles nothing itself, so the loss seen in the test below cannot come from code in the window
// procedure.
LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// Through the real window layer: only a minimise in full screen loses the device, and only the
// user's restore ends the loss (leaving full screen on the way to the task bar does not).
TEST_F(D3D8Test, AFullScreenWindowMinimisedLosesItsDeviceUntilTheUserRestoresIt) {
  // Static, so the class is registered once per process; registering the same name again would
  // fail when the test is repeated.
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "DeviceLossWindow";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND window = CreateWindowExA(0, "DeviceLossWindow", "loss", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  D3DPRESENT_PARAMETERS pp = Windowed();
  IDirect3DDevice8* onWindow = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &onWindow), D3D_OK);

  // The same minimise as further down, but before any mode change, so it must not lose the device.
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_EQ(onWindow->TestCooperativeLevel(), D3D_OK) << "windowed";
  ShowWindow(window, SW_RESTORE);

  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  // The mode has the window's own size, 800 x 600; from here on the minimise counts as one in full
  // screen.
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  ShowWindow(window, SW_MINIMIZE);
  EXPECT_EQ(onWindow->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK) << "another window's device";
  // Null and 0 bring back the desktop mode from the registry. Neither this nor SW_SHOWNORMAL may
  // end the loss; SW_RESTORE does.
  ChangeDisplaySettingsA(nullptr, 0);
  ShowWindow(window, SW_SHOWNORMAL);
  EXPECT_EQ(onWindow->TestCooperativeLevel(), D3DERR_DEVICELOST);
  ShowWindow(window, SW_RESTORE);
  EXPECT_EQ(onWindow->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(onWindow->Reset(&pp), D3D_OK);
  EXPECT_EQ(onWindow->TestCooperativeLevel(), D3D_OK);
  onWindow->Release();
  DestroyWindow(window);
}

TEST_F(D3D8Test, ObjectsOutliveTheirDeviceSafely) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  IDirect3DSurface8* backBuffer = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
  // Binding adds a use by the device. The final texture->Release() can give 0 only if the device
  // let go of it when it was destroyed.
  device->SetTexture(0, texture);
  EXPECT_EQ(device->Release(), 0u);
  // The object is gone, so the fixture's pointer must not be left pointing to it.
  device = nullptr;
  // A non-null start value shows that the failing GetDevice writes null to its result.
  IDirect3DDevice8* owner = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_EQ(texture->GetDevice(&owner), D3DERR_INVALIDCALL);
  EXPECT_EQ(owner, nullptr);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  texture->UnlockRect(0);
  EXPECT_EQ(texture->Release(), 0u);
  EXPECT_EQ(backBuffer->Release(), 0u);
}

}  // namespace

#include <thread>

namespace {

using namespace d3d8test;

// A multithreaded device takes calls from two threads: one draws, one makes and drops objects.
TEST_F(D3D8Test, MultithreadedDeviceTakesCallsFromTwoThreads) {
  IDirect3DTexture8* texture = MakeTexture(64, 64, D3DFMT_A8R8G8B8, Pattern);
  std::thread maker([&] {
    for (int i = 0; i < 200; ++i) {
      IDirect3DTexture8* t = nullptr;
      IDirect3DSurface8* s = nullptr;
      // Each object is dropped as soon as it is made, so none of this thread's default-pool
      // textures is left to block the Reset at the end.
      if (device->CreateTexture(32, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t) == D3D_OK) t->Release();
      if (device->CreateImageSurface(16, 16, D3DFMT_R5G6B5, &s) == D3D_OK) s->Release();
    }
  });
  CopyStates();
  device->SetTexture(0, texture);
  for (int i = 0; i < 50; ++i) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(DrawQuad(0, 0, 64, 64, 0, 0, 1, 1), D3D_OK);
  }
  // The maker must have finished before the Reset, which would be refused while one of its
  // default-pool textures is alive.
  maker.join();
  // The 64 x 64 texture covers 64 x 64 pixels, so pixel (3, 4) shows texel (3, 4); the mask drops
  // alpha.
  EXPECT_EQ(Pixel(3, 4), Pattern(3, 4) & 0xFFFFFFu);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  EXPECT_EQ(device->Reset(&pp), D3D_OK);  // every default-pool texture of the other thread is gone
}

}  // namespace
