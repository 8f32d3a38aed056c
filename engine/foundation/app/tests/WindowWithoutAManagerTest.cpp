// The main window on a real display with no window manager: nobody carries out the full screen
// the program asks for, so the window takes its monitor itself and gives its place back on the
// way out. What the screen shows is read back from the X server; on SDL's dummy driver, or under
// a manager, every test here skips itself.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/MainWindow.h"
#include "engine/foundation/app/Mouse.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/testing/ScreenCapture.h"
#include "platform/window/testing/SlowWindowManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"

namespace {

constexpr int kCell = 25;
// Neither black (a blank window) nor any cell's colour, so a missing window never passes.
constexpr uint32_t kDesktop = 0x10E010;

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

uint32_t CellColour(int column, int row) {
  const uint32_t r = 40 + 6 * static_cast<uint32_t>(column);
  const uint32_t g = 40 + 8 * static_cast<uint32_t>(row);
  const uint32_t b = (column + row) % 2 == 0 ? 90 : 200;
  return (r << 16) | (g << 8) | b;
}

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > 3) return false;
  }
  return true;
}

class WindowWithoutAWindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* manager = std::getenv("VELMORA_TEST_WINDOW_MANAGER");
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || !RunsUnder(manager))
      GTEST_SKIP() << "needs a real display with " << Wanted();
    platform::testing::ResetInputState();
    picture_.resize(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) picture_[y * 800 + x] = CellColour(x / kCell, y / kCell);
    app_.CreateWindowObject();
    CAppManager::SetApp(&app_, 0);
    CAppManager::AddWindowListener(&app_, 0);
    CWindowCreateParams params;
    params.SetTitle("VelmoraWithoutAManager");
    ASSERT_TRUE(app_.GetWindow()->Create(params));
    created_ = true;
    hwnd_ = app_.GetHWnd();
    // Painted once the window's connection holds the server open: a server left with no client
    // starts afresh, its root painted over.
    ASSERT_TRUE(platform::testing::PaintScreenRoot(kDesktop)) << "no X screen to read back";
  }
  void TearDown() override {
    if (!created_) return;
    CAppManager::RemoveWindowListener(&app_, 0);
    app_.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app_);
  }

  // Whether the test runs under this window manager (VELMORA_TEST_WINDOW_MANAGER; null for none),
  // and what it needs, as the skip says.
  virtual bool RunsUnder(const char* manager) const { return manager == nullptr; }
  virtual const char* Wanted() const { return "no window manager"; }

  // The screen now, and the rectangle that is not the desktop (the window).
  bool Capture(Rect* window) {
    int w = 0, h = 0;
    if (!platform::testing::CaptureScreen(&screen_, &w, &h)) return false;
    screenW_ = w;
    screenH_ = h;
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!Near(screen_[static_cast<size_t>(y) * w + x], kDesktop)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    *window = right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
    return true;
  }

  // Whether the last capture shows the cells scaled into the rectangle.
  bool Shows(const Rect& r, std::string* where) const {
    for (int row = 0; row < 600 / kCell; ++row)
      for (int column = 0; column < 800 / kCell; ++column) {
        const int px = column * kCell + kCell / 2, py = row * kCell + kCell / 2;
        const int sx = r.x + px * r.width / 800, sy = r.y + py * r.height / 600;
        if (sx < 0 || sy < 0 || sx >= screenW_ || sy >= screenH_) return false;
        const uint32_t seen = screen_[static_cast<size_t>(sy) * screenW_ + sx];
        if (!Near(seen, CellColour(column, row))) {
          std::ostringstream out;
          out << "picture (" << px << "," << py << ") at (" << sx << "," << sy << ") is " << std::hex << seen;
          *where = out.str();
          return false;
        }
      }
    return true;
  }

  // Pumps (and presents, at most every 16 ms) until the screen shows the picture filling the
  // window, and the window is `want` (any window when empty).
  void RunUntilShown(const char* what, bool present, const std::function<bool(const Rect&)>& want) {
    std::string where = "no capture";
    Rect window;
    const bool met = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      const double now = testsupport::MonotonicNow();
      if (present && now - lastPresent_ >= 0.016) {
        lastPresent_ = now;
        platform::PresentFrame(hwnd_, picture_.data(), 800, 600, 800 * 4);
      }
      return Capture(&window) && window.width > 0 && want(window) && Shows(window, &where);
    });
    ASSERT_TRUE(met) << "never: " << what << "; the window is " << window.width << "x" << window.height << " at ("
                     << window.x << "," << window.y << "); " << where;
  }

  CFullScreenApp app_;
  bool created_ = false;
  HWND hwnd_ = nullptr;
  std::vector<uint32_t> picture_;
  std::vector<uint32_t> screen_;
  int screenW_ = 0, screenH_ = 0;
  double lastPresent_ = 0;
};

// The options' full screen: the window fills the monitor with the last picture shown again
// before the program presents another, and leaving gives the 800x600 window back at its place.
TEST_F(WindowWithoutAWindowManager, FullScreenFillsTheMonitorAndLeavingGivesThePlaceBack) {
  Rect framed;
  RunUntilShown("the framed picture", true, [&](const Rect& window) {
    framed = window;
    return window.width == 800 && window.height == 600;
  });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(app_.SetFullScreen(32));
  RunUntilShown("the last picture filling the monitor", false, [&](const Rect& window) {
    return window.x == 0 && window.y == 0 && window.width == screenW_ && window.height == screenH_;
  });
  if (HasFatalFailure()) return;
  EXPECT_TRUE(app_.IsFullScreen());
  ASSERT_TRUE(app_.SetFullScreen(0));
  RunUntilShown("the framed picture at its place", true, [&](const Rect& window) {
    return window.x == framed.x && window.y == framed.y && window.width == 800 && window.height == 600;
  });
  EXPECT_FALSE(app_.IsFullScreen());
}

// A manager counts only while it holds the root's redirect: one that named itself on the root and
// has gone (killed, crashed) leaves its names there, full screen among what it supports and its own
// window as the active one. The program places the full screen itself, as with no manager, and a
// focus given to nobody is no other window's, whatever the gone manager's active window says.
TEST_F(WindowWithoutAWindowManager, NamesLeftByAManagerThatHasGoneCountForNothing) {
  RunUntilShown("the framed picture", true, [&](const Rect& window) { return window.width == 800; });
  if (HasFatalFailure()) return;
  struct Names {
    Names() { left = platform::testing::LeaveGoneManagersNames(true); }
    ~Names() { platform::testing::LeaveGoneManagersNames(false); }
    bool left = false;
  } names;
  ASSERT_TRUE(names.left);
  ASSERT_TRUE(app_.SetFullScreen(32));
  auto fillsTheMonitor = [&](const Rect& window) {
    return window.x == 0 && window.y == 0 && window.width == screenW_ && window.height == screenH_;
  };
  RunUntilShown("the last picture filling the monitor", false, fillsTheMonitor);
  if (HasFatalFailure()) return;
  // The server's focus to the root, as a click on the desktop gives it where no manager is; the
  // program reads its events at each pump, the focus lost among them.
  testsupport::Shell("xdotool windowfocus --sync $(xwininfo -root | sed -n 's/.*Window id: \\(0x[0-9a-f]*\\).*/\\1/p')");
  int pumps = 0;
  RunUntilShown("full screen kept through the focus given to nobody", false,
                [&](const Rect& window) { return ++pumps >= 30 && fillsTheMonitor(window); });
  EXPECT_TRUE(app_.IsFullScreen());
}

// Leaving full screen while a manager that came meanwhile is too busy to answer: the program's
// hide and show on the way out never take the window off the screen, where it would wait blank
// for the manager to map it again. The manager here holds every map for the whole test.
TEST_F(WindowWithoutAWindowManager, LeavingWhileAManagerHoldsEveryMapKeepsThePictureOnTheScreen) {
  RunUntilShown("the framed picture", true, [&](const Rect& window) { return window.width == 800; });
  if (HasFatalFailure()) return;
  ASSERT_TRUE(app_.SetFullScreen(32));
  RunUntilShown("the last picture filling the monitor", false, [&](const Rect& window) {
    return window.width == screenW_ && window.height == screenH_;
  });
  if (HasFatalFailure()) return;
  platform::testing::SlowWindowManager manager;
  ASSERT_TRUE(manager.Start(std::getenv("DISPLAY")));
  ASSERT_TRUE(app_.SetFullScreen(0));
  RunUntilShown("the picture, wherever the busy manager leaves the window", true,
                [&](const Rect&) { return !app_.IsFullScreen(); });
  EXPECT_EQ(manager.Held(), 0) << "the window was taken off the screen and waits for its map";
}

// A manager that frames windows but carries out no full-screen request (twm, 9wm: they name
// themselves nowhere): the window leaves its frame and takes its monitor itself, the picture fills
// it, nothing of the manager's lies over it and the pointer and its button are read in it; leaving
// gives the framed window back at its place.
class WindowUnderAManagerWithoutFullScreen : public WindowWithoutAWindowManager {
 protected:
  bool RunsUnder(const char* manager) const override {
    return manager != nullptr && (std::strcmp(manager, "twm") == 0 || std::strcmp(manager, "9wm") == 0);
  }
  const char* Wanted() const override { return "twm or 9wm"; }

  std::string Id() {
    const std::string out = testsupport::Shell("xdotool search --name '^VelmoraWithoutAManager$'");
    return out.substr(0, out.find('\n'));
  }
  // The window's client rectangle on the screen, and whether the manager's frame holds it.
  Rect Client(bool* framed) {
    const std::string id = Id();
    const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id);
    const std::string tree = testsupport::Shell("xwininfo -tree -id " + id);
    const size_t parent = tree.find("Parent window id:");
    *framed = parent != std::string::npos && tree.find("(the root window)", parent) > tree.find('\n', parent);
    return Rect{g.x, g.y, g.width, g.height};
  }
  // Pumps and presents until the window is framed at 800x600 (at `at`, when given, within the
  // few pixels by which the manager's frame differs from the one the window was placed for) with
  // the picture in it on the screen.
  Rect RunUntilFramed(const char* what, const Rect* at = nullptr) {
    Rect client;
    bool framed = false;
    std::string where = "no capture";
    const bool met = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      const double now = testsupport::MonotonicNow();
      if (now - lastPresent_ >= 0.016) {
        lastPresent_ = now;
        platform::PresentFrame(hwnd_, picture_.data(), 800, 600, 800 * 4);
      }
      Rect window;
      client = Client(&framed);
      return framed && client.width == 800 && client.height == 600 &&
             (at == nullptr || (std::abs(client.x - at->x) <= 3 && std::abs(client.y - at->y) <= 3)) &&
             Capture(&window) && Shows(client, &where);
    });
    EXPECT_TRUE(met) << "never: " << what << "; the client is " << client.width << "x" << client.height << " at ("
                     << client.x << "," << client.y << ")" << (framed ? " framed; " : " unframed; ") << where;
    return client;
  }
  // Pumps until nothing of another client lies over the window on the server.
  void ExpectNothingOver(const char* when) {
    const std::string id = Id();
    const Rect all{0, 0, screenW_, screenH_};
    std::string over;
    const bool clear = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      over = testsupport::WindowsOver(id, all.x, all.y, all.width, all.height);
      return over.empty();
    });
    EXPECT_TRUE(clear) << when << ", over the window:\n" << over;
  }
  // The left button pressed at the screen's point reaches the window, and is released.
  void ExpectPressReaches(int x, int y, const char* when) {
    testsupport::Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1");
    CMouse button;
    const bool pressed = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      button.Update();
      return button.IsLeftDown();
    });
    testsupport::Shell("xdotool mouseup 1");
    EXPECT_TRUE(pressed) << "the press never reached the window " << when;
    testsupport::WaitUntil([&] {
      app_.PumpMessages();
      button.Update();
      return !button.IsLeftDown();
    });
  }
  void ExpectFillsTheMonitor() {
    RunUntilShown("the picture filling the monitor", true, [&](const Rect& window) {
      return window.x == 0 && window.y == 0 && window.width == screenW_ && window.height == screenH_;
    });
    if (HasFatalFailure()) return;
    bool framed = true;
    const Rect client = Client(&framed);
    EXPECT_TRUE(app_.IsFullScreen());
    EXPECT_FALSE(framed) << "the manager's frame";
    EXPECT_EQ(client.width, screenW_);
    EXPECT_EQ(client.height, screenH_);
    // The program raises the window as a player's program does once full screen (9wm, asked to
    // activate a window it no longer holds, maps the empty frame it kept over it); a task bar may ask
    // the manager the same.
    BringWindowToTop(hwnd_);
    ExpectNothingOver("raised by the program");
    testsupport::Shell("wmctrl -i -a " + Id());
    ExpectNothingOver("activated through the manager");
    // The button pressed at the monitor's centre (where the frame was) reaches the window.
    ExpectPressReaches(screenW_ / 2, screenH_ / 2, "in full screen");
    // The pointer is read in the picture that fills the monitor (a 4:3 screen).
    testsupport::Shell("xdotool mousemove " + std::to_string(screenW_ * 3 / 4) + " " + std::to_string(screenH_ * 3 / 4));
    CMouse mouse;
    POINT at{};
    const bool read = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      mouse.Update();
      mouse.GetCursorPosition(&at);
      return at.x == 600 && at.y == 450;
    });
    EXPECT_TRUE(read) << "the mouse reads (" << at.x << "," << at.y << ")";
  }
};

TEST_F(WindowUnderAManagerWithoutFullScreen, TheOptionsFullScreenFillsTheMonitorAndLeavingGivesTheFrameBack) {
  const Rect framed = RunUntilFramed("the framed picture");
  if (HasFailure()) return;
  ASSERT_TRUE(app_.SetFullScreen(32));
  ExpectFillsTheMonitor();
  if (HasFailure()) return;
  ASSERT_TRUE(app_.SetFullScreen(0));
  RunUntilFramed("the framed picture at its place", &framed);
  EXPECT_FALSE(app_.IsFullScreen());
  // The keyboard comes back with it (twm leaves it where the unmap sent it, the root): the window
  // stays the active one, whose mouse and keys the game reads.
  EXPECT_EQ(testsupport::Shell("xdotool getwindowfocus"), Id() + "\n");
  EXPECT_EQ(GetActiveWindow(), hwnd_);
}

// Full screen asked for as the window first shows, before the manager has framed it.
TEST_F(WindowUnderAManagerWithoutFullScreen, AStartInFullScreenFillsTheMonitor) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  ExpectFillsTheMonitor();
}

// A second minimise of a window the manager already holds iconic (a minimise in full screen
// minimises again on its way out) leaves it so: shown again on the way, it would come back a
// moment. The window's maps and unmaps are read from the server, up to a mark set after it.
TEST_F(WindowUnderAManagerWithoutFullScreen, ASecondMinimiseLeavesTheIconicWindowAlone) {
  RunUntilFramed("the framed picture");
  if (HasFailure()) return;
  const std::string id = Id();
  testsupport::NoticeWatch watch(id);
  ASSERT_TRUE(watch.Mark()) << "the watch on the window never answered";
  ShowWindow(hwnd_, SW_MINIMIZE);
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    app_.PumpMessages();
    return testsupport::Iconic(id);
  })) << "never iconic: " << testsupport::DescribeManagedWindow(id);
  ShowWindow(hwnd_, SW_MINIMIZE);
  ASSERT_TRUE(watch.Mark());
  const std::string events = watch.Notices();
  EXPECT_EQ(events.find("MapNotify"), std::string::npos) << "shown again:\n" << events;
  EXPECT_TRUE(testsupport::Iconic(id));
  EXPECT_TRUE(IsIconic(hwnd_));
}

// The player's minimise in full screen, whichever way it comes: asked of the manager (WM_CHANGE_STATE
// to the root, as a task bar or xdotool asks), which cannot reach a window placed over the monitor
// by the program; or the full-screen caption bar's button. The manager holds the window iconic, the
// program has left full screen and remembers it, and restoring the window (a map, as the manager's
// icon does) gives the monitor back.
TEST_F(WindowUnderAManagerWithoutFullScreen, AMinimiseInFullScreenIconifiesAndRestoringGivesFullScreenBack) {
  RunUntilFramed("the framed picture");
  if (HasFailure()) return;
  const std::string id = Id();
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"the manager asked", [&] { testsupport::Shell("xdotool windowminimize " + id); }},
      {"the caption bar's button", [&] { SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
  };
  ASSERT_TRUE(app_.SetFullScreen(32));
  ExpectFillsTheMonitor();
  if (HasFailure()) return;
  // Each way from the full screen the restore before it gave back.
  for (const auto& [way, minimise] : ways) {
    SCOPED_TRACE(way);
    minimise();
    const bool iconic = testsupport::WaitUntil([&] {
      app_.PumpMessages();
      return !app_.IsFullScreen() && IsIconic(hwnd_) && testsupport::Iconic(id);
    });
    ASSERT_TRUE(iconic) << "never iconic: " << (app_.IsFullScreen() ? "full screen, " : "")
                        << testsupport::DescribeManagedWindow(id);
    EXPECT_EQ(static_cast<CMainWindow*>(app_.GetWindow())->GetChosenFullScreenBits(), 32)
        << "full screen kept for the restore";
    testsupport::Shell("xdotool windowmap " + id);
    ExpectFillsTheMonitor();
    if (HasFailure()) return;
  }
}

}  // namespace
