// The play tests' clock: virtual while the frames drive it, real again once they have ended.
#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

namespace {

class TestClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StartTestClock(0xFFFFFF00u); }
  void TearDown() override { platform::StopTestClock(); }
};

TEST_F(TestClockTest, StartsAtTheSeedAndMovesOnlyAsTheDrivingThreadMovesIt) {
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
  EXPECT_EQ(GetTickCount(), 0xFFFFFF00u);
  Sleep(2);
  EXPECT_EQ(timeGetTime(), 0xFFFFFF00u) << "no thread drives it yet: a sleep is only a sleep";
  platform::DriveTestClock();
  Sleep(3);
  platform::AdvanceTestClock(0x100);
  EXPECT_EQ(timeGetTime(), 0x3u) << "the driver's sleep and a frame, across the wrap";
  std::thread other([] {
    Sleep(5);
    EXPECT_EQ(timeGetTime(), 0x3u) << "another thread's sleep waits in real time only";
  });
  other.join();
  EXPECT_EQ(timeGetTime(), 0x3u);
}

TEST_F(TestClockTest, ReleasedItRunsOnFromWhereItStood) {
  platform::DriveTestClock();
  platform::AdvanceTestClock(0x200);
  platform::ReleaseTestClock();
  const DWORD released = timeGetTime();
  EXPECT_LE(released - 0x100u, 1u) << "no jump at the release";
  platform::AdvanceTestClock(100000);
  Sleep(20);
  const DWORD later = timeGetTime() - released;
  EXPECT_GE(later, 20u) << "real time moves it now";
  EXPECT_LT(later, 100000u) << "and frames no longer do";
}

}  // namespace
