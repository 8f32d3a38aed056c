/*
 * Checks the debug list window and the game host. The first test runs the list beside an unrelated
 * worker thread, to show that closing the list ends its own thread alone. The host tests build a
 * CGameHost once with a real window from the fixture and once without one, and compare which
 * colour depths it accepts.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/foundation/app/DebugWindow.h"
#include "engine/foundation/app/GameHost.h"
#include "engine/foundation/ThreadList.h"
#include "engine/foundation/app/tests/AppWindowFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

LRESULT ListCount(HWND list) { return SendMessageA(list, LB_GETCOUNT, 0, 0); }

TEST(DebugWindow, ShownListGetsEveryLineAndClosingItStopsOnlyItsThread) {
  testsupport::TempDir dir;
  class Worker : public CThreadBase {
   public:
    std::atomic<int> rounds{0};

   private:
    void ThreadProc() override {
      for (; IsRunning(); ++rounds) Wait(5);
    }
  } worker;
  ASSERT_TRUE(worker.Start());
  ShowDebugWindow();
  CDebugWindow& debug = GetDebugWindow();
  HWND list = debug.GetHWnd();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(platform::GetSdlWindow(list), nullptr) << "the list needs no picture";
  DebugPrintf("first %d", 1);
  DebugPrintf("second");
  EXPECT_EQ(ListCount(list), 2);
  // Indices start at 0, so after two lines the newest is 1.
  EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 1) << "the newest line is selected";
  ClearDebugWindow();
  EXPECT_EQ(ListCount(list), 0);
  char title[64];
  GetWindowTextA(list, title, sizeof title);
  EXPECT_STREQ(title, "デバッグ表示");

  debug.Close();  // the post-quit flag is clear: the other threads go on
  EXPECT_TRUE(testsupport::WaitUntil([&debug] { return !debug.IsRunning(); }));
  const int rounds = worker.rounds;
  // One more round could be a Wait already under way when the count was read; a second needs a
  // whole pass of the loop after it.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return worker.rounds >= rounds + 2; })) << "the worker goes on";
  EXPECT_TRUE(worker.IsRunning());
  worker.Stop();
  DebugPrintf("after the list closed");  // goes nowhere, and does not open it again
  EXPECT_FALSE(IsWindow(list));
}

class GameHostTest : public AppWindowFixture {};

TEST_F(GameHostTest, CachesTheDisplayAnswersAndRegisters) {
  CGameHost host;
  EXPECT_EQ(CAppManager::GetGameHost(0), &host);
  // The host is given no application: it finds the one the fixture registered for this thread.
  EXPECT_EQ(host.GetApp(), &app_);
  EXPECT_EQ(host.GetHWnd(), hwnd_);
  struct Case {
    int depth;
    bool supported;
  } cases[] = {{0, true}, {15, false}, {16, true}, {24, false}, {32, true}, {8, false}};
  for (const Case& c : cases) EXPECT_EQ(host.IsColorDepthSupported(c.depth), c.supported) << c.depth;
}

TEST(GameHost, WithoutAWindowEveryDepthButZeroIsRefused) {
  CFullScreenApp app;  // no window object
  CAppManager::SetApp(&app, 0);
  {
    // The inner block destroys the host before the application is unregistered, so the final count
    // of 0 covers both.
    CGameHost host;
    EXPECT_TRUE(host.IsColorDepthSupported(0));
    EXPECT_FALSE(host.IsColorDepthSupported(16));
    EXPECT_FALSE(host.IsColorDepthSupported(32));
    EXPECT_FALSE(host.SetFullScreen(16));
    EXPECT_EQ(host.GetFullScreenBits(), 0);
  }
  CAppManager::UnsetApp(&app);
  EXPECT_EQ(CAppManager::GetRecordCount(), 0u);
}

}  // namespace
