#include <gtest/gtest.h>

#include "engine/foundation/app/FrameTimer.h"
#include "engine/foundation/app/Stopwatch.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

namespace {

// Sleeps move the manual clock, so a frame's wait is exactly the time it slept.
class FrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetManualClock(true, 100000); }
  void TearDown() override { platform::SetManualClock(false); }
  static DWORD Now() { return timeGetTime(); }
};

TEST_F(FrameTimerTest, SixtyOnTimeFramesTake999ThenEach60Take1000) {
  CFrameSkipTimer timer;
  timer.Reset();
  DWORD start = Now();
  DWORD previous = start;
  for (int i = 0; i < 60; ++i) {
    timer.Wait();
    DWORD length = Now() - previous;
    EXPECT_TRUE(length == 16 || length == 17) << "frame " << i << " lasted " << length;
    EXPECT_FALSE(timer.IsSkipFrame());
    previous = Now();
  }
  EXPECT_EQ(Now() - start, 999u);
  for (int block = 0; block < 3; ++block) {
    DWORD blockStart = Now();
    for (int i = 0; i < 60; ++i) timer.Wait();
    EXPECT_EQ(Now() - blockStart, 1000u) << "block " << block;
  }
}

TEST_F(FrameTimerTest, LateFramesSkipDrawingByHowFarBehindTheyAre) {
  struct Case {
    DWORD late;
    bool skip;
    DWORD nextWait;  // how long the following on-time frame sleeps
  } cases[] = {
      {20, true, 14},    // one to two frames late: skip once, schedule moves on by the next frame
      {50, false, 0},    // backlog of 34 ms is under six frames: drawn, the backlog is kept
      {120, true, 0},    // backlog of 104 ms: six frames or more behind
      {300, false, 17},  // over 250 ms: dropped, the schedule starts afresh
  };
  for (const Case& c : cases) {
    CFrameSkipTimer timer;
    timer.Reset();
    platform::AdvanceManualClock(c.late);
    timer.Wait();
    EXPECT_EQ(timer.IsSkipFrame(), c.skip) << c.late << " ms late";
    DWORD before = Now();
    timer.Wait();
    EXPECT_EQ(Now() - before, c.nextWait) << c.late << " ms late";
  }
}

TEST_F(FrameTimerTest, AnUpdateOfTwoPeriodsRestartsThePacer) {
  struct Case {
    DWORD update;
    bool restarted;
  } cases[] = {{31, false}, {32, true}, {40, true}};
  for (const Case& c : cases) {
    CFrameSkipTimer timer;
    timer.Reset();
    timer.StartUpdate();
    platform::AdvanceManualClock(c.update);
    timer.CheckUpdateTime();
    DWORD before = Now();
    timer.Wait();
    // A restarted pacer counts the frame from now: a full frame's sleep.
    EXPECT_EQ(Now() - before == 16, c.restarted) << c.update << " ms update";
  }
}

TEST_F(FrameTimerTest, SetFpsResetsOnlyOnChangeAndZeroBecomesOne) {
  CFrameSkipTimer timer;
  EXPECT_EQ(timer.GetFps(), 60u);
  platform::AdvanceManualClock(5);
  timer.SetFps(60);  // same value: the schedule keeps the 5 ms already spent
  DWORD before = Now();
  timer.Wait();
  EXPECT_EQ(Now() - before, 11u);
  timer.SetFps(0);
  EXPECT_EQ(timer.GetFps(), 1u);
  before = Now();
  timer.Wait();
  EXPECT_EQ(Now() - before, 1000u);
  CFrameWaitTimer plain(0);
  EXPECT_EQ(plain.GetFps(), 1u);
}

TEST_F(FrameTimerTest, WaitTimerSkipsFromThreeFramesBehind) {
  CFrameWaitTimer timer;
  timer.Reset();
  platform::AdvanceManualClock(16 + 40);
  timer.Wait();
  EXPECT_FALSE(timer.IsSkipFrame());
  timer.Reset();
  platform::AdvanceManualClock(16 + 60);
  timer.Wait();
  EXPECT_TRUE(timer.IsSkipFrame());
}

TEST_F(FrameTimerTest, StopwatchCountsRunsAndPauses) {
  CStopwatch watch;
  watch.Start();
  platform::AdvanceManualClock(10);
  EXPECT_EQ(watch.GetElapsed(), 10u);
  platform::AdvanceManualClock(5);
  EXPECT_EQ(watch.GetElapsed(), 15u) << "keeps running between reads";
  EXPECT_EQ(watch.Pause(), 0u) << "the read just before restarted the run";
  platform::AdvanceManualClock(100);
  watch.Resume();
  platform::AdvanceManualClock(1);
  EXPECT_EQ(watch.GetElapsed(), 16u) << "paused time does not count";
  watch.SetElapsed(500);
  platform::AdvanceManualClock(2);
  EXPECT_EQ(watch.GetElapsed(), 502u);
  watch.Start();
  EXPECT_EQ(watch.GetElapsed(), 0u);
  EXPECT_TRUE(GetTimeSource().IsPeriodSet());
  EXPECT_EQ(platform::ActiveTimerPeriods(), 1);
}

// The play tests' frames: unpaced, each frame moves the test clock by exactly its length and
// nothing is skipped, however far the updates moved the clock on their own.
class UnpacedFrameTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StartTestClock(5000);
    platform::DriveTestClock();
    platform::SetFramePacingOff(true);
  }
  void TearDown() override {
    platform::SetFramePacingOff(false);
    platform::StopTestClock();
  }
};

TEST_F(UnpacedFrameTimerTest, SixtyFramesMoveTheTestClockOneSecondWithoutSkipping) {
  for (bool skipTimer : {true, false}) {
    SCOPED_TRACE(skipTimer ? "skip timer" : "wait timer");
    CFrameSkipTimer skip;
    CFrameWaitTimer wait;
    IFrameTimer& timer = skipTimer ? static_cast<IFrameTimer&>(skip) : wait;
    timer.Reset();
    const DWORD start = timeGetTime();
    for (int i = 0; i < 60; ++i) {
      const DWORD before = timeGetTime();
      if (i == 30) Sleep(100);  // a slow update: paced, the next frames would skip drawing
      timer.StartUpdate();
      timer.CheckUpdateTime();
      timer.Wait();
      const DWORD length = timeGetTime() - before - (i == 30 ? 100 : 0);
      EXPECT_TRUE(length == 16 || length == 17) << "frame " << i << ": " << length;
      EXPECT_FALSE(timer.IsSkipFrame()) << "frame " << i;
    }
    EXPECT_GE(timeGetTime() - start, 1099u);
    EXPECT_LE(timeGetTime() - start, 1100u);
  }
}

}  // namespace
