#include "game/week/hub/BellScene.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/week/hub/BellActions.h"
#include "game/week/hub/BellHubScreen.h"
#include "game/week/hub/BellShopScreen.h"
#include "game/week/hub/tests/HubTestSupport.h"

namespace {

class BellScene : public hubtest::HubTest {
 protected:
  // The hub screen's own pictures gone from the folder: only what was already read can show.
  static void RemoveHubPictures(const testsupport::TempDir& folder) {
    size_t removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() + "/obj"))
      if (entry.path().filename().string().rfind("h00", 0) == 0) removed += std::filesystem::remove(entry.path());
    ASSERT_GT(removed, 10u);
  }
  CBellHubScreen* Hub() {
    auto* adapter = Current<CBellHubScreenAdapter>();
    return adapter != nullptr ? &adapter->GetScreen() : nullptr;
  }
  // Every picture the hub screen draws with is there.
  static bool HasItsPictures(CBellHubScreen& hub) {
    bool all = hub.GetPanels().IsLoaded();
    for (int i = 0; i < CBellHubScreen::kButtonCount; ++i) all = all && hub.GetButton(i).IsCreated();
    return all;
  }
  bool HasItsPictures() { return Hub() != nullptr && HasItsPictures(*Hub()); }
  void ExpectEveryPopupOpensWithItsPanel() {
    for (int mode = 1; mode <= 10; ++mode) {
      SCOPED_TRACE(mode);
      Hub()->SetMode(mode);
      EXPECT_TRUE(Hub()->GetPopup(mode == 3 ? 2 : 1).GetPanel().IsCreated());
    }
    Hub()->SetMode(0);
  }
};

TEST_F(BellScene, TheFactoryMakesNineteenTypesAndNothingElse) {
  EnterHub();
  CBellSceneFactory factory(&Bell());
  for (int type = -2; type <= kBellSceneTypeCount + 1; ++type) {
    SCOPED_TRACE(type);
    CSceneObject* scene = factory.Create(type);
    const bool known = type >= 0 && type < kBellSceneTypeCount;
    ASSERT_EQ(scene != nullptr, known);
    if (!known) continue;
    auto* sub = dynamic_cast<CBellSubScene*>(scene);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetContainer(), &Bell());
    EXPECT_EQ(sub->GetOwner(), &screen_);
    if (type >= kBellTransitFirst && type < kBellLeave) {
      auto* transit = dynamic_cast<CBellTransit*>(scene);
      ASSERT_NE(transit, nullptr);
      EXPECT_EQ(transit->GetTarget(), type - kBellTransitFirst);
    }
    factory.Destroy(scene);
  }
  factory.Destroy(nullptr);
  auto made = [&](int type, auto* kind) {
    CSceneObject* scene = factory.Create(type);
    const bool ok = dynamic_cast<decltype(kind)>(scene) != nullptr;
    factory.Destroy(scene);
    return ok;
  };
  EXPECT_TRUE(made(kBellHub, static_cast<CBellHubScreenAdapter*>(nullptr)));
  EXPECT_TRUE(made(kBellShop, static_cast<CBellShopScreenAdapter*>(nullptr)));
  EXPECT_TRUE(made(kBellMeal, static_cast<CMealAction*>(nullptr)));
  EXPECT_TRUE(made(kBellLeave, static_cast<CBellLeave*>(nullptr)));
}

TEST_F(BellScene, AnUnknownTypeMakesNoScene) {
  EnterHub();
  LogCapture log;
  Bell().ChangeSubScene(42, 0, 0);
  Frame(2);
  // The manager keeps the scene it has rather than strand the player.
  EXPECT_NE(Current<CBellHubScreenAdapter>(), nullptr);
  EXPECT_EQ(log.CountFrom("CSceneManager"), 1u);
  CPlayData saved;
  Bell().SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kHubSubScene), 42);
  std::unique_ptr<CGameScene> loaded = MakeBellScene();
  loaded->SetOwner(&screen_);
  loaded->LoadState(&saved);
  EXPECT_EQ(static_cast<CBellScene&>(*loaded).GetCurrentSubScene(), nullptr);
  loaded->Refresh();
  loaded->SaveState(&saved);
}

TEST_F(BellScene, ATransitWaitsForItsFadeThenChangesOnceToItsTarget) {
  EnterHub();
  Talk().cancelLocked = true;
  Bell().ChangeSubScene(kBellTransitFirst + kBellLetter, 1, 20);
  Frame();
  ASSERT_NE(Current<CBellTransit>(), nullptr);
  EXPECT_EQ(screen_.panelsHidden, 1);
  for (int frames = 0; frames < 100 && Bell().GetManager().IsBusy(); ++frames) {
    EXPECT_TRUE(Talk().cancelLocked) << "nothing while the fade runs";
    Frame();
  }
  ASSERT_TRUE(FramesUntilType(kBellLetter));
  EXPECT_FALSE(Talk().cancelLocked);
  EXPECT_EQ(Bell().GetCurrentType(), kBellLetter);
}

TEST_F(BellScene, TheLeaveSceneAsksTheScreenToLeaveOnce) {
  EnterHub();
  Bell().ChangeSubScene(kBellLeave, 1, 30);
  for (int i = 0; i < 60; ++i) Frame();
  int returns = 0;
  for (const auto& change : screen_.changes) returns += change == CTestMainGameScreen::Change{0, 0, 0};
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(Data().GetInt(pd::kInnerScene), 0);
}

TEST_F(BellScene, ContainerStartsAtTheHubAndSavesItsType) {
  EnterHub();
  EXPECT_EQ(Type(), kBellHub);
  ASSERT_NE(Current<CBellHubScreenAdapter>(), nullptr);
  CPlayData saved;
  Bell().SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kHubSubScene), kBellHub);
  // Loaded back into the hub screen: slide panel 1 shown again.
  screen_.stayingPanels.clear();
  std::unique_ptr<CGameScene> loaded = MakeBellScene();
  loaded->SetOwner(&screen_);
  loaded->LoadState(&saved);
  EXPECT_NE(dynamic_cast<CBellHubScreenAdapter*>(static_cast<CBellScene&>(*loaded).GetManager().GetCurrentScene()),
            nullptr);
  EXPECT_EQ(screen_.stayingPanels.back(), 1);
}

// A load makes the hub screen twice in one frame (the container's start, then its load): the
// second takes the pictures the first read. A load into an action keeps them for the hub screen
// the action returns to, unless the device was reset meanwhile.
TEST_F(BellScene, TheHubScreenALoadMakesTakesThePicturesItsStartRead) {
  struct Case {
    int savedType;
    bool deviceReset;
    bool picturesKept;
  };
  for (const Case c : {Case{kBellHub, false, true}, Case{kBellWork, false, true}, Case{kBellWork, true, false}}) {
    SCOPED_TRACE(::testing::Message() << "saved in type " << c.savedType << (c.deviceReset ? ", device reset" : ""));
    hubtest::HubFolder folder;  // entered: the case reads from it
    CPlayData saved;
    saved.SetInt(pd::kHubSubScene, c.savedType);
    std::unique_ptr<CGameScene> loaded = MakeBellScene();
    loaded->SetOwner(&screen_);
    auto& bell = static_cast<CBellScene&>(*loaded);
    auto hub = [&bell]() -> CBellHubScreen* {
      auto* adapter = dynamic_cast<CBellHubScreenAdapter*>(bell.GetManager().GetCurrentScene());
      return adapter != nullptr ? &adapter->GetScreen() : nullptr;
    };
    // As the main game screen restores a game: started and updated once, then loaded.
    loaded->Start();
    loaded->Update();
    ASSERT_NE(hub(), nullptr);
    ASSERT_TRUE(HasItsPictures(*hub()));
    RemoveHubPictures(folder);
    loaded->LoadState(&saved);
    if (c.savedType != kBellHub) {
      EXPECT_EQ(hub(), nullptr);
      if (c.deviceReset) loaded->Restore();
      bell.ReturnToHub(0, 0);
      for (int i = 0; i < 4; ++i) loaded->Update();
    }
    ASSERT_NE(hub(), nullptr);
    EXPECT_EQ(HasItsPictures(*hub()), c.picturesKept);
  }
}

// The same for the stage: the hub screen the load makes sets the backdrop the first one set, and
// takes its picture instead of reading the file again.
TEST_F(BellScene, TheHubScreenALoadMakesTakesTheBackdropItsStartRead) {
  hubtest::HubFolder folder;
  CPlayData saved;
  saved.SetInt(pd::kHubSubScene, kBellHub);
  std::unique_ptr<CGameScene> loaded = MakeBellScene();
  loaded->SetOwner(&screen_);
  loaded->Start();
  loaded->Update();
  CTalkCgManager* stage = screen_.GetTalkScene()->GetCgManager();
  auto backdrop = [stage] { return dynamic_cast<CTalkCgImage*>(stage->GetLayer(100)); };
  ASSERT_NE(backdrop(), nullptr);
  ASSERT_TRUE(backdrop()->IsLoaded());
  ASSERT_TRUE(std::filesystem::remove(folder.Path() + "/bg/bg06mk.bmp"));
  loaded->LoadState(&saved);
  ASSERT_NE(backdrop(), nullptr);
  EXPECT_TRUE(backdrop()->IsLoaded());
  EXPECT_EQ(backdrop()->GetFileName(), "bg\\bg06mk.bmp");
  EXPECT_EQ(stage->CountHeldPictures(), 0u) << "what the new screen did not take is let go";
}

// An action's screen replaces the hub screen while the hub lives on: the hub screen made when the
// action ends takes back the pictures the first one and its popups read, and reads no file.
TEST_F(BellScene, TheHubScreenAnActionReturnsToTakesWhatTheFirstOneRead) {
  EnterHub();
  // Long enough for every popup layout to be read ahead, one picture a frame.
  Frame(80);
  ASSERT_TRUE(HasItsPictures());
  RemoveHubPictures(dir_);
  Bell().ChangeSubScene(kBellTransitFirst + kBellLetter, 1, 20);
  ASSERT_TRUE(FramesUntilType(kBellLetter));
  Bell().ReturnToHub(0, 0);
  ASSERT_TRUE(FramesUntilType(kBellHub));
  ASSERT_NE(Hub(), nullptr);
  EXPECT_TRUE(HasItsPictures());
  ExpectEveryPopupOpensWithItsPanel();
  // A device reset lets go of what was kept: a kept texture may not have survived it.
  Bell().ChangeSubScene(kBellTransitFirst + kBellLetter, 1, 20);
  ASSERT_TRUE(FramesUntilType(kBellLetter));
  Bell().Restore();
  Bell().ReturnToHub(0, 0);
  ASSERT_TRUE(FramesUntilType(kBellHub));
  ASSERT_NE(Hub(), nullptr);
  EXPECT_FALSE(HasItsPictures());
}

// The main game screen hands every week's hub one keep: the hub made after the last one ended
// takes what that one and its popups read, and reads no file.
TEST_F(BellScene, AHubMadeWithTheLastOnesKeepTakesWhatItRead) {
  auto keep = std::make_shared<CBellPictureKeep>();
  EnterHub(keep);
  Frame(80);  // every popup layout read ahead, one picture a frame
  ASSERT_TRUE(HasItsPictures());
  RemoveHubPictures(dir_);
  EnterHub(keep);  // the next week's: the last one ends as it is replaced
  ASSERT_NE(Hub(), nullptr);
  EXPECT_TRUE(HasItsPictures());
  ExpectEveryPopupOpensWithItsPanel();
  // A hub of a keep of its own has nothing to take.
  EnterHub();
  ASSERT_NE(Hub(), nullptr);
  EXPECT_FALSE(HasItsPictures());
}

}  // namespace
