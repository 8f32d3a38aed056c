// The main window under a real window manager: openbox on a virtual X server, started by
// tests/support/run-under-openbox, which sets VELMORA_TEST_WINDOW_MANAGER. The manager is asked
// what a person asks of it (maximise, leave full screen) through its own _NET_WM_STATE requests,
// and the window is read back from the X server with the standard X tools, never from our own
// bookkeeping alone. Elsewhere every test here skips itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/MainWindow.h"
#include "platform/window/TestSeam.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr char kTitle[] = "VelmoraUnderAWindowManager";

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// The X window of our title, as the manager lists its clients ("" while it manages none).
std::string ManagedWindowId() {
  std::istringstream lines(Shell("wmctrl -l"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > sizeof kTitle && line.compare(line.size() - (sizeof kTitle - 1), std::string::npos, kTitle) == 0)
      return line.substr(0, line.find(' '));
  }
  return "";
}

std::string NetWmState(const std::string& id) { return Shell("xprop -id " + id + " _NET_WM_STATE"); }
bool Has(const std::string& state, const char* atom) { return state.find(atom) != std::string::npos; }

struct Extents {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool Any() const { return left > 0 || right > 0 || top > 0 || bottom > 0; }
};

Extents FrameExtents(const std::string& id) {
  Extents e;
  const std::string out = Shell("xprop -id " + id + " _NET_FRAME_EXTENTS");
  const size_t eq = out.find('=');
  if (eq != std::string::npos)
    std::sscanf(out.c_str() + eq + 1, " %d , %d , %d , %d", &e.left, &e.right, &e.top, &e.bottom);
  return e;
}

// The client window's rectangle on the screen.
struct Geometry {
  int x = -100000, y = -100000, width = 0, height = 0;
};

Geometry ClientGeometry(const std::string& id) {
  Geometry g;
  std::istringstream lines(Shell("xwininfo -id " + id));
  std::string line;
  while (std::getline(lines, line)) {
    std::sscanf(line.c_str(), " Absolute upper-left X: %d", &g.x);
    std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &g.y);
    std::sscanf(line.c_str(), " Width: %d", &g.width);
    std::sscanf(line.c_str(), " Height: %d", &g.height);
  }
  return g;
}

std::string Describe(const std::string& id) {
  const Geometry g = ClientGeometry(id);
  const Extents e = FrameExtents(id);
  std::ostringstream out;
  out << "client " << g.width << "x" << g.height << " at (" << g.x << "," << g.y << "), frame " << e.left << ","
      << e.right << "," << e.top << "," << e.bottom << ", " << NetWmState(id);
  return out.str();
}

class WindowUnderAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (std::getenv("VELMORA_TEST_WINDOW_MANAGER") == nullptr || driver == nullptr ||
        std::strcmp(driver, "dummy") == 0)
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
      id_ = ManagedWindowId();
      return !id_.empty() && FrameExtents(id_).Any();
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
    ASSERT_TRUE(met) << "never: " << what << "; " << Describe(id_);
  }

  void Ask(const std::string& states) { Shell("wmctrl -i -r " + id_ + " -b " + states); }

  // Lets whatever the manager and SDL still have to say about the last change arrive and be
  // handled: a request the manager handles after everything asked before it, seen on the
  // window's own state, then one more pump, which reads every event the server sent before it.
  // Done a few times, so answers to answers arrive too.
  void Settle() {
    for (int round = 0; round < 4; ++round) {
      const bool add = round % 2 == 0;
      Ask(add ? "add,above" : "remove,above");
      WaitFor("the manager's answer to a marker request",
              [&] { return Has(NetWmState(id_), "_NET_WM_STATE_ABOVE") == add; });
      app_.PumpMessages();
    }
  }

  void ExpectFullScreen() {
    EXPECT_TRUE(app_.IsFullScreen());
    EXPECT_EQ(app_.GetFullScreenBits(), 32);
    EXPECT_EQ(Window().GetChosenFullScreenBits(), 32) << "the setting the game stores";
    EXPECT_TRUE(platform::testing::IsDisplayChanged());
    const std::string state = NetWmState(id_);
    EXPECT_TRUE(Has(state, "_NET_WM_STATE_FULLSCREEN")) << state;
    const Geometry g = ClientGeometry(id_);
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
    EXPECT_FALSE(Has(state, "_NET_WM_STATE_FULLSCREEN")) << state;
    EXPECT_FALSE(Has(state, "_NET_WM_STATE_MAXIMIZED")) << state;
    EXPECT_GT(FrameExtents(id_).top, 0) << "a title bar";
    ExpectCentred();
  }

  void ExpectCentred() {
    const Extents e = FrameExtents(id_);
    const Geometry g = ClientGeometry(id_);
    EXPECT_EQ(g.width, 800);
    EXPECT_EQ(g.height, 600);
    const int outerLeft = g.x - e.left, outerTop = g.y - e.top;
    const int outerWidth = g.width + e.left + e.right, outerHeight = g.height + e.top + e.bottom;
    // Within the few pixels by which the manager's frame differs from the one the window was
    // placed for.
    EXPECT_NEAR(outerLeft, (screenWidth_ - outerWidth) / 2, 3) << Describe(id_);
    EXPECT_NEAR(outerTop, (screenHeight_ - outerHeight) / 2, 3) << Describe(id_);
  }

  bool WindowedAndFramed() {
    const Geometry g = ClientGeometry(id_);
    return !app_.IsFullScreen() && FrameExtents(id_).Any() && g.width == 800 && g.height == 600 &&
           !Has(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN");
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
  WaitFor("full screen", [&] { return app_.IsFullScreen() && Has(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
}

// A person's way to the same maximise: a double click on the manager's title bar.
TEST_F(WindowUnderAWindowManager, ADoubleClickOnItsTitleBarGoesFullScreenAndStays) {
  const Extents e = FrameExtents(id_);
  const Geometry g = ClientGeometry(id_);
  ASSERT_GT(e.top, 4);
  const std::string at = std::to_string(g.x + g.width / 2) + " " + std::to_string(g.y - e.top / 2);
  Shell("xdotool mousemove " + at + " click --repeat 2 --delay 60 1");
  WaitFor("full screen", [&] { return app_.IsFullScreen() && Has(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
}

// Full screen chosen in the options, then left through the manager: the restore command, which
// gives back the framed 800x600 window, centred, and the setting follows.
TEST_F(WindowUnderAWindowManager, LeavingFullScreenGivesTheFramedWindowBack) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen", [&] { return Has(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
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
  WaitFor("full screen", [&] { return app_.IsFullScreen() && Has(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  Ask("remove,fullscreen");
  WaitFor("the framed window", [&] { return WindowedAndFramed(); });
  Settle();
  ExpectFramedWindow();
}

}  // namespace
