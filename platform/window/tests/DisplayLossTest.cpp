// Calls into the display that would not end: a fault once the server has hung up is the display's
// loss (the GL library follows replies a dead server never sent), and the call is left like any
// other lost call, while the server lives it is the crash it always was; a call given a bound is
// left there; a fault signal another process sends is never the loss. Runs only on a real display.
#include "platform/window/server/DisplayLoss.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/window/DisplayCall.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace {

bool OnARealDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver != nullptr && std::string(driver) == "x11" && std::getenv("DISPLAY") != nullptr;
}

// A window on the display, its first messages pumped, as the program's main window is at start.
HWND MadeAndPumped() {
  unsetenv("VELMORA_HEADLESS");
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "LossOwner";
  RegisterClassExA(&wc);
  HWND window = CreateWindowExA(0, "LossOwner", "Test", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  MSG msg;
  while (window != nullptr && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return window;
}

// A real fault, as a read through a pointer a library took from a reply that never came.
void Fault(const volatile char* page) { (void)*page; }

const volatile char* Unreadable() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? nullptr : static_cast<const volatile char*>(page);
}

// The fault's own action before the program's handler comes: so it is the default's, whatever
// handler the sanitizers put first, and the death a test sees is the signal's own.
void FaultsKillByDefault() {
  std::signal(SIGSEGV, SIG_DFL);
  std::signal(SIGBUS, SIG_DFL);
}

TEST(DisplayLossOnARealDisplay, AFaultWhileTheServerLivesIsStillACrash) {
  if (!OnARealDisplay()) GTEST_SKIP() << "needs a real display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const volatile char* page = Unreadable();
  ASSERT_NE(page, nullptr);
  EXPECT_EXIT(
      {
        FaultsKillByDefault();
        if (MadeAndPumped() != nullptr) platform::windowing::WhileDisplayLives([&] { Fault(page); });
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

// SDL waits for a window to become viewable by asking the server again and again; a manager that
// keeps it from being so would hold the program there without end.
TEST(DisplayLossOnARealDisplay, ACallAskingTheServerWithoutEndIsLeftAtItsBound) {
  if (!OnARealDisplay()) GTEST_SKIP() << "needs a real display";
  ASSERT_NE(MadeAndPumped(), nullptr);
  SDL_Window* asked = SDL_CreateWindow("Asked", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(asked, nullptr);
  EXPECT_FALSE(platform::windowing::WhileDisplayLivesAtMost(50, [&] {
    for (;;) SDL_SetWindowTitle(asked, "Waiting");
  }));
  EXPECT_FALSE(platform::windowing::DisplayLost()) << "only the call is left";
  EXPECT_TRUE(platform::windowing::WhileDisplayLivesAtMost(50, [&] { SDL_SetWindowTitle(asked, "Done"); }));
  SDL_DestroyWindow(asked);
}

// The thread checker holds a sent signal back until the thread reaches a call of its own, so the
// signal's own action is not what it sees: these run in the other builds.
#if !defined(__SANITIZE_THREAD__)
// Sent as kill, tgkill and sigqueue send it, to the thread inside the call.
void SendFaultBy(const std::string& how) {
  if (how == "kill") {
    kill(getpid(), SIGSEGV);
  } else if (how == "tgkill") {
    syscall(SYS_tgkill, getpid(), static_cast<pid_t>(syscall(SYS_gettid)), SIGSEGV);
  } else {
    pthread_sigqueue(pthread_self(), SIGSEGV, sigval{});
  }
}

class SentFault : public ::testing::TestWithParam<std::string> {};

// Another process's signal is no fault of the GL library's, whenever it comes: it kills as it
// would have.
TEST_P(SentFault, InACallAfterTheServerHungUpIsNotTheLoss) {
  if (!OnARealDisplay()) GTEST_SKIP() << "needs a real display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FaultsKillByDefault();
        if (MadeAndPumped() != nullptr)
          platform::windowing::WhileDisplayLives([&] {
            if (platform::testing::HangUpDisplay()) SendFaultBy(GetParam());
          });
      },
      ::testing::KilledBySignal(SIGSEGV), "");
}

INSTANTIATE_TEST_SUITE_P(DisplayLossOnARealDisplay, SentFault, ::testing::Values("kill", "tgkill", "sigqueue"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
#endif

TEST(DisplayLossOnARealDisplay, AFaultInACallAfterTheServerHungUpIsTheLossAndTheWindowsClose) {
  if (!OnARealDisplay()) GTEST_SKIP() << "needs a real display";
  const volatile char* page = Unreadable();
  ASSERT_NE(page, nullptr);
  HWND window = MadeAndPumped();
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(platform::windowing::DisplayLost());
  const bool whole = platform::windowing::WhileDisplayLives([&] {
    if (platform::testing::HangUpDisplay()) Fault(page);
  });
  EXPECT_FALSE(whole) << "the call is left";
  EXPECT_TRUE(platform::windowing::DisplayLost());
  EXPECT_FALSE(platform::windowing::WhileDisplayLives([] {})) << "nothing calls the dead display again";
  bool closed = false;
  MSG msg;
  // The close goes to the thread's main window: the first made, in the tests before.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) closed = closed || msg.message == WM_CLOSE;
  EXPECT_TRUE(closed) << "the loss is a close";
}

}  // namespace
