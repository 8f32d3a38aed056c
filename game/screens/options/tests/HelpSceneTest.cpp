// The help pages on the headless host: the overview without counter or arrows, a topic paged
// through by its arrows, tabs that start their topic on its first page, and leaving.
#include <gtest/gtest.h>

#include "engine/scene/SceneManager.h"
#include "game/screens/options/HelpScene.h"
#include "game/screens/options/OptionsScreens.h"
#include "game/screens/options/tests/OptionsFolder.h"
#include "game/screens/system/SystemScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "platform/window/Window.h"
#include "tests/support/GameRun.h"

namespace {

using testsupport::kVkSpace;
using testsupport::kVkEscape;

// Puts the load scene beneath the help scene, so that leaving help has a known scene to come back
// to.
class HelpHost {
 public:
  // The scene rows are added before a scene is asked for. ChangeScene makes load the current
  // scene, and CallScene then opens help over it; the steps after each let the request take
  // effect.
  HelpHost() {
    COuterSceneTable::Add(SystemScreenRows());
    COuterSceneTable::Add(OptionsScreenRows());
    host.Game().ChangeScene(OuterSceneType::kLoad, kNoTransition);
    host.Step(2);
    host.Game().CallScene(OuterSceneType::kHelp, kNoTransition);
    host.Step(2);
  }
  // This body runs before the host member is destroyed, so auto-save is already off when the game
  // is taken down.
  ~HelpHost() { host.Config().SetAutoSave(false); }
  CHelpScene* Screen() { return gametest::CurrentScene<CHelpScene>(host.Game()); }
  // The cursor is placed first, because the press acts where it stands. Stepping past the
  // spring-back lets the next click on the same arrow count.
  void Click(int x, int y) {
    SetCursorPos(x, y);
    host.Press(kVkSpace);
    host.Step(6);  // the arrows spring back after 4 frames
  }
  CHeadlessGame host;
};

TEST(HelpPages, TheOverviewShowsNoCounterAndATopicPagesToItsEnd) {
  OptionsFolder dir;
  HelpHost h;
  CHelpScene* help = h.Screen();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->GetTopic(), 0);
  EXPECT_EQ(help->GetPageCount(), 1);
  EXPECT_FALSE(help->IsCounterShown());
  EXPECT_FALSE(help->IsPreviousShown());
  EXPECT_FALSE(help->IsNextShown());
  for (int i = 0; i < CHelpScene::kTabs; ++i) EXPECT_FALSE(help->GetTab(i).IsOn()) << "no tab on yet";

  h.Click(32 + 20, 176 + 30);  // the second tab: topic 2
  EXPECT_EQ(help->GetTopic(), 2);
  EXPECT_EQ(help->GetPage(), 0);
  EXPECT_EQ(help->GetPageCount(), 5);
  EXPECT_TRUE(help->GetTab(1).IsOn());
  EXPECT_TRUE(help->IsCounterShown());
  EXPECT_FALSE(help->IsPreviousShown()) << "page 1 / 5";
  // Pages count from 0, so four clicks lead from page 0 to page 4, the last of five.
  for (int page = 1; page < 5; ++page) {
    EXPECT_TRUE(help->IsNextShown()) << page;
    h.Click(680 + 5, 474 + 5);
    EXPECT_EQ(help->GetPage(), page);
    EXPECT_TRUE(help->IsPreviousShown());
  }
  EXPECT_FALSE(help->IsNextShown()) << "5 / 5: the next arrow is gone";
  h.Click(680 + 5, 474 + 5);
  EXPECT_EQ(help->GetPage(), 4) << "a hidden arrow takes no click";
  h.Click(560 + 5, 472 + 5);
  EXPECT_EQ(help->GetPage(), 3);

  h.Click(32 + 20, 440 + 30);  // the fifth tab starts topic 5 on its first page
  EXPECT_EQ(help->GetTopic(), 5);
  EXPECT_EQ(help->GetPage(), 0);
  EXPECT_EQ(help->GetPageCount(), 4);
  EXPECT_FALSE(help->GetTab(1).IsOn());
  h.Click(32 + 20, 440 + 30);
  EXPECT_EQ(help->GetTopic(), 5) << "a chosen tab cannot be clicked again";

  h.Click(32 + 20, 176 + 3);  // inside the cell, in the 10 pixels its hit leaves out
  EXPECT_EQ(help->GetTopic(), 5);

  // The count of 4 is the one topic 5 set above, so the call must follow that tab click.
  help->SelectTopic(9, 0);
  EXPECT_EQ(help->GetPageCount(), 4) << "an unknown topic keeps the pages";
}

TEST(HelpPages, TheCancelInputAndTheBackButtonPopBack) {
  // Each way of leaving gets a new folder and host, since the first pass ends with the help scene
  // gone.
  for (bool byKey : {true, false}) {
    OptionsFolder dir;
    HelpHost h;
    ASSERT_NE(h.Screen(), nullptr);
    // The third tab and one click on the next arrow come first, so leaving is tried from inside a
    // topic rather than from the overview.
    h.Click(32 + 20, 264 + 30);
    h.Click(680 + 5, 474 + 5);
    if (byKey) {
      h.host.Press(kVkEscape);
      h.host.Step();
    } else {
      h.Click(592 + 10, 536 + 10);
    }
    // The extra frames give the return to the load scene time to finish before the check.
    h.host.Step(20);
    EXPECT_EQ(h.host.CurrentScene(), ToSceneId(OuterSceneType::kLoad)) << byKey;
  }
}

}  // namespace
