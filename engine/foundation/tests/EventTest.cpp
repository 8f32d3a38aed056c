/*
 * Checks the event wrappers with zero timeouts, so that no wait blocks and each result shows the
 * state at that moment. A successful wait on an auto-reset event uses up its signal, which the
 * order of the steps relies on.
 */
#include "engine/foundation/Event.h"

#include <gtest/gtest.h>

namespace {

TEST(CEvent, SetIsConsumedByOneWaitButIsSetHoldsUntilReset) {
  CEvent event;
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), 258u);
  // IsSet does not follow the signal: the wait took that, yet only Reset clears this.
  EXPECT_TRUE(event.IsSet());
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(CEvent, NewEventIsNotSignalled) {
  CEvent event;
  EXPECT_NE(event.GetHandle(), nullptr);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
  EXPECT_FALSE(event.IsSet());
}

TEST(CEvent, CloseAndCreateReplaceTheHandle) {
  CEvent event;
  event.Close();
  EXPECT_EQ(event.GetHandle(), nullptr);
  EXPECT_NE(event.Create(), nullptr);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(CManualResetEvent, ConstructorKeepsAutoResetAndCreateMakesItManual) {
  CManualResetEvent event;
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT) << "the constructor's event is auto-reset";
  ASSERT_NE(event.Create(), nullptr);
  event.Set();
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  EXPECT_EQ(event.Wait(0), WAIT_OBJECT_0);
  event.Reset();
  EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
}

TEST(WaitForSeveral, AnyAndAllOverAnArrayOfEvents) {
  CEvent events[3];
  EXPECT_EQ(WaitForSeveral(3, events, FALSE, 0), WAIT_TIMEOUT);
  events[2].Set();
  // The result carries the index of the event that ended the wait, and that wait consumed its
  // signal.
  EXPECT_EQ(WaitForSeveral(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  events[0].Set();
  events[1].Set();
  // Event 2 is no longer signalled. The failed wait leaves events 0 and 1 set, so setting event 2
  // again is enough.
  EXPECT_EQ(WaitForSeveral(3, events, TRUE, 0), WAIT_TIMEOUT);
  events[2].Set();
  EXPECT_EQ(WaitForSeveral(3, events, TRUE, 0), WAIT_OBJECT_0);
}

}  // namespace
