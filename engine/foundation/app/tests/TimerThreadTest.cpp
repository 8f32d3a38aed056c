#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/foundation/app/TimerThread.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

namespace {

// Records the manual-clock time of every call and lets the test wait for the n-th.
class CallLog {
 public:
  void Called() {
    std::lock_guard<std::mutex> guard(m_);
    times_.push_back(timeGetTime());
    cv_.notify_all();
  }
  bool WaitFor(size_t count) {
    std::unique_lock<std::mutex> guard(m_);
    return cv_.wait_for(guard, std::chrono::seconds(5), [&] { return times_.size() >= count; });
  }
  std::vector<DWORD> Times() {
    std::lock_guard<std::mutex> guard(m_);
    return times_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<DWORD> times_;
};

CallLog* g_calls = nullptr;
void Record() { g_calls->Called(); }

class TimerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetManualClock(true, 1000);
    g_calls = &calls_;
  }
  void TearDown() override { platform::SetManualClock(false); }
  // Lets the timer loop look at the clock a few times (a real sleep: Sleep moves the manual clock).
  static void LetItRun() { usleep(60000); }
  CallLog calls_;
};

TEST_F(TimerThreadTest, IdsStartAtTwoAndNullIsRefused) {
  CTimerThread timer;
  EXPECT_EQ(timer.Add(nullptr, 0, 10, 0), 0u);
  EXPECT_EQ(timer.Add(MakeFunctionCallback(Record), 1000, 10, 0), 2u);
  EXPECT_EQ(timer.Add(MakeFunctionCallback(Record), 1000, 10, 0), 3u);
  EXPECT_EQ(timer.Add(MakeFunctionCallback(Record), 1000, 10, 0), 4u);
  EXPECT_EQ(timer.GetPriority(), THREAD_PRIORITY_HIGHEST);
}

TEST_F(TimerThreadTest, CountOfOneCallsOnceAfterTheDelayAndIsGone) {
  CTimerThread timer;
  DWORD id = timer.Add(MakeFunctionCallback(Record), 100, 10, 1);
  platform::AdvanceManualClock(99);
  LetItRun();
  EXPECT_TRUE(calls_.Times().empty()) << "never before its delay";
  platform::AdvanceManualClock(1);
  ASSERT_TRUE(calls_.WaitFor(1));
  platform::AdvanceManualClock(50);
  LetItRun();
  EXPECT_EQ(calls_.Times().size(), 1u);
  EXPECT_EQ(calls_.Times()[0], 1100u);
  EXPECT_EQ(timer.GetEntryCount(), 0u);
  timer.Kill(id);  // gone already: nothing happens
}

TEST_F(TimerThreadTest, PauseDelaysTheNextCallByThePausedTime) {
  CTimerThread timer;
  DWORD id = timer.Add(MakeFunctionCallback(Record), 100, 100, 0);
  platform::AdvanceManualClock(100);
  ASSERT_TRUE(calls_.WaitFor(1));
  platform::AdvanceManualClock(50);
  timer.Pause(id);
  platform::AdvanceManualClock(500);
  timer.Resume(id);
  platform::AdvanceManualClock(49);  // 1699: the last call (1100), a period and the pause make 1700
  LetItRun();
  EXPECT_EQ(calls_.Times().size(), 1u);
  platform::AdvanceManualClock(1);
  ASSERT_TRUE(calls_.WaitFor(2));
  EXPECT_EQ(calls_.Times()[1], 1700u);
  timer.KillAll();
}

TEST_F(TimerThreadTest, EndlessTimerRunsUntilKilled) {
  CTimerThread timer;
  DWORD id = timer.Add(MakeFunctionCallback(Record), 0, 20, 0);
  ASSERT_TRUE(calls_.WaitFor(1)) << "a first delay of 0 is due at once";
  for (int i = 2; i <= 4; ++i) {
    platform::AdvanceManualClock(20);
    ASSERT_TRUE(calls_.WaitFor(i));
  }
  timer.Kill(id);
  platform::AdvanceManualClock(100);
  LetItRun();
  EXPECT_EQ(calls_.Times().size(), 4u);
}

TEST_F(TimerThreadTest, NoCallbackRunsAfterDestruction) {
  {
    CTimerThread timer;
    timer.Add(MakeFunctionCallback(Record), 0, 1, 0);
    ASSERT_TRUE(calls_.WaitFor(1));
  }
  size_t seen = calls_.Times().size();
  platform::AdvanceManualClock(100);
  LetItRun();
  EXPECT_EQ(calls_.Times().size(), seen);
}

}  // namespace
