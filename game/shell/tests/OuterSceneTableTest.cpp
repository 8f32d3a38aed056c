// The outer scene table and the factory that makes scenes from it, and the shell's own scenes
// (quit, hand-over, main game screen), on the headless host.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/HandOverScene.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/SceneFactory.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "tests/support/TempDir.h"

namespace {

// The table is reached through static calls and outlives this test, so both calls of Add() here
// are ones that leave it unchanged.
TEST(OuterSceneTable, TheShellsRowsAreThereFromTheStartAndARowCannotBeReplaced) {
  for (OuterSceneType type : {OuterSceneType::kQuit, OuterSceneType::kMainGame, OuterSceneType::kReplayGame,
                              OuterSceneType::kStartGame, OuterSceneType::kStartReplay, OuterSceneType::kResumeGame}) {
    const OuterSceneRow* row = COuterSceneTable::Find(type);
    ASSERT_NE(row, nullptr) << ToSceneId(type);
    EXPECT_EQ(row->type, type);
    EXPECT_NE(row->make, nullptr);
  }
  EXPECT_EQ(COuterSceneTable::Find(OuterSceneType::kStartGame)->transition.frames, 120);

  LogCapture log;
  const OuterSceneRow* quit = COuterSceneTable::Find(OuterSceneType::kQuit);
  // A copy at another address: equal contents have to be enough for Add() to take it as the same
  // row.
  const OuterSceneRow again[] = {*quit};
  COuterSceneTable::Add(again);
  EXPECT_TRUE(log.lines.empty()) << "the same row twice is no conflict";
  // Same type, but another name and transition. Add() logs the one conflict, with the scene id 1
  // of kQuit in brackets, and Find() still gives the first row's 60 frames.
  const OuterSceneRow other[] = {{OuterSceneType::kQuit, "other", MakeOuterScene<CQuitScene>, kNoTransition}};
  COuterSceneTable::Add(other);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"COuterSceneTable::Add() シーン種別[1]は登録済みです"}));
  EXPECT_EQ(COuterSceneTable::Find(OuterSceneType::kQuit)->transition.frames, 60) << "the first row stays";

  // The order matters to the second check as well: adjacent_find sees only neighbours, so it would
  // find the double in 1, 2, 2 but miss it in 2, 1, 2.
  std::vector<int> types;
  for (const OuterSceneRow& row : COuterSceneTable::Rows()) types.push_back(ToSceneId(row.type));
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
  EXPECT_EQ(std::adjacent_find(types.begin(), types.end()), types.end()) << "one row per type";
}

// The one log line of a scene that cannot be made is the scene manager's, whatever the factory.
TEST(SceneFactory, TypesWithoutARowYieldNull) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  CSceneFactory factory;
  factory.SetOwner(&host.Game());
  LogCapture log;
  // Values that name no row, among them a negative one and the largest int, and kLoad, a named
  // type that has no row in this test program. Linking in code that adds a kLoad row would break
  // this test and the one on entry transitions.
  for (int type : {0, 30, -1, INT_MAX, ToSceneId(OuterSceneType::kLoad)}) {
    // Cleared for each type, so that a stray line is reported once, under the type that caused it.
    log.lines.clear();
    EXPECT_EQ(factory.Create(type), nullptr) << type;
    EXPECT_TRUE(log.lines.empty()) << type;
  }
}

TEST(SceneFactory, ThePersistentScreenIsCountedNotDeletedAndAReplayScreenIsNewEachTime) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  CGameMain& game = host.Game();
  CSceneFactory factory;
  factory.SetOwner(&game);

  CMainGameScreen* persistent = game.GetMainGameScreen();
  ASSERT_NE(persistent, nullptr);
  // For kMainGame the factory hands out the screen the game already owns and raises its user
  // count; Destroy() lowers the count again. Two creations give 2, two destructions 0, and the
  // screen stays with the game.
  CSceneObject* first = factory.Create(ToSceneId(OuterSceneType::kMainGame));
  CSceneObject* second = factory.Create(ToSceneId(OuterSceneType::kMainGame));
  EXPECT_EQ(first, persistent);
  EXPECT_EQ(second, persistent);
  EXPECT_EQ(game.GetMainScreenUsers(), 2);
  factory.Destroy(first);
  factory.Destroy(second);
  EXPECT_EQ(game.GetMainScreenUsers(), 0);
  EXPECT_EQ(game.GetMainGameScreen(), persistent);
  persistent->GetPlayData()->innerScene = 7;  // still a live object (the sanitizer would say)

  // A replay screen is an object of its own: it gets the game as its owner, leaves the user count
  // at 0, and each one made has to be given back through Destroy().
  CSceneObject* replayA = factory.Create(ToSceneId(OuterSceneType::kReplayGame));
  CSceneObject* replayB = factory.Create(ToSceneId(OuterSceneType::kReplayGame));
  ASSERT_NE(replayA, nullptr);
  ASSERT_NE(replayB, nullptr);
  EXPECT_NE(replayA, replayB);
  EXPECT_NE(replayA, persistent);
  EXPECT_TRUE(static_cast<CMainGameScreen*>(replayA)->IsReplay());
  EXPECT_EQ(static_cast<CScene*>(static_cast<CMainGameScreen*>(replayA))->GetGame(), &game);
  EXPECT_EQ(game.GetMainScreenUsers(), 0);
  factory.Destroy(replayA);
  factory.Destroy(replayB);
}

TEST(SceneFactory, TheHandOverScenesWaitForTheTransitionThenEnterTheMainScreen) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  // Passing kNoTransition replaces the 120 frames of the type's own row, so a handful of steps is
  // enough to see both scenes.
  host.Game().ChangeScene(OuterSceneType::kStartGame, kNoTransition);
  std::vector<int> current;
  for (int i = 0; i < 4; ++i) {
    host.Step();
    current.push_back(host.CurrentScene());
  }
  // Just the first and the last of the four steps are pinned: the hand-over scene is current after
  // step 1, the main screen after step 4. The step at which they change is left open.
  EXPECT_EQ(current.front(), ToSceneId(OuterSceneType::kStartGame));
  EXPECT_EQ(current.back(), ToSceneId(OuterSceneType::kMainGame));
  // One user, the entered main screen; the hand-over scene before it adds none.
  EXPECT_EQ(host.Game().GetMainScreenUsers(), 1);
}

TEST(SceneFactory, ResumingRestoresThePersistentScreenFromTheCurrentSave) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  // The 12 is put into the save's play data, not the screen's, so it can turn up in the persistent
  // screen only if resuming copies it over.
  host.Game().GetSaveData()->GetPlayData()->innerScene = 12;
  host.Game().ChangeScene(OuterSceneType::kResumeGame, kNoTransition);
  host.Step(4);
  EXPECT_EQ(host.PlayData().innerScene, 12);
}

// EntryTransition() takes the transition from the type's row: 120, 60 and 30 frames here. For
// kLoad, which has no row, it falls back to id 0 and 0 frames instead of failing.
TEST(GameMainScenes, EachTypeIsEnteredWithItsRowsTransitionAndATypeWithoutARowWithNone) {
  EXPECT_EQ(CGameMain::EntryTransition(OuterSceneType::kStartGame).frames, 120);
  EXPECT_EQ(CGameMain::EntryTransition(OuterSceneType::kResumeGame).frames, 60);
  EXPECT_EQ(CGameMain::EntryTransition(OuterSceneType::kMainGame).frames, 30);
  EXPECT_EQ(CGameMain::EntryTransition(OuterSceneType::kLoad).id, 0);
  EXPECT_EQ(CGameMain::EntryTransition(OuterSceneType::kLoad).frames, 0);
}

}  // namespace
