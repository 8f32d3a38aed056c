#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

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

// The sleep may overrun on a loaded machine, so two honest figures differ by some percent.
void ExpectClose(uint32_t measured, uint32_t reference) {
  ASSERT_GT(reference, 0u);
  EXPECT_LE(std::abs(static_cast<int64_t>(measured) - static_cast<int64_t>(reference)),
            static_cast<int64_t>(reference) / 4)
      << measured << " MHz against " << reference << " MHz";
}

TEST(CpuClock, ABackgroundFigureIsTheDirectMeasurementAndGoesToItsUseOnItsThread) {
  StartCpuClockMeasurement(60);
  Taken taken;
  UseCpuClock(60, Record(&taken));  // the measurement is still asleep: the use waits for it
  FinishCpuClockMeasurement();
  EXPECT_EQ(taken.calls, 1);
  EXPECT_NE(taken.thread, GetCurrentThreadId());
  ExpectClose(taken.clock, MeasureCpuClock(60));
}

TEST(CpuClock, AnEndedMeasurementIsUsedOnceOnTheCallersThread) {
  StartCpuClockMeasurement(30);
  FinishCpuClockMeasurement();
  Taken first, second;
  UseCpuClock(30, Record(&first));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.thread, GetCurrentThreadId());
  const uint32_t direct = MeasureCpuClock(30);
  ExpectClose(first.clock, direct);
  UseCpuClock(30, Record(&second));  // nothing left: measured here and now
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(second.thread, GetCurrentThreadId());
  ExpectClose(second.clock, direct);
}

TEST(CpuClock, AUseOfAnotherLengthMeasuresItselfAndLeavesTheFigure) {
  StartCpuClockMeasurement(40);
  StartCpuClockMeasurement(40);  // one at a time: the second start is ignored
  Taken other, own;
  UseCpuClock(20, Record(&other));
  EXPECT_EQ(other.calls, 1);
  EXPECT_EQ(other.thread, GetCurrentThreadId());
  UseCpuClock(40, Record(&own));
  FinishCpuClockMeasurement();
  EXPECT_EQ(own.calls, 1);
  ExpectClose(own.clock, MeasureCpuClock(40));
  UseCpuClock(40, nullptr);  // an empty use is no use
}

}  // namespace

namespace {

// A program that ends within the measurement (every engine thread stopped, as at exit) does not
// wait its sleep out (an hour here: were the stop not to wake it, the suite would time out); the
// use still gets a figure, taken over the time that passed.
TEST(CpuClock, TheExitsStopWakesTheMeasurementAndItsUseStillGetsAFigure) {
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
