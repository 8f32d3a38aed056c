#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/CloseSignals.h"
#include "platform/window/Window.h"

namespace {

std::vector<HWND>* g_closed = nullptr;
std::vector<std::string>* g_taken = nullptr;

LRESULT ClosingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (g_closed != nullptr) g_closed->push_back(window);
    return 0;  // the test decides when the window goes
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void RecordTaken(const char* name) {
  if (g_taken != nullptr) g_taken->push_back(name);
}

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

class CloseSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_closed = &closed_;
    g_taken = &taken_;
    // Whatever the test runner was started with, each signal starts at its default here.
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &saved_[i]);
      std::signal(kSignals[i], SIG_DFL);
    }
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXA wc{};
      wc.cbSize = sizeof wc;
      wc.lpfnWndProc = ClosingProc;
      wc.lpszClassName = "SignalClosing";
      ASSERT_NE(RegisterClassExA(&wc), 0);
      registered = true;
    }
    main_ = MakeWindow(nullptr);
    ASSERT_NE(main_, nullptr);
    Pump();  // the window's first pump ends the start: signals are the window's close from here
  }
  void TearDown() override {
    Pump();  // a signal a test left recorded is not the next test's
    for (HWND window : {popup_, second_, main_})
      if (window != nullptr && IsWindow(window)) DestroyWindow(window);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
    g_closed = nullptr;
    g_taken = nullptr;
  }
  static HWND MakeWindow(HWND owner) {
    return CreateWindowExA(0, "SignalClosing", "Test", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0, 200,
                           100, owner, nullptr, nullptr, nullptr);
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }

  std::vector<HWND> closed_;
  std::vector<std::string> taken_;
  struct sigaction saved_[std::size(kSignals)]{};
  HWND main_ = nullptr, second_ = nullptr, popup_ = nullptr;
};

TEST_F(CloseSignalsTest, EachSignalBecomesOneCloseOfTheMainWindowAtThePump) {
  // Windows made after the main one, an owned pop-up and a second top-level window, are not it.
  popup_ = MakeWindow(main_);
  second_ = MakeWindow(nullptr);
  ASSERT_TRUE(platform::CatchCloseSignals(RecordTaken));
  const struct {
    int number;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    closed_.clear();
    taken_.clear();
    ASSERT_EQ(std::raise(c.number), 0);  // the process goes on
    EXPECT_TRUE(closed_.empty()) << "the handler only records it";
    EXPECT_TRUE(taken_.empty());
    Pump();
    EXPECT_EQ(closed_, std::vector<HWND>{main_});
    EXPECT_EQ(taken_, std::vector<std::string>{c.name});
  }
}

// The exit saves run after the first close: a second signal then is one more close, which the
// application answers as it does a second click on the close button, and never an abrupt end.
TEST_F(CloseSignalsTest, ASecondSignalIsOneMoreCloseAndSignalsBeforeOnePumpAreOne) {
  ASSERT_TRUE(platform::CatchCloseSignals(RecordTaken));
  ASSERT_EQ(std::raise(SIGTERM), 0);
  Pump();
  ASSERT_EQ(closed_.size(), 1u);
  ASSERT_EQ(std::raise(SIGTERM), 0);
  Pump();
  EXPECT_EQ(closed_.size(), 2u);
  EXPECT_TRUE(IsWindow(main_));

  closed_.clear();
  taken_.clear();
  ASSERT_EQ(std::raise(SIGHUP), 0);
  ASSERT_EQ(std::raise(SIGINT), 0);
  Pump();
  Pump();
  EXPECT_EQ(closed_, std::vector<HWND>{main_});
  EXPECT_EQ(taken_, std::vector<std::string>{"SIGINT"}) << "the last one names it";
}

// A signal taken by a pump of a thread without a window (the timer's, a worker's) waits for the
// pump of the window's own thread.
TEST_F(CloseSignalsTest, ASignalWaitsForAPumpOfAThreadWithAWindow) {
  ASSERT_TRUE(platform::CatchCloseSignals(RecordTaken));
  ASSERT_EQ(std::raise(SIGTERM), 0);
  std::thread other([] { Pump(); });
  other.join();
  EXPECT_TRUE(taken_.empty());
  Pump();
  EXPECT_EQ(closed_, std::vector<HWND>{main_});
  EXPECT_EQ(taken_, std::vector<std::string>{"SIGTERM"});
}

// Started under nohup (or as a background job, for SIGINT), the signal stays ignored.
TEST_F(CloseSignalsTest, ASignalIgnoredAtStartStaysIgnored) {
  std::signal(SIGHUP, SIG_IGN);
  ASSERT_TRUE(platform::CatchCloseSignals(RecordTaken));
  ASSERT_EQ(std::raise(SIGHUP), 0);
  Pump();
  EXPECT_TRUE(closed_.empty());
  EXPECT_TRUE(taken_.empty());
  ASSERT_EQ(std::raise(SIGTERM), 0);
  Pump();
  EXPECT_EQ(taken_, std::vector<std::string>{"SIGTERM"}) << "the others are still taken";
}

}  // namespace

// Before the program's first window there is nothing to save, and start-up may be held in a call
// that never returns (an open of a FIFO): a close signal then ends the program as it would
// uncaught, and one the program was started with ignored (nohup) stays ignored. Each case runs in
// a program of its own, started afresh, where no window was made.
TEST(CloseSignalsBeforeTheWindow, ASignalEndsTheProgramByItsDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int number : kSignals) {
    SCOPED_TRACE(number);
    EXPECT_EXIT(
        {
          std::signal(number, SIG_DFL);
          platform::CatchCloseSignals(RecordTaken);
          std::raise(number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(number), "");
    EXPECT_EXIT(
        {
          std::signal(number, SIG_IGN);
          platform::CatchCloseSignals(RecordTaken);
          std::raise(number);
          std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
    // A start held after its window is made, before that window's thread first pumps (SDL waiting
    // on the server to map the window), is still the start.
    EXPECT_EXIT(
        {
          std::signal(number, SIG_DFL);
          platform::CatchCloseSignals(RecordTaken);
          WNDCLASSEXA wc{};
          wc.cbSize = sizeof wc;
          wc.lpfnWndProc = DefWindowProcA;
          wc.lpszClassName = "HeldStart";
          RegisterClassExA(&wc);
          CreateWindowExA(0, "HeldStart", "Test", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
          std::raise(number);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(number), "");
  }
}
