/*
 * Runs the event scenes against a recording test screen and checks which panel, script and scene
 * change each one asks for. A scene chooses its event number in Start, starts the event at step 0
 * once no other is playing, waits for its end at step 1, then hands back to the flow and rests at
 * step 3. Each test sets the parameters before Start, because the choice is made there, and
 * LoadState comes after Start to replace the step and the number. The tests then read the lists
 * the screen has filled.
 */
#include "game/week/flow/EventScene.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/flow/tests/EventScriptPath.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"

namespace {

using Change = CTestMainGameScreen::Change;

// The runners' pairs; (24, 5) and (50, 5) only when [2-0] is 1.
// The key [2-0] the table's number-5 events ask for.
constexpr ParamKey kRunnerTableSpecialKey{2, 0};
// The third and fourth columns are the pair a runner asks for, and they need not match the
// script's name: the pair (25, 0) plays sc_025_004. The last column of the two number-5 rows is
// their condition.
const char kRunnerEvents[] =
    "weekly,500,5,0,0,category_005,sc_005_000,0,0\r\n"
    "alone,2404,24,4,0,category_024,sc_024_004,0,0\r\n"
    "special,2405,24,5,0,category_024,sc_024_005,0,0,[2-0]==1\r\n"
    "evening,2504,25,0,0,category_025,sc_025_004,0,0\r\n"
    "companions,4907,49,0,0,category_049,sc_049_007,0,0\r\n"
    "month end,5004,50,4,0,category_050,sc_050_004,0,0\r\n"
    "year end,5005,50,5,0,category_050,sc_050_005,0,0,[2-0]==1\r\n";

class EventScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length leaves out the terminating zero of the literal.
    table_.LoadMemory(kRunnerEvents, sizeof kRunnerEvents - 1);
    table_.SeedRandom(1);
  }
  // A frame of the screen: its event runner, then the scene.
  void Frame(CEventScene& scene) {
    // Step comes first, so an event that ends in this frame is already over when the scene looks.
    screen_.Step();
    scene.Update();
  }
  // The owner is set before any Start, because Start already shows panels on it. Starting is left
  // to the test, which may have parameters to set first.
  std::unique_ptr<CEventScene> Make(InnerSceneType type) {
    auto scene = std::make_unique<CEventScene>(type);
    scene->SetOwner(&screen_);
    return scene;
  }

  // The screen is built from the host and the table's address, so it is declared after both and
  // destroyed before them.
  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CEventTable table_;
  CTestMainGameScreen screen_{host_, &table_};
};

TEST_F(EventScene, EachRunnerShowsItsPanelPlaysItsPairAndHandsBackToTheFlow) {
  struct Case {
    InnerSceneType type;
    std::vector<int> panels;
    std::string script;
  };
  const Case cases[] = {
      {InnerSceneType::kWeeklyEvent, {}, EventScriptPath(5, 0)},
      {InnerSceneType::kMonthEndEvent24, {17}, EventScriptPath(24, 4)},
      {InnerSceneType::kMonthEndEvent25, {8}, EventScriptPath(25, 4)},
      {InnerSceneType::kMonthEndEvent49, {17}, EventScriptPath(49, 7)},
      {InnerSceneType::kMonthEndEvent50, {8}, EventScriptPath(50, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToSceneId(c.type));
    // All cases share one screen, so its lists are emptied before each.
    screen_.panels.clear();
    screen_.scripts.clear();
    screen_.changes.clear();
    auto scene = Make(c.type);
    scene->Start();
    EXPECT_EQ(screen_.panels, c.panels);
    Frame(*scene);
    EXPECT_EQ(screen_.scripts, (std::vector<std::string>{c.script}));
    EXPECT_EQ(scene->GetStep(), 1);
    // The event's (missing) script ends in the next frame; the runner then leaves in two more.
    std::vector<int> steps;
    // The first two frames bring the steps 2 and 3; the other two show that the scene rests there
    // and does not hand back again.
    for (int i = 0; i < 4; ++i) {
      Frame(*scene);
      steps.push_back(scene->GetStep());
    }
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 3, 3}));
    EXPECT_EQ(screen_.changes, (std::vector<Change>{{0, 0, 0}})) << "back to the flow once";
    EXPECT_EQ(screen_.scripts.size(), 1u) << "asked once";
  }
}

TEST_F(EventScene, ARunnerWaitsWhileAnEventPlays) {
  auto scene = Make(InnerSceneType::kMonthEndEvent25);
  scene->Start();
  ASSERT_TRUE(screen_.StartEvent(49, 0));  // someone else's event still current
  // Update runs without Step here, which keeps the other event current. The one script in the list
  // is that event's own, so the runner has added none.
  scene->Update();
  EXPECT_EQ(scene->GetStep(), 0);
  EXPECT_EQ(screen_.scripts.size(), 1u);
  Frame(*scene);
  EXPECT_EQ(scene->GetStep(), 1);
}

TEST_F(EventScene, APairWithNoEventStillLeaves) {
  CEventTable empty;
  CTestMainGameScreen screen(host_, &empty);
  CEventScene scene(InnerSceneType::kMonthEndEvent49);
  scene.SetOwner(&screen);
  scene.Start();
  for (int i = 0; i < 4; ++i) {
    screen.Step();
    scene.Update();
  }
  EXPECT_TRUE(screen.scripts.empty());
  EXPECT_EQ(screen.changes, (std::vector<Change>{{0, 0, 0}}));
}

TEST_F(EventScene, TheFriendAndMonthEndRunnersAskForNumberFiveWhenItQualifiesElseFour) {
  for (InnerSceneType type : {InnerSceneType::kMonthEndEvent24, InnerSceneType::kMonthEndEvent50}) {
    SCOPED_TRACE(ToSceneId(type));
    // With the key at 0 the condition of the number-5 rows fails, which leaves number 4 as the
    // choice.
    host_.Params().Set(kRunnerTableSpecialKey, 0);
    auto plain = Make(type);
    plain->Start();
    EXPECT_EQ(plain->GetNumber(), 4) << "no friend has a grade above 0";
    host_.Params().Set(kRunnerTableSpecialKey, 1);
    auto special = Make(type);
    special->Start();
    EXPECT_EQ(special->GetNumber(), 5);
    EXPECT_TRUE(screen_.scripts.empty()) << "choosing starts nothing";
  }
  // The key is still 1 from the loop, yet this runner has no choice to make and keeps number 0.
  auto weekly = Make(InnerSceneType::kWeeklyEvent);
  weekly->Start();
  EXPECT_EQ(weekly->GetNumber(), 0);
}

TEST_F(EventScene, TheStepAndNumberSurviveASaveInTheirOwnInts) {
  struct Case {
    InnerSceneType type;
    int stepInt;
    int numberInt;
  };
  const Case cases[] = {
      {InnerSceneType::kWeeklyEvent, pd::kWeeklyEventStep, -1},
      {InnerSceneType::kMonthEndEvent24, pd::kMonthEnd24Step, pd::kMonthEnd24Number},
      {InnerSceneType::kMonthEndEvent25, pd::kMonthEnd25Step, -1},
      {InnerSceneType::kMonthEndEvent49, pd::kMonthEnd49Step, -1},
      {InnerSceneType::kMonthEndEvent50, pd::kMonthEnd50Step, pd::kMonthEnd50Number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToSceneId(c.type));
    host_.Params().Set(kRunnerTableSpecialKey, 1);
    auto scene = Make(c.type);
    scene->Start();
    Frame(*scene);  // step 1: its event started
    CPlayData saved;
    // The -7 marks every int of the range, so a scene that writes into another runner's int is
    // caught. For type 50 only its own step (1) and number (5) may differ afterwards.
    for (int k = pd::kWeeklyEventStep; k <= pd::kMonthEnd50Number; ++k) saved.SetInt(k, -7);
    scene->SaveState(&saved);
    for (int k = pd::kWeeklyEventStep; k <= pd::kMonthEnd50Number; ++k) {
      const int expected = k == c.stepInt ? 1 : k == c.numberInt ? 5 : -7;
      EXPECT_EQ(saved.GetInt(k), expected) << "PD[" << k << "]";
    }

    // Loaded after its event began: it does not start it again.
    screen_.scripts.clear();
    screen_.changes.clear();
    auto loaded = Make(c.type);
    // With the key back at 0, Start chooses 4 where there is a choice, so a 5 after LoadState can
    // only come from the save.
    host_.Params().Set(kRunnerTableSpecialKey, 0);
    loaded->Start();
    loaded->LoadState(&saved);
    EXPECT_EQ(loaded->GetStep(), 1);
    if (c.numberInt > 0) {
      EXPECT_EQ(loaded->GetNumber(), 5) << "the saved number, not a new choice";
    }
    // The first scene's event is still current on the shared screen. The first Step ends it, and
    // the loaded runner then goes through 2 to 3.
    for (int i = 0; i < 3; ++i) Frame(*loaded);
    EXPECT_TRUE(screen_.scripts.empty());
    EXPECT_EQ(screen_.changes, (std::vector<Change>{{0, 0, 0}}));
  }
}

TEST_F(EventScene, ARunnerSavedAtStepZeroStartsItsEventAnew) {
  CPlayData saved;
  saved.SetInt(pd::kMonthEnd25Step, 0);
  auto scene = Make(InnerSceneType::kMonthEndEvent25);
  scene->Start();
  scene->LoadState(&saved);
  Frame(*scene);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{EventScriptPath(25, 4)}));
}

TEST_F(EventScene, ADamagedStepLeavesWithALogLine) {
  // A runner does reach 3 in play, but one that was loaded there would rest without handing back,
  // so it is rejected like 99 and -1.
  for (int bad : {3, 99, -1}) {
    SCOPED_TRACE(bad);
    screen_.changes.clear();
    CPlayData saved;
    saved.SetInt(pd::kWeeklyEventStep, bad);
    auto scene = Make(InnerSceneType::kWeeklyEvent);
    scene->Start();
    // Capturing begins after Start, so the single line counted is LoadState's.
    LogCapture log;
    scene->LoadState(&saved);
    EXPECT_EQ(log.lines.size(), 1u);
    Frame(*scene);
    EXPECT_EQ(screen_.changes, (std::vector<Change>{{0, 0, 0}}));
    EXPECT_TRUE(screen_.scripts.empty());
  }
}

TEST_F(EventScene, ATypeWithoutARunnerRowPlaysNothingAndLeaves) {
  EXPECT_EQ(CEventScene::Rows().size(), 5u);
  EXPECT_EQ(CEventScene::FindRow(InnerSceneType::kOpeningEvent), nullptr);
  auto scene = Make(InnerSceneType::kBlank);
  scene->Start();
  for (int i = 0; i < 3; ++i) Frame(*scene);
  EXPECT_TRUE(screen_.panels.empty());
  EXPECT_TRUE(screen_.scripts.empty());
  EXPECT_EQ(screen_.changes, (std::vector<Change>{{0, 0, 0}}));
  CPlayData data;
  // Without a row there is no int to save to, so the 9 must stay.
  data.SetInt(pd::kWeeklyEventStep, 9);
  scene->SaveState(&data);
  EXPECT_EQ(data.GetInt(pd::kWeeklyEventStep), 9);
}

}  // namespace
