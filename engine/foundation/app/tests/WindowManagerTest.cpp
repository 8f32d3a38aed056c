// The main window under a real window manager (tests/support/WindowManager.h): the manager is
// asked what a person asks of it (maximise, leave full screen), and a person's double click on
// its title bar is sent as X input. Elsewhere every test here skips itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/MainWindow.h"
#include "engine/foundation/app/Mouse.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/testing/ScreenCapture.h"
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
      GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-manager)";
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
    // A manager that tells no frame's extents (a tiling one) has the window once it lists it.
    const bool extentsTold = testsupport::ManagerSupports("_NET_FRAME_EXTENTS");
    WaitFor("the manager frames the window", [&] {
      id_ = testsupport::ManagedWindowId(kTitle);
      return !id_.empty() && (!extentsTold || testsupport::ReadFrameExtents(id_).Any());
    });
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
    firstPlace_ = OuterCorner();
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

  // Where the manager's frame has its outer corner.
  std::pair<int, int> OuterCorner() {
    const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    return {g.x - e.left, g.y - e.top};
  }

  // A framed 800x600 window where the first one was, neither maximised nor full screen.
  void ExpectFramedWindow() {
    EXPECT_FALSE(app_.IsFullScreen());
    EXPECT_EQ(Window().GetChosenFullScreenBits(), 0) << "the setting the game stores";
    EXPECT_FALSE(platform::testing::IsDisplayChanged());
    EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
    const std::string state = NetWmState(id_);
    EXPECT_FALSE(HasState(state, "_NET_WM_STATE_FULLSCREEN")) << state;
    EXPECT_FALSE(HasState(state, "_NET_WM_STATE_MAXIMIZED")) << state;
    EXPECT_GT(testsupport::ReadFrameExtents(id_).top, 0) << "a title bar";
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    EXPECT_EQ(g.width, 800);
    EXPECT_EQ(g.height, 600);
    EXPECT_EQ(OuterCorner(), firstPlace_) << "the frame's corner; " << testsupport::DescribeManagedWindow(id_);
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

  // The manager ends the full screen the window is in: the framed window comes back where it first
  // was, and it is never withdrawn on the way (a manager that sees it withdrawn and mapped again
  // back to back may keep it iconic, as icewm does at times).
  void ExpectTheManagersEndGivesTheFramedWindowBack() {
    testsupport::NoticeWatch watch(id_);
    ASSERT_TRUE(watch.Mark()) << "the watch on the window never answered";
    Ask("remove,fullscreen");
    WaitFor("the framed window", [&] { return WindowedAndFramed(); });
    Settle();
    ExpectFramedWindow();
    ASSERT_TRUE(watch.Mark());
    EXPECT_FALSE(watch.Withdrawn()) << "withdrawn on the way:\n" << watch.Notices();
  }

  // The place in the full-screen picture of a point on the screen: the picture scaled into the
  // largest 4:3 rectangle, centred.
  POINT InFullScreenPicture(int rootX, int rootY) const {
    int w = screenWidth_, h = screenHeight_;
    if (w * 3 > h * 4) w = h * 4 / 3; else h = w * 3 / 4;
    return POINT{(rootX - (screenWidth_ - w) / 2) * 800 / w, (rootY - (screenHeight_ - h) / 2) * 600 / h};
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
  std::pair<int, int> firstPlace_;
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
  ExpectTheManagersEndGivesTheFramedWindowBack();
}

// Full screen reached through the manager's maximise and left through it: the window comes back
// at its own size, not maximised.
TEST_F(WindowUnderAWindowManager, LeavingTheFullScreenItsMaximiseMadeGivesTheFramedWindowBack) {
  Ask("add,maximized_vert,maximized_horz");
  WaitFor("full screen", [&] { return app_.IsFullScreen() && HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectTheManagersEndGivesTheFramedWindowBack();
}

// The manager's own full screen (its key, or a request such as this one) is the player's maximise
// by another way: the game goes full screen, and the manager's end of it gives the window back.
TEST_F(WindowUnderAWindowManager, ItsOwnFullScreenIsFollowedAndItsEndGivesTheFramedWindowBack) {
  Ask("add,fullscreen");
  WaitFor("the game in full screen", [&] { return app_.IsFullScreen(); });
  Settle();
  ExpectFullScreen();
  ExpectTheManagersEndGivesTheFramedWindowBack();
}

// A compositor is asked to leave the picture alone only while the window is full screen. The
// options' way back gives the framed window back where it first was.
TEST_F(WindowUnderAWindowManager, OnlyFullScreenAsksTheCompositorToStepAside) {
  auto asks = [&] {
    return testsupport::Shell("xprop -id " + id_ + " _NET_WM_BYPASS_COMPOSITOR").find("= 1") != std::string::npos;
  };
  EXPECT_FALSE(asks()) << "the window";
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen", [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  EXPECT_TRUE(asks()) << "full screen";
  ASSERT_TRUE(app_.SetFullScreen(0));
  WaitFor("the framed window", [&] { return WindowedAndFramed(); });
  EXPECT_FALSE(asks()) << "the window again";
  Settle();
  ExpectFramedWindow();
}

// A person's minimise of the full-screen window, through the manager (xdotool asks it as a
// task bar does): the window stays iconified, the game leaves full screen and remembers it, and the
// manager's restore gives full screen back. A manager may unmap the window before it says the
// window is iconic.
TEST_F(WindowUnderAWindowManager, AMinimiseInFullScreenHoldsAndRestoringGivesFullScreenBack) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen", [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  testsupport::Shell("xdotool windowminimize " + id_);
  WaitFor("the window minimised", [&] { return IsIconic(hwnd_) && testsupport::Iconic(id_); });
  Settle();
  EXPECT_TRUE(testsupport::Iconic(id_)) << "still iconified once the game has followed";
  EXPECT_TRUE(IsIconic(hwnd_));
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_EQ(Window().GetChosenFullScreenBits(), 32) << "full screen kept for the restore";
  testsupport::Shell("wmctrl -i -a " + id_);
  WaitFor("full screen again", [&] {
    return app_.IsFullScreen() && !testsupport::Iconic(id_) && HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN");
  });
  Settle();
  ExpectFullScreen();
}

// Full screen asked while the manager is held up (stopped, as by a load), and a click on the
// desktop meanwhile: once the manager runs again it carries out the full screen and gives the
// click's focus to nobody. No other window was activated, so the player did not leave.
TEST_F(WindowUnderAWindowManager, AClickOnTheDesktopWhileTheManagerIsHeldKeepsFullScreen) {
  const char* manager = std::getenv("VELMORA_TEST_MANAGER_PID");
  const int pid = manager != nullptr ? std::atoi(manager) : 0;
  if (pid <= 0) GTEST_SKIP() << "needs the manager's process (tests/support/run-under-manager)";
  const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
  ASSERT_GT(g.x, 10) << "the desktop shows left of the window";
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(app_.SetFullScreen(32));
  testsupport::Shell("xdotool mousemove 5 " + std::to_string(g.y + g.height / 2) + " click 1");
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  WaitFor("full screen", [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  ExpectFullScreen();
}

// Another client's window made active through the manager (as a task bar or a key does): the
// player has left, and the game leaves full screen for its framed window.
TEST_F(WindowUnderAWindowManager, AnotherWindowMadeActiveLeavesFullScreen) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen", [&] { return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN"); });
  Settle();
  const std::string other = "VelmoraAnotherClient";
  testsupport::Shell("xmessage -name " + other + " other >/dev/null 2>&1 &");
  std::string otherId;
  WaitFor("the other client managed", [&] { return !(otherId = testsupport::ManagedWindowId(other)).empty(); });
  testsupport::Shell("wmctrl -i -a " + otherId);
  WaitFor("the game left full screen", [&] { return !app_.IsFullScreen(); });
  EXPECT_EQ(Window().GetChosenFullScreenBits(), 0) << "the setting the game stores";
  testsupport::Shell("wmctrl -i -c " + otherId);
}

// The pointer stays still while the window switches mode under it (SDL may put it back at its
// place in the window): the mouse reads its new place in the picture from the pointer's real
// place on the screen, not the place it had in the old geometry.
TEST_F(WindowUnderAWindowManager, ThePointerIsReadAgainAfterAModeChange) {
  CMouse mouse;
  const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
  testsupport::Shell("xdotool mousemove " + std::to_string(g.x + 600) + " " + std::to_string(g.y + 450));
  POINT at{};
  // Where the pointer really is, in the picture of the window's current geometry.
  auto mouseAtThePointer = [&](bool fullScreen) {
    int rootX = -1, rootY = -1;
    std::sscanf(testsupport::Shell("xdotool getmouselocation").c_str(), "x:%d y:%d", &rootX, &rootY);
    const testsupport::ClientGeometry now = testsupport::ReadClientGeometry(id_);
    const POINT want = fullScreen ? InFullScreenPicture(rootX, rootY) : POINT{rootX - now.x, rootY - now.y};
    mouse.Update();
    mouse.GetCursorPosition(&at);
    return at.x == want.x && at.y == want.y;
  };
  WaitFor("the mouse at the pointer in the window", [&] { return mouseAtThePointer(false); });
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("the mouse at the pointer's place in full screen", [&] {
    return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN") && mouseAtThePointer(true);
  });
  Ask("remove,fullscreen");
  WaitFor("the mouse at the pointer's place in the framed window",
          [&] { return WindowedAndFramed() && mouseAtThePointer(false); });
}

// A notice of the pointer may be older than the window's place: going full screen, a manager may
// grow the window inside its frame before it moves the frame to the monitor's corner, and the
// pointer left on the title bar is told a few pixels inside the window's top then. That is not the
// top edge of the screen, where the caption pop-up shows (it stayed over the picture until the
// pointer moved); the pointer really there is.
TEST_F(WindowUnderAWindowManager, APointerNoticeOlderThanFullScreenIsNotTheScreensTopEdge) {
  struct MoveWatch : IWindowMessageListener {
    LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM lParam) override {
      if (message == WM_MOUSEMOVE) moves.push_back(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      return 0;
    }
    std::vector<POINT> moves;
  } watch;
  const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
  const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
  ASSERT_GT(e.top, 4) << "a title bar";
  const int rootX = g.x + 400, rootY = g.y - e.top / 2;
  ASSERT_TRUE(app_.SetFullScreen(32));
  WaitFor("full screen on the server", [&] {
    const testsupport::ClientGeometry now = testsupport::ReadClientGeometry(id_);
    return HasState(NetWmState(id_), "_NET_WM_STATE_FULLSCREEN") && now.x == 0 && now.y == 0 &&
           now.width == screenWidth_ && now.height == screenHeight_;
  });
  // The pointer where the title bar was (SDL may have moved it along with the window).
  testsupport::Shell("xdotool mousemove " + std::to_string(rootX) + " " + std::to_string(rootY));
  Settle();  // the pointer's own notices are handled
  Window().GetHook().Add(&watch);
  // Told as the window had grown at the frame's corner: the pointer on the title bar just inside.
  platform::testing::DeliverPointerNotice(hwnd_, 400 + e.left, e.top - e.top / 2);
  WaitFor("the notice's move", [&] { return !watch.moves.empty(); });
  Window().GetHook().Remove(&watch);
  EXPECT_FALSE(Window().IsPopupShown()) << "the caption pop-up";
  const POINT want = InFullScreenPicture(rootX, rootY);
  EXPECT_EQ(watch.moves.front().x, want.x);
  EXPECT_EQ(watch.moves.front().y, want.y);
  // The pointer at the screen's top, above the picture, is its top edge.
  testsupport::Shell("xdotool mousemove " + std::to_string(rootX) + " 1");
  WaitFor("the caption pop-up at the top edge", [&] { return Window().IsPopupShown(); });
}

// Every picture the screen shows while the window switches between its framed window and full
// screen, read back from the X server every 30 ms, the whole screen: the framed window's picture
// at its place, the full-screen picture scaled into the monitor it fills, or a blank where the
// window is, with the desktop's own colour everywhere else; never the picture at a wrong scale or
// place, nor the desktop where the window should be. The program presents a picture of small
// coloured cells, so a shifted, doubled or unscaled part shows as cells of the wrong colour.
class SwitchFramesUnderAWindowManager : public WindowUnderAWindowManager {
 protected:
  static constexpr int kCell = 25;
  static constexpr int kColumns = 800 / kCell, kRows = 600 / kCell;
  // The desktop's colour: neither black (a blank window) nor any cell's, so a window missing
  // from the screen reads as missing.
  static constexpr uint32_t kDesktop = 0x10E010;

  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  };
  // kCarried, kDesktop: the window manager's own steps, see Classify.
  enum class Seen { kFramed, kFullScreen, kBlank, kWrong, kCarried, kDesktop };
  struct Capture {
    Seen seen = Seen::kWrong;
    std::string wrong;  // for a wrong one, where it first differs from each allowed picture
  };

  void SetUp() override {
    WindowUnderAWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    picture_.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) picture_[y * 800 + x] = CellColour(x / kCell, y / kCell);
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    framed_ = Rect{g.x, g.y, g.width, g.height};
    const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
    frame_ = Rect{g.x - e.left, g.y - e.top, g.width + e.left + e.right, g.height + e.top + e.bottom};
    ASSERT_TRUE(platform::testing::PaintScreenRoot(kDesktop));
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(platform::testing::CaptureScreen(&pixels, &screenW_, &screenH_)) << "no X screen to read back";
    // The pointer away from every window: left where a test before put it (on the title bar),
    // SDL carries its place in the window to the next window it switches, which may put it at
    // the screen's top, where the caption pop-up rightly shows over the picture.
    testsupport::Shell("xdotool mousemove 0 " + std::to_string(screenH_ - 1));
    std::vector<testsupport::Head> heads = testsupport::ReadHeads();
    if (heads.empty()) heads.push_back(testsupport::Head{0, 0, screenW_, screenH_});
    // Full screen fills one monitor: the picture in its largest 4:3 rectangle, centred.
    for (const testsupport::Head& h : heads) {
      Rect picture{h.x, h.y, h.width, h.height};
      if (h.width * 3 > h.height * 4) picture.width = h.height * 4 / 3; else picture.height = h.width * 3 / 4;
      picture.x += (h.width - picture.width) / 2;
      picture.y += (h.height - picture.height) / 2;
      monitors_.push_back(Monitor{Rect{h.x, h.y, h.width, h.height}, picture});
    }
  }

  // Distinct for every cell and far from black, so neither a neighbour nor a blank passes for it.
  static uint32_t CellColour(int column, int row) {
    const uint32_t r = 40 + 6 * static_cast<uint32_t>(column);
    const uint32_t g = 40 + 8 * static_cast<uint32_t>(row);
    const uint32_t b = (column + row) % 2 == 0 ? 90 : 200;
    return (r << 16) | (g << 8) | b;
  }

  static bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (std::abs(d) > tolerance) return false;
    }
    return true;
  }

  // Whether the screen shows the picture scaled into the rectangle, or only black there; where it
  // first differs when not. With a clip, only the part of the picture inside the clip is looked at.
  bool Shows(const std::vector<uint32_t>& screen, const Rect& r, bool blank, std::string* where,
             const Rect* clip = nullptr) const {
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * screenW_ + x]; };
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        for (int oy : {7, 12, 18})
          for (int ox : {7, 12, 18}) {
            const int px = column * kCell + ox, py = row * kCell + oy;
            const int sx = r.x + px * r.width / 800, sy = r.y + py * r.height / 600;
            if (clip != nullptr && !clip->Contains(sx, sy)) continue;
            if (sx < 0 || sy < 0 || sx >= screenW_ || sy >= screenH_) return false;
            const uint32_t want = blank ? 0 : CellColour(column, row);
            if (!Near(at(sx, sy), want, blank ? 8 : 3)) {
              std::ostringstream out;
              out << "picture (" << px << "," << py << ") at (" << sx << "," << sy << ") is " << std::hex << at(sx, sy)
                  << " not " << want;
              *where = out.str();
              return false;
            }
          }
    return true;
  }

  // Whether the rest of the screen shows what it should: outside `outer` the desktop; inside it
  // but outside `inner`, black (a full-screen window's bars), or anything with `anyInside` (the
  // manager's frame).
  bool Around(const std::vector<uint32_t>& screen, const Rect& outer, const Rect& inner, bool anyInside,
              std::string* where) const {
    for (int sy = 0; sy < screenH_; sy += 4)
      for (int sx = 0; sx < screenW_; sx += 16) {
        if (inner.Contains(sx, sy)) continue;
        const bool in = outer.Contains(sx, sy);
        if (in && anyInside) continue;
        const uint32_t want = in ? 0 : kDesktop;
        if (!Near(screen[static_cast<size_t>(sy) * screenW_ + sx], want, 8)) {
          std::ostringstream out;
          out << (in ? "the border" : "the desktop") << " at (" << sx << "," << sy << ") is " << std::hex
              << screen[static_cast<size_t>(sy) * screenW_ + sx];
          *where = out.str();
          return false;
        }
      }
    return true;
  }

  Capture Classify(const std::vector<uint32_t>& screen) const {
    Capture c;
    std::string framed, full, blank, unused;
    if (Shows(screen, framed_, false, &framed) && Around(screen, frame_, framed_, true, &framed))
      c.seen = Seen::kFramed;
    else if (std::any_of(monitors_.begin(), monitors_.end(), [&](const Monitor& m) {
               return Shows(screen, m.picture, false, &full) && Around(screen, m.bounds, m.picture, false, &full);
             }))
      c.seen = Seen::kFullScreen;
    // A blank is black where the window is: the framed place, the frame's corner (where the
    // window is put before the manager frames it again) or full screen; the desktop's colour there
    // is a window missing from the screen. Around it the manager may still be moving its frame.
    else if (Shows(screen, framed_, true, &blank) ||
             Shows(screen, Rect{frame_.x, frame_.y, framed_.width, framed_.height}, true, &unused) ||
             std::any_of(monitors_.begin(), monitors_.end(),
                         [&](const Monitor& m) { return Shows(screen, m.picture, true, &unused); }))
      c.seen = Seen::kBlank;
    // The manager takes a window out of full screen in steps: its frame goes back to the framed
    // place first, carrying the window still at the screen's size at the frame's corner, and only
    // then are the window's frame and size given back (the resize blanks it). In between, the
    // server shows the full-screen picture's top-left part there. No picture of the program's
    // makes that, and nothing it does could prevent it: it hears of the manager's step afterwards.
    else if (std::any_of(monitors_.begin(), monitors_.end(), [&](const Monitor& m) {
               const Rect seen{frame_.x + 2, frame_.y + 2, framed_.width - 4, framed_.height - 4};
               const Rect carried{frame_.x + m.picture.x - m.bounds.x, frame_.y + m.picture.y - m.bounds.y,
                                  m.picture.width, m.picture.height};
               return Shows(screen, carried, false, &unused, &seen);
             }))
      c.seen = Seen::kCarried;
    // The manager frames a window again by taking it off the screen a moment: the desktop alone.
    else if (std::all_of(screen.begin(), screen.end(), [](uint32_t p) { return Near(p, kDesktop, 8); }))
      c.seen = Seen::kDesktop;
    else c.wrong = "framed: " + framed + "; full screen: " + full + "; blank: " + blank;
    return c;
  }

  // One frame of the program: its messages, then its picture, at most every 16 ms.
  void Frame(bool present = true) {
    app_.PumpMessages();
    const double now = testsupport::MonotonicNow();
    if (!present || now - lastPresent_ < 0.016) return;
    lastPresent_ = now;
    platform::PresentFrame(hwnd_, picture_.data(), 800, 600, 800 * 4);
  }

  void RunUntil(const char* what, const std::function<bool()>& done, bool present = true) {
    const bool met = testsupport::WaitUntil([&] {
      Frame(present);
      return done();
    }, 4 * testsupport::kWaitSeconds);
    ASSERT_TRUE(met) << "never: " << what << "; " << testsupport::DescribeManagedWindow(id_);
  }

  Seen SeenNow() {
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    if (!platform::testing::CaptureScreen(&screen, &w, &h) || w != screenW_ || h != screenH_) return Seen::kWrong;
    return Classify(screen).seen;
  }

  // Runs the program through the switch that ask() starts, until it is in the mode wanted and
  // the screen shows that mode's picture in a few captures in a row, while another thread reads
  // the screen back every 30 ms; then checks every capture. Going full screen, the program
  // presents nothing after asking until the screen shows its last picture again at the new size:
  // a program is busy a while after a mode change, and the screen must not stay blank meanwhile.
  // managerLeaves: the manager ends full screen by itself (its carrying step is allowed);
  // reframed: the window gets its frame back (the manager's moment off the screen is allowed).
  void ExpectEveryCaptureAllowed(const std::function<void()>& ask, bool toFullScreen, bool managerLeaves = false,
                                 bool reframed = false) {
    const Seen from = toFullScreen ? Seen::kFramed : Seen::kFullScreen;
    const Seen to = toFullScreen ? Seen::kFullScreen : Seen::kFramed;
    RunUntil("the first mode's picture on the screen", [&] { return SeenNow() == from; });
    if (HasFatalFailure()) return;
    std::mutex lock;
    std::vector<Capture> captures;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      std::vector<uint32_t> screen;
      int w = 0, h = 0;
      double next = testsupport::MonotonicNow();
      while (!stop) {
        // The interval is the rate the screen is sampled at, not a wait for anything.
        while (testsupport::MonotonicNow() < next && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        next += 0.030;
        if (!platform::testing::CaptureScreen(&screen, &w, &h) || w != screenW_ || h != screenH_) continue;
        Capture c = Classify(screen);
        std::lock_guard<std::mutex> guard(lock);
        captures.push_back(std::move(c));
      }
    });
    ask();
    auto lastShow = [&](size_t count) {
      std::lock_guard<std::mutex> guard(lock);
      return captures.size() >= count &&
             std::all_of(captures.end() - count, captures.end(), [&](const Capture& c) { return c.seen == to; });
    };
    if (toFullScreen)
      RunUntil("the last picture shown again in full screen before the next one", [&] {
        return app_.IsFullScreen() && lastShow(1);
      }, false);
    // Done once the mode is reached and five captures in a row show its picture.
    if (!HasFatalFailure())
      RunUntil("the new mode's picture in five captures in a row",
               [&] { return app_.IsFullScreen() == toFullScreen && lastShow(5); });
    stop = true;
    reader.join();
    // The sequence seen, one letter a capture (F framed, S full screen, B blank, X wrong, C the
    // manager's carrying step, D the desktop alone), for whoever reads a failure or times a switch.
    std::string sequence;
    for (const Capture& c : captures) sequence += "FSBXCD"[static_cast<int>(c.seen)];
    std::printf("captures: %s\n", sequence.c_str());
    int wrong = 0;
    std::ostringstream report;
    for (size_t i = 0; i < captures.size(); ++i)
      if (captures[i].seen == Seen::kCarried && !managerLeaves && ++wrong <= 5)
        report << "\n  capture " << i << ": the full-screen picture at the framed place";
      else if (captures[i].seen == Seen::kDesktop && !reframed && ++wrong <= 5)
        report << "\n  capture " << i << ": no window on the screen";
      else if (captures[i].seen == Seen::kWrong && ++wrong <= 5)
        report << "\n  capture " << i << ": " << captures[i].wrong;
    EXPECT_EQ(wrong, 0) << wrong << " of " << captures.size() << " captures show neither picture nor a blank:"
                        << report.str();
  }

  struct Monitor {
    Rect bounds;   // the monitor on the screen
    Rect picture;  // the full-screen picture's place on it
  };

  std::vector<uint32_t> picture_;
  Rect framed_;
  Rect frame_;  // the manager's frame around the framed window, its outer rectangle
  std::vector<Monitor> monitors_;
  int screenW_ = 0, screenH_ = 0;
  double lastPresent_ = 0;
};

TEST_F(SwitchFramesUnderAWindowManager, TheManagersMaximise) {
  ExpectEveryCaptureAllowed([&] { Ask("add,maximized_vert,maximized_horz"); }, true);
}

TEST_F(SwitchFramesUnderAWindowManager, ADoubleClickOnTheTitleBar) {
  const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id_);
  ASSERT_GT(e.top, 4);
  const std::string at = std::to_string(framed_.x + framed_.width / 2) + " " + std::to_string(framed_.y - e.top / 2);
  ExpectEveryCaptureAllowed(
      [&] { testsupport::Shell("xdotool mousemove " + at + " click --repeat 2 --delay 60 1"); }, true);
}

TEST_F(SwitchFramesUnderAWindowManager, TheOptionsFullScreen) {
  ExpectEveryCaptureAllowed([&] { ASSERT_TRUE(app_.SetFullScreen(32)); }, true);
}

TEST_F(SwitchFramesUnderAWindowManager, LeavingThroughTheManager) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  // The manager frames the window again on its way out, as the options' window does.
  ExpectEveryCaptureAllowed([&] { Ask("remove,fullscreen"); }, false, true, true);
}

TEST_F(SwitchFramesUnderAWindowManager, TheOptionsWindow) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  ExpectEveryCaptureAllowed([&] { ASSERT_TRUE(app_.SetFullScreen(0)); }, false, false, true);
}

// Whatever size the manager gives the window back on leaving full screen (a tiling manager its
// tile, telling first of the full screen's size), the picture shows fitted into that size with its
// aspect kept, while the program goes on presenting as it did. The window comes back where and as
// large as it first was, in its frame: a tiling manager lays the tile out again by the frame the
// window asks for when it ends full screen, so the frame full screen took off is asked for first.
TEST_F(SwitchFramesUnderAWindowManager, LeftFullScreenThePictureFitsTheWindowsRealSize) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  RunUntil("the full-screen picture", [&] { return SeenNow() == Seen::kFullScreen; });
  ASSERT_TRUE(app_.SetFullScreen(0));
  std::string where = "nothing read";
  RunUntil("the picture fitted into the window back at its first place and size", [&] {
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id_);
    std::vector<uint32_t> screen;
    int w = 0, h = 0;
    if (g.x != framed_.x || g.y != framed_.y || g.width != framed_.width || g.height != framed_.height) {
      where = "the window is " + std::to_string(g.width) + "x" + std::to_string(g.height) + " at (" +
              std::to_string(g.x) + "," + std::to_string(g.y) + "), first " + std::to_string(framed_.width) + "x" +
              std::to_string(framed_.height) + " at (" + std::to_string(framed_.x) + "," +
              std::to_string(framed_.y) + ")";
      return false;
    }
    if (app_.IsFullScreen() || g.width <= 0 || g.height <= 0 || !platform::testing::CaptureScreen(&screen, &w, &h) ||
        w != screenW_ || h != screenH_)
      return false;
    Rect fitted{g.x, g.y, g.width, g.height};
    if (g.width * 3 > g.height * 4) fitted.width = g.height * 4 / 3; else fitted.height = g.width * 3 / 4;
    fitted.x += (g.width - fitted.width) / 2;
    fitted.y += (g.height - fitted.height) / 2;
    return Shows(screen, fitted, false, &where);
  });
  if (HasFatalFailure()) std::printf("last read: %s\n", where.c_str());
}

// Two monitors of different sizes: SDL's first is 1024x768, and the manager gives the full-screen
// window the other's 1280x1024. The picture shows scaled into the window's real size, both when
// the manager's maximise leads there and when the program asks for full screen itself.
class SwitchFramesOnTwoMonitors : public SwitchFramesUnderAWindowManager {
 protected:
  void SetUp() override {
    SwitchFramesUnderAWindowManager::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (monitors_.size() < 2 || (monitors_[0].bounds.width == monitors_[1].bounds.width &&
                                 monitors_[0].bounds.height == monitors_[1].bounds.height))
      GTEST_SKIP() << "needs two monitors of different sizes (Xvfb's +xinerama with two screens)";
  }
};

TEST_F(SwitchFramesOnTwoMonitors, TheManagersMaximise) {
  ExpectEveryCaptureAllowed([&] { Ask("add,maximized_vert,maximized_horz"); }, true);
}

TEST_F(SwitchFramesOnTwoMonitors, TheOptionsFullScreen) {
  ExpectEveryCaptureAllowed([&] { ASSERT_TRUE(app_.SetFullScreen(32)); }, true);
}

// The manager's own full screen puts the window on the larger monitor before the program follows
// it into its full screen, which SDL sizes to the monitor it knows (the smaller): the server sends
// no notice of a size the window already has, and still the picture fills the larger monitor.
TEST_F(SwitchFramesOnTwoMonitors, TheManagersFullScreen) {
  ExpectEveryCaptureAllowed([&] { Ask("add,fullscreen"); }, true);
}

// A manager that gives the full-screen window a monitor SDL does not know of and never says it
// holds the window full screen (its state told to the program as empty): nothing tells the
// program the switch is over, and still the picture shows again after a moment.
TEST_F(SwitchFramesOnTwoMonitors, AManagerThatNeverSaysItHoldsFullScreen) {
  platform::testing::SetManagerState(hwnd_, true, false, false);
  ExpectEveryCaptureAllowed([&] { ASSERT_TRUE(app_.SetFullScreen(32)); }, true);
}

}  // namespace
