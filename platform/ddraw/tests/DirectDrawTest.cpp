/*
 * Exercises the DirectDraw objects through their COM interfaces, with a fixture that builds them
 * and checks that everything is given back. A test usually calls Make, creates surfaces with
 * Surface, changes them through locks, blits or a device context, and reads single pixels back
 * through a lock. Failures, lost video memory and display formats are switched on through the dt
 * controls, whose state is shared by the whole process, so the fixture resets it before and after
 * each test. Surfaces and clippers must be released in the test body, because TearDown releases
 * only the DirectDraw object before it counts what is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/ddraw/DDrawTesting.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gdi/BitBlt.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/kernel/Com.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace dt = platform::ddraw::testing;

namespace {

// Each test starts from the stand-in's defaults with COM entered, and must give back every
// DirectDraw and GDI object it made.
class DirectDrawTest : public ::testing::Test {
 protected:
  // The GDI count is taken before the test makes anything, so TearDown can compare against it. The
  // reset comes first so that a failure step left on elsewhere cannot reach this test.
  void SetUp() override {
    dt::ResetAll();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    objects_ = platform::testing::GdiObjectCount();
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  // The order matters: the DirectDraw object goes first, since it would otherwise be counted as
  // live, and both counts are checked before COM is left. The desktop depth is put back
  // separately, as the format test leaves it at 15.
  void TearDown() override {
    if (ddraw_ != nullptr) ddraw_->Release();
    DestroyWindow(window_);
    EXPECT_EQ(dt::LiveObjectCount(), 0u);
    EXPECT_EQ(platform::testing::GdiObjectCount(), objects_);
    CoUninitialize();
    dt::ResetAll();
    platform::testing::SetDesktopBitsPerPixel(32);
  }

  // A DirectDraw object made as the engine makes it: hardware layer, normal level.
  void Make() {
    // A failed ASSERT returns from Make only, not from the test that called it, so the test body
    // would carry on with whatever ddraw_ holds.
    ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                               reinterpret_cast<void**>(&ddraw_)),
              S_OK);
    ASSERT_EQ(ddraw_->Initialize(nullptr), DD_OK);
    ASSERT_EQ(ddraw_->SetCooperativeLevel(window_, DDSCL_NORMAL | DDSCL_MULTITHREADED), DD_OK);
  }

  // Builds a request for CreateSurface. A bpp of 0 leaves DDSD_PIXELFORMAT out, so the display's
  // format is taken. 15 stands for 5-5-5, which is still stored in 16 bits: the bit count becomes
  // 16 and only the masks (0x7C00, 0x3E0, 0x1F) tell it from 5-6-5.
  static DDSURFACEDESC2 Describe(DWORD width, DWORD height, int bpp, DWORD memory = DDSCAPS_SYSTEMMEMORY) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = width;
    desc.dwHeight = height;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
    if (bpp != 0) {
      desc.dwFlags |= DDSD_PIXELFORMAT;
      desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
      desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
      desc.ddpfPixelFormat.dwRGBBitCount = bpp == 15 ? 16 : bpp;
      desc.ddpfPixelFormat.dwRBitMask = bpp == 15 ? 0x7C00 : bpp == 16 ? 0xF800 : 0xFF0000;
      desc.ddpfPixelFormat.dwGBitMask = bpp == 15 ? 0x3E0 : bpp == 16 ? 0x7E0 : 0xFF00;
      desc.ddpfPixelFormat.dwBBitMask = bpp <= 16 ? 0x1F : 0xFF;
    }
    return desc;
  }

  // The caller owns the returned surface and must release it. A refusal is recorded as a failure
  // but does not stop the test, and the result is then null.
  IDirectDrawSurface7* Surface(DWORD width, DWORD height, int bpp, DWORD memory = DDSCAPS_SYSTEMMEMORY) {
    DDSURFACEDESC2 desc = Describe(width, height, bpp, memory);
    IDirectDrawSurface7* surface = nullptr;
    EXPECT_EQ(ddraw_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    return surface;
  }

  static DDSURFACEDESC2 Desc(IDirectDrawSurface7* surface) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    return desc;
  }

  // Pixel (x, y) as raw bytes of the surface's format, through a lock.
  static uint32_t Read(IDirectDrawSurface7* surface, int x, int y) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Whole bytes per pixel: 16 bits give 2, 24 give 3 and 32 give 4.
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    uint32_t v = 0;
    // Only the pixel's own bytes are copied, so the rest of v stays zero. Rows are stepped by
    // lPitch rather than by width times bytes, because a row may end in padding: 7 pixels of 24
    // bits take 21 bytes in a pitch of 24.
    std::memcpy(&v, static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, bytes);
    surface->Unlock(nullptr);
    return v;
  }

  // Writes the low bytes of value, as many as a pixel has, to each pixel, and leaves row padding
  // alone. The surface must not be locked or have its device context out, or the lock is refused
  // and nothing is written.
  static void Fill(IDirectDrawSurface7* surface, uint32_t value) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < desc.dwHeight; ++y)
      for (DWORD x = 0; x < desc.dwWidth; ++x)
        std::memcpy(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes, &value, bytes);
    surface->Unlock(nullptr);
  }

  // Stays null until the test creates the object; a test that releases it early must set it back
  // to null, or TearDown releases it a second time.
  IDirectDraw7* ddraw_ = nullptr;
  HWND window_ = nullptr;
  int objects_ = 0;
};

TEST_F(DirectDrawTest, MadeThroughCoCreateInstanceOnAThreadWithCom) {
  IDirectDraw7* other = nullptr;
  // Undoes the fixture's CoInitialize to show the refusal on a thread without COM. The
  // CoInitialize below must follow, since TearDown leaves COM once more.
  CoUninitialize();
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                             reinterpret_cast<void**>(&other)),
            CO_E_NOTINITIALIZED);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7 /*ok*/,
                             reinterpret_cast<void**>(&other)),
            S_OK);
  ASSERT_NE(other, nullptr);
  other->Release();
  const CLSID unknown = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                             reinterpret_cast<void**>(&other)),
            REGDB_E_CLASSNOTREG);
  // The pointer still held the address of the object released above, so null here shows that the
  // failed creation cleared it.
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, unknown,
                             reinterpret_cast<void**>(&other)),
            E_NOINTERFACE);
  dt::FailStep(dt::Step::kCreateInstance);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                             reinterpret_cast<void**>(&other)),
            E_FAIL);
}

TEST_F(DirectDrawTest, InitializeFallsBackToTheEmulationLayer) {
  // Make is not used here because it would already initialize the object, and the calls below must
  // see it uninitialized.
  ASSERT_EQ(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                             reinterpret_cast<void**>(&ddraw_)),
            S_OK);
  DWORD total = 0, free = 0;
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  EXPECT_EQ(ddraw_->GetAvailableVidMem(&caps, &total, &free), DDERR_NOTINITIALIZED);
  EXPECT_EQ(ddraw_->SetCooperativeLevel(window_, 0x408), DDERR_NOTINITIALIZED);
  // Only the hardware layer is made to fail. A failed Initialize leaves the object uninitialized,
  // so the emulation layer can still be tried on the same object; after it succeeds, a further
  // call is refused.
  dt::FailStep(dt::Step::kInitializeHardware);
  EXPECT_EQ(ddraw_->Initialize(nullptr), DDERR_GENERIC);
  EXPECT_EQ(ddraw_->Initialize(DDCREATE_EMULATIONONLY), DD_OK);
  EXPECT_EQ(ddraw_->Initialize(DDCREATE_EMULATIONONLY), DDERR_ALREADYINITIALIZED);
  EXPECT_EQ(ddraw_->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 256u << 20);
  // Different figures for total and free show that the two outputs are not swapped.
  platform::testing::SetVideoMemoryFigure(64u << 20, 16u << 20);
  EXPECT_EQ(ddraw_->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(total, 64u << 20);
  EXPECT_EQ(free, 16u << 20);
  // Put back by hand, as TearDown does not name this setting.
  platform::testing::SetVideoMemoryFigure(256u << 20, 256u << 20);
}

TEST_F(DirectDrawTest, LevelsAndDisplayModesAreRecorded) {
  Make();
  // 0x408 is DDSCL_NORMAL (0x8) with DDSCL_MULTITHREADED (0x400), the level Make sets. The 0x411
  // used below is full screen (0x1), exclusive (0x10) and multithreaded (0x400).
  EXPECT_EQ(dt::GetDisplayRecord().cooperativeLevel, 0x408u);
  EXPECT_EQ(ddraw_->SetDisplayMode(800, 600, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(ddraw_->SetCooperativeLevel(nullptr, 0x411), DDERR_INVALIDPARAMS) << "full screen needs a window";
  // Full screen without the exclusive flag is refused even with a window.
  EXPECT_EQ(ddraw_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_MULTITHREADED), DDERR_INVALIDPARAMS);
  ASSERT_EQ(ddraw_->SetCooperativeLevel(window_, 0x411), DD_OK);
  ASSERT_EQ(ddraw_->SetDisplayMode(800, 600, 16, 60, 0), DD_OK);
  dt::DisplayRecord record = dt::GetDisplayRecord();
  EXPECT_TRUE(record.modeSet);
  EXPECT_EQ(record.width, 800u);
  EXPECT_EQ(record.bpp, 16u);
  EXPECT_EQ(record.refreshRate, 60u);
  ASSERT_EQ(ddraw_->RestoreDisplayMode(), DD_OK);
  EXPECT_FALSE(dt::GetDisplayRecord().modeSet);
  EXPECT_EQ(dt::GetDisplayRecord().restores, 1);
  // Released while in a mode, the object gives the display back.
  const platform::DisplayMode desktop = platform::GetCurrentDisplayMode();
  ASSERT_EQ(ddraw_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  ASSERT_EQ(platform::GetCurrentDisplayMode().bitsPerPixel, 16);
  ddraw_->Release();
  // Keeps TearDown from releasing the object again.
  ddraw_ = nullptr;
  EXPECT_FALSE(dt::GetDisplayRecord().modeSet);
  const platform::DisplayMode after = platform::GetCurrentDisplayMode();
  EXPECT_EQ(after.width, desktop.width);
  EXPECT_EQ(after.height, desktop.height);
  EXPECT_EQ(after.bitsPerPixel, desktop.bitsPerPixel);
}

TEST_F(DirectDrawTest, ClipperTakesTheWindow) {
  Make();
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(ddraw_->CreateClipper(0, &clipper, nullptr), DD_OK);
  EXPECT_EQ(clipper->SetHWnd(0, window_), DD_OK);
  HWND got = nullptr;
  EXPECT_EQ(clipper->GetHWnd(&got), DD_OK);
  EXPECT_EQ(got, window_);
  // The step stays failing until it is switched off or reset; the clipper can still be released
  // meanwhile.
  dt::FailStep(dt::Step::kSetHWnd);
  EXPECT_EQ(clipper->SetHWnd(0, window_), DDERR_GENERIC);
  clipper->Release();
  dt::FailStep(dt::Step::kCreateClipper);
  EXPECT_EQ(ddraw_->CreateClipper(0, &clipper, nullptr), DDERR_GENERIC);
  // As the old clipper's address was still in the variable, null shows that the failed call
  // cleared it.
  EXPECT_EQ(clipper, nullptr);
}

TEST_F(DirectDrawTest, SurfacesTakeTheFormatAskedForOrTheDisplays) {
  Make();
  struct Case {
    int desktop;
    bool format555;
    int asked;
    DWORD bits, red, green;
  } cases[] = {
      {32, false, 15, 16, 0x7C00, 0x3E0}, {32, false, 16, 16, 0xF800, 0x7E0},
      {32, false, 24, 24, 0xFF0000, 0xFF00}, {32, false, 32, 32, 0xFF0000, 0xFF00},
      {32, false, 0, 32, 0xFF0000, 0xFF00},  {16, false, 0, 16, 0xF800, 0x7E0},
      {16, true, 0, 16, 0x7C00, 0x3E0},      {15, false, 0, 16, 0x7C00, 0x3E0},
  };
  // The display settings change while one DirectDraw object lives on, so the default format has to
  // be worked out at each CreateSurface and not once at Initialize.
  for (const Case& c : cases) {
    platform::testing::SetDesktopBitsPerPixel(c.desktop);
    dt::SetDisplayFormat555(c.format555);
    IDirectDrawSurface7* surface = Surface(7, 3, c.asked);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC2 desc = Desc(surface);
    EXPECT_EQ(desc.dwWidth, 7u);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, c.bits) << c.desktop << " " << c.asked;
    EXPECT_EQ(desc.ddpfPixelFormat.dwRBitMask, c.red);
    EXPECT_EQ(desc.ddpfPixelFormat.dwGBitMask, c.green);
    // Rows are rounded up to 4 bytes: 7 pixels at 16 bits are 14 bytes and give 16, at 24 bits 21
    // give 24, and at 32 bits 28 stay 28.
    EXPECT_EQ(desc.lPitch, static_cast<LONG>((7 * c.bits / 8 + 3) & ~3u));
    EXPECT_EQ(desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    surface->Release();
  }
  DDSURFACEDESC2 bad = Describe(4, 4, 32);
  // The red mask now covers the same bits as blue, which matches none of the accepted layouts.
  bad.ddpfPixelFormat.dwRBitMask = 0xFF;
  IDirectDrawSurface7* surface = nullptr;
  EXPECT_EQ(ddraw_->CreateSurface(&bad, &surface, nullptr), DDERR_INVALIDPIXELFORMAT);
  bad = Describe(0, 4, 32);
  EXPECT_EQ(ddraw_->CreateSurface(&bad, &surface, nullptr), DDERR_INVALIDPARAMS);
  bad = Describe(4, 4, 32);
  // 123 is not a multiple of 4, the alignment the record's DWORDs need at least, so it can never
  // equal sizeof(DDSURFACEDESC2).
  bad.dwSize = 124 - 1;
  EXPECT_EQ(ddraw_->CreateSurface(&bad, &surface, nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface, nullptr);
}

TEST_F(DirectDrawTest, VideoMemoryCanBeRefusedAndLost) {
  Make();
  IDirectDrawSurface7* video = Surface(4, 4, 32, DDSCAPS_VIDEOMEMORY);
  IDirectDrawSurface7* system = Surface(4, 4, 32);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(Desc(video).ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, DDSCAPS_VIDEOMEMORY);
  // A value other than zero, so that the zero read after Restore proves the pixels were dropped.
  Fill(video, 0x123456);
  dt::LoseVideoMemorySurfaces();
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  // A lost surface refuses locks until Restore; the system memory surface beside it is untouched.
  EXPECT_EQ(video->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
  EXPECT_EQ(Read(video, 0, 0), 0u) << "the contents are gone";
  video->Release();
  system->Release();

  dt::SetVideoMemoryRefused(true);
  DDSURFACEDESC2 ask = Describe(4, 4, 32, DDSCAPS_VIDEOMEMORY);
  IDirectDrawSurface7* refused = nullptr;
  EXPECT_EQ(ddraw_->CreateSurface(&ask, &refused, nullptr), DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(refused, nullptr);
}

TEST_F(DirectDrawTest, LockAndDeviceContextExcludeEachOther) {
  Make();
  IDirectDrawSurface7* surface = Surface(8, 4, 32);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_NE(desc.lpSurface, nullptr);
  // 8 pixels of 4 bytes each, with no padding needed.
  EXPECT_EQ(desc.lPitch, 32);
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  HDC dc = nullptr;
  EXPECT_EQ(surface->GetDC(&dc), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  HDC second = nullptr;
  EXPECT_EQ(surface->GetDC(&second), DDERR_DCALREADYCREATED);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  // The context is an ordinary GDI memory context over the surface's pixels.
  struct {
    // A negative height makes the bitmap top-down, and with BI_BITFIELDS the three colour masks
    // follow the header directly, which is why they share one struct.
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{{sizeof(BITMAPINFOHEADER), 8, -4, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xFF0000, 0xFF00, 0xFF}};
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  for (int i = 0; i < 32; ++i) static_cast<uint32_t*>(bits)[i] = 0xABCDEF;
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(memory, dib);
  // Covers x 2 to 4 and y 1 to 2. The reads below take the first and last pixel of that block and
  // (1, 1), just left of it.
  EXPECT_TRUE(BitBlt(dc, 2, 1, 3, 2, memory, 0, 0, SRCCOPY));
  // The bitmap must be selected out of the context before it can be deleted, or the GDI count in
  // TearDown would not come out even.
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(dib);
  // A context that is not the surface's is refused and the real one stays out, so the next
  // ReleaseDC still succeeds. Read locks the surface, so it has to wait until then.
  EXPECT_EQ(surface->ReleaseDC(nullptr), DDERR_INVALIDPARAMS);
  EXPECT_EQ(surface->ReleaseDC(dc), DD_OK);
  EXPECT_EQ(Read(surface, 2, 1), 0xABCDEFu);
  EXPECT_EQ(Read(surface, 1, 1), 0u);
  EXPECT_EQ(Read(surface, 4, 2), 0xABCDEFu);
  // A DC still out when the surface goes is given back with it.
  ASSERT_EQ(surface->GetDC(&dc), DD_OK);
  surface->Release();
}

TEST_F(DirectDrawTest, BlitsCopyStretchAndLeaveOutTheSourceKey) {
  Make();
  IDirectDrawSurface7* source = Surface(4, 4, 16);
  IDirectDrawSurface7* destination = Surface(8, 8, 16);
  Fill(source, 0x07E0);
  Fill(destination, 0x001F);
  // 2 wide and 4 high, so placed at (1, 1) it fills x 1 to 2 and y 1 to 4; (3, 1) and (0, 0) keep
  // the old colour.
  RECT half{0, 0, 2, 4};
  EXPECT_EQ(destination->BltFast(1, 1, source, &half, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Read(destination, 1, 1), 0x07E0u);
  EXPECT_EQ(Read(destination, 2, 4), 0x07E0u);
  EXPECT_EQ(Read(destination, 3, 1), 0x001Fu);
  EXPECT_EQ(Read(destination, 0, 0), 0x001Fu);

  // Keyed: the source's key value is left out; without a key on the source the blit is refused.
  EXPECT_EQ(destination->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY), DDERR_NOCOLORKEY);
  // Both ends are inclusive, so equal ends key out exactly one value, the one the whole source is
  // filled with. The keyed blit therefore changes nothing, while the same blit without the key
  // flag ignores the key and copies.
  DDCOLORKEY key{0x07E0, 0x07E0};
  EXPECT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  Fill(destination, 0x001F);
  EXPECT_EQ(destination->BltFast(0, 0, source, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Read(destination, 0, 0), 0x001Fu);
  EXPECT_EQ(destination->BltFast(0, 0, source, nullptr, DDBLTFAST_WAIT), DD_OK);
  EXPECT_EQ(Read(destination, 0, 0), 0x07E0u);
  DDCOLORKEY got{};
  EXPECT_EQ(source->GetColorKey(DDCKEY_SRCBLT, &got), DD_OK);
  EXPECT_EQ(got.dwColorSpaceLowValue, 0x07E0u);

  // Blt stretches the source over the destination rectangle.
  Fill(destination, 0);
  // The 4 by 4 source is doubled across and halved down. (7, 1) is the last pixel inside the
  // rectangle and (7, 2) lies just below it.
  RECT wide{0, 0, 8, 2};
  EXPECT_EQ(destination->Blt(&wide, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(Read(destination, 7, 1), 0x07E0u);
  EXPECT_EQ(Read(destination, 7, 2), 0u);

  // Reaches 10 on a surface of 8. Blits past the edge are refused, not clipped; the BltFast below
  // fails the same way, as 6 + 4 is 10.
  RECT outside{6, 6, 10, 10};
  EXPECT_EQ(destination->Blt(&outside, source, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
  EXPECT_EQ(destination->BltFast(6, 6, source, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDRECT);
  IDirectDrawSurface7* other = Surface(4, 4, 32);
  EXPECT_EQ(destination->BltFast(0, 0, other, nullptr, DDBLTFAST_WAIT), DDERR_INVALIDPIXELFORMAT);
  other->Release();
  source->Release();
  destination->Release();
}

TEST_F(DirectDrawTest, EveryStepCanBeMadeToFail) {
  Make();
  IDirectDrawSurface7* a = Surface(4, 4, 32);
  IDirectDrawSurface7* b = Surface(4, 4, 32);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  HDC dc = nullptr;
  DDCOLORKEY key{1, 1};
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY, 0, 0, 0};
  DWORD total = 0;
  // Pairs a step with a call that reaches it. The lambdas capture by reference, so the context
  // GetDC writes to dc is there for the loop to give back, and they must not outlive this test.
  struct Case {
    dt::Step step;
    std::function<HRESULT()> call;
  } cases[] = {
      {dt::Step::kSetCooperativeLevel, [&] { return ddraw_->SetCooperativeLevel(window_, 0x408); }},
      {dt::Step::kCreateSurface,
       [&] {
         // Releases its own surface, because the loop sees only the result and the second run
         // succeeds.
         DDSURFACEDESC2 d = Describe(2, 2, 32);
         IDirectDrawSurface7* s = nullptr;
         HRESULT hr = ddraw_->CreateSurface(&d, &s, nullptr);
         if (s != nullptr) s->Release();
         return hr;
       }},
      {dt::Step::kGetSurfaceDesc, [&] { return a->GetSurfaceDesc(&desc); }},
      {dt::Step::kLock, [&] { return a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr); }},
      {dt::Step::kGetDC, [&] { return a->GetDC(&dc); }},
      {dt::Step::kSetColorKey, [&] { return a->SetColorKey(DDCKEY_SRCBLT, &key); }},
      {dt::Step::kBlt, [&] { return a->Blt(nullptr, b, nullptr, DDBLT_WAIT, nullptr); }},
      {dt::Step::kBltFast, [&] { return a->BltFast(0, 0, b, nullptr, DDBLTFAST_WAIT); }},
      {dt::Step::kRestore, [&] { return a->Restore(); }},
      {dt::Step::kGetAvailableVidMem, [&] { return ddraw_->GetAvailableVidMem(&caps, &total, nullptr); }},
      {dt::Step::kRestoreDisplayMode, [&] { return ddraw_->RestoreDisplayMode(); }},
  };
  // Each call runs twice, failing with the step on and succeeding with it off, which also shows
  // that the failed call left nothing behind to block the next one.
  for (const Case& c : cases) {
    dt::FailStep(c.step);
    EXPECT_EQ(c.call(), DDERR_GENERIC) << static_cast<int>(c.step);
    dt::FailStep(c.step, false);
    EXPECT_EQ(c.call(), DD_OK) << static_cast<int>(c.step);
    // The cases share one surface, so a lock or context left out would make the later ones answer
    // DDERR_SURFACEBUSY.
    if (c.step == dt::Step::kLock) a->Unlock(nullptr);
    if (c.step == dt::Step::kGetDC) a->ReleaseDC(dc);
  }
  // Unlock and ReleaseDC that fail leave the surface locked or holding its context.
  ASSERT_EQ(a->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  dt::FailStep(dt::Step::kUnlock);
  EXPECT_EQ(a->Unlock(nullptr), DDERR_GENERIC);
  dt::FailStep(dt::Step::kUnlock, false);
  // DD_OK here, and not DDERR_NOTLOCKED, proves the failed Unlock kept the lock. The ReleaseDC
  // pair below shows the same for the context.
  EXPECT_EQ(a->Unlock(nullptr), DD_OK);
  ASSERT_EQ(a->GetDC(&dc), DD_OK);
  dt::FailStep(dt::Step::kReleaseDC);
  EXPECT_EQ(a->ReleaseDC(dc), DDERR_GENERIC);
  dt::FailStep(dt::Step::kReleaseDC, false);
  EXPECT_EQ(a->ReleaseDC(dc), DD_OK);
  a->Release();
  b->Release();
}

}  // namespace
