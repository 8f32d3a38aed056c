// The layer manager on the Direct3D screen: keys and their two ids, layers placed now or with the
// next transition, the kind-restricted operations, hand placement over key animations, and the
// quake held still with effects off.
#include "game/scenario/layers/TalkCgManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/tests/LayerTestSupport.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

class TalkCgManagerTest : public layertest::LayerScreenTest {
 protected:
  void SetUp() override {
    LayerScreenTest::SetUp();
    PictureAt("bg\\red.bmp", 800, 600, [](int, int) { return kRed; });
    PictureAt("chr\\blue.bmp", 100, 100, [](int, int) { return kBlue; });
    manager = std::make_unique<CTalkCgManager>(nullptr, nullptr);
  }
  void TearDown() override {
    manager.reset();
    LayerScreenTest::TearDown();
  }

  void Step() {
    manager->Update();
    Frame([&] { manager->Draw(); });
  }
  std::vector<int> Ids() {
    std::vector<int> ids;
    for (int i = 0; i < manager->GetContainer()->GetCount(); ++i) ids.push_back(manager->GetContainer()->GetIdAt(i));
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  std::unique_ptr<CTalkCgManager> manager;
};

TEST_F(TalkCgManagerTest, ALayerSetTwiceBeforeATransitionLeavesOnlyTheSecondToEnter) {
  ASSERT_TRUE(manager->SetImageLayer("bg\\red.bmp", 5));
  ASSERT_TRUE(manager->SetImageLayer("chr\\blue.bmp", 5));
  EXPECT_EQ(Ids(), (std::vector<int>{10, 11}));
  EXPECT_EQ(manager->GetLayerSize(5).cx, 100) << "key 5 is the second layer";
  EXPECT_EQ(manager->GetLayerKind(5), kTalkCgImage);
  manager->ShowLayerNow(5);
  Step();
  EXPECT_EQ(BackPixel(50, 50), 0u) << "waiting for the transition";
  manager->StartTransition(0, 30);
  EXPECT_FALSE(manager->IsTransitionRunning()) << "transition 0 ends at once";
  Step();
  EXPECT_EQ(BackPixel(50, 50), kBlue);
  EXPECT_EQ(BackPixel(150, 50), 0u) << "the first layer never shows";
  EXPECT_EQ(Ids(), (std::vector<int>{10}));
}

TEST_F(TalkCgManagerTest, AnImageLayerStaysHiddenUntilShown) {
  ASSERT_TRUE(manager->SetImageLayer("bg\\red.bmp", 0));
  manager->StartTransition(0, 0);
  Step();
  EXPECT_EQ(BackPixel(400, 300), 0u);
  manager->ShowLayer(0);
  Step();
  EXPECT_EQ(BackPixel(400, 300), kRed);
}

TEST_F(TalkCgManagerTest, HigherKeysDrawOverLowerOnesAndNowReplacesAtTheNextUpdate) {
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 120));
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 100));
  manager->ShowLayerNow(100);
  manager->ShowLayerNow(120);
  Step();
  EXPECT_EQ(BackPixel(50, 50), kBlue);
  EXPECT_EQ(BackPixel(150, 150), kRed);

  ASSERT_TRUE(manager->SetColorLayerNow(0, 0, 0xFF00FF00, 120));
  EXPECT_EQ(manager->GetLayerKind(120), kTalkCgFill);
  Frame([&] { manager->Draw(); });
  EXPECT_EQ(BackPixel(50, 50), kRed) << "the old layer is gone at once, the new one not yet drawn";
  Step();
  EXPECT_EQ(BackPixel(50, 50), 0x00FF00u);
  EXPECT_EQ(BackPixel(700, 500), 0x00FF00u);
}

TEST_F(TalkCgManagerTest, CreatingWithTheTransitionFormFinishesARunningTransitionTheNowFormDoesNot) {
  ASSERT_TRUE(manager->SetImageLayer("bg\\red.bmp", 1));
  manager->ShowLayerNow(1);
  ASSERT_TRUE(manager->StartTransition(1, 30));
  ASSERT_TRUE(manager->IsTransitionRunning());
  Step();
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 2));
  EXPECT_TRUE(manager->IsTransitionRunning());
  ASSERT_TRUE(manager->SetImageLayer("chr\\blue.bmp", 3));
  EXPECT_FALSE(manager->IsTransitionRunning());
  Step();
  EXPECT_EQ(BackPixel(400, 300), kRed) << "the first layer joined when its transition was finished";
}

TEST_F(TalkCgManagerTest, ARemovedLayerStaysInTheOldPictureUntilItsTransitionEnds) {
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 3));
  manager->ShowLayerNow(3);
  Step();
  manager->RemoveLayer(3);
  EXPECT_FALSE(manager->HasLayer(3));
  EXPECT_EQ(Ids(), (std::vector<int>{7}));
  Step();
  EXPECT_EQ(BackPixel(400, 300), kRed) << "leaving with the next transition";
  ASSERT_TRUE(manager->StartTransition(1, 4));
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_FALSE(manager->IsTransitionRunning());
  EXPECT_EQ(BackPixel(400, 300), 0u);
  manager->Update();
  EXPECT_TRUE(Ids().empty());
}

TEST_F(TalkCgManagerTest, RemovingAllLeavesLayersAlreadyLeavingAlone) {
  ASSERT_TRUE(manager->SetColorLayerNow(0, 0, 0xFF0000FF, 1));
  ASSERT_TRUE(manager->SetColorLayerNow(0, 0, 0xFF0000FF, 2));
  manager->Update();
  manager->RemoveLayer(1);
  manager->RemoveAllLayers();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 5}));
  manager->RemoveAllLayersNow();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 5})) << "odd ids are not addressed";
  manager->ClearNow();
  manager->Update();
  EXPECT_TRUE(Ids().empty());
}

TEST_F(TalkCgManagerTest, HandPlacementEndsAKeyAnimationRunningItToItsEndFirst) {
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 4));
  manager->Update();
  manager->SetLayerKeyText(4, "pos_x 400 0 60\nbright 0 0 90");
  manager->StartLayerKeys(4, false);
  for (int i = 0; i <= 30; ++i) manager->Update();
  EXPECT_EQ(manager->GetLayerPosition(4).x, 200) << "frame 30 of 60";
  manager->SetLayerPosition(4, 10, 20);
  EXPECT_FALSE(manager->IsLayerKeyPlaying(4));
  EXPECT_EQ(manager->GetLayerPosition(4).x, 400) << "the rest of the list overwrote the hand value";
  EXPECT_EQ(manager->GetLayerPosition(4).y, 20);
  EXPECT_EQ(manager->GetLayerAlpha(4), 0);

  // With only brightness keys still to run, the hand position stays.
  manager->SetLayerKeyText(4, "pos_x 100 0 5\nbright 255 0 90");
  manager->StartLayerKeys(4, false);
  for (int i = 0; i < 30; ++i) manager->Update();
  manager->SetLayerPosition(4, 10, 20);
  EXPECT_EQ(manager->GetLayerPosition(4).x, 10);
  EXPECT_EQ(manager->GetLayerAlpha(4), 255);

  // The parse answers the end state without moving the layer.
  POINT position{-1, -1}, scaleCentre{-1, -1}, rotationCentre{-1, -1};
  int alpha = -1, angle = -1;
  float scaleX = -1, scaleY = -1;
  manager->ParseLayerKeyText(4, "relative_pos_x 50 0 10\nrotate 128 center center 0 10", &position, &alpha, &scaleX,
                             &scaleY, &scaleCentre, &angle, &rotationCentre);
  EXPECT_EQ(position.x, 60);
  EXPECT_EQ(angle, 128);
  EXPECT_EQ(rotationCentre.x, 50);
  EXPECT_EQ(manager->GetLayerPosition(4).x, 10);
}

TEST_F(TalkCgManagerTest, KindRestrictedOperationsLeaveOtherKindsAndMissingKeysAlone) {
  EXPECT_EQ(manager->GetLayerKind(9), 0);
  EXPECT_FALSE(manager->HasLayer(9));
  EXPECT_EQ(manager->GetLayer(9), nullptr);
  manager->ShowLayerNow(9);
  manager->SetLayerKeyText(9, "pos_x 5 0 1");
  manager->StartLayerKeys(9, true);
  EXPECT_FALSE(manager->IsLayerKeyPlaying(9));
  EXPECT_EQ(manager->GetLayerPosition(9).x, 0);
  EXPECT_EQ(manager->GetLayerAlpha(9), 0);
  float scaleX = 7.0f, scaleY = 7.0f;
  POINT centre{7, 7};
  manager->GetLayerScale(9, &scaleX, &scaleY, &centre);
  EXPECT_EQ(scaleX, 7.0f) << "untouched";

  ASSERT_TRUE(manager->SetColorLayerNow(0, 0, 0xFF123456, 2));
  manager->SetLayerKeyText(2, "pos_x 5 0 1");
  manager->StartLayerKeys(2, true);
  EXPECT_FALSE(manager->IsLayerKeyPlaying(2));
  manager->SetLayerPosition(2, 30, 30);
  EXPECT_EQ(manager->GetLayerPosition(2).x, 0) << "a fill has no position";

  // Keys whose ids an int cannot hold make nothing.
  EXPECT_FALSE(manager->CreateLayer(kTalkCgImage, INT_MAX));
  EXPECT_FALSE(manager->SetColorLayerNow(0, 0, 0, INT_MIN));
  EXPECT_EQ(log_.CountFrom("CTalkCgManager"), 2u);
  // A kind the factory does not make leaves the key empty.
  EXPECT_FALSE(manager->CreateLayerNow(7, 3));
  EXPECT_FALSE(manager->HasLayer(3));
}

TEST_F(TalkCgManagerTest, TypedSettersReportLoadsThatFail) {
  EXPECT_FALSE(manager->SetImageLayerNow("bg\\missing.bmp", 1));
  EXPECT_TRUE(manager->HasLayer(1)) << "the layer is there, empty";
  EXPECT_FALSE(manager->SetBackdropLayer(3, 2));
  EXPECT_FALSE(manager->SetNoiseLayerNow(3));
  EXPECT_FALSE(manager->SetAnimeLayer("obj\\missing.bmp", 4, 4, 1, false));
  PictureAt("obj\\strip.bmp", 120, 10, [](int, int) { return kBlue; });
  ASSERT_TRUE(manager->SetAnimeLayerNow("obj\\strip.bmp", 4, 4, 0, true));
  EXPECT_EQ(manager->GetLayerSize(4).cx, 30);
}

TEST_F(TalkCgManagerTest, TheQuakeIsHeldStillWhileEffectsAreOff) {
  CScreenQuakeHolder* quake = manager->GetContainer()->GetQuakeHolder();
  manager->Update();
  EXPECT_FALSE(quake->IsDisabled());
  SetEffects(false);
  manager->Update();
  EXPECT_TRUE(quake->IsDisabled());
  const bool started = manager->StartQuake(0);
  EXPECT_EQ(manager->IsQuakeRunning(), started) << "started or not as the quake answers";

  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 0));
  manager->ShowLayerNow(0);
  Step();
  EXPECT_EQ(BackPixel(0, 300), kRed) << "drawn unshaken";
  manager->StopQuake(false);
  EXPECT_FALSE(manager->IsQuakeRunning());
  SetEffects(true);
  manager->Update();
  EXPECT_FALSE(quake->IsDisabled());
}

}  // namespace
