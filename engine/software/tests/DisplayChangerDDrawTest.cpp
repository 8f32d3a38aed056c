// The display changer that goes through the window's DirectDraw object: it must change the
// window's mode as the system changer does, and fall back to the system changer when the
// window or its object is missing.
#include <gtest/gtest.h>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/DisplayChanger.h"
#include "engine/foundation/app/Window.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/software/DirectDraw.h"
#include "engine/software/VideoMemory.h"
#include "platform/ddraw/DDrawTesting.h"
#include "platform/window/testing/TestSeam.h"

namespace dt = platform::ddraw::testing;

namespace {

// Gives the calling thread an application with a real 800 x 600 window, because the changer finds
// its window through CAppManager. Each test decides for itself whether that window also gets a
// DirectDraw object.
class DisplayChangerDDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dt::ResetAll();
    InstallDirectDrawDisplayModes();
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CWindowCreateParams params;
    params.clientWidth = 800;
    params.clientHeight = 600;
    params.clientSize = true;
    // A failed assertion here makes GoogleTest skip the test body, so the tests may rely on hwnd_.
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    hwnd_ = app_.GetHWnd();
  }
  void TearDown() override {
    // The DirectDraw object goes before the window it belongs to.
    CDirectDrawManager::Finalize(hwnd_);
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
    // Undoes InstallDirectDrawDisplayModes, which set a lookup that outlives the fixture. The call
    // after it returns the display to its default mode in case a test left it changed.
    SetDisplayModeDeviceLookup(nullptr);
    ChangeDisplaySettingsA(nullptr, 0);
    dt::ResetAll();
  }

  CAppBase app_;
  HWND hwnd_ = nullptr;
  // A member, so it is already capturing when a test constructs its changer; the fallback message
  // is logged in that constructor.
  LogCapture log_;
};

TEST_F(DisplayChangerDDrawTest, AModeChangeAndItsRestoreReachTheWindowAsTheSystemChangersDo) {
  ASSERT_TRUE(CDirectDrawManager::Initialize(hwnd_));
  CChangeDisplayDDraw changer;
  // The changer reports kind 2, while a window asks for it with the number 1. The two numberings
  // differ and must not be mixed.
  EXPECT_EQ(changer.GetKind(), 2);
  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 16));
  int width = 0, height = 0, bits = 0;
  // The change is checked in two places: the window layer must see the new mode, and the
  // DirectDraw record must show that the change went through DirectDraw.
  EXPECT_TRUE(platform::testing::IsDisplayChanged(&width, &height, &bits));
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_EQ(bits, 16);
  EXPECT_TRUE(changer.IsChanged());
  dt::DisplayRecord record = dt::GetDisplayRecord();
  EXPECT_EQ(record.cooperativeLevel, static_cast<DWORD>(DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_MULTITHREADED));
  EXPECT_TRUE(record.modeSet);
  // A refresh rate of 0 leaves the choice to the driver.
  EXPECT_EQ(record.refreshRate, 0u);

  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 0));  // depth 0 is Reset
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  EXPECT_FALSE(changer.IsChanged());
  // The record is a copy taken at the time of the call, so it has to be fetched again after the
  // change.
  record = dt::GetDisplayRecord();
  EXPECT_EQ(record.restores, 1);
  EXPECT_EQ(record.cooperativeLevel, static_cast<DWORD>(DDSCL_NORMAL | DDSCL_MULTITHREADED));
  EXPECT_TRUE(changer.Reset());  // nothing changed: nothing to do
  // Still one restore: a Reset with nothing to undo succeeds without calling DirectDraw.
  EXPECT_EQ(dt::GetDisplayRecord().restores, 1);
}

TEST_F(DisplayChangerDDrawTest, TheWindowAsksForItByKindOne) {
  ASSERT_TRUE(CDirectDrawManager::Initialize(hwnd_));
  CWindow* window = app_.GetWindow();
  window->CreateDisplayChanger(1);
  ASSERT_TRUE(window->SetFullScreen(32));
  EXPECT_TRUE(window->IsFullScreen());
  // This check proves which changer ran, since the system changer would also have made the window
  // full screen but left modeSet false.
  EXPECT_TRUE(dt::GetDisplayRecord().modeSet);
  ASSERT_TRUE(window->SetFullScreen(0));
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  // Replaces the changer while the DirectDraw object still exists; TearDown finalises that object
  // later.
  window->CreateDisplayChanger(0);
}

TEST_F(DisplayChangerDDrawTest, WithoutADirectDrawObjectTheSystemChangerWorksInstead) {
  // No Initialize was called for the window, so the constructor finds no object, logs it and
  // settles on the system changer.
  CChangeDisplayDDraw changer;
  EXPECT_TRUE(log_.Has(
      "CChangeDisplayDDraw::CChangeDisplayDDraw() DirectDrawインターフェースを取得できません.以後Win32APIを使用します"));
  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 32));
  EXPECT_TRUE(platform::testing::IsDisplayChanged());
  EXPECT_TRUE(changer.IsChanged());
  // The display did change, yet DirectDraw recorded no mode: the system changer did the work.
  EXPECT_FALSE(dt::GetDisplayRecord().modeSet);
  EXPECT_TRUE(changer.Reset());
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
}

TEST_F(DisplayChangerDDrawTest, AnObjectGoneSinceConstructionRefusesAndFailuresAreLogged) {
  ASSERT_TRUE(CDirectDrawManager::Initialize(hwnd_));
  {
    CChangeDisplayDDraw changer;
    // The choice between DirectDraw and the system changer is made in the constructor. If the
    // object disappears later, ChangeDisplay refuses and does not fall back.
    CDirectDrawManager::Finalize(hwnd_);
    EXPECT_FALSE(changer.ChangeDisplay(800, 600, 32));
    EXPECT_FALSE(platform::testing::IsDisplayChanged());
  }
  // The first block removed the object, and the cases below need one, or their changers would fall
  // back to the system changer and never reach the failing steps.
  ASSERT_TRUE(CDirectDrawManager::Initialize(hwnd_));
  struct Case {
    dt::Step step;
    const char* line;
  } cases[] = {{dt::Step::kSetCooperativeLevel, "CChangeDisplayDDraw::ChangeDisplay() SetCooperativeLevelに失敗"},
               {dt::Step::kSetDisplayMode, "CChangeDisplayDDraw::ChangeDisplay() SetDisplayModeに失敗"}};
  for (const Case& c : cases) {
    CChangeDisplayDDraw changer;
    dt::FailStep(c.step);
    EXPECT_FALSE(changer.ChangeDisplay(800, 600, 32));
    EXPECT_TRUE(log_.Has(c.line));
    // A failing step stays set until it is cleared. The cooperative level is set before the mode,
    // so a leftover failure there would hide the second case.
    dt::FailStep(c.step, false);
  }
  CChangeDisplayDDraw changer;
  ASSERT_TRUE(changer.ChangeDisplay(800, 600, 32));
  dt::FailStep(dt::Step::kRestoreDisplayMode);
  EXPECT_FALSE(changer.Reset());
  EXPECT_TRUE(log_.Has("CChangeDisplayDDraw::Reset() RestoreDisplayModeに失敗"));
  // The mode is still changed at this point. The failure is lifted so that the DirectDraw object
  // can restore the display when TearDown finalises it.
  dt::FailStep(dt::Step::kRestoreDisplayMode, false);
}

// Uses no fixture, so the thread has no application and no window handle. That is a different
// reason to fall back than a missing DirectDraw object, and it has its own message.
TEST(DisplayChangerDDraw, WithoutAWindowTheSystemChangerWorksInstead) {
  LogCapture log;
  CChangeDisplayDDraw changer;
  EXPECT_TRUE(log.Has("CChangeDisplayDDraw::CChangeDisplayDDraw() CAppManager::GetHWnd()に失敗.以後Win32APIを使用します"));
  EXPECT_FALSE(changer.IsChanged());
  // The query still gets an answer, which now comes from the system changer.
  EXPECT_TRUE(changer.IsModeSupported(800, 600, 16));
}

}  // namespace
