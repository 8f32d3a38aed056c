#include "game/week/home/RatHomeScene.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/scenario/talk/TalkScene.h"
#include "game/week/home/RatHomeActions.h"
#include "game/week/home/RatHomeScreen.h"
#include "game/week/home/tests/HomeTestSupport.h"

namespace {

using hometest::HomeTest;

class RatHomeSceneTest : public HomeTest {};

TEST_F(RatHomeSceneTest, TheFactoryMakesTheThirteenHomeTypesAndNothingElse) {
  CRatHomeSceneFactory factory(&home_);
  // The loop runs one past each end of the range, so -1 and kTypeCount must both give null.
  for (int type = -1; type <= CRatHomeScene::kTypeCount; ++type) {
    SCOPED_TRACE(type);
    CSceneObject* scene = factory.Create(type);
    const bool known = type >= 0 && type < CRatHomeScene::kTypeCount;
    ASSERT_EQ(scene != nullptr, known);
    if (!known) continue;
    auto* game = dynamic_cast<CGameScene*>(scene);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetOwner(), &screen_) << "every home scene reaches the main game screen";
    if (type == 0) {
      EXPECT_NE(dynamic_cast<CRatHomeScreenAdapter*>(scene), nullptr);
    }
    if (type == 1) {
      EXPECT_NE(dynamic_cast<CHouseworkAction*>(scene), nullptr);
    }
    if (type == 2) {
      EXPECT_NE(dynamic_cast<COutingAction*>(scene), nullptr);
    }
    if (type == 3) {
      EXPECT_NE(dynamic_cast<CRoomPlayAction*>(scene), nullptr);
    }
    if (type == 4) {
      EXPECT_NE(dynamic_cast<CRelaxAction*>(scene), nullptr);
    }
    if (type == 5) {
      EXPECT_NE(dynamic_cast<CNursingAction*>(scene), nullptr);
    }
    if (type >= 6 && type <= 11) {
      auto* transit = dynamic_cast<CRatHomeTransit*>(scene);
      ASSERT_NE(transit, nullptr);
      // Transits sit six above the types they lead to: type 9 targets 3, the room play.
      EXPECT_EQ(transit->GetTarget(), type - 6);
    }
    if (type == 12) {
      EXPECT_NE(dynamic_cast<CRatHomeLeave*>(scene), nullptr);
    }
    factory.Destroy(scene);
  }
}

TEST_F(RatHomeSceneTest, AVisitStartsAtTheHomeScreenAndAnUnknownSavedTypeLeavesNoScene) {
  home_.Start();
  home_.Update();
  EXPECT_EQ(home_.GetCurrentType(), 0);
  EXPECT_NE(dynamic_cast<CRatHomeScreenAdapter*>(home_.GetCurrentSubScene()), nullptr);

  // With no scene for type 40, SaveState and Refresh have to cope with a null sub-scene, and the
  // saved type must still read 40 afterwards.
  EnterType(40);
  EXPECT_EQ(home_.GetCurrentSubScene(), nullptr);
  home_.SaveState(&Data());
  home_.Refresh();
  EXPECT_EQ(Data().GetInt(pd::kHomeSubScene), 40);
}

TEST_F(RatHomeSceneTest, AGameSavedInsideAnActionResumesItAtItsStep) {
  EnterType(CRatHomeScene::kHousework);
  Frames(3);
  auto* action = dynamic_cast<CHouseworkAction*>(home_.GetCurrentSubScene());
  ASSERT_NE(action, nullptr);
  const int step = action->GetStep();
  // At step 0 a restarted action would look the same as a resumed one, so the comparison below
  // needs a later step.
  ASSERT_GT(step, 0);
  home_.SaveState(&Data());
  EXPECT_EQ(Data().GetInt(pd::kHomeSubScene), CRatHomeScene::kHousework);
  EXPECT_EQ(Data().GetInt(pd::kHouseworkStep), step);

  // A fresh container shares nothing with home_ but the play data and the owner, so the step can
  // only have come from the save.
  CRatHomeScene loaded;
  loaded.SetOwner(&screen_);
  loaded.LoadState(&Data());
  auto* resumed = dynamic_cast<CHouseworkAction*>(loaded.GetCurrentSubScene());
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->GetStep(), step);
}

TEST_F(RatHomeSceneTest, ATransitWaitsForTheFadeThenClearsTheStageAndFadesToItsActionOnce) {
  CTalkScene* talk = screen_.GetTalkScene();
  talk->cancelLocked = true;
  // This enters type 6 + 4 = 10, the transit whose target is the relax action.
  home_.ChangeSubScene(CRatHomeScene::kFirstTransit + CRatHomeScene::kRelax, 1, 20);
  // Without a device the fade ends at once, so the transit acts in its first update.
  home_.Update();
  EXPECT_EQ(screen_.keptPanels.back(), -1) << "a transit hides every panel";
  EXPECT_FALSE(talk->cancelLocked);
  EXPECT_EQ(home_.GetCurrentType(), CRatHomeScene::kRelax);
  home_.Update();
  EXPECT_NE(dynamic_cast<CRelaxAction*>(home_.GetCurrentSubScene()), nullptr);
}

TEST_F(RatHomeSceneTest, TheLeaveSceneFadesTheMusicAndReturnsToTheFlowOnlyOnce) {
  CTalkScene* talk = screen_.GetTalkScene();
  talk->SetSoundFile(0, 0, "bgm\\bgm_001.ogg");
  talk->PlaySound(0, 0, 0, 0);
  talk->cancelLocked = true;
  // Cleared after the music has started, so the recorded calls begin with what the leave scene
  // does.
  host_.Sounds().ClearCalls();
  EnterType(CRatHomeScene::kLeave);
  auto* leave = dynamic_cast<CRatHomeLeave*>(home_.GetCurrentSubScene());
  ASSERT_NE(leave, nullptr);
  // LoadState updated the manager once, so the leave scene has already asked.
  Frames(3);
  // Several updates have passed by now, yet a single change is recorded: the counter stops a
  // second request.
  EXPECT_EQ(screen_.changes, (std::vector<CTestMainGameScreen::Change>{{0, 0, 0}}));
  EXPECT_EQ(leave->GetCounter(), 1);
  EXPECT_FALSE(talk->cancelLocked) << "the home screen's menu flag does not outlive the visit";
  EXPECT_TRUE(talk->IsScriptEnded());
  std::string calls;
  for (const std::string& call : host_.SoundCalls()) calls += call + "; ";
  // Searching backwards from position 0 tests for a prefix, so the fade must be the first call,
  // not merely one of them.
  EXPECT_EQ(calls.rfind("StopGroup 0 800", 0), 0u) << "the music fades out first: " << calls;
}

// An action's screen replaces the home screen while the visit lives on, and the main game screen
// hands every visit one keep: the home screen made after an action, or in the next visit, takes
// back what the one before it and its popups read, and reads no file. A device reset lets go of
// what was kept, since a kept texture may not have survived it.
TEST_F(RatHomeSceneTest, TheNextHomeScreenTakesWhatTheLastOneReadFromTheKeep) {
  // The test holds its own reference, so the keep outlives the visits that are handed it.
  auto keep = std::make_shared<CRatPictureKeep>();
  std::unique_ptr<CRatHomeScene> visit;
  auto begin = [&] {
    visit = std::make_unique<CRatHomeScene>(keep);
    visit->SetOwner(&screen_);
    visit->Start();
    visit->Update();
  };
  // Gives null while an action holds the sub-scene's place, so callers check it before using the
  // screen.
  auto homeScreen = [&]() -> CRatHomeScreen* {
    auto* adapter = dynamic_cast<CRatHomeScreenAdapter*>(visit->GetCurrentSubScene());
    return adapter != nullptr ? &adapter->GetScreen() : nullptr;
  };
  auto hasItsPictures = [&] {
    CRatHomeScreen* home = homeScreen();
    bool all = home != nullptr;
    for (int i = 0; all && i < CRatHomeScreen::kButtonCount; ++i) all = home->GetButton(i).IsCreated();
    return all;
  };
  auto everyPopupOpensWithItsPanel = [&] {
    bool all = true;
    for (int mode = 1; mode <= 12; ++mode) {
      homeScreen()->SetMode(mode);
      bool panel = false;
      for (int p = 0; p < CRatHomeScreen::kPopupCount; ++p) panel = panel || homeScreen()->GetPopup(p).GetPanel().IsCreated();
      all = all && panel;
    }
    // Back to mode 0, so that the check leaves no popup open behind it.
    homeScreen()->SetMode(0);
    return all;
  };
  begin();
  for (int frame = 0; frame < 80; ++frame) visit->Update();  // every popup layout read ahead
  ASSERT_TRUE(hasItsPictures());
  size_t removed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() + "/obj")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("m00", 0) == 0 || name.rfind("h00", 0) == 0) removed += std::filesystem::remove(entry.path());
  }
  // With the files gone, a picture that still appears must come from the keep. The count guards
  // against a changed naming scheme that would remove nothing and let the test pass without proof.
  ASSERT_GT(removed, 10u);

  // Loading the housework type replaces the home screen, and loading the screen type then makes a
  // new one.
  Data().SetInt(pd::kHomeSubScene, CRatHomeScene::kHousework);
  visit->LoadState(&Data());
  Data().SetInt(pd::kHomeSubScene, CRatHomeScene::kScreen);
  visit->LoadState(&Data());
  ASSERT_NE(homeScreen(), nullptr);
  EXPECT_TRUE(hasItsPictures()) << "back from an action";
  EXPECT_TRUE(everyPopupOpensWithItsPanel()) << "back from an action";

  // Ended explicitly, because the assignment in begin would build the new container before
  // destroying the old one, and the old screen could not yet have handed back its pictures.
  visit.reset();  // the visit ends
  begin();
  ASSERT_NE(homeScreen(), nullptr);
  EXPECT_TRUE(hasItsPictures()) << "the next visit";
  EXPECT_TRUE(everyPopupOpensWithItsPanel()) << "the next visit";

  Data().SetInt(pd::kHomeSubScene, CRatHomeScene::kHousework);
  visit->LoadState(&Data());
  // The reset arrives while the pictures are held by the keep alone. It drops them, and with the
  // files removed the next home screen cannot read them again.
  visit->Restore();
  Data().SetInt(pd::kHomeSubScene, CRatHomeScene::kScreen);
  visit->LoadState(&Data());
  ASSERT_NE(homeScreen(), nullptr);
  EXPECT_FALSE(hasItsPictures()) << "after a device reset while an action had the screen's place";
}

}  // namespace
