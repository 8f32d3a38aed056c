/*
 * Drives a scene node through Update and Draw with a recording player and quake in place of real
 * graphics, and reads the order of calls from one shared log. Changes asked for with Enter, Leave,
 * Suspend and Resume wait for StartTransition; while the transition runs, the old and the new set
 * of children are drawn into separate captures, and its end settles the change. Dead children stay
 * listed until an Update purges them, which is why many counts of destroyed children follow one.
 */
#include "engine/scene/SceneNode.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/scene/tests/SceneProbe.h"

namespace {

class SceneNodeTest : public ::testing::Test {
 protected:
  // The player is moved into the node, so its raw pointer is taken beforehand and is good only
  // while the node lives.
  SceneNodeTest() {
    auto recordingPlayer = std::make_unique<CRecordingPlayer>(log);
    player = recordingPlayer.get();
    node = std::make_unique<CSceneNode>(
        std::move(recordingPlayer),
        std::make_unique<CScreenQuakeHolder>(std::make_unique<CRecordingQuake>(log)));
    node->SetHook(&hook);
  }

  void Frame() {
    node->Update();
    node->Draw();
  }

  // Children 1 and 2 settled, as after a first transition.
  void SettleTwo() {
    ASSERT_TRUE(node->Add(1, 1));
    ASSERT_TRUE(node->Add(2, 2));
    node->Update();
    log.clear();
  }

  // The hook, the player and the quake keep references to the log, so it is declared first. The
  // node is last and thus destroyed first, while the hook and the log can still take its
  // deletions.
  EventLog log;
  CProbeHook hook{log};
  CRecordingPlayer* player = nullptr;
  std::unique_ptr<CSceneNode> node;
};

TEST_F(SceneNodeTest, ProgressDrawnForEachLength) {
  // Progress is position * 1024 / length, rounded down: of 60 frames, position 1 gives 17 and
  // position 59 gives 1006. The end position is not drawn, so there is one draw fewer than the
  // length. A length of -2 behaves as 2, while 1 and 0 draw nothing.
  struct Case {
    int frames;
    size_t draws;
    int first, last;
  } cases[] = {
      {60, 59, 17, 1006}, {2, 1, 512, 512}, {-2, 1, 512, 512}, {3, 2, 341, 682},
      {1, 0, 0, 0},       {0, 0, 0, 0},     {2048, 2047, 0, 1023},
  };
  for (const Case& c : cases) {
    log.clear();
    ASSERT_TRUE(node->StartTransition(1, c.frames)) << c.frames;
    // Bounds the loop, so that a transition that never ends fails the test instead of hanging it.
    int frames = 0;
    while (node->IsBusy() && frames++ < 5000) Frame();
    EventLog draws = Only(log, "transition ");
    ASSERT_EQ(draws.size(), c.draws) << c.frames;
    if (c.draws > 0) {
      EXPECT_EQ(draws.front(), "transition " + std::to_string(c.first)) << c.frames;
      EXPECT_EQ(draws.back(), "transition " + std::to_string(c.last)) << c.frames;
    }
    EXPECT_EQ(Only(log, "release").size(), 1u) << c.frames;
  }
}

TEST_F(SceneNodeTest, TransitionFrameCapturesOldAndNewSidesInsideTheQuake) {
  SettleTwo();
  ASSERT_TRUE(node->Add(5, 5));
  node->Update();
  node->Leave(2);
  ASSERT_TRUE(node->Enter(3, 3));
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  // Each side is drawn in id order, so the leaving 2 and the entering 3 both fall between 1 and 5.
  // One update out of 2 gives progress 512.
  EXPECT_EQ(log, (EventLog{"quake{", "old{", "draw 1", "draw 2", "draw 5", "}old", "new{", "draw 1",
                           "draw 3", "draw 5", "}new", "transition 512", "}quake",
                           "quake draw"}));
}

TEST_F(SceneNodeTest, EnteredChildWaitsUnseenAndLeftChildStaysUntilATransition) {
  SettleTwo();
  node->Leave(2);
  ASSERT_TRUE(node->Enter(3, 3));
  EXPECT_TRUE(node->Exists(3));
  EXPECT_TRUE(node->Exists(2));
  log.clear();
  Frame();
  EXPECT_EQ(Only(log, "update "), (EventLog{"update 2", "update 1"}));  // left ones run first
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 2"}));
  player->accept = false;
  EXPECT_FALSE(node->StartTransition(7, 30));  // the change completes at once
  EXPECT_FALSE(node->IsBusy());
  log.clear();
  Frame();
  // Child 2 died when the transition was refused, but its deletion waits for this Update and comes
  // after the quake's step.
  EXPECT_EQ(log, (EventLog{"quake step", "delete 2", "update 1", "update 3", "quake{", "draw 1",
                           "draw 3", "}quake", "quake draw"}));
}

TEST_F(SceneNodeTest, SuspendedChildStaysAliveAndResumedChildComesBack) {
  SettleTwo();
  node->Suspend(1);
  ASSERT_TRUE(node->Enter(3, 3));
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 2", "draw 2", "draw 3"}));
  node->Update();  // the end of the transition disables 1
  EXPECT_FALSE(node->IsBusy());
  EXPECT_FALSE(node->IsEnabled(1));
  // Kept to show that the child resumed below is the same object and not a new one.
  CSceneObject* suspended = node->Get(1);

  node->Resume(1);
  node->Leave(3);
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  // Not yet enabled, yet already in the new picture.
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 2", "draw 3", "draw 1", "draw 2"}));
  // The first update ends the transition, which enables 1 and kills 3; after the second, 3 has
  // been purged.
  node->Update();
  node->Update();
  EXPECT_TRUE(node->IsEnabled(1));
  EXPECT_EQ(node->Get(1), suspended);
  EXPECT_FALSE(node->Exists(3));
  EXPECT_EQ(hook.destroyed, 1);
}

TEST_F(SceneNodeTest, ResumeThenSuspendLeavesOnlyTheSuspend) {
  SettleTwo();
  node->Resume(1);
  node->Suspend(1);
  ASSERT_TRUE(node->StartTransition(7, 0));
  node->Update();
  EXPECT_FALSE(node->IsEnabled(1));
  node->Suspend(2);
  node->Resume(2);
  // Disable acts at once but leaves the resume request standing, so the end of the transition
  // enables 2 again.
  node->Disable(2);
  ASSERT_TRUE(node->StartTransition(7, 0));
  node->Update();
  EXPECT_TRUE(node->IsEnabled(2));
}

TEST_F(SceneNodeTest, EnableOfAWaitingChildDropsItsRequests) {
  SettleTwo();
  node->Leave(2);
  node->Suspend(2);
  node->Enable(2);  // found in the leaving list: the suspend request goes
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 2", "draw 1"}));
}

TEST_F(SceneNodeTest, EnteringTheIdOfALeavingChildKillsIt) {
  SettleTwo();
  node->Leave(2);
  ASSERT_TRUE(node->Enter(4, 2));
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  // Probes are named by type, so "draw 4" is the child that now holds id 2. The former holder is
  // dead and missing even from the old picture.
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 1", "draw 4"}));
  EXPECT_EQ(hook.destroyed, 1);
}

TEST_F(SceneNodeTest, StartingWhileOneRunsFinishesItFirst) {
  SettleTwo();
  node->Leave(2);
  ASSERT_TRUE(node->Enter(3, 3));
  ASSERT_TRUE(node->StartTransition(7, 60));
  node->Update();
  log.clear();
  ASSERT_TRUE(node->StartTransition(8, 60));
  EXPECT_EQ(log, (EventLog{"release", "create 8"}));
  EXPECT_FALSE(node->Exists(2));
  EXPECT_EQ(node->GetIdAt(1), 3);  // settled at once
  EXPECT_EQ(node->GetIdAt(2), 2);  // dead, gone at the next purge
  node->Update();
  EXPECT_EQ(hook.destroyed, 1);
  EXPECT_EQ(node->GetCount(), 2);
  // The count begins anew for transition 8; carried on from the one before, it would be 2.
  EXPECT_EQ(node->GetProgress()->GetPosition(), 1);
}

TEST_F(SceneNodeTest, LeavingAChildThatIsStillEnteringKillsIt) {
  SettleTwo();
  ASSERT_TRUE(node->Enter(3, 3));
  node->Leave(3);
  EXPECT_FALSE(node->Exists(3));
  node->Kill(1);
  node->Leave(1);  // only a dead child holds 1: nothing moves
  EXPECT_EQ(node->GetIdAt(0), 1);
  node->Update();
  EXPECT_EQ(hook.destroyed, 2);
  EXPECT_EQ(node->GetCount(), 1);
}

TEST_F(SceneNodeTest, QueriesReachEveryList) {
  SettleTwo();
  ASSERT_TRUE(node->Enter(30, 3));
  node->Leave(2);
  ASSERT_TRUE(node->Add(40, 4));
  EXPECT_EQ(node->GetType(3), 30);
  EXPECT_EQ(node->GetType(2), 2);
  EXPECT_EQ(node->GetType(9), 0);
  EXPECT_EQ(node->GetIdOf(node->Get(3)), 3);
  EXPECT_FALSE(node->IsEnabled(3));  // the transition lists are not asked
  EXPECT_EQ(node->GetCount(), 4);
  // The index runs through the settled children, then the added, the entering and the leaving
  // ones.
  EXPECT_EQ(node->GetIdAt(0), 1);
  EXPECT_EQ(node->GetIdAt(1), 4);
  EXPECT_EQ(node->GetIdAt(2), 3);
  EXPECT_EQ(node->GetIdAt(3), 2);
  EXPECT_EQ(node->GetIdAt(4), INT_MIN);
  node->ChangeId(3, 6);
  EXPECT_EQ(node->GetType(6), 30);
  node->Clear();
  EXPECT_EQ(hook.destroyed, 2);  // entering and leaving ones at once
  EXPECT_FALSE(node->IsEmpty());
  node->Update();
  EXPECT_TRUE(node->IsEmpty());
  EXPECT_EQ(hook.destroyed, 4);
}

TEST_F(SceneNodeTest, LeaveAllTakesEverySettledAndAddedChild) {
  SettleTwo();
  // Not settled by an Update, yet LeaveAll takes it too and the old picture shows it.
  ASSERT_TRUE(node->Add(3, 3));
  node->LeaveAll();
  ASSERT_TRUE(node->Enter(9, 9));
  ASSERT_TRUE(node->StartTransition(7, 2));
  node->Update();
  log.clear();
  node->Draw();
  EXPECT_EQ(Only(log, "draw "), (EventLog{"draw 1", "draw 2", "draw 3", "draw 9"}));
  node->Update();
  node->Update();
  EXPECT_EQ(hook.destroyed, 3);
}

TEST_F(SceneNodeTest, QuakeIsSteppedFirstAndReachedThroughTheNode) {
  EXPECT_TRUE(node->StartQuake(4));
  EXPECT_TRUE(node->IsQuakeActive());
  node->SetQuakeBypass(true);
  EXPECT_TRUE(node->IsQuakeBypassed());
  node->StopQuake(true);
  node->StopQuake(false);
  EXPECT_FALSE(node->IsQuakeActive());
  ASSERT_TRUE(node->Add(1, 1));
  node->Update();
  // Add starts the child itself, so "start 1" precedes the quake step made by Update. The quake is
  // stepped even when stopped.
  EXPECT_EQ(log, (EventLog{"quake start 4", "quake stop at cycle end", "quake stop", "start 1",
                           "quake step", "update 1"}));
}

TEST_F(SceneNodeTest, DestructionGivesBackTheChildrenOfEveryList) {
  SettleTwo();
  node->Leave(2);
  ASSERT_TRUE(node->Enter(3, 3));
  ASSERT_TRUE(node->StartTransition(7, 10));
  // Child 1 leaves while a transition already runs and 4 is never settled; both must still be
  // destroyed exactly once.
  node->Leave(1);
  ASSERT_TRUE(node->Add(4, 4));
  node.reset();
  EXPECT_EQ(hook.destroyed, 4);
}

TEST(SceneNode, WithoutGraphicsEveryChangeCompletesAtOnce) {
  EventLog log;
  CProbeHook hook(log);
  CSceneNode node;
  node.SetHook(&hook);
  ASSERT_TRUE(node.Enter(1, 1));
  // False means that no transition runs, not that the change is lost: child 1 is drawn below.
  EXPECT_FALSE(node.StartTransition(1, 60));
  EXPECT_FALSE(node.IsBusy());
  EXPECT_FALSE(node.StartQuake(0));
  EXPECT_FALSE(node.IsQuakeActive());
  node.Update();
  node.Draw();
  EXPECT_EQ(Only(log, "draw "), EventLog{"draw 1"});
}

}  // namespace
