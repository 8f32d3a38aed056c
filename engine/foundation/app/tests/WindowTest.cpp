#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/app/MainWindow.h"
#include "engine/foundation/app/tests/AppWindowFixture.h"
#include "platform/d3d8/d3d8.h"
#include "platform/kernel/Time.h"
#include "platform/window/Present.h"

namespace {

class Listener : public IWindowMessageListener {
 public:
  Listener(std::vector<std::string>* calls, std::string name, LRESULT answer)
      : calls_(calls), name_(std::move(name)), answer_(answer) {}
  LRESULT OnMessage(HWND, UINT message, WPARAM, LPARAM) override {
    if (message == WM_USER + 7 || message == LB_ADDSTRING) calls_->push_back(name_);
    return message == WM_USER + 7 ? answer_ : 0;
  }

 private:
  std::vector<std::string>* calls_;
  std::string name_;
  LRESULT answer_;
};

TEST(WindowMessageHook, ListenersRunInOrderAndTheFirstAnswerWins) {
  std::vector<std::string> calls;
  Listener a(&calls, "a", 0), b(&calls, "b", 5), c(&calls, "c", 9);  // outlive the window
  CWindow window;
  CWindowCreateParams params;
  params.style &= ~WS_VISIBLE;
  ASSERT_TRUE(window.Create(params));
  window.AddListener(&a);
  window.AddListener(&b);
  window.AddListener(&c);
  EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_USER + 7, 0, 0), 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
  window.RemoveListener(&b);
  calls.clear();
  EXPECT_EQ(SendMessageA(window.GetHWnd(), WM_USER + 7, 0, 0), 9);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

TEST(Window, SystemListBoxIsSubclassedAndListenersHearFirst) {
  std::vector<std::string> calls;
  Listener listener(&calls, "listener", 0);
  CWindow window;
  CWindowCreateParams params;
  params.SetClassName("LISTBOX");
  params.centre = false;
  ASSERT_TRUE(window.Create(params));
  window.AddListener(&listener);
  HWND list = window.GetHWnd();
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line")), 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1) << "the list box's own procedure still answers";
  EXPECT_EQ(calls, (std::vector<std::string>{"listener"}));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(list, GWL_WNDPROC)), &CWindow::StaticWndProc);
}

TEST(Window, CentredWindowHasItsOuterRectangleCentred) {
  CWindow window;
  CWindowCreateParams params;
  ASSERT_TRUE(window.Create(params));
  RECT outer{};
  GetWindowRect(window.GetHWnd(), &outer);
  RECT client{};
  GetClientRect(window.GetHWnd(), &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
  char title[32];
  GetWindowTextA(window.GetHWnd(), title, sizeof title);
  EXPECT_STREQ(title, "Application");
  window.Destroy();
  EXPECT_EQ(window.GetHWnd(), nullptr);
}

// Only with a real display (the suite run under a virtual X server whose screen is not SDL's
// dummy size): the first window of the process is placed before any window has opened the
// display, and is still centred on the real desktop.
TEST(WindowOnARealDisplay, TheFirstWindowIsCentredOnTheRealDesktop) {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) GTEST_SKIP() << "no display: SDL's dummy driver";
  CWindow window;
  CWindowCreateParams params;
  ASSERT_TRUE(window.Create(params));
  RECT outer{};
  GetWindowRect(window.GetHWnd(), &outer);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
}

TEST(Window, TwentyFourBitsAreNotSupported) {
  CWindow window;
  EXPECT_FALSE(window.IsDisplaySupported(24));
  EXPECT_TRUE(window.IsDisplaySupported(16));
  EXPECT_TRUE(window.IsDisplaySupported(32));
  EXPECT_TRUE(window.IsDisplaySupported(0));
}

class MainWindowTest : public AppWindowFixture {
 protected:
  void SetUp() override {
    platform::SetManualClock(true);  // the mode changes' settling sleeps pass at once
    AppWindowFixture::SetUp();
  }
  void TearDown() override {
    AppWindowFixture::TearDown();
    platform::SetManualClock(false);
  }
  // The manager's maximise takes the window to full screen; the manager then ends full screen and
  // keeps its maximise.
  void LeaveTheFullScreenTheManagersMaximiseMadeKeepingTheMaximise() {
    platform::testing::SetManagerState(hwnd_, true, false, true);
    platform::testing::InjectMaximize(hwnd_);
    Pump();
    ASSERT_TRUE(app_.IsFullScreen());
    platform::testing::SetManagerState(hwnd_, true, true, true);
    Pump();
    platform::testing::SetManagerState(hwnd_, true, false, true);
    Pump();
    ASSERT_FALSE(app_.IsFullScreen());
  }
};

TEST_F(MainWindowTest, WindowedSetFullScreenZeroChangesNothing) {
  EXPECT_TRUE(app_.GetWindow()->SetFullScreen(0));
  EXPECT_FALSE(app_.IsFullScreen());
}

TEST_F(MainWindowTest, MinimisedFullScreenComesBackAtItsDepth) {
  ASSERT_TRUE(app_.SetFullScreen(16));
  EXPECT_TRUE(platform::testing::IsDisplayChanged());
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(app_.IsFullScreen()) << "minimising gives the desktop its mode back";
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  EXPECT_TRUE(IsIconic(hwnd_));
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(app_.IsFullScreen());
  EXPECT_EQ(app_.GetFullScreenBits(), 16);
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(app_.IsFullScreen()) << "restore from full screen goes windowed";
}

TEST_F(MainWindowTest, MinimisingFromFullScreenLosesTheDirect3DDevice) {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  IDirect3DDevice8* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
  ASSERT_TRUE(app_.SetFullScreen(32));
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "back, and waiting for its reset";
  device->Release();
  d3d->Release();
}

TEST_F(MainWindowTest, TopRowShowsTheCaptionPopupInFullScreen) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  auto* window = static_cast<CMainWindow*>(app_.GetWindow());
  SendMessageA(hwnd_, WM_MOUSEMOVE, 0, MAKELONG(100, 0));
  ASSERT_TRUE(window->IsPopupShown());
  HWND popup = window->GetPopupHWnd();
  ASSERT_TRUE(IsWindow(popup));
  SendMessageA(hwnd_, WM_MOUSEMOVE, 0, MAKELONG(100, 300));
  EXPECT_FALSE(window->IsPopupShown());
  EXPECT_FALSE(IsWindow(popup));
}

// Records the system commands the main window hears.
class CommandListener : public IWindowMessageListener {
 public:
  LRESULT OnMessage(HWND, UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_SYSCOMMAND) commands.push_back(static_cast<UINT>(wParam & 0xFFF0));
    // Closing is only heard here: the window stays for the test.
    return message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE ? 1 : 0;
  }
  std::vector<UINT> commands;
};

// The caption pop-up has no window of its own on the display: it shows over the top of every
// frame the full-screen window presents, and its buttons answer the mouse.
TEST_F(MainWindowTest, TheCaptionPopupShowsOverTheFrameAndItsButtonsWork) {
  CommandListener listener;
  app_.GetWindow()->AddListener(&listener);
  ASSERT_TRUE(app_.SetFullScreen(32));
  platform::testing::SetRealWindowSize(hwnd_, 800, 600);
  auto* window = static_cast<CMainWindow*>(app_.GetWindow());
  platform::testing::InjectMouseMove(hwnd_, 100, 0);
  Pump();
  ASSERT_TRUE(window->IsPopupShown()) << "the top edge of the screen";
  RECT popup{};
  GetWindowRect(window->GetPopupHWnd(), &popup);
  const int height = popup.bottom - popup.top;
  ASSERT_GT(height, 10);

  platform::testing::CaptureFrames(true);
  std::vector<uint32_t> black(800 * 600, 0);
  ASSERT_TRUE(platform::PresentFrame(hwnd_, black.data(), 800, 600, 800 * 4));
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  platform::testing::CaptureFrames(false);
  ASSERT_EQ(frame.pixels.size(), 800u * 600u);
  EXPECT_NE(frame.pixels[static_cast<size_t>(height / 2) * 800 + 100] & 0xFFFFFF, 0u) << "the caption bar";
  EXPECT_EQ(frame.pixels[static_cast<size_t>(height + 2) * 800 + 100] & 0xFFFFFF, 0u) << "the picture below it";
  int titleInk = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < 300; ++x) titleInk += (frame.pixels[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(titleInk, 20) << "the window's title, white at the bar's left";

  // The buttons sit at the right end: close, restore, minimise from the edge inwards.
  auto click = [&](int x) {
    platform::testing::InjectMouseButton(hwnd_, platform::testing::kLeft, true, x, height / 2);
    platform::testing::InjectMouseButton(hwnd_, platform::testing::kLeft, false, x, height / 2);
    Pump();
  };
  click(400);  // the bar itself: nothing, and the game never sees the click
  EXPECT_TRUE(listener.commands.empty());
  int x = 799;
  const uint32_t* row = &frame.pixels[static_cast<size_t>(height / 2) * 800];
  while (x > 700 && row[x] == row[400]) --x;
  click(x - 4);
  EXPECT_EQ(listener.commands, std::vector<UINT>{SC_CLOSE});
  EXPECT_TRUE(app_.IsFullScreen());
  click(x - 4 - (height - 6 + 2) - 4);  // restore: the window's own rule, which listeners never hear
  EXPECT_FALSE(app_.IsFullScreen()) << "restore leaves full screen";
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION)) << "with its frame";
  EXPECT_FALSE(window->IsPopupShown());
  app_.GetWindow()->RemoveListener(&listener);
}

// Full screen ended by the window manager is the user's restore: the framed window comes back
// and the application hears of the change, as after a restore through the game's own caption.
TEST_F(MainWindowTest, FullScreenEndedByTheWindowManagerGivesTheFramedWindowBack) {
  ASSERT_TRUE(app_.SetFullScreen(32));
  ASSERT_TRUE(platform::testing::IsDisplayChanged());
  platform::testing::InjectLeaveFullScreen(hwnd_);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_EQ(app_.GetFullScreenBits(), 0);
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  platform::testing::InjectLeaveFullScreen(hwnd_);  // said again while windowed: nothing
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_FALSE(IsIconic(hwnd_));
}

// The window manager's maximise takes the window to full screen at the desktop's depth, and it
// stays there: the restores and the maximise SDL reports while the window goes full screen (the
// maximise given up, the window shown anew) are not the user's. Leaving full screen through the
// window manager brings the framed 800x600 window back, centred and not maximised, as the
// caption bar's restore does.
TEST_F(MainWindowTest, TheWindowManagersMaximiseStaysFullScreenUntilItEndsFullScreen) {
  platform::testing::InjectMaximize(hwnd_);
  Pump();
  ASSERT_TRUE(app_.IsFullScreen());
  EXPECT_EQ(app_.GetFullScreenBits(), 32);
  platform::testing::InjectRestore(hwnd_);
  platform::testing::InjectMaximize(hwnd_);
  platform::testing::InjectRestore(hwnd_);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen()) << "what going full screen made SDL report";
  EXPECT_TRUE(platform::testing::IsDisplayChanged());

  platform::testing::InjectLeaveFullScreen(hwnd_);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
  EXPECT_FALSE(IsZoomed(hwnd_));
  EXPECT_FALSE(IsIconic(hwnd_));
  RECT client{}, outer{};
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &outer);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
  EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
  platform::testing::InjectRestore(hwnd_);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen()) << "a restore of the framed window changes nothing";

  // A maximise once more goes full screen again.
  platform::testing::InjectMaximize(hwnd_);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  platform::testing::InjectLeaveFullScreen(hwnd_);
  Pump();
  ASSERT_FALSE(app_.IsFullScreen());

  // Full screen chosen by the game itself is not left by a restore the window manager reports.
  ASSERT_TRUE(app_.SetFullScreen(32));
  platform::testing::InjectRestore(hwnd_);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
}

// The window manager's own state tells when it has ended full screen: a state read before the
// manager has caught up with the switch is not its end; once it has held the full screen, its
// dropping it is the user's restore, and the mode the player chose follows.
TEST_F(MainWindowTest, FullScreenEndsWhenTheManagerDropsItAfterHoldingIt) {
  auto* window = static_cast<CMainWindow*>(app_.GetWindow());
  platform::testing::SetManagerState(hwnd_, true, false, false);
  ASSERT_TRUE(app_.SetFullScreen(32));
  platform::testing::SetManagerState(hwnd_, true, false, false);  // not caught up yet
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, true, true, false);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  EXPECT_EQ(window->GetChosenFullScreenBits(), 32);
  platform::testing::SetManagerState(hwnd_, true, false, false);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_EQ(window->GetChosenFullScreenBits(), 0);
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  EXPECT_EQ(GetWindowLongA(hwnd_, GWL_STYLE) & WS_CAPTION, static_cast<LONG>(WS_CAPTION));
  platform::testing::SetManagerState(hwnd_, true, false, false);  // said again while windowed
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_FALSE(IsIconic(hwnd_));
  platform::testing::SetManagerState(hwnd_, false, false, false);
}

// The manager's own full screen (its key, or another program's request) is the user's maximise:
// the game goes full screen at the desktop's depth, and the manager's end of it is the restore.
// The full screen the game itself gave up, still held until the manager catches up, is not one.
TEST_F(MainWindowTest, TheManagersOwnFullScreenIsFollowedButNotTheOneGivenUp) {
  auto* window = static_cast<CMainWindow*>(app_.GetWindow());
  platform::testing::SetManagerState(hwnd_, true, true, false);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  EXPECT_EQ(window->GetChosenFullScreenBits(), platform::GetDesktopBitsPerPixel());
  platform::testing::SetManagerState(hwnd_, true, false, false);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  EXPECT_EQ(window->GetChosenFullScreenBits(), 0);

  ASSERT_TRUE(app_.SetFullScreen(32));
  platform::testing::SetManagerState(hwnd_, true, true, false);
  Pump();
  ASSERT_TRUE(app_.SetFullScreen(0));
  platform::testing::SetManagerState(hwnd_, true, true, false);  // not caught up yet
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, true, false, false);
  Pump();
  platform::testing::SetManagerState(hwnd_, true, true, false);  // its own again
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, false, false, false);
}

// A manager may keep the maximise that led to full screen after ending full screen (or give it up
// late): the maximise it still holds is the one given up, not the user's asking again. Once the
// manager has been seen without it, its next maximise is the user's.
TEST_F(MainWindowTest, TheMaximiseThatLedToFullScreenIsNoNewOneOnceLeft) {
  ASSERT_NO_FATAL_FAILURE(LeaveTheFullScreenTheManagersMaximiseMadeKeepingTheMaximise());
  platform::testing::InjectMaximize(hwnd_);  // SDL catching up with the maximise still held
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, true, false, false);
  Pump();
  platform::testing::SetManagerState(hwnd_, true, false, true);
  platform::testing::InjectMaximize(hwnd_);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, false, false, false);
}

// A manager that never gives the maximise up keeps it through a full screen the player asks for
// afterwards, and after that full screen too: it is still the one given up.
TEST_F(MainWindowTest, AMaximiseTheManagerKeepsIsNoNewOneThroughTheOptionsFullScreen) {
  ASSERT_NO_FATAL_FAILURE(LeaveTheFullScreenTheManagersMaximiseMadeKeepingTheMaximise());
  ASSERT_TRUE(app_.SetFullScreen(32));
  platform::testing::SetManagerState(hwnd_, true, true, true);
  Pump();
  ASSERT_TRUE(app_.SetFullScreen(0));
  platform::testing::SetManagerState(hwnd_, true, false, true);
  Pump();
  platform::testing::InjectMaximize(hwnd_);  // SDL catching up with the maximise still held
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, false, false, false);
}

// SDL reports a maximise when its flags catch up with a state the manager held a moment ago
// (while it follows the window out of full screen): only a maximise the manager still holds is
// the user's.
TEST_F(MainWindowTest, AMaximiseTheManagerNoLongerHoldsIsNotTheUsers) {
  platform::testing::SetManagerState(hwnd_, true, false, false);
  platform::testing::InjectMaximize(hwnd_);
  Pump();
  EXPECT_FALSE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, true, false, true);
  platform::testing::InjectMaximize(hwnd_);
  Pump();
  EXPECT_TRUE(app_.IsFullScreen());
  platform::testing::SetManagerState(hwnd_, false, false, false);
}

}  // namespace
