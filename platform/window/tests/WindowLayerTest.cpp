/*
 * Tests the window layer through Win32 calls: creation, messages, input, display modes, published
 * events and frame presenting. Fixture tests get a fresh 800x600 window whose procedure logs its
 * messages, then call or inject something, pump the queue where delivery needs it, and look in the
 * log. The remaining tests need no message log and use the layer directly. Display mode, desktop
 * depth and frame capture belong to the process rather than to a test, so tests that change them
 * put them back before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/kernel/Thread.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "tests/support/WaitUntil.h"

namespace {

struct Recorded {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// The window procedure is a plain function and cannot see the fixture, so it finds the running
// test's log here. It is null between tests, and messages arriving then are not recorded.
std::vector<Recorded>* g_log = nullptr;

// Each message is logged before it is handled, so the log also holds those the default procedure
// sends in turn, nested inside the first. Swallowing WM_CLOSE matters because the default handling
// would destroy the window.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_log != nullptr) g_log->push_back({message, wParam, lParam});
  if (message == WM_CLOSE) return 0;  // the test decides when the window goes
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This comes before the window is created, so messages sent during creation are logged too.
    g_log = &log_;
    platform::testing::ResetInputState();
    // A class name can be registered only once per process, while SetUp runs for every test. The
    // flag is set after the assertion, so a failed registration is tried again by the next test.
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "Recording";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    // The wanted size is that of the client area. The call grows the rectangle outward by the
    // frame, which can make left and top negative, so the outer size is taken as a difference of
    // edges.
    RECT r{0, 0, 800, 600};
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    window_ = CreateWindowExA(0, "Recording", "Test", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // A test may already have destroyed the window. Destruction comes before the log is unhooked,
    // so its last messages still reach a live vector.
    if (IsWindow(window_)) DestroyWindow(window_);
    g_log = nullptr;
  }
  // Drains the calling thread's queue without blocking, for all of its windows, since the filter
  // is null. WM_QUIT does not stop the loop.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  bool Saw(UINT message) const {
    for (const Recorded& r : log_)
      if (r.message == message) return true;
    return false;
  }
  // Searches from the newest entry back. The pointer leads into log_, and a further logged message
  // may move the vector's storage, so use the result before pumping again.
  const Recorded* Last(UINT message) const {
    for (auto it = log_.rbegin(); it != log_.rend(); ++it)
      if (it->message == message) return &*it;
    return nullptr;
  }

  std::vector<Recorded> log_;
  HWND window_ = nullptr;
};

TEST(PictureMapping, KeepsTheAspectAndMapsBack) {
  // At 1920x1080 the scale is 1080 / 600 = 1.8, so the picture is 1440 wide with bars of (1920 -
  // 1440) / 2 = 240. Then x 1679 gives 1439 / 1.8 = 799.4, so 799, and x 100 gives -140 / 1.8 =
  // -77.8, so -78: fractions round down, not toward zero. Points outside the picture are still
  // mapped, not clamped.
  struct Case {
    int realW, realH, x, y, px, py;
  } cases[] = {
      {800, 600, 0, 0, 0, 0},           {800, 600, 799, 599, 799, 599},
      {1600, 1200, 800, 600, 400, 300}, {1920, 1080, 240, 0, 0, 0},     // pillarbox: picture starts at x 240
      {1920, 1080, 1679, 1079, 799, 599}, {800, 1000, 0, 200, 0, 0},    // letterbox: picture starts at y 200
      {1920, 1080, 100, 500, -78, 277}, {800, 1000, 0, 100, 0, -100},  // outside the picture
  };
  for (const Case& c : cases) {
    int px = 0, py = 0;
    ASSERT_TRUE(platform::MapWindowToPicture(c.realW, c.realH, c.x, c.y, &px, &py));
    EXPECT_EQ(px, c.px) << c.realW << "x" << c.realH << " at " << c.x << "," << c.y;
    EXPECT_EQ(py, c.py) << c.realW << "x" << c.realH << " at " << c.x << "," << c.y;
  }
  int px, py;
  // A window without width gives no scale, so the mapping reports failure.
  EXPECT_FALSE(platform::MapWindowToPicture(0, 600, 1, 1, &px, &py));
}

TEST_F(WindowLayerTest, ClientAreaAndScreenPositions) {
  RECT client{};
  ASSERT_TRUE(GetClientRect(window_, &client));
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  POINT p{10, 20};
  ClientToScreen(window_, &p);
  ScreenToClient(window_, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(GetActiveWindow(), window_) << "showing a top-level window activates it";
  // Nothing has been pumped yet, so the activation must have been sent straight to the procedure
  // while the window was being created.
  EXPECT_TRUE(Saw(WM_ACTIVATE));
}

TEST_F(WindowLayerTest, PostedQuitIsAnOrdinaryMessage) {
  PostQuitMessage(3);
  PostMessageA(window_, WM_USER + 1, 7, 8);
  MSG msg;
  // The quit comes out in posting order, ahead of the message posted after it, and taking it does
  // not end the queue. Being first also means that creating the window left nothing queued.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1);
  EXPECT_EQ(msg.hwnd, window_);
  EXPECT_TRUE(IsWindow(window_));
}

TEST_F(WindowLayerTest, SendFromAnotherThreadRunsOnTheOwnersPump) {
  struct Sent {
    std::atomic<LRESULT> answer{0};
    std::atomic<bool> done{false};
  };
  auto sent = std::make_shared<Sent>();  // outlives a sender left blocked
  // A send to another thread's window blocks until the owner handles it, so the owner must keep
  // pumping while it waits; joining first would deadlock. The handle is captured by value because
  // a detached sender may outlive the fixture.
  std::thread other([sent, window = window_] {
    sent->answer = SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
    // Stored after the answer, so whoever sees done as true can also read the answer.
    sent->done = true;
  });
  const bool answered = testsupport::WaitUntil([&] {
    Pump();
    return sent->done.load();
  });
  if (!answered) {
    // Destroying a thread that is still joinable ends the whole process, and FAIL returns from the
    // test at once, so the blocked sender is let go first.
    other.detach();
    FAIL() << "the pump never answered the other thread's send";
  }
  other.join();
  EXPECT_EQ(sent->answer, TRUE);
  char title[32];
  GetWindowTextA(window_, title, sizeof title);
  EXPECT_STREQ(title, "Renamed");
}

TEST_F(WindowLayerTest, InjectedInputBecomesMessagesAndKeyState) {
  platform::testing::InjectKey(window_, VK_SPACE, true);
  platform::testing::InjectMouseButton(window_, platform::testing::kLeft, true, 30, 40);
  platform::testing::InjectWheel(window_, -2);
  Pump();
  const Recorded* key = Last(WM_KEYDOWN);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->wParam, static_cast<WPARAM>(VK_SPACE));
  const Recorded* button = Last(WM_LBUTTONDOWN);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(LOWORD(button->lParam), 30);
  EXPECT_EQ(HIWORD(button->lParam), 40);
  const Recorded* wheel = Last(WM_MOUSEWHEEL);
  ASSERT_NE(wheel, nullptr);
  // One wheel notch is 120, so two notches toward the user give -240.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel->wParam), -240);
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  // The high bit of a key's byte means it is down; the low bit is the toggle state and is left out
  // of the check.
  EXPECT_TRUE(keys[VK_SPACE] & 0x80);
  EXPECT_TRUE(keys[VK_LBUTTON] & 0x80);
  platform::testing::InjectKey(window_, VK_SPACE, false);
  Pump();
  GetKeyboardState(keys);
  EXPECT_FALSE(keys[VK_SPACE] & 0x80);
}

TEST_F(WindowLayerTest, MousePositionsMapToThePictureWhateverTheRealSize) {
  // At 1600x1200 the scale is 2, so 246,912 becomes 123,456. At 1920x1080 x loses the 240 bar
  // first: (462 - 240) / 1.8 = 123.3, so 123, and y is 810 / 1.8 = 450. The message and the cursor
  // position must agree on the result.
  struct Case {
    int realW, realH, x, y, px, py;
  } cases[] = {{800, 600, 123, 456, 123, 456}, {1600, 1200, 246, 912, 123, 456}, {1920, 1080, 462, 810, 123, 450}};
  for (const Case& c : cases) {
    platform::testing::SetRealWindowSize(window_, c.realW, c.realH);
    platform::testing::InjectMouseMove(window_, c.x, c.y);
    Pump();
    const Recorded* move = Last(WM_MOUSEMOVE);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(LOWORD(move->lParam), c.px);
    EXPECT_EQ(HIWORD(move->lParam), c.py);
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(window_, &p);
    EXPECT_EQ(p.x, c.px);
    EXPECT_EQ(p.y, c.py);
  }
}

TEST_F(WindowLayerTest, CloseButtonArrivesAsCloseThroughTheSystemCommand) {
  platform::testing::InjectClose(window_);
  Pump();
  const Recorded* command = Last(WM_SYSCOMMAND);
  ASSERT_NE(command, nullptr);
  // The system uses the low four bits of this wParam itself, so they are masked off before
  // comparing. The recording procedure passes the command to the default one, which turns it into
  // WM_CLOSE.
  EXPECT_EQ(command->wParam & 0xFFF0, SC_CLOSE);
  EXPECT_TRUE(Saw(WM_CLOSE));
  EXPECT_TRUE(IsWindow(window_)) << "the procedure kept the window";
}

TEST_F(WindowLayerTest, DestroyTellsTheWindowAndItsOwnedWindows) {
  HWND popup = CreateWindowExA(0, "Recording", "", WS_POPUP, 0, 0, 10, 10, window_, nullptr, nullptr, nullptr);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(platform::GetSdlWindow(popup), nullptr) << "owned windows have no picture";
  // Counted with the popup already there. Destroying the owner takes its owned window along, hence
  // two fewer afterwards.
  int before = platform::testing::WindowCount();
  DestroyWindow(window_);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_EQ(platform::testing::WindowCount(), before - 2);
  EXPECT_TRUE(Saw(WM_DESTROY));
}

TEST(ListBox, KeepsLinesWithoutAPicture) {
  HWND list = CreateWindowExA(0, "LISTBOX", "list", WS_CAPTION, 0, 0, 600, 150, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(platform::GetSdlWindow(list), nullptr);
  // The answer to an added line is its index from zero, and selecting an index past the end gives
  // LB_ERR. Sends on the owning thread are handled at once, so no pump is needed.
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one")), 0);
  EXPECT_EQ(SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two")), 1);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(SendMessageA(list, LB_SETCURSEL, 5, 0), LB_ERR);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
  DestroyWindow(list);
}

TEST(DisplayModes, OnlySixteenAndThirtyTwoBitsAreOffered) {
  struct Case {
    DWORD bits;
    LONG answer;
  } cases[] = {{16, DISP_CHANGE_SUCCESSFUL}, {32, DISP_CHANGE_SUCCESSFUL}, {24, DISP_CHANGE_BADMODE}, {8, DISP_CHANGE_BADMODE}};
  for (const Case& c : cases) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = c.bits;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    // CDS_TEST only asks whether the mode would be accepted, so the checks after the loop still
    // find the display unchanged at 32 bits.
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), c.answer) << c.bits;
  }
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  DEVMODEA current{};
  current.dmSize = sizeof current;
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current));
  EXPECT_EQ(current.dmBitsPerPel, 32u);
  platform::testing::SetDesktopBitsPerPixel(24);
  EXPECT_EQ(platform::GetDesktopBitsPerPixel(), 24);
  // Later tests expect a 32-bit desktop.
  platform::testing::SetDesktopBitsPerPixel(32);
}

TEST(DisplayModes, FullScreenReportsTheModeAndResetGivesTheDesktopBack) {
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
  (void)window;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 16;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  int w, h, bits;
  ASSERT_TRUE(platform::testing::IsDisplayChanged(&w, &h, &bits));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
  EXPECT_EQ(bits, 16);
  // A null mode returns to the desktop's own settings.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(platform::testing::IsDisplayChanged());
  DestroyWindow(window);
}

// Records what the window layer publishes while it lives.
class EventRecorder {
 public:
  // The callback keeps this pointer, so a recorder must stay where it was built. The vector is
  // declared before the token and therefore exists before the first event can arrive; the
  // destructor unsubscribes before the vector goes.
  EventRecorder()
      : token_(platform::SubscribeWindowEvents([this](const platform::WindowEvent& e) { seen.push_back(e); })) {}
  ~EventRecorder() { platform::UnsubscribeWindowEvents(token_); }
  std::vector<platform::WindowEvent> seen;

 private:
  int token_;
};

TEST_F(WindowLayerTest, MinimiseAndTheUsersRestoreArePublished) {
  using platform::WindowEvent;
  EventRecorder events;
  ShowWindow(window_, SW_MINIMIZE);
  ShowWindow(window_, SW_SHOWNORMAL);  // not the user's way back
  ShowWindow(window_, SW_RESTORE);
  ShowWindow(window_, SW_MAXIMIZE);
  ShowWindow(window_, SW_SHOWMINNOACTIVE);
  // Five calls give four events: SW_SHOWNORMAL publishes none, while restore and maximise each
  // count as a restore.
  ASSERT_EQ(events.seen.size(), 4u);
  EXPECT_EQ(events.seen[0].kind, WindowEvent::kMinimized);
  EXPECT_EQ(events.seen[0].window, window_);
  EXPECT_FALSE(events.seen[0].fullScreen);
  EXPECT_EQ(events.seen[1].kind, WindowEvent::kRestored);
  EXPECT_EQ(events.seen[2].kind, WindowEvent::kRestored);
  EXPECT_EQ(events.seen[3].kind, WindowEvent::kMinimized);

  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 32;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  // Drops whatever the mode change published, so the first entry below belongs to the minimise.
  events.seen.clear();
  ShowWindow(window_, SW_MINIMIZE);
  // Reset before the assertions, so a failing one cannot leave the mode set for later tests. The
  // reset may publish events of its own, so only the first is checked.
  ChangeDisplaySettingsA(nullptr, 0);
  ASSERT_FALSE(events.seen.empty());
  EXPECT_EQ(events.seen[0].kind, WindowEvent::kMinimized);
  EXPECT_TRUE(events.seen[0].fullScreen);
}

TEST(WindowEvents, DesktopModeChangesArePublishedAndUnsubscribingEndsThem) {
  using platform::WindowEvent;
  // Counts one kind only, so other events reaching the recorder do not disturb the totals.
  auto changes = [](const EventRecorder& r) {
    int n = 0;
    for (const WindowEvent& e : r.seen) n += e.kind == WindowEvent::kDesktopModeChanged ? 1 : 0;
    return n;
  };
  EventRecorder events;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = 16;
  mode.dmPelsWidth = 640;
  mode.dmPelsHeight = 480;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(changes(events), 0) << "a test changes nothing";
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(changes(events), 1);
  platform::DisplayMode current = platform::GetCurrentDisplayMode();
  EXPECT_EQ(current.width, 640);
  EXPECT_EQ(current.height, 480);
  EXPECT_EQ(current.bitsPerPixel, 16);
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(changes(events), 1) << "the same mode again";
  ChangeDisplaySettingsA(nullptr, 0);
  EXPECT_EQ(changes(events), 2);
  EXPECT_EQ(platform::GetCurrentDisplayMode().bitsPerPixel, 32);
  platform::testing::SetDesktopBitsPerPixel(16);
  EXPECT_EQ(changes(events), 3);
  EXPECT_EQ(platform::GetCurrentDisplayMode().bitsPerPixel, 16);
  {
    // A late subscriber gets only what follows, so it sees one change while the first recorder
    // reaches four. That same change puts the desktop back to 32 bits.
    EventRecorder later;
    platform::testing::SetDesktopBitsPerPixel(32);
    EXPECT_EQ(changes(later), 1);
  }
  EXPECT_EQ(changes(events), 4);
}

TEST(Present, KeepsTheLastFrameAndRefusesBadSizes) {
  platform::testing::CaptureFrames(true);
  std::vector<uint32_t> pixels(800 * 600, 0xFF112233u);
  // The pitch is in bytes: a row of 800 pixels at 4 bytes needs 3200, and 3196 is one pixel short.
  EXPECT_FALSE(platform::PresentFrame(nullptr, pixels.data(), 800, 600, 3196)) << "pitch shorter than a row";
  EXPECT_FALSE(platform::PresentFrame(nullptr, nullptr, 800, 600, 3200));
  ASSERT_TRUE(platform::PresentFrame(nullptr, pixels.data(), 800, 600, 3200));
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  EXPECT_EQ(frame.width, 800);
  ASSERT_EQ(frame.pixels.size(), 800u * 600u);
  EXPECT_EQ(frame.pixels[1234], 0xFF112233u);
  platform::testing::CaptureFrames(false);
}

TEST(Present, FramesAreCopiedOnlyOnceATestCapturesThem) {
  platform::testing::CaptureFrames(false);
  std::vector<uint32_t> first(64 * 32, 0xFF010203u);
  // Earlier tests may have presented frames, so the serial is compared with its value now rather
  // than with a fixed number.
  uint64_t before = platform::GetLastPresentedFrame().serial;
  ASSERT_TRUE(platform::PresentFrame(nullptr, first.data(), 64, 32, 64 * 4));
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  EXPECT_EQ(frame.serial, before + 1) << "the present is still counted";
  EXPECT_EQ(frame.width, 64);
  EXPECT_TRUE(frame.pixels.empty()) << "no copy without a capture";

  platform::testing::CaptureFrames(true);
  // Rows 40 pixels apart in memory, 32 wide: the copy is tightly packed.
  std::vector<uint32_t> second(40 * 2);
  // Each pixel holds its own index, so the copy shows where it came from. Row 0 ends with 31 and
  // row 1 starts at 40; a 32 at position 32 would mean the padding was copied.
  for (size_t i = 0; i < second.size(); ++i) second[i] = static_cast<uint32_t>(i);
  ASSERT_TRUE(platform::PresentFrame(nullptr, second.data(), 32, 2, 40 * 4));
  frame = platform::GetLastPresentedFrame();
  ASSERT_EQ(frame.pixels.size(), 64u);
  EXPECT_EQ(frame.pixels[31], 31u);
  EXPECT_EQ(frame.pixels[32], 40u);

  platform::testing::CaptureFrames(false);
  ASSERT_TRUE(platform::PresentFrame(nullptr, first.data(), 64, 32, 64 * 4));
  EXPECT_TRUE(platform::GetLastPresentedFrame().pixels.empty()) << "no stale frame after the capture ends";
}

}  // namespace
