#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/foundation/ThreadList.h"
#include "engine/foundation/app/TimerThread.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"
#include "tests/support/WaitUntil.h"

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
    return cv_.wait_for(guard, std::chrono::duration<double>(testsupport::kWaitSeconds),
                        [&] { return times_.size() >= count; });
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

// Flag sets its flag when called; Gone records its calls as Record does and sets its flag when
// the timer lets go of it.
class Flag : public callback_base {
 public:
  explicit Flag(std::shared_ptr<std::atomic<bool>> flag) : m_Flag(std::move(flag)) {}
  void invoke() override { *m_Flag = true; }

 protected:
  std::shared_ptr<std::atomic<bool>> m_Flag;
};
class Gone : public Flag {
 public:
  using Flag::Flag;
  ~Gone() override { *m_Flag = true; }
  void invoke() override { Record(); }
};

class TimerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetManualClock(true, 1000);
    g_calls = &calls_;
  }
  void TearDown() override { platform::SetManualClock(false); }
  // Waits until the timer loop has looked at every entry at the clock's time now: a one-off entry
  // due at once, added last, is called in a pass after the entries before it were looked at.
  static bool LoopPassed(CTimerThread& timer) {
    auto called = std::make_shared<std::atomic<bool>>(false);
    timer.Add(new Flag(called), 0, 1, 1);
    return testsupport::WaitUntil([&called] { return called->load(); });
  }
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
  ASSERT_TRUE(LoopPassed(timer));
  EXPECT_TRUE(calls_.Times().empty()) << "never before its delay";
  platform::AdvanceManualClock(1);
  ASSERT_TRUE(calls_.WaitFor(1));
  platform::AdvanceManualClock(50);
  ASSERT_TRUE(LoopPassed(timer));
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
  ASSERT_TRUE(LoopPassed(timer));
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
  ASSERT_TRUE(LoopPassed(timer));
  EXPECT_EQ(calls_.Times().size(), 4u);
}

TEST_F(TimerThreadTest, NoCallbackRunsAfterDestruction) {
  const size_t threads = GetThreadList().GetCount();
  auto gone = std::make_shared<std::atomic<bool>>(false);
  {
    CTimerThread timer;
    timer.Add(new Gone(gone), 0, 1, 0);
    ASSERT_TRUE(calls_.WaitFor(1));
    EXPECT_EQ(GetThreadList().GetCount(), threads + 1);
    EXPECT_FALSE(*gone);
  }
  // Nothing is left to call it, nor anything to call it with.
  EXPECT_EQ(GetThreadList().GetCount(), threads) << "the timer's thread has ended";
  EXPECT_TRUE(*gone) << "and the timer let go of the callback";
}

}  // namespace
