/*
 * Checks that nested ComInitialize calls are counted per thread, by comparing the platform's
 * running call totals before and after. Each test takes back its own entries, so that its thread
 * ends at zero.
 */
#include "engine/foundation/ComInitialize.h"

#include <gtest/gtest.h>

#include "engine/foundation/ThreadBase.h"
#include "platform/kernel/Com.h"

namespace {

TEST(ComInitialize, NestedUseEntersAndLeavesComOnce) {
  auto before = platform::GetComCallCounts();
  EXPECT_TRUE(ComInitialize());
  EXPECT_TRUE(ComInitialize());
  ComUninitialize();
  // The count has only gone from 2 to 1, so COM is still entered.
  EXPECT_EQ(platform::GetComCallCounts().uninitialize, before.uninitialize);
  ComUninitialize();
  auto after = platform::GetComCallCounts();
  EXPECT_EQ(after.initialize - before.initialize, 1);
  EXPECT_EQ(after.uninitialize - before.uninitialize, 1);
  ComUninitialize();  // never initialised now: nothing
  EXPECT_EQ(platform::GetComCallCounts().uninitialize, after.uninitialize);
}

TEST(ComInitialize, FailureLeavesNoCountBehind) {
  platform::SetCoInitializeResult(E_FAIL);
  EXPECT_FALSE(ComInitialize());
  // Set back before the second attempt, which must reach COM again: a count left by the failure
  // would make it a nested entry.
  platform::SetCoInitializeResult(S_OK);
  auto before = platform::GetComCallCounts();
  ComUninitialize();
  EXPECT_EQ(platform::GetComCallCounts().uninitialize, before.uninitialize);
  EXPECT_TRUE(ComInitialize());
  EXPECT_EQ(platform::GetComCallCounts().initialize, before.initialize + 1);
  ComUninitialize();
}

TEST(ComInitialize, EachThreadCountsForItself) {
  EXPECT_TRUE(ComInitialize());
  // Taken after this thread's own entry, so the differences of 1 below come from the other thread;
  // a shared count would give 0.
  auto before = platform::GetComCallCounts();
  class Other : public CThreadBase {
    void ThreadProc() override {
      ComInitialize();
      ComUninitialize();
    }
  } other;
  ASSERT_TRUE(other.Start());
  other.Stop();
  auto after = platform::GetComCallCounts();
  EXPECT_EQ(after.initialize - before.initialize, 1);
  EXPECT_EQ(after.uninitialize - before.uninitialize, 1);
  ComUninitialize();
}

}  // namespace
