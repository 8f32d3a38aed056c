/*
 * Checks a task node on its own, with probes that log their starts, updates, draws and deletions.
 * Added children are kept apart until an Update commits them among the settled ones in id order.
 * Killed children keep their entry but are no longer found by id, until the commit destroys them
 * through the hook. The tests therefore tell apart what holds before and after an Update, and what
 * has to wait while a pass is running.
 */
#include "engine/scene/TaskNode.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/scene/tests/SceneProbe.h"

namespace {

class TaskNodeTest : public ::testing::Test {
 protected:
  TaskNodeTest() { node.SetHook(&hook); }

  // One frame as the game runs it: every update, then every draw.
  void Frame() {
    node.Update();
    node.Draw();
  }

  EventLog log;
  CProbeHook hook{log};
  CTaskNode node;  // after the hook: destroyed first, while the hook still lives
};

TEST_F(TaskNodeTest, ChildrenRunInIdOrderAndEqualIdsInTheOrderTheyCame) {
  ASSERT_TRUE(node.Add(30, 3));
  ASSERT_TRUE(node.Add(10, 1));
  ASSERT_TRUE(node.Add(20, 2));
  ASSERT_TRUE(node.Add(40, 4));
  node.Update();
  // Unlike Add, ChangeId does not kill the child that already holds the new id.
  node.ChangeId(3, 2);  // 30 now shares id 2 with 20, which came first
  node.ChangeId(4, 0);
  log.clear();
  Frame();
  EXPECT_EQ(log, (EventLog{"update 40", "update 10", "update 20", "update 30",
                           "draw 40", "draw 10", "draw 20", "draw 30"}));
}

TEST_F(TaskNodeTest, AddingAnIdThatIsHeldKillsTheOldChild) {
  ASSERT_TRUE(node.Add(1, 5));
  node.Update();
  CSceneObject* first = node.Get(5);
  ASSERT_TRUE(node.Add(2, 5));
  // The old child is not destroyed yet, so the new one cannot have been given its address.
  EXPECT_NE(node.Get(5), first);
  EXPECT_EQ(node.GetType(5), 2);
  EXPECT_EQ(node.GetCount(), 2);  // the old entry stays until the commit
  EXPECT_EQ(hook.destroyed, 0);
  log.clear();
  Frame();
  EXPECT_EQ(hook.destroyed, 1);
  EXPECT_EQ(node.GetCount(), 1);
  EXPECT_EQ(log, (EventLog{"delete 1", "update 2", "draw 2"}));
}

TEST_F(TaskNodeTest, AddWithATypeTheHookCannotMakeStillKillsTheHolder) {
  ASSERT_TRUE(node.Add(1, 5));
  hook.refused.insert(9);
  // The holder of the id is killed even though no replacement can be made, so false does not mean
  // that nothing changed.
  EXPECT_FALSE(node.Add(9, 5));
  EXPECT_FALSE(node.Exists(5));
  node.Update();
  EXPECT_TRUE(node.IsEmpty());
  EXPECT_EQ(hook.destroyed, 1);
}

TEST_F(TaskNodeTest, NullHookMakesNothing) {
  CTaskNode bare;
  EXPECT_FALSE(bare.Add(1, 1));
  EXPECT_TRUE(bare.IsEmpty());
  node.SetHook(nullptr);
  EXPECT_FALSE(node.Add(1, 1));
  // Passing null takes the old hook away but leaves a non-null one in place, with which Add fails.
  EXPECT_NE(node.GetHook(), nullptr);
  EXPECT_EQ(hook.made, 0);
}

TEST_F(TaskNodeTest, ChildAddedDuringUpdateIsDrawnThisFrameAndUpdatedFromTheNext) {
  ASSERT_TRUE(node.Add(1, 1));
  node.Update();
  auto* parent = static_cast<CProbe*>(node.Get(1));
  parent->onUpdate = [&] {
    // Add starts the child at once, but the update pass already running does not visit it.
    node.Add(2, 2);
    parent->onUpdate = nullptr;
  };
  log.clear();
  Frame();
  EXPECT_EQ(log, (EventLog{"update 1", "start 2", "draw 1", "draw 2"}));
  log.clear();
  Frame();
  EXPECT_EQ(log, (EventLog{"update 1", "update 2", "draw 1", "draw 2"}));
}

TEST_F(TaskNodeTest, DisabledChildrenAreSkippedButRestored) {
  ASSERT_TRUE(node.Add(1, 1));
  ASSERT_TRUE(node.Add(2, 2));
  ASSERT_TRUE(node.Add(3, 3));
  node.Disable(2);
  node.Kill(3);
  EXPECT_FALSE(node.IsEnabled(2));
  EXPECT_FALSE(node.IsEnabled(3));  // dead children are not found
  log.clear();
  node.Restore();  // before any commit: the added list counts
  Frame();
  EXPECT_EQ(log, (EventLog{"restore 1", "restore 2", "delete 3", "update 1", "draw 1"}));
  node.EnableAll();
  log.clear();
  Frame();
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 2"}));
  node.DisableAll();
  log.clear();
  Frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(TaskNodeTest, QueriesOfIdsNoLiveChildHolds) {
  ASSERT_TRUE(node.Add(7, 1));
  node.Kill(1);  // dead but not yet committed
  EXPECT_FALSE(node.Exists(1));
  EXPECT_EQ(node.Get(1), nullptr);
  EXPECT_EQ(node.GetType(1), INT_MAX);
  EXPECT_EQ(node.GetType(2), INT_MAX);
  EXPECT_FALSE(node.IsEnabled(1));
  EXPECT_FALSE(node.IsEmpty());
  EXPECT_EQ(node.GetCount(), 1);
  EXPECT_EQ(node.GetIdAt(0), 1);  // dead entries still count by index
  for (int index : {-1, 1, INT_MAX}) EXPECT_EQ(node.GetIdAt(index), INT_MIN) << index;
  // Neither call reaches a dead child, so id 5 stays without a holder.
  node.ChangeId(1, 5);
  node.Enable(1);
  EXPECT_FALSE(node.Exists(5));
}

TEST_F(TaskNodeTest, IndexCountsSettledChildrenBeforeAddedOnes) {
  ASSERT_TRUE(node.Add(1, 8));
  node.Update();
  ASSERT_TRUE(node.Add(2, 3));
  EXPECT_EQ(node.GetIdAt(0), 8);
  EXPECT_EQ(node.GetIdAt(1), 3);
  node.Update();
  // The commit merges the added child by id, so 3 now comes before 8.
  EXPECT_EQ(node.GetIdAt(0), 3);
  EXPECT_EQ(node.GetIdAt(1), 8);
}

TEST_F(TaskNodeTest, ObjectsAddedDirectlyStayTheCallers) {
  // Lives on the stack, so the node must drop it without handing it to the hook for deletion.
  CProbe own(log, "own");
  EXPECT_FALSE(node.AddObject(nullptr, 1));
  ASSERT_TRUE(node.AddObject(&own, 1));
  EXPECT_EQ(node.GetType(1), INT_MAX);
  EXPECT_EQ(node.GetIdOf(&own), 1);
  ASSERT_TRUE(node.Add(2, 2));
  EXPECT_EQ(node.GetIdOf(node.Get(2)), 2);
  EXPECT_EQ(node.GetIdOf(nullptr), INT_MAX);
  node.Clear();
  EXPECT_TRUE(node.IsEmpty());
  EXPECT_EQ(hook.destroyed, 1);  // only the one the hook made
  EXPECT_EQ(log.back(), "delete 2");
}

TEST_F(TaskNodeTest, DestructionGivesOwnedChildrenBackToTheHook) {
  {
    CTaskNode local;
    local.SetHook(&hook);
    ASSERT_TRUE(local.Add(1, 1));
    local.Update();
    ASSERT_TRUE(local.Add(2, 2));
    // Leaves one child settled but dead and one only added; the node's destructor has to hand both
    // to the hook.
    local.Kill(1);
  }
  EXPECT_EQ(hook.destroyed, 2);
}

TEST_F(TaskNodeTest, ClearFromInsideAChildWaitsForThePassToEnd) {
  ASSERT_TRUE(node.Add(1, 1));
  ASSERT_TRUE(node.Add(2, 2));
  node.Update();
  auto* first = static_cast<CProbe*>(node.Get(1));
  first->onUpdate = [&] {
    // Destroying the children here would delete the object whose Update is still on the stack.
    // Clear therefore takes effect once the pass ends, within the same Update, and child 2 is not
    // updated any more.
    node.Clear();
    first->Draw();  // still alive: its own update is running
  };
  log.clear();
  node.Update();
  EXPECT_EQ(log, (EventLog{"update 1", "draw 1", "delete 1", "delete 2"}));
  EXPECT_TRUE(node.IsEmpty());
}

}  // namespace
