#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/Event.h"
#include "engine/foundation/ThreadList.h"
#include "platform/kernel/Thread.h"

namespace {

// What a use of the figure saw.
struct Taken {
  std::atomic<uint32_t> clock{0};
  std::atomic<DWORD> thread{0};
  std::atomic<int> calls{0};
};

std::function<void(uint32_t)> Record(Taken* taken) {
  return [taken](uint32_t clock) {
    taken->clock = clock;
    taken->thread = GetCurrentThreadId();
    ++taken->calls;
  };
}

constexpr uint32_t kHereMhz = 1000;
constexpr uint32_t kBackgroundMhz = 3000;

// A counter per thread that a sleep advances at once: the test's own thread runs at 1 GHz and
// any other at 3 GHz, so a figure tells where it was measured. Sleeps off the test's thread
// wait at a gate the test holds shut, so "still measuring" is a state, not a race.
class CpuClock : public ::testing::Test {
 protected:
  void SetUp() override {
    m_TestThread = GetCurrentThreadId();
    SetCpuClockSource({[] { return s_Counter; }, [this](uint32_t ms) { _Sleep(ms); }});
  }
  void TearDown() override {
    Open();
    FinishCpuClockMeasurement();
    SetCpuClockSource({});
  }

  void Shut() {
    std::lock_guard<std::mutex> lock(m_GateLock);
    m_GateOpen = false;
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(m_GateLock);
      m_GateOpen = true;
    }
    m_Gate.notify_all();
  }
  int BackgroundSleeps() const { return m_BackgroundSleeps; }

 private:
  void _Sleep(uint32_t ms) {
    uint64_t mhz = kHereMhz;
    if (GetCurrentThreadId() != m_TestThread) {
      ++m_BackgroundSleeps;
      std::unique_lock<std::mutex> lock(m_GateLock);
      m_Gate.wait(lock, [this] { return m_GateOpen; });
      mhz = kBackgroundMhz;
    }
    s_Counter += uint64_t{ms} * mhz * 1000;
  }

  static thread_local uint64_t s_Counter;
  DWORD m_TestThread = 0;
  std::mutex m_GateLock;
  std::condition_variable m_Gate;
  bool m_GateOpen = true;
  std::atomic<int> m_BackgroundSleeps{0};
};

thread_local uint64_t CpuClock::s_Counter = 0;

TEST_F(CpuClock, TheFigureIsCountsPerMicrosecondOfTheSleep) {
  EXPECT_EQ(MeasureCpuClock(100), kHereMhz);
  EXPECT_EQ(MeasureCpuClock(7), kHereMhz);
  EXPECT_EQ(MeasureCpuClock(0), 0u);
  SetCpuClockSource({[] { return uint64_t{0}; }, [](uint32_t) {}});
  EXPECT_EQ(MeasureCpuClock(100), 0u);  // a counter that stands still
}

TEST_F(CpuClock, ABackgroundFigureGoesToItsUseOnItsThread) {
  Shut();
  StartCpuClockMeasurement(60);
  Taken taken;
  UseCpuClock(60, Record(&taken));  // the measurement is still asleep: the use waits for it
  EXPECT_EQ(taken.calls, 0);
  Open();
  FinishCpuClockMeasurement();
  EXPECT_EQ(taken.calls, 1);
  EXPECT_NE(taken.thread, GetCurrentThreadId());
  EXPECT_EQ(taken.clock, kBackgroundMhz);
}

TEST_F(CpuClock, AnEndedMeasurementIsUsedOnceOnTheCallersThread) {
  StartCpuClockMeasurement(30);
  FinishCpuClockMeasurement();
  Taken first, second;
  UseCpuClock(30, Record(&first));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.thread, GetCurrentThreadId());
  EXPECT_EQ(first.clock, kBackgroundMhz);
  UseCpuClock(30, Record(&second));  // nothing left: measured here and now
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.thread, GetCurrentThreadId());
  EXPECT_EQ(second.clock, kHereMhz);
}

TEST_F(CpuClock, AUseOfAnotherLengthMeasuresItselfAndLeavesTheFigure) {
  Shut();
  StartCpuClockMeasurement(40);
  StartCpuClockMeasurement(40);  // one at a time: the second start is ignored
  Taken other, own;
  UseCpuClock(20, Record(&other));
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(other.thread, GetCurrentThreadId());
  EXPECT_EQ(other.clock, kHereMhz);
  UseCpuClock(40, Record(&own));
  EXPECT_EQ(own.calls, 0);
  Open();
  FinishCpuClockMeasurement();
  EXPECT_EQ(own.calls, 1);
  EXPECT_EQ(own.clock, kBackgroundMhz);
  EXPECT_EQ(BackgroundSleeps(), 1);
  UseCpuClock(40, nullptr);  // an empty use is no use
}

}  // namespace

namespace {

// A program that ends within the measurement (every engine thread stopped, as at exit) does not
// wait its sleep out (an hour here: were the stop not to wake it, the suite would time out); the
// use still gets a figure, taken over the time that passed.
TEST(CpuClockAtExit, TheStopWakesTheMeasurementAndItsUseStillGetsAFigure) {
  constexpr uint32_t kHour = 3600u * 1000u;
  StartCpuClockMeasurement(kHour);
  Taken taken;
  UseCpuClock(kHour, Record(&taken));
  GetThreadList().StopAllAndWait();
  FinishCpuClockMeasurement();
  EXPECT_EQ(taken.calls, 1);
  EXPECT_GT(taken.clock, 0u);
}

}  // namespace
