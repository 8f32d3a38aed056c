#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "platform/window/CloseSignals.h"
#include "platform/window/Window.h"
#include "platform/window/server/DisplayAnswer.h"
#include "tests/support/ForkSafety.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/XServer.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELMORA_HEADLESS", "1", 1);
    unsetenv("VELMORA_MESSAGEBOX_LOG");
    platform::ClearRecordedMessageBoxes();
  }
  testsupport::TempDir m_Dir;
};

TEST_F(MessageBoxTest, HeadlessBoxesAreRecordedAndAnswerTheirDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_ICONERROR, IDOK},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // a default past the last button falls back to the first
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "本文", "題", c.type), c.answer) << c.type;
  auto boxes = platform::GetRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), std::size(cases));
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].type, cases[i].type);
    EXPECT_EQ(boxes[i].answer, cases[i].answer);
    EXPECT_EQ(boxes[i].caption, "題");  // the Shift-JIS bytes as passed
    EXPECT_EQ(boxes[i].text, "本文");
  }
  platform::ClearRecordedMessageBoxes();
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
}

TEST_F(MessageBoxTest, TheLogFileHoldsOneUtf8LineABoxAndReadsBack) {
  std::string log = m_Dir.File("boxes.log");
  setenv("VELMORA_MESSAGEBOX_LOG", log.c_str(), 1);
  const std::string text = "一行目\n二行目\tタブ \\ ソ";  // ソ carries a 5C trail byte
  MessageBoxA(nullptr, text.c_str(), "確認", MB_ICONINFORMATION);
  MessageBoxA(nullptr, "", nullptr, MB_YESNO | MB_DEFBUTTON2);

  std::string bytes = testsupport::ReadFileBytes(log);
  EXPECT_EQ(bytes, std::string(u8"00000040\t1\t確認\t一行目\\n二行目\\tタブ \\\\ ソ\n"
                               u8"00000104\t7\tエラー\t\n"));
  auto boxes = platform::ReadMessageBoxLog(log);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, text);
  EXPECT_EQ(boxes[0].caption, "確認");
  EXPECT_EQ(boxes[0].type, MB_ICONINFORMATION);
  EXPECT_EQ(boxes[1].answer, IDNO);
}

// Whatever dialog programs the machine has (a desktop's zenity, which SDL runs where it finds
// one), a box with no X server to take it is recorded and answers its default button.
TEST_F(MessageBoxTest, WithoutUsableVideoTheBoxIsRecordedNotShown) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "a desktop is present: the box would really show";
  unsetenv("VELMORA_HEADLESS");
  // No display named, then one that no server answers.
  for (const char* display : {static_cast<const char*>(nullptr), ":4093"}) {
    SCOPED_TRACE(display ? display : "no DISPLAY");
    platform::ClearRecordedMessageBoxes();
    if (display) setenv("DISPLAY", display, 1);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO), IDYES);
    EXPECT_FALSE(platform::LastMessageBoxWasShown());
    EXPECT_EQ(platform::GetRecordedMessageBoxes().size(), 1u);
  }
  unsetenv("DISPLAY");
}

// Where no picture was asked for (SDL's dummy or offscreen driver) nothing opens the display at
// all; otherwise a display that takes the connection and never answers (a stopped X server) is
// waited for only the display's bound, and a second box while that open still waits asks nothing
// again. Each box is recorded and answers its default button.
TEST_F(MessageBoxTest, WithoutAPictureOrWithASilentDisplayTheBoxIsRecorded) {
  auto silent = std::make_unique<testsupport::SilentDisplay>(testsupport::SilentDisplay::Way::kUnixSocket);
  ASSERT_FALSE(silent->Display().empty());
  const std::string driver = std::getenv("SDL_VIDEODRIVER") != nullptr ? std::getenv("SDL_VIDEODRIVER") : "";
  const char* const display = std::getenv("DISPLAY");
  const std::string testDisplay = display != nullptr ? display : "";
  unsetenv("VELMORA_HEADLESS");
  setenv("DISPLAY", silent->Display().c_str(), 1);
  setenv("VELMORA_TEST_DISPLAY_BOUND_MS", "300", 1);
  const struct {
    const char* driver;
    int taken;  // the connections the listener has after the box
  } cases[] = {{"dummy", 0}, {"offscreen", 0}, {"x11", 1}, {"x11", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    platform::ClearRecordedMessageBoxes();
    setenv("SDL_VIDEODRIVER", c.driver, 1);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_FALSE(platform::LastMessageBoxWasShown());
    EXPECT_EQ(platform::GetRecordedMessageBoxes().size(), 1u);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return silent->Taken() >= c.taken; }));
    EXPECT_EQ(silent->Taken(), c.taken);
  }
  // The server gone, the open left waiting on it ends; later opens in this process follow it.
  silent.reset();
  EXPECT_TRUE(testsupport::WaitUntil([] { return !platform::windowing::SilentOpenPending(); }));
  unsetenv("VELMORA_TEST_DISPLAY_BOUND_MS");
  setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  if (testDisplay.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", testDisplay.c_str(), 1);
  }
}

// A box shown on the X11 display the test runs under (elsewhere the test skips itself), owned by
// a window of the program's.
class MessageBoxOnARealDisplay : public ::testing::Test {
 protected:
  testsupport::TempDir m_Dir;
  void SetUp() override {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver == nullptr || std::string(driver) != "x11" || std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "a box needs a real display";
    unsetenv("VELMORA_HEADLESS");
  }
  static HWND OwnerWindow(const char* className) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = className;
    if (RegisterClassExA(&wc) == 0) return nullptr;
    return CreateWindowExA(0, className, "Test", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  }
};

// On a real display (the test runs again under a virtual X server; elsewhere it skips itself) the
// box runs in a process of its own while its thread waits. A close signal taken while it is up
// answers its default button and ends that process; the box counts as shown, not recorded.
TEST_F(MessageBoxOnARealDisplay, ACloseSignalAnswersTheDefaultButton) {
  if (!testsupport::AllocatorSafeAcrossFork()) GTEST_SKIP() << testsupport::kAllocatorNotForkSafe;
  platform::ClearRecordedMessageBoxes();
  struct sigaction saved{};
  sigaction(SIGTERM, nullptr, &saved);
  std::signal(SIGTERM, SIG_DFL);
  ASSERT_TRUE(platform::CatchCloseSignals(nullptr));
  // A signal is a close, not the end, once the program's first window exists and its thread
  // has pumped its messages.
  HWND window = OwnerWindow("BoxOwner");
  ASSERT_NE(window, nullptr);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  const struct {
    UINT type;
    int answer;
  } cases[] = {{MB_YESNO | MB_DEFBUTTON2, IDNO}, {MB_OKCANCEL, IDOK}, {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::atomic<int> answer{0};
    std::atomic<bool> shown{false};
    std::thread asking([&] {
      answer = MessageBoxA(nullptr, "本文", "題", c.type);
      shown = platform::LastMessageBoxWasShown();
    });
    std::vector<testsupport::ProcessInfo> boxes;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
      boxes = testsupport::ChildrenOf(getpid());
      return !boxes.empty();
    }));
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return answer != 0; })) << "the box was answered";
    // Else the box is ended here, so its thread returns.
    if (answer == 0)
      for (const testsupport::ProcessInfo& box : boxes)
        if (testsupport::StillRuns(box)) kill(box.pid, SIGKILL);
    asking.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(shown);
    for (const testsupport::ProcessInfo& box : boxes)
      EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(box); })) << "the box went";
  }
  EXPECT_TRUE(platform::GetRecordedMessageBoxes().empty());
  DestroyWindow(window);
  sigaction(SIGTERM, &saved, nullptr);
}

#if defined(VELMORA_XVFB)
// Whether a window named so is on the display (the box's, once SDL made it).
bool WindowOnDisplay(const std::string& display, const std::string& name) {
  std::string out;
  FILE* pipe = popen(("xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out.find("\"" + name + "\"") != std::string::npos;
}

// A box's process is a copy of the test taken at the fork. Where it runs the program's exit code
// (as exit does) it waits here for good, as the program's did on a lock copied mid-wake; where it
// is told to wait (the box thread's fork below) it waits before showing anything.
const pid_t g_testProcess = getpid();
thread_local bool t_boxWaitsAtItsStart = false;
void WaitForGoodInACopy() {
  if (getpid() != g_testProcess)
    for (;;) pause();
}
extern "C" void WaitAtTheStartIfAsked() {
  if (t_boxWaitsAtItsStart) WaitForGoodInACopy();
}

// The X server ending under a box: the box's process ends at once, whatever it was doing, and
// the program's wait for it ends with it; the box is recorded and answers its default button.
// Each round has an X server of its own, ended while the box is up.
TEST_F(MessageBoxOnARealDisplay, TheXServerEndingUnderTheBoxEndsItAndRecordsIt) {
  if (!testsupport::AllocatorSafeAcrossFork()) GTEST_SKIP() << testsupport::kAllocatorNotForkSafe;
  const std::string testDisplay = std::getenv("DISPLAY");
  // SDL's video on the X11 driver, as the program has it, so the box is SDL's own on X11.
  HWND window = OwnerWindow("LostBoxOwner");
  ASSERT_NE(window, nullptr);
  std::atexit(WaitForGoodInACopy);

  // The box's process ending on the loss by itself (its Xlib takes the loss), then one that waits
  // at its start and has to be ended by the program. Rounds, as the moment of the loss varies.
  for (const bool waitsAtItsStart : {false, true}) {
    // After the first box: a fork's handlers run in the order they were registered, and the box's
    // bond to the program (registered at its first box) comes before the wait.
    if (waitsAtItsStart) {
      static const int registered = pthread_atfork(nullptr, nullptr, WaitAtTheStartIfAsked);
      ASSERT_EQ(registered, 0);
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(std::string(waitsAtItsStart ? "waits at its start" : "ends itself") + ", round " +
                   std::to_string(round));
      platform::ClearRecordedMessageBoxes();
      testsupport::XServer server;
      ASSERT_TRUE(server.Start(VELMORA_XVFB)) << "Xvfb starts";
      setenv("DISPLAY", server.Display().c_str(), 1);
      std::atomic<int> answer{0};
      std::atomic<bool> shown{true};
      std::thread asking([&] {
        t_boxWaitsAtItsStart = waitsAtItsStart;
        answer = MessageBoxA(nullptr, "text", "LostBox", MB_YESNO | MB_DEFBUTTON2);
        shown = platform::LastMessageBoxWasShown();
      });
      auto boxes = [&] {
        std::vector<testsupport::ProcessInfo> found;
        for (const testsupport::ProcessInfo& child : testsupport::ChildrenOf(getpid()))
          if (child.pid != server.Pid()) found.push_back(child);
        return found;
      };
      // The box's process first, so that no program the test runs meanwhile is forked with it
      // and taken for it, nor its pipe copied into it.
      EXPECT_TRUE(testsupport::WaitUntil([&] { return !boxes().empty(); })) << "the box's process started";
      std::vector<testsupport::ProcessInfo> started = boxes();
      if (!waitsAtItsStart) {
        EXPECT_TRUE(testsupport::WaitUntil([&] { return WindowOnDisplay(server.Display(), "LostBox"); }))
            << "the box is up";
      }
      server.End();
      EXPECT_TRUE(testsupport::WaitUntil([&] { return answer != 0; })) << "the program's wait ended";
      // Else the box is ended here (and every one SDL starts after it), so its thread returns.
      while (answer == 0)
        for (const testsupport::ProcessInfo& box : boxes()) kill(box.pid, SIGKILL);
      asking.join();
      EXPECT_EQ(answer, IDNO);
      EXPECT_FALSE(shown);
      auto recorded = platform::GetRecordedMessageBoxes();
      EXPECT_EQ(recorded.size(), 1u);
      if (!recorded.empty()) {
        EXPECT_EQ(recorded[0].answer, IDNO);
      }
      for (const testsupport::ProcessInfo& box : started)
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(box); })) << "the box went";
    }
  }
  setenv("DISPLAY", testDisplay.c_str(), 1);
  DestroyWindow(window);
}

// The X window named so on the display (0: none), as xwininfo (found on the PATH given) lists it.
Window WindowNamed(const std::string& display, const std::string& name, const std::string& path) {
  FILE* pipe = popen(("PATH='" + path + "' xwininfo -display " + display + " -root -tree 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return 0;
  Window named = 0;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr)
    if (named == 0 && std::strstr(line, ("\"" + name + "\"").c_str()) != nullptr) named = std::strtoul(line, nullptr, 16);
  pclose(pipe);
  return named;
}

// The box's process meets the loss first: the server ends the box's own connection (as xkill
// does) while the program's lives on, so only the box's own handler can end that process. It
// ends it at once, without the exit code it holds as a copy of the program (which waits here for
// good); the box is recorded and answers its default button. SDL's own box, the one drawn in that
// copy: no dialog program (zenity) is found on the PATH.
TEST_F(MessageBoxOnARealDisplay, TheBoxsProcessLosingItsConnectionEndsAtOnce) {
  if (!testsupport::AllocatorSafeAcrossFork()) GTEST_SKIP() << testsupport::kAllocatorNotForkSafe;
  HWND window = OwnerWindow("KilledBoxOwner");
  ASSERT_NE(window, nullptr);
  static const int registered = std::atexit(WaitForGoodInACopy);
  ASSERT_EQ(registered, 0);
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", m_Dir.Path().c_str(), 1);
  platform::ClearRecordedMessageBoxes();
  std::atomic<int> answer{0};
  std::atomic<bool> shown{true};
  std::thread asking([&] {
    answer = MessageBoxA(nullptr, "text", "KilledBox", MB_YESNO | MB_DEFBUTTON2);
    shown = platform::LastMessageBoxWasShown();
  });
  std::vector<testsupport::ProcessInfo> boxes;
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    boxes = testsupport::ChildrenOf(getpid());
    return !boxes.empty();
  })) << "the box's process started";
  Window box = 0;
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    box = WindowNamed(DisplayString(display), "KilledBox", path);
    return box != 0;
  })) << "the box is up";
  if (box != 0) {
    XKillClient(display, box);
    XSync(display, False);
  }
  EXPECT_TRUE(testsupport::WaitUntil([&] { return answer != 0; })) << "the program's wait ended";
  // Else the box is ended here, so its thread returns.
  while (answer == 0)
    for (const testsupport::ProcessInfo& child : testsupport::ChildrenOf(getpid())) kill(child.pid, SIGKILL);
  asking.join();
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(answer, IDNO);
  EXPECT_FALSE(shown);
  EXPECT_EQ(platform::GetRecordedMessageBoxes().size(), 1u);
  for (const testsupport::ProcessInfo& child : boxes)
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !testsupport::StillRuns(child); })) << "the box went";
  XCloseDisplay(display);
  DestroyWindow(window);
}

// The character sets of the calling process's locale for which the X server DISPLAY names has no
// font of those SDL's box draws with (its base font names): the box's text in them is drawn as
// other letters.
std::vector<std::string> MissingMessageBoxCharsets() {
  std::vector<std::string> missing;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return {"no display"};
  char** names = nullptr;
  int count = 0;
  char* drawn = nullptr;
  XFontSet fonts = XCreateFontSet(display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*", &names, &count, &drawn);
  for (int i = 0; i < count; ++i) missing.push_back(names[i]);
  if (names != nullptr) XFreeStringList(names);
  if (fonts != nullptr) XFreeFontSet(display, fonts);
  XCloseDisplay(display);
  return missing;
}

// SDL's box draws its text through an X font set of the server's fonts, in the environment's
// locale; a character set no font covers is drawn as other letters (Japanese as Latin signs). The
// test's server has the fonts setup installs; one with only its built-in fonts shows what the
// check finds where they are missing.
TEST_F(MessageBoxOnARealDisplay, TheBoxHasAFontForEveryCharacterSetOfItsText) {
  const std::string testDisplay = std::getenv("DISPLAY");
  const std::string locale = std::setlocale(LC_ALL, nullptr);
  // A UTF-8 locale, as a player's is: its font set asks for Japanese among others.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  EXPECT_EQ(MissingMessageBoxCharsets(), std::vector<std::string>{});

  testsupport::XServer bare;
  ASSERT_TRUE(bare.Start(VELMORA_XVFB, {"-fp", "built-ins"})) << "Xvfb starts";
  setenv("DISPLAY", bare.Display().c_str(), 1);
  const std::vector<std::string> missing = MissingMessageBoxCharsets();
  EXPECT_NE(std::find(missing.begin(), missing.end(), "JISX0208.1983-0"), missing.end());
  setenv("DISPLAY", testDisplay.c_str(), 1);
  std::setlocale(LC_ALL, locale.c_str());
}
#endif

}  // namespace
