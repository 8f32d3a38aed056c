// The layer manager on the Direct3D screen: keys and their two ids, layers placed now or with the
// next transition, the kind-restricted operations, hand placement over key animations, and the
// quake held still with effects off.
#include "game/scenario/layers/TalkCgManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/tests/LayerTestSupport.h"

namespace {

using layertest::kBlue;
using layertest::kGreen;
using layertest::kRed;

// Each test gets a fresh manager and two pictures of different size. Red fills the 800x600 screen
// and an unmoved blue one fills only its top left 100x100, so one pixel tells which layer shows:
// (50, 50) is blue wherever blue lies over red, while (150, 150) can only be red.
class TalkCgManagerTest : public layertest::LayerScreenTest {
 protected:
  void SetUp() override {
    LayerScreenTest::SetUp();
    PictureAt("bg\\red.bmp", 800, 600, [](int, int) { return kRed; });
    PictureAt("chr\\blue.bmp", 100, 100, [](int, int) { return kBlue; });
    manager = std::make_unique<CTalkCgManager>(nullptr, nullptr);
  }
  void TearDown() override {
    // The manager goes first, so that its layers are destroyed while the base fixture's screen
    // still stands.
    manager.reset();
    LayerScreenTest::TearDown();
  }

  // One game frame. The order matters to the tests: a layer set with a Now form joins the picture
  // in Update, so a Draw without it would still miss the layer.
  void Step() {
    manager->Update();
    Frame([&] { manager->Draw(); });
  }
  // The ids in the container, sorted so that the tests do not depend on its order. A key k owns
  // two: 2k for the layer the key addresses, and 2k + 1 for one that has been replaced or removed
  // and waits to leave with the next transition.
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
  // The second call moves the red layer from id 10 to id 11 and puts the blue one at 10, which is
  // why key 5 now answers with a width of 100.
  ASSERT_TRUE(manager->SetImageLayer("chr\\blue.bmp", 5));
  EXPECT_EQ(Ids(), (std::vector<int>{10, 11}));
  EXPECT_EQ(manager->GetLayerSize(5).cx, 100) << "key 5 is the second layer";
  EXPECT_EQ(manager->GetLayerKind(5), kTalkCgImage);
  // Being shown and having joined the picture are separate: this sets the show state at once, yet
  // the layer is not drawn before a transition brings it in.
  manager->ShowLayerNow(5);
  Step();
  EXPECT_EQ(BackPixel(50, 50), 0u) << "waiting for the transition";
  manager->StartTransition(0, 30);
  EXPECT_FALSE(manager->IsTransitionRunning()) << "transition 0 ends at once";
  Step();
  EXPECT_EQ(BackPixel(50, 50), kBlue);
  // (150, 50) lies outside the blue picture but inside the red one, so red would be seen here if
  // the first layer had joined as well.
  EXPECT_EQ(BackPixel(150, 50), 0u) << "the first layer never shows";
  // The leaving layer at id 11 is gone after the first update that follows the transition.
  EXPECT_EQ(Ids(), (std::vector<int>{10}));
}

TEST_F(TalkCgManagerTest, AnImageLayerStaysHiddenUntilShown) {
  ASSERT_TRUE(manager->SetImageLayer("bg\\red.bmp", 0));
  // The transition lets the layer join, but its show state is still hidden, so the next frame
  // stays black.
  manager->StartTransition(0, 0);
  Step();
  EXPECT_EQ(BackPixel(400, 300), 0u);
  manager->ShowLayer(0);
  Step();
  EXPECT_EQ(BackPixel(400, 300), kRed);
}

TEST_F(TalkCgManagerTest, HigherKeysDrawOverLowerOnesAndNowReplacesAtTheNextUpdate) {
  // The higher key is created first on purpose: the drawing order has to come from the keys and
  // not from the order of creation.
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 120));
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 100));
  manager->ShowLayerNow(100);
  manager->ShowLayerNow(120);
  Step();
  EXPECT_EQ(BackPixel(50, 50), kBlue);
  EXPECT_EQ(BackPixel(150, 150), kRed);

  ASSERT_TRUE(manager->SetColorLayerNow(0, 0, 0xFF00FF00, 120));
  EXPECT_EQ(manager->GetLayerKind(120), kTalkCgFill);
  // Drawn without an Update, to catch the moment between the two layers: blue has already been
  // taken out and the green fill has not joined, which leaves red at (50, 50).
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
  // A single step of 30, so the transition is still under way when the next layers are made.
  Step();
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 2));
  EXPECT_TRUE(manager->IsTransitionRunning());
  ASSERT_TRUE(manager->SetImageLayer("chr\\blue.bmp", 3));
  EXPECT_FALSE(manager->IsTransitionRunning());
  Step();
  // (400, 300) is outside the 100x100 blue pictures, so the colour comes from key 1 alone.
  EXPECT_EQ(BackPixel(400, 300), kRed) << "the first layer joined when its transition was finished";
}

TEST_F(TalkCgManagerTest, ARemovedLayerStaysInTheOldPictureUntilItsTransitionEnds) {
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 3));
  manager->ShowLayerNow(3);
  Step();
  manager->RemoveLayer(3);
  EXPECT_FALSE(manager->HasLayer(3));
  // Key 3 held id 6; removal moves the layer to 7, where the key no longer finds it though it is
  // still drawn.
  EXPECT_EQ(Ids(), (std::vector<int>{7}));
  Step();
  EXPECT_EQ(BackPixel(400, 300), kRed) << "leaving with the next transition";
  ASSERT_TRUE(manager->StartTransition(1, 4));
  // A length of 4 is used up by exactly four updates. The picture no longer has the layer then,
  // but the container lets go of it in the update after that.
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
  // Key 1 goes from id 2 to 3. RemoveAllLayers then moves key 2 from 4 to 5 and must not touch the
  // layer already at 3.
  manager->RemoveLayer(1);
  manager->RemoveAllLayers();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 5}));
  manager->RemoveAllLayersNow();
  EXPECT_EQ(Ids(), (std::vector<int>{3, 5})) << "odd ids are not addressed";
  // Unlike the two removals above, ClearNow takes the leaving layers too.
  manager->ClearNow();
  manager->Update();
  EXPECT_TRUE(Ids().empty());
}

TEST_F(TalkCgManagerTest, HandPlacementEndsAKeyAnimationRunningItToItsEndFirst) {
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 4));
  manager->Update();
  manager->SetLayerKeyText(4, "pos_x 400 0 60\nbright 0 0 90");
  manager->StartLayerKeys(4, false);
  // 31 updates, because the first one plays frame 0. The last plays frame 30, where x is 400 * 30
  // / 60 = 200.
  for (int i = 0; i <= 30; ++i) manager->Update();
  EXPECT_EQ(manager->GetLayerPosition(4).x, 200) << "frame 30 of 60";
  // The hand value is written first and the remaining keys run after it. The list has a pos_x key
  // still going, so x ends at 400; it has no key for y, so the 20 survives. The brightness key
  // runs to its end at 90 as well, hence alpha 0.
  manager->SetLayerPosition(4, 10, 20);
  EXPECT_FALSE(manager->IsLayerKeyPlaying(4));
  EXPECT_EQ(manager->GetLayerPosition(4).x, 400) << "the rest of the list overwrote the hand value";
  EXPECT_EQ(manager->GetLayerPosition(4).y, 20);
  EXPECT_EQ(manager->GetLayerAlpha(4), 0);

  // With only brightness keys still to run, the hand position stays.
  manager->SetLayerKeyText(4, "pos_x 100 0 5\nbright 255 0 90");
  manager->StartLayerKeys(4, false);
  // 30 updates are past the end of pos_x at 5 but short of the 90 of the brightness key. Running
  // out the list therefore changes alpha to 255 and leaves the x of 10 alone.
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
  // The relative key counts from where the layer stands now: 10 + 50 = 60. Below, the centre of
  // the 100-pixel picture resolves to 50.
  EXPECT_EQ(position.x, 60);
  EXPECT_EQ(angle, 128);
  EXPECT_EQ(rotationCentre.x, 50);
  EXPECT_EQ(manager->GetLayerPosition(4).x, 10);
}

TEST_F(TalkCgManagerTest, KindRestrictedOperationsLeaveOtherKindsAndMissingKeysAlone) {
  // A missing key answers kind 0, which is also the number the factory makes an image for, so it
  // takes HasLayer or GetLayer to tell the two apart.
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
  // The scale getter writes nothing for a missing key, so callers must set their variables
  // beforehand; the position and alpha getters answer 0 instead.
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
  // One line for each refused key. The calls above on missing keys or on the wrong kind were
  // ignored without a log line.
  EXPECT_EQ(log_.CountFrom("CTalkCgManager"), 2u);
  // A kind the factory does not make leaves the key empty.
  EXPECT_FALSE(manager->CreateLayerNow(7, 3));
  EXPECT_FALSE(manager->HasLayer(3));
}

TEST_F(TalkCgManagerTest, TypedSettersReportLoadsThatFail) {
  // A failed load is not a failed creation: the setter returns false, but the new layer keeps the
  // key and has to be removed or set again.
  EXPECT_FALSE(manager->SetImageLayerNow("bg\\missing.bmp", 1));
  EXPECT_TRUE(manager->HasLayer(1)) << "the layer is there, empty";
  EXPECT_FALSE(manager->SetBackdropLayer(3, 2));
  EXPECT_FALSE(manager->SetNoiseLayerNow(3));
  EXPECT_FALSE(manager->SetAnimeLayer("obj\\missing.bmp", 4, 4, 1, false));
  PictureAt("obj\\strip.bmp", 120, 10, [](int, int) { return kBlue; });
  ASSERT_TRUE(manager->SetAnimeLayerNow("obj\\strip.bmp", 4, 4, 0, true));
  // Four frames in a strip 120 wide: 120 / 4 = 30.
  EXPECT_EQ(manager->GetLayerSize(4).cx, 30);
}

// A held picture passes to the next layer of its file, placed afresh, and is not read again (the
// file rewritten in between does not show); one taker each, and other files are read as ever.
TEST_F(TalkCgManagerTest, HeldPicturesPassToLayersOfTheirFileUntilDropped) {
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 1));
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 2));
  manager->SetLayerPosition(2, 30, 40);
  ASSERT_TRUE(manager->SetColorLayerNow(800, 600, 0xFF000000u, 3));
  manager->HoldPictures();
  EXPECT_EQ(manager->CountHeldPictures(), 2u) << "the two pictures, not the fill";
  manager->ClearNow();
  // The file turns green after the blue picture was held, so the colour on screen tells a
  // handed-over picture from one read again.
  PictureAt("chr\\blue.bmp", 100, 100, [](int, int) { return kGreen; });

  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 7));
  ASSERT_TRUE(manager->SetImageLayerNow("chr\\blue.bmp", 8));
  // Key 7 took the held blue picture. Key 8 found none left for its file, so the red one is still
  // waiting.
  EXPECT_EQ(manager->CountHeldPictures(), 1u);
  // Moved aside so that both can be read in one frame: (250, 50) is pixel (50, 50) of key 8.
  manager->SetLayerPosition(8, 200, 0);
  manager->ShowLayerNow(7);
  manager->ShowLayerNow(8);
  EXPECT_EQ(manager->GetLayerPosition(7).x, 0) << "placed afresh";
  EXPECT_EQ(manager->GetLayerSize(7).cx, 100);
  Step();
  EXPECT_EQ(BackPixel(50, 50), kBlue) << "the held picture";
  EXPECT_EQ(BackPixel(250, 50), kGreen) << "the second one read the file";
  manager->DropHeldPictures();
  EXPECT_EQ(manager->CountHeldPictures(), 0u);
  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 9));
  EXPECT_EQ(manager->GetLayerSize(9).cx, 800) << "read again once dropped";
}

TEST_F(TalkCgManagerTest, TheQuakeIsHeldStillWhileEffectsAreOff) {
  CScreenQuakeHolder* quake = manager->GetContainer()->GetQuakeHolder();
  manager->Update();
  EXPECT_FALSE(quake->IsDisabled());
  SetEffects(false);
  // The setting reaches the quake in Update, not when it is changed, so a frame has to pass before
  // the holder reports it; the same goes for switching back below.
  manager->Update();
  EXPECT_TRUE(quake->IsDisabled());
  // Whether a quake starts while disabled is left open here; the test asks only that the return
  // value and IsQuakeRunning agree.
  const bool started = manager->StartQuake(0);
  EXPECT_EQ(manager->IsQuakeRunning(), started) << "started or not as the quake answers";

  ASSERT_TRUE(manager->SetImageLayerNow("bg\\red.bmp", 0));
  manager->ShowLayerNow(0);
  Step();
  // The leftmost column is read because a picture shifted to the right would leave it black.
  EXPECT_EQ(BackPixel(0, 300), kRed) << "drawn unshaken";
  manager->StopQuake(false);
  EXPECT_FALSE(manager->IsQuakeRunning());
  SetEffects(true);
  manager->Update();
  EXPECT_FALSE(quake->IsDisabled());
}

// Layers wholly under the time-of-day backdrop are left out of the frame: every frame below is
// drawn once with the manager's own container and once with a plain scene node that draws every
// layer, and the two must be the same to the pixel.
class CoveredLayersTest : public layertest::LayerScreenTest {
 protected:
  void SetUp() override {
    LayerScreenTest::SetUp();
    // The colour changes from pixel to pixel, so background showing through or shifted by a pixel
    // makes a difference that a flat colour could hide.
    PictureAt("bg\\under.bmp", 800, 600, [](int x, int y) { return static_cast<uint32_t>(x * 7 ^ y * 13) & 0xFFFFFF; });
    PictureAt("bg\\bg13m.bmp", 800, 600, [](int x, int y) { return static_cast<uint32_t>(0x203040 + (x & 63) + (y & 31) * 256); });
    for (char part : std::string("abcd"))
      PictureAt(std::string("bg\\bg130") + part + "m.bmp", 60, 20, [](int x, int) { return 0x3F0000u * static_cast<uint32_t>(1 + x / 20); });
    PictureAt("bg\\bg130emt.bmp", 60, 20, [](int x, int) { return 0x00003Fu * static_cast<uint32_t>(1 + x / 20); });
    PictureAt("bg\\bg130em.bmp", 10, 10, [](int, int) { return 0xFFFF00u; });
    for (int i = 0; i < 3; ++i)
      PictureAt("chr\\c" + std::to_string(i) + ".bmp", 120, 300, [i](int x, int y) { return 0x101010u * static_cast<uint32_t>(i + 1) + static_cast<uint32_t>(x + y); });
    for (int index : {57, 50, 40, 37, 41}) params_.Set(14, index, 1);
  }

  // The scene of a story frame: a background at key 0, the backdrop at key 1 and three characters,
  // 20 updates in (the backdrop's parts in mid-fade); then more frames as the caller asks.
  std::vector<std::vector<uint32_t>> Frames(bool ownContainer, const std::function<void(CTalkCgManager&)>& more,
                                            int frames, bool* covered = nullptr) {
    // The third argument replaces the manager's own container with a plain node, which gives the
    // reference pictures without the shortcut.
    auto layers = ownContainer ? std::make_unique<CTalkCgManager>(nullptr, nullptr)
                               : std::make_unique<CTalkCgManager>(nullptr, nullptr, std::make_unique<CSceneNode>());
    EXPECT_TRUE(layers->SetImageLayerNow("bg\\under.bmp", 0));
    layers->ShowLayerNow(0);
    EXPECT_TRUE(layers->SetBackdropLayerNow(0, 1));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(layers->SetImageLayerNow("chr\\c" + std::to_string(i) + ".bmp", 10 + i));
      // The characters stand at x 40, 290 and 540, each 120 wide, so they do not overlap and leave
      // the backdrop visible between them.
      layers->SetLayerPosition(10 + i, 40 + 250 * i, 100);
      layers->ShowLayerNow(10 + i);
    }
    for (int i = 0; i < 20; ++i) layers->Update();
    // Asked before the caller's changes run, so it describes the settled scene even in tests that
    // then remove the backdrop.
    if (covered != nullptr) *covered = layers->GetLayer(1) != nullptr && layers->GetLayer(1)->CoversScreen();
    more(*layers);
    std::vector<std::vector<uint32_t>> pictures;
    for (int i = 0; i < frames; ++i) {
      // Every frame is read back, not just the last, so a difference in the middle of a transition
      // is caught too.
      layers->Update();
      Frame([&] { layers->Draw(); });
      pictures.push_back(BackBuffer());
    }
    return pictures;
  }

  // The callback runs twice, once for each manager, so it must do the same thing both times.
  // expectCovered guards against an empty success: if the backdrop never counted as covering, the
  // pictures would agree without the shortcut having been tried.
  void ExpectSameFrames(const std::function<void(CTalkCgManager&)>& more, int frames, bool expectCovered) {
    bool covered = false;
    const auto shortcut = Frames(true, more, frames, &covered);
    const auto plain = Frames(false, more, frames);
    EXPECT_EQ(covered, expectCovered);
    ASSERT_EQ(shortcut.size(), plain.size());
    for (size_t f = 0; f < shortcut.size(); ++f) {
      // A failed readback could give two empty pictures that agree, so the size is checked first.
      ASSERT_EQ(shortcut[f].size(), 800u * 600u);
      size_t differ = 0;
      for (size_t i = 0; i < shortcut[f].size(); ++i) differ += shortcut[f][i] != plain[f][i];
      EXPECT_EQ(differ, 0u) << "frame " << f;
    }
  }
};

TEST_F(CoveredLayersTest, TheFrameIsTheSameWithTheLayersUnderTheBackdropLeftOut) {
  ExpectSameFrames([](CTalkCgManager&) {}, 3, true);
  // Whatever filter an earlier draw left behind.
  ExpectSameFrames([&](CTalkCgManager&) { renderer_->SetTextureFilter(3, 3); }, 1, true);
}

TEST_F(CoveredLayersTest, TransitionsAndTheQuakeDrawTheSamePictures) {
  // The backdrop leaving, and a new background arriving under it, through a transition.
  ExpectSameFrames(
      [](CTalkCgManager& layers) {
        // With the backdrop on its way out, the layer at key 0 is needed again. Four frames of a
        // transition of length 6 are compared, so all of them fall while it is running.
        layers.RemoveLayer(1);
        EXPECT_TRUE(layers.StartTransition(1, 6));
      },
      4, true);
  ExpectSameFrames(
      [](CTalkCgManager& layers) {
        // Key 2 sorts above the backdrop at key 1 and below the characters at 10 to 12.
        EXPECT_TRUE(layers.SetImageLayer("bg\\under.bmp", 2));
        layers.ShowLayer(2);
        EXPECT_TRUE(layers.StartTransition(1, 6));
      },
      4, true);
  ExpectSameFrames([](CTalkCgManager& layers) { layers.StartQuake(0); }, 4, true);
}

// A backdrop that would let the background through is never taken as covering.
TEST_F(CoveredLayersTest, ABackdropWithTransparentOrSmallerBackgroundCoversNothing) {
  // One byte for each pixel, all 0x80, makes the backdrop half transparent over its whole area,
  // although its size still fits the screen.
  testsupport::WriteFileBytes(dir_.File("bg/bg13m.alp"), std::string(800 * 600, '\x80'));
  ExpectSameFrames([](CTalkCgManager&) {}, 1, false);
  // Without the alpha file the backdrop is opaque again, so the next case depends on its size
  // alone.
  std::filesystem::remove(dir_.File("bg/bg13m.alp"));
  // One row short is enough: row 599 is left to the background.
  PictureAt("bg\\bg13m.bmp", 800, 599, [](int, int) { return 0x203040u; });
  ExpectSameFrames([](CTalkCgManager&) {}, 1, false);
  // Reads the last frame drawn, that of the plain container. The background there is 400 * 7 ^ 599
  // * 13 = 0x00149B, well apart from the backdrop's colour.
  EXPECT_NE(BackPixel(400, 599), 0x203040u) << "the background shows below it";
}

}  // namespace
