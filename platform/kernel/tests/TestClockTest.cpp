// The play tests' clock: virtual to the thread that drives the frames, never behind it and
// moving in real time for every other thread, real again for all once the frames have ended.
#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

namespace {

// Checks the clock that timeGetTime, GetTickCount and Sleep share while one thread drives it. The
// fixture starts it at a seed before each test and stops it afterwards. Each test makes its own
// thread the driver with DriveTestClock and, where the other view matters, reads the clock through
// a short-lived second thread. Readings that may straddle the 32-bit wrap are compared by their
// signed difference.
class TestClockTest : public ::testing::Test {
 protected:
  // The seed lies 0x100 ms short of the wrap, so a move of 0x100 or more carries a test across
  // zero.
  void SetUp() override { platform::StartTestClock(0xFFFFFF00u); }
  void TearDown() override { platform::StopTestClock(); }
  // The clock as another thread reads it.
  static DWORD ReadElsewhere() {
    // A new thread has never called DriveTestClock, so it gets the non-driver's view; the join
    // makes value ready to read.
    DWORD value = 0;
    std::thread([&value] { value = timeGetTime(); }).join();
    return value;
  }
  // With later 0x3 and earlier 0xFFFFFF03 the difference is 0x100, so it counts as later although
  // it is the smaller number. This holds while the two lie less than 2^31 ms apart.
  static bool NotBefore(DWORD later, DWORD earlier) { return static_cast<int32_t>(later - earlier) >= 0; }
};

TEST_F(TestClockTest, TheDriverReadsTheSeedMovedOnlyByItsFramesAndSleeps) {
  platform::DriveTestClock();
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  Sleep(3);
  EXPECT_EQ(timeGetTime(), 0xFFFFFF03u) << "its own sleep moves it by the sleep's length";
  std::thread([] { Sleep(30); }).join();
  EXPECT_EQ(timeGetTime(), 0xFFFFFF03u) << "another thread's sleep does not";
  // 0xFFFFFF03 + 0x100 wraps to 0x3.
  platform::AdvanceTestClock(0x100);
  EXPECT_EQ(timeGetTime(), 0x3u) << "a frame, across the wrap";
}

TEST_F(TestClockTest, ARealTimeWaitMovesNeitherTheDriversClockNorTheManualOne) {
  platform::DriveTestClock();
  const DWORD before = platform::RealTimeMs();
  platform::WaitRealTime(20);
  EXPECT_GE(platform::RealTimeMs() - before, 20u) << "the wait took real time";
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u) << "and left the game's time where it was";
  platform::SetManualClock(true, 500);
  platform::WaitRealTime(2);
  EXPECT_EQ(timeGetTime(), 500u);
  // TearDown stops only the test clock, so the manual one is switched off here.
  platform::SetManualClock(false);
}

TEST_F(TestClockTest, OtherThreadsSeeItRunOnWhileTheDriverWaitsAndNeverGoBack) {
  platform::DriveTestClock();
  const DWORD first = ReadElsewhere();
  EXPECT_TRUE(NotBefore(first, timeGetTime())) << "never behind the driver's";
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the driver stuck in a real wait
  const DWORD second = ReadElsewhere();
  EXPECT_GE(second - first, 30u) << "what waits on the clock sees time pass";
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u) << "while the driver's own stands";
  // The other threads' clock is some 30 ms ahead by now, so one more millisecond leaves the driver
  // behind it.
  platform::AdvanceTestClock(1);
  EXPECT_TRUE(NotBefore(ReadElsewhere(), second)) << "a small move of the driver's takes nothing back";
  // 100000 ms is far more than the real time passed, so the driver now leads and the others must
  // catch up.
  platform::AdvanceTestClock(100000);
  EXPECT_TRUE(NotBefore(ReadElsewhere(), timeGetTime())) << "a large one is seen at once";
}

TEST_F(TestClockTest, ReleasedItRunsOnForEveryoneFromTheLatestReading) {
  platform::DriveTestClock();
  platform::AdvanceTestClock(0x200);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const DWORD seen = ReadElsewhere();
  platform::ReleaseTestClock();
  // Real time is read before released and again after later, so its span encloses the clock's and
  // the upper bound below holds however slowly the test runs.
  const DWORD realBefore = platform::RealTimeMs();
  const DWORD released = timeGetTime();
  EXPECT_TRUE(NotBefore(released, seen)) << "no one's clock goes back";
  // 0xFFFFFF00 + 0x200 wraps to 0x100, the driver's last reading.
  EXPECT_TRUE(NotBefore(released, 0x100u));
  platform::AdvanceTestClock(100000);
  Sleep(20);
  const DWORD later = timeGetTime() - released;
  const DWORD realPassed = platform::RealTimeMs() - realBefore;
  EXPECT_GE(later, 20u) << "real time moves it now";
  EXPECT_LE(later, realPassed) << "and frames no longer do: it moved no more than real time did";
}

}  // namespace
