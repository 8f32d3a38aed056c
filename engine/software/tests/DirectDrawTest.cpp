// The DirectDraw object, its manager, DirectDraw surfaces with their registry, and the video
// memory query that answers through them.
#include "engine/software/DirectDraw.h"

#include <gtest/gtest.h>

#include "engine/foundation/SystemUtil.h"
#include "engine/software/DirectDrawSurface.h"
#include "engine/software/VideoMemory.h"
#include "engine/foundation/tests/LogCapture.h"
#include "platform/ddraw/DDrawTesting.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/kernel/Com.h"
#include "platform/kernel/SystemInfo.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace dt = platform::ddraw::testing;

namespace {

// The calling thread has no application, so its window is null: every object here is the null
// window's. Each test leaves no DirectDraw or GDI object behind.
class DirectDrawFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::ResetAll();
    objects_ = platform::testing::GdiObjectCount();
  }
  // Finalize comes first because a test may end with the null window's object still alive. The
  // counts are read before the second ResetAll, so they describe the test's own leftovers.
  void TearDown() override {
    CDirectDrawManager::Finalize(nullptr);
    EXPECT_EQ(CDirectDrawManager::GetCount(), 0u);
    EXPECT_EQ(dt::LiveObjectCount(), 0u);
    EXPECT_EQ(platform::testing::GdiObjectCount(), objects_);
    dt::ResetAll();
    // Some tests lower the desktop depth to 16. The setting outlives the fixture object, so it is
    // put back to 32 here.
    platform::testing::SetDesktopBitsPerPixel(32);
  }

  // Expects that the null window has no object yet, since a second Initialize returns false.
  // EXPECT is used because the ASSERT macros return void and cannot stand in a function with a
  // result.
  CDirectDraw* Made() {
    EXPECT_TRUE(CDirectDrawManager::Initialize(nullptr));
    return CDirectDrawManager::Get(nullptr);
  }

  int objects_ = 0;
};

TEST_F(DirectDrawFixture, OneObjectPerWindow) {
  LogCapture log;
  CDirectDraw* first = Made();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->GetInterface(), nullptr);
  EXPECT_NE(first->GetClipperInterface(), nullptr);
  // 0x408 is DDSCL_NORMAL (0x8) with DDSCL_MULTITHREADED (0x400): a new object starts in windowed
  // mode.
  EXPECT_EQ(dt::GetDisplayRecord().cooperativeLevel, 0x408u);
  // A second Initialize for the same window is refused and logged. The first object stays in
  // place, so pointers already handed out remain good.
  EXPECT_FALSE(CDirectDrawManager::Initialize(nullptr));
  EXPECT_TRUE(log.Has("CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました"));
  EXPECT_EQ(CDirectDrawManager::Get(nullptr), first);
  EXPECT_EQ(CDirectDrawManager::GetCount(), 1u);
  // Finalize for a window that has no object changes nothing; the count stays at 1. The handle is
  // an arbitrary value that differs from the null window.
  CDirectDrawManager::Finalize(reinterpret_cast<HWND>(0x1234));
  EXPECT_EQ(CDirectDrawManager::GetCount(), 1u);
  CDirectDrawManager::Finalize(nullptr);
  EXPECT_EQ(CDirectDrawManager::Get(nullptr), nullptr);
}

// Failing the hardware step alone still yields an object, because initialisation is tried again
// with the emulation layer. The log then has the line for the failed first try, but not the
// constructor's line for a failed creation.
TEST_F(DirectDrawFixture, TheEmulationLayerStandsInForTheHardwareLayer) {
  LogCapture log;
  dt::FailStep(dt::Step::kInitializeHardware);
  ASSERT_NE(Made(), nullptr);
  EXPECT_TRUE(log.Has("CDirectDraw::_Initialize() HALでのInitializeに失敗しました"));
  EXPECT_FALSE(log.Has("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました"));
}

TEST_F(DirectDrawFixture, AnObjectThatCannotBeMadeIsNotKeptAndGivesCOMBack) {
  // One failure scenario: the steps made to fail together, and the log lines they must produce in
  // addition to the constructor's line, which both cases share.
  struct Case {
    std::vector<dt::Step> failing;
    std::vector<std::string> lines;
  } cases[] = {
      {{dt::Step::kCreateInstance}, {"CDirectDraw::_Initialize() CoCreateInstanceに失敗しました"}},
      {{dt::Step::kInitializeHardware, dt::Step::kInitializeEmulation},
       {"CDirectDraw::_Initialize() HALでのInitializeに失敗しました",
        "CDirectDraw::_Initialize() HELでのInitializeに失敗しました"}},
  };
  for (const Case& c : cases) {
    // Clears the failures of the case before. If kCreateInstance still failed in the second case,
    // the hardware and emulation steps would never be reached and their lines never logged.
    dt::ResetAll();
    for (dt::Step step : c.failing) dt::FailStep(step);
    // A new capture for each case, because the constructor's line is expected in both and could
    // otherwise be left over from the first.
    LogCapture log;
    const platform::ComCallCounts before = platform::GetComCallCounts();
    EXPECT_FALSE(CDirectDrawManager::Initialize(nullptr));
    EXPECT_EQ(CDirectDrawManager::Get(nullptr), nullptr);
    const platform::ComCallCounts after = platform::GetComCallCounts();
    // The growth of both counters is compared, not their values, so COM calls made earlier in the
    // process do not matter. If Initialize entered COM once, it must also have left it once by
    // now.
    EXPECT_EQ(after.initialize - before.initialize, after.uninitialize - before.uninitialize);
    for (const std::string& line : c.lines) EXPECT_TRUE(log.Has(line)) << line;
    EXPECT_TRUE(log.Has("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました"));
  }
}

// The clipper is optional: whichever of its two steps fails, Initialize succeeds and only
// GetClipperInterface turns null. That holds for kSetHWnd too, where the clipper had already been
// made when the step failed.
TEST_F(DirectDrawFixture, AMissingClipperIsLoggedButTheObjectStays) {
  struct Case {
    dt::Step step;
    const char* line;
  } cases[] = {{dt::Step::kCreateClipper, "CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗"},
               {dt::Step::kSetHWnd, "CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました"}};
  for (const Case& c : cases) {
    dt::ResetAll();
    dt::FailStep(c.step);
    LogCapture log;
    CDirectDraw* made = Made();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClipperInterface(), nullptr);
    EXPECT_TRUE(log.Has(c.line));
    // The object must go before the next round, as Made expects Initialize to succeed and that
    // needs a window without an object.
    CDirectDrawManager::Finalize(nullptr);
  }
}

TEST_F(DirectDrawFixture, FullScreenIsUndoneBeforeTheInterfaceGoes) {
  // A window of its own, since DirectDraw's exclusive mode works on a top-level window. It is
  // destroyed only after the DirectDraw object that uses it.
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  {
    // Built directly and not through the manager, so that the end of this block runs the
    // destructor and the checks after it see what the destructor did.
    CDirectDraw directDraw(window);
    // 0x411 is DDSCL_FULLSCREEN (0x1), DDSCL_EXCLUSIVE (0x10) and DDSCL_MULTITHREADED (0x400).
    // SetDisplayMode is accepted only at this level, so this call has to come first.
    ASSERT_TRUE(directDraw.SetCooperativeLevel(0x411));
    EXPECT_TRUE(directDraw.IsFullScreen());
    ASSERT_TRUE(directDraw.SetDisplayMode(800, 600, 16, 0));
    EXPECT_TRUE(dt::GetDisplayRecord().modeSet);
  }
  EXPECT_FALSE(dt::GetDisplayRecord().modeSet);
  // Exactly one restore: the destructor gives the display mode back once and then returns the
  // level to normal.
  EXPECT_EQ(dt::GetDisplayRecord().restores, 1);
  EXPECT_EQ(dt::GetDisplayRecord().cooperativeLevel, 0x408u);
  DestroyWindow(window);
  CDirectDraw failed(nullptr);
  EXPECT_FALSE(failed.SetDisplayMode(800, 600, 16, 0)) << "only in exclusive full screen";
}

// ---------------------------------------------------------------------------------------------

TEST_F(DirectDrawFixture, SurfacesFallBackToSystemMemoryAndReportTheFormatObtained) {
  CDirectDraw* directDraw = Made();
  CDirectDrawSurface surface(directDraw);
  // The last argument picks the memory: false asks for video memory, true for system memory.
  ASSERT_TRUE(surface.CreateOffscreen(16, 8, 32, false));
  EXPECT_FALSE(surface.IsSystemMemory());
  dt::SetVideoMemoryRefused(true);
  // The same request as before, now with video memory refused. It still succeeds, so callers that
  // care where the pixels live must ask IsSystemMemory afterwards.
  ASSERT_TRUE(surface.CreateOffscreen(16, 8, 32, false));
  EXPECT_TRUE(surface.IsSystemMemory());
  EXPECT_FALSE(surface.IsLost()) << "system memory is never lost";

  platform::testing::SetDesktopBitsPerPixel(16);
  dt::SetDisplayFormat555(true);
  // Depth 0 takes the display's own format. With 555 masks the depth is reported as 15 although
  // the desktop says 16; with the other masks the same request reports 16.
  ASSERT_TRUE(surface.CreateOffscreen(16, 8, 0, true));
  EXPECT_EQ(surface.GetBpp(), 15);
  dt::SetDisplayFormat555(false);
  ASSERT_TRUE(surface.CreateOffscreen(16, 8, 0, true));
  EXPECT_EQ(surface.GetBpp(), 16);
  EXPECT_FALSE(surface.CreateOffscreen(16, 8, 8, true)) << "no format for 8 bits";
  // A failed CreateOffscreen does not keep the surface that was there before: the 16-bit one made
  // just above is gone.
  EXPECT_FALSE(surface.IsCreated());
}

TEST_F(DirectDrawFixture, FormatsReportedBackAreCheckedAndAFailedReadBackFails) {
  CDirectDraw* directDraw = Made();
  CDirectDrawSurface surface(directDraw);
  LogCapture log;
  // Four bits for each channel in a 16-bit pixel, which is neither the 555 nor the 565 layout.
  // Such a format is logged but accepted.
  DDPIXELFORMAT odd{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF000, 0x0F00, 0x00F0, 0};
  dt::SetReportedPixelFormat(&odd);
  ASSERT_TRUE(surface.CreateOffscreen(4, 4, 16, true));
  EXPECT_EQ(surface.GetBpp(), 16);
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:f000,f00,f0]"));
  // Red sits in the low byte here, the reverse of the usual 32-bit order. It is treated like the
  // odd 16-bit format: logged, and the surface kept.
  odd = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0};
  dt::SetReportedPixelFormat(&odd);
  ASSERT_TRUE(surface.CreateOffscreen(4, 4, 32, true));
  EXPECT_EQ(surface.GetBpp(), 32);
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Create() 32bpp不明フォーマット[RGB:0xFF,0xFF00,0xFF0000]"));
  // Only the bit count changes and the masks stay. The depth is what decides: 16 and 32 bits with
  // unknown masks pass, 8 bits makes the creation fail.
  odd.dwRGBBitCount = 8;
  dt::SetReportedPixelFormat(&odd);
  EXPECT_FALSE(surface.CreateOffscreen(4, 4, 32, true));
  EXPECT_FALSE(surface.IsCreated());
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Create() 8bpp不明フォーマット[RGB:0xFF,0xFF00,0xFF0000]"));
  // Ends the override, so that the next failure can come only from the step that reads the
  // description back.
  dt::SetReportedPixelFormat(nullptr);

  // A surface whose format cannot be read back is not kept: nobody could tell its pixels apart.
  dt::FailStep(dt::Step::kGetSurfaceDesc);
  EXPECT_FALSE(surface.CreateOffscreen(4, 4, 32, true));
  EXPECT_FALSE(surface.IsCreated());
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました"));
}

TEST_F(DirectDrawFixture, LockAndDeviceContextRefuseEachOtherWithTheirMessages) {
  CDirectDraw* directDraw = Made();
  CDirectDrawSurface surface(directDraw);
  ASSERT_TRUE(surface.CreateOffscreen(8, 8, 24, true));
  LogCapture log;
  // Bits and pitch exist only during a lock; outside it they read as null and 0.
  EXPECT_EQ(surface.GetBits(), nullptr);
  EXPECT_EQ(surface.GetPitch(), 0);
  ASSERT_TRUE(surface.Lock());
  EXPECT_NE(surface.GetBits(), nullptr);
  // 8 pixels of 3 bytes give 24, already a multiple of 4, so the row has no padding.
  EXPECT_EQ(surface.GetPitch(), 24);
  // Locks do not nest. The refused second Lock leaves the first in force, one Unlock ends it, and
  // a further Unlock returns false.
  EXPECT_FALSE(surface.Lock());
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Lock() Lock中に再度lockしようとしました"));
  EXPECT_EQ(surface.GetDC(), nullptr);
  EXPECT_TRUE(log.Has("CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません"));
  EXPECT_TRUE(surface.Unlock());
  EXPECT_FALSE(surface.Unlock());
  HDC dc = surface.GetDC();
  ASSERT_NE(dc, nullptr);
  // Asking again hands back the same context without counting, so a single ReleaseDC ends it and
  // the next one returns false.
  EXPECT_EQ(surface.GetDC(), dc);
  EXPECT_FALSE(surface.Lock());
  EXPECT_TRUE(log.Has("CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません"));
  EXPECT_TRUE(surface.ReleaseDC());
  EXPECT_FALSE(surface.ReleaseDC());
  EXPECT_TRUE(surface.Lock());
  // Release is called while the surface is still locked and must let everything go; TearDown then
  // finds no live object.
  surface.Release();
  EXPECT_FALSE(surface.IsCreated());
}

TEST_F(DirectDrawFixture, TheKeyIsAPixelValueOfTheSurfacesFormat) {
  CDirectDraw* directDraw = Made();
  CDirectDrawSurface surface(directDraw);
  struct Case {
    int bpp;
    // The given value is the key cut to the pixel's storage size. 0x12345 in 16 bits becomes
    // 0x2345, and 0x7F123456 in 24 bits becomes 0x123456. At 15 bits the cut is still at 16, so
    // 0x7FFFF becomes 0xFFFF.
    int key;
    DWORD given;
  } cases[] = {{16, 0x12345, 0x2345}, {15, 0x7FFFF, 0xFFFF}, {24, 0x7F123456, 0x123456}, {32, 0x7F123456, 0x7F123456}};
  for (const Case& c : cases) {
    ASSERT_TRUE(surface.CreateOffscreen(4, 4, c.bpp, true));
    EXPECT_TRUE(surface.SetColorKey(c.key));
    // The surface remembers the caller's uncut key; only the value passed to DirectDraw is cut.
    EXPECT_EQ(surface.GetColorKey(), c.key);
    DDCOLORKEY got{};
    ASSERT_EQ(surface.GetInterface()->GetColorKey(DDCKEY_SRCBLT, &got), DD_OK);
    EXPECT_EQ(got.dwColorSpaceLowValue, c.given) << c.bpp;
    // Low and high ends are equal, so the key range holds one colour.
    EXPECT_EQ(got.dwColorSpaceHighValue, c.given);
  }
  // DirectDraw's refusal is reported, not hidden.
  dt::FailStep(dt::Step::kSetColorKey);
  EXPECT_FALSE(surface.SetColorKey(1));
  // The new key is remembered even though DirectDraw refused it, so GetColorKey alone does not
  // show that a key is in effect.
  EXPECT_EQ(surface.GetColorKey(), 1);
}

TEST_F(DirectDrawFixture, LostSurfacesComeBackAndFinalisingReleasesThemAll) {
  CDirectDraw* directDraw = Made();
  // Held by pointer so that the surfaces can outlive the DirectDraw object and be destroyed at a
  // chosen moment further down.
  auto video = std::make_unique<CDirectDrawSurface>(directDraw);
  auto system = std::make_unique<CDirectDrawSurface>(directDraw);
  ASSERT_TRUE(video->CreateOffscreen(4, 4, 32, false));
  ASSERT_TRUE(system->CreateOffscreen(4, 4, 32, true));
  dt::LoseVideoMemorySurfaces();
  EXPECT_TRUE(video->IsLost());
  EXPECT_FALSE(system->IsLost());
  // Restores the surfaces of this one object. The system memory surface was not lost and stays as
  // it was.
  CDirectDrawSurfaceRegistry::RestoreAll(directDraw);
  EXPECT_FALSE(video->IsLost());
  EXPECT_EQ(CDirectDrawSurfaceRegistry::CountOf(directDraw), 2u);

  CDirectDrawManager::Finalize(nullptr);
  // Finalize releases the DirectDraw surfaces inside the wrappers, while the wrappers themselves
  // still belong to the test. They leave the registry in their destructors, which must also work
  // once the DirectDraw object is gone.
  EXPECT_FALSE(video->IsCreated());
  EXPECT_FALSE(system->IsCreated());
  EXPECT_EQ(CDirectDrawSurfaceRegistry::CountOf(directDraw), 2u) << "registered until destroyed";
  video.reset();
  system.reset();
  EXPECT_EQ(CDirectDrawSurfaceRegistry::CountOf(directDraw), 0u);
}

// ---------------------------------------------------------------------------------------------

TEST_F(DirectDrawFixture, VideoMemoryIsAskedOfAnObjectMadeForTheCall) {
  // Starts from 1 and not 0, so that the figure checked below must have been written by the call.
  DWORD total = 1, free = 1;
  ASSERT_TRUE(GetDirectDrawVideoMemory(&total, &free));
  // 256u << 20 is 268435456 bytes, or 256 MB.
  EXPECT_EQ(total, 256u << 20);
  EXPECT_EQ(CDirectDrawManager::GetCount(), 0u) << "the object made for the call is gone";

  // The window's own object answers when it has one, and stays.
  CDirectDraw* own = Made();
  // Figures that differ from the 256 MB default and from each other, so that swapped outputs would
  // be noticed.
  platform::testing::SetVideoMemoryFigure(32u << 20, 8u << 20);
  ASSERT_TRUE(GetDirectDrawVideoMemory(&total, &free));
  EXPECT_EQ(total, 32u << 20);
  EXPECT_EQ(free, 8u << 20);
  EXPECT_EQ(CDirectDrawManager::Get(nullptr), own);
  // The fixture does not reset these figures, so the default that other tests count on is put back
  // by hand.
  platform::testing::SetVideoMemoryFigure(256u << 20, 256u << 20);

  dt::FailStep(dt::Step::kGetAvailableVidMem);
  EXPECT_FALSE(GetDirectDrawVideoMemory(&total, &free));
  // When an object exists but its query fails, both outputs become 0. When no object can be made
  // at all, they are left alone, as the last part of this test shows.
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(free, 0u);
  // The window's object has to go, or it would answer the next query and the failing creation
  // would never be tried.
  CDirectDrawManager::Finalize(nullptr);

  // No object at all: false, and the outputs stay as they were.
  dt::FailStep(dt::Step::kCreateInstance);
  total = free = 7;
  EXPECT_FALSE(GetDirectDrawVideoMemory(&total, &free));
  EXPECT_EQ(total, 7u);
}

TEST_F(DirectDrawFixture, TheFoundationsQueryAnswersThroughDirectDrawOnceInstalled) {
  // With the DirectDraw query failing, the result shows who answered: true before the installation
  // means the display's figure, false after it means DirectDraw.
  dt::FailStep(dt::Step::kGetAvailableVidMem);
  DWORD total = 0, free = 0;
  EXPECT_TRUE(GetVideoMemory(&total, &free)) << "the display's figure before";
  InstallDirectDrawVideoMemory();
  EXPECT_FALSE(GetVideoMemory(&total, &free));
  dt::FailStep(dt::Step::kGetAvailableVidMem, false);
  EXPECT_TRUE(GetVideoMemory(&total, &free));
  EXPECT_EQ(total, 256u << 20);
  // The provider is global, so it is removed here to keep later tests on the default answer.
  SetVideoMemoryProvider(nullptr);
}

}  // namespace
