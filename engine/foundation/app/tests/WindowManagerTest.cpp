// The main window under a real window manager (tests/support/WindowManager.h): the manager is
// asked what a person asks of it (maximise, leave full screen), and a person's double click on
// its title bar is sent as X input. Elsewhere every test here skips itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/MainWindow.h"
#include "platform/window/TestSeam.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"

namespace {

using testsupport::AskManager;
using testsupport::HasState;
using testsupport::NetWmState;

constexpr char kTitle[] = "VelmoraUnderAWindowManager";

class WindowUnderAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::UnderAWindowManager())
      GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-openbox)";
    platform::testing::ResetInputState();
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CAppManager::AddWindowListener(&app_, 0);
    // The game's window: its title, and the maximise box it adds.
    CWindowCreateParams params;
    params.SetTitle(kTitle);
    params.style |= WS_MAXIMIZEBOX;
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    created_ = true;
    hwnd_ = app_.GetHWnd();
    WaitFor("the manager frames the window", [&] {
      id_ = testsupport::ManagedWindowId(kTitle);
      return !id_.empty() && testsupport::ReadFrameExtents(id_).Any();
    });
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
  }
  void TearDown() override {
    if (!created_) return;
    CAppManager::RemoveWindowListener(&app_, 0);
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
  }

  CMainWindow& Window() { return *static_cast<CMainWindow*>(app_.GetWindow()); }

  // Pumps the window's messages until the condition holds.
  void WaitFor(const char* what, const std::function<bool()>& done) {
    const bool met = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      return done();
    }, 4 * testsupport::kWaitSeconds);
    ASSERT_TRUE(met) << "never: " << what << "; " << testsupport::DescribeManagedWindow(id_);
  }

  void Ask(const std::string& states) { AskManager(id_, states); }

  // Lets whatever the manager and SDL still have to say about the last change arrive and be
  // handled: a request the manager handles after everything asked before it, seen on the
  // window's own state, then one more pump, which reads every event the server sent before it.
  // Done a few times, so answers to answers arrive too.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      const bool add = round % 2 == 0;
      Ask(add ? "add,above" : "remove,above");
      WaitFor("the manager's answer to a marker request",
              [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_ABOVE") == add; });
      app_.PumpMessages();
    }
  }

  void ExpectFullScreen() {
    EXPECT_TRUE(app_.IsFullScreen());
    EXPECT_EQ(app_.GetFullScreenBits(), 32);
    EXPECT_EQ(Window().GetChosenFullScreenBits(), 32) << "the setting the game stores";
    EXPECT_TRUE(platform::testing::IsDisplayChanged());
    const std::string state = NetWmState(id_);
    EXPECT_TRUE(HasState(state, "_NET_WM_STATE_FULLSCREEN")) << state;
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    EXPECT_EQ(g.x, 0);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.width, screenWidth_);
    EXPECT_EQ(g.height, screenHeight_);
  }

  // A framed 800x600 window, centred, neither maximised nor full screen.
  void ExpectFramedWindow() {
    EXPECT_FALSE(app_.IsFullScreen());
    EXPECT_EQ(Window().GetChosenFullScreenBits(), 0) << "the setting the game stores";
    EXPECT_FALSE(platform::testing::IsDisplayChanged());
    EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    const std::string state = NetWmState(id_);
    EXPECT_FALSE(HasState(state, "_NET_WM_STATE_FULLSCREEN")) << state;
    EXPECT_FALSE(HasState(state, "_NET_WM_STATE_MAXIMIZED")) << state;
    EXPECT_GT(testsupport::ReadFrameExtents(id_).top, 0) << "a title bar";
    ExpectCentred();
  }

  void ExpectCentred() {
    const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    EXPECT_EQ(g.width, 800);
    EXPECT_EQ(g.height, 600);
    const int outerLeft = g.x - e.left, outerTop = g.y - e.top;
    const int outerWidth = g.width + e.left + e.right, outerHeight = g.height + e.top + e.bottom;
    // Within the few pixels by which the manager's frame differs from the one the window was
    // placed for.
    EXPECT_NEAR(outerLeft, (screenWidth_ - outerWidth) / 2, 3) << testsupport::DescribeManagedWindow(id_);
    EXPECT_NEAR(outerTop, (screenHeight_ - outerHeight) / 2, 3) << testsupport::DescribeManagedWindow(id_);
  }

  bool WindowedAndFramed() {
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    return !app_.IsFullScreen() && testsupport::ReadFrameExtents(id_).Any() && g.width == 800 && g.height == 600 &&
           !HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN");
  }

  CFullScreenApp app_;
  bool created_ = false;
  HWND hwnd_ = nullptr;
  std::string id_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

// The first window is centred with the manager's frame around it.
TEST_F(WindowUnderAWindowManager, TheFirstWindowIsCentredWithItsFrame) { ExpectCentred(); }

// The manager's maximise of the windowed window is the maximise command: full screen, and it
// stays there once every event that followed from it has been handled.
TEST_F(WindowUnderAWindowManager, ItsMaximiseGoesFullScreenAndStays) {
  Ask("add,maximized_vert,maximized_horz");
  WaitFor("full screen", [&] { return app_.IsFullScreen() && HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
}

// A person's way to the same maximise: a double click on the manager's title bar.
TEST_F(WindowUnderAWindowManager, ADoubleClickOnItsTitleBarGoesFullScreenAndStays) {
  const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
  const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
  ASSERT_GT(e.top, 4);
  const std::string at = std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y - e.top / 2);
  testsupport::Shell("xdotool mousemove " + at + " click --repeat 2 --delay 60 1");
  WaitFor("full screen", [&] { return app_.IsFullScreen() && HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
}

// Full screen chosen in the options, then left through the manager: the restore command, which
// gives back the framed 800x600 window, centred, and the setting follows.
TEST_F(WindowUnderAWindowManager, LeavingFullScreenGivesTheFramedWindowBack) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen", [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
  Ask("remove,fullscreen");
  WaitFor("the framed window", [&] { return WindowedAndFramed(); });
  Settle();
  ExpectFramedWindow();
}

// Full screen reached through the manager's maximise and left through it: the window comes back
// at its own size, not maximised.
TEST_F(WindowUnderAWindowManager, LeavingTheFullScreenItsMaximiseMadeGivesTheFramedWindowBack) {
  Ask("add,maximized_vert,maximized_horz");
  WaitFor("full screen", [&] { return app_.IsFullScreen() && HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  Ask("remove,fullscreen");
  WaitFor("the framed window", [&] { return WindowedAndFramed(); });
  Settle();
  ExpectFramedWindow();
}

}  // namespace
