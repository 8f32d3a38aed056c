// Real frames of the talk scene on the software renderer of a game object over a window, read
// back: the stage after a reset, and the stage a restored save rebuilds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/tests/support/HeadlessGame.h"

namespace {

class TalkSceneDrawTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InitBlendTables();
    talkscenetest::WriteStage(dir_.Path());
    ReloadBackgroundTables();
    InstallScriptServices();
    host_ = std::make_unique<CHeadlessGame>();
    scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  }
  void TearDown() override {
    scene_.reset();
    host_.reset();
    GraphicsTest::TearDown();
  }

  std::vector<uint32_t> DrawStage(CTalkScene& scene) {
    CScreenRenderer* renderer = host_->Game().GetRenderer();
    std::vector<uint32_t> pixels;
    if (renderer == nullptr || renderer->AsSoftware() == nullptr) return pixels;
    renderer->Clear(0xFF123456u);
    renderer->BeginScene();
    scene.Draw();
    renderer->EndScene();
    CSurface* surface = renderer->AsSoftware()->GetScreen()->GetSurface();
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels.push_back(surface->GetPixel(x, y) & 0xFFFFFFu);
    return pixels;
  }
  static int Count(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int n = 0;
    for (uint32_t p : pixels) n += p == colour ? 1 : 0;
    return n;
  }

  std::unique_ptr<CHeadlessGame> host_;
  std::unique_ptr<CTalkScene> scene_;
};

TEST_F(TalkSceneDrawTest, AfterAResetABlackPictureFillsTheStage) {
  scene_->LoadLayerImageNow(100, "bg\\bg01.bmp");
  scene_->ShowLayerNow(100);
  scene_->Update();
  const std::vector<uint32_t> before = DrawStage(*scene_);
  ASSERT_EQ(before.size(), 800u * 600u);
  EXPECT_LT(Count(before, 0), 800 * 600 / 2) << "the background is drawn";
  scene_->Reset();
  scene_->Update();
  // The stage alone, without the talk window over it.
  scene_->HideTalkWindow();
  EXPECT_EQ(Count(DrawStage(*scene_), 0), 800 * 600);
}

TEST_F(TalkSceneDrawTest, ARestoredSaveDrawsTheSameStage) {
  scene_->LoadLayerImageNow(100, "bg\\bg02.bmp");
  scene_->ShowLayerNow(100);
  scene_->LoadLayerImageNow(200, "chr\\ch01_01.bmp");
  scene_->ShowLayerNow(200);
  scene_->SetLayerPosition(200, 250, 100);
  scene_->SetColorLayerNow(50, 0xFF306090u);
  scene_->Update();
  const std::vector<uint32_t> before = DrawStage(*scene_);
  ASSERT_LT(Count(before, 0), 800 * 600 / 2) << "the pictures are drawn";

  CSaveData save;
  save.GetScriptState()->CopyFrom(scene_->CaptureState());
  ASSERT_TRUE(save.Save("save\\save03.sav"));
  CSaveData loaded;
  ASSERT_TRUE(loaded.Load("save\\save03.sav"));
  CTalkScene other(&host_->Game(), nullptr, false);
  other.RestoreState(*loaded.GetScriptState());
  other.Update();
  const std::vector<uint32_t> after = DrawStage(other);
  ASSERT_EQ(after.size(), before.size());
  int differ = 0;
  for (size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i] ? 1 : 0;
  EXPECT_EQ(differ, 0);
}

// A restore keeps the pictures and the window it would read again; what it draws must not tell:
// onto another stage, onto the very stage it restores, and with one picture twice over.
TEST_F(TalkSceneDrawTest, ARestoreDrawsAsAFreshOneOntoAnotherStageOrTheSameOne) {
  host_->Config().m_TextSpeed = 100;
  auto setStage = [](CTalkScene& scene, bool first) {
    scene.LoadLayerImageNow(100, first ? "bg\\bg02.bmp" : "bg\\bg01.bmp");
    scene.ShowLayerNow(100);
    scene.LoadLayerImageNow(200, "chr\\ch01_01.bmp");
    scene.ShowLayerNow(200);
    scene.SetLayerPosition(200, first ? 250 : 40, 100);
    if (first) {
      scene.LoadLayerImageNow(210, "chr\\ch01_01.bmp");
      scene.ShowLayerNow(210);
      scene.SetLayerPosition(210, 520, 120);
      scene.SetLayerAlpha(210, 128);
      scene.ShowMessageWindow();
      scene.SetBalloonPosition(0, 420, 40);
      scene.ShowBalloonTalk(0, 0, talkscenetest::Line("乙", "吹き出し"), false);
      scene.ShowTalk(talkscenetest::Line("サフィラ", "今日からここで働くのね。"));
    }
    for (int i = 0; i < 10; ++i) scene.UpdateFrame();
  };
  auto restored = [&](CTalkScene& scene, const CScriptState& state) {
    scene.RestoreState(state);
    scene.Update();
    return DrawStage(scene);
  };
  setStage(*scene_, true);
  CScriptState saved;
  saved.CopyFrom(scene_->CaptureState());
  CTalkScene fresh(&host_->Game(), nullptr, false);
  const std::vector<uint32_t> expected = restored(fresh, saved);
  ASSERT_EQ(expected.size(), 800u * 600u);
  ASSERT_LT(Count(expected, 0), 800 * 600 / 2) << "the pictures are drawn";

  auto differ = [&](const std::vector<uint32_t>& frame) {
    int n = 0;
    for (size_t i = 0; i < frame.size(); ++i) n += frame[i] != expected[i] ? 1 : 0;
    return frame.size() == expected.size() ? n : -1;
  };
  CTalkScene other(&host_->Game(), nullptr, false);
  setStage(other, false);
  EXPECT_EQ(differ(restored(other, saved)), 0) << "onto another stage";
  EXPECT_EQ(differ(restored(other, saved)), 0) << "onto the same stage";
  EXPECT_EQ(differ(restored(*scene_, saved)), 0) << "onto the stage it was taken from";
  for (int key : {100, 200, 210}) {
    auto* layer = dynamic_cast<CTalkCgImage*>(other.GetCgManager()->GetLayer(key));
    ASSERT_NE(layer, nullptr) << key;
    EXPECT_TRUE(layer->IsLoaded()) << key;
    EXPECT_EQ(layer->GetShowState(), CTalkCgImage::kShown) << key;
  }
  EXPECT_EQ(other.GetCgManager()->CountHeldPictures(), 0u) << "nothing held past the restore";
}

// The parts a restore rebuilds take over the old ones' balloon frames and glyphs where they would
// come out alike: of balloons the saved stage did not have, and of the same line in another
// colour, nothing must show.
TEST_F(TalkSceneDrawTest, ARestoreOverOtherLinesAndBalloonsDrawsAsAFreshOne) {
  host_->Config().m_TextSpeed = 100;
  auto setStage = [](CTalkScene& scene, bool saved) {
    scene.LoadLayerImageNow(100, "bg\\bg02.bmp");
    scene.ShowLayerNow(100);
    scene.ShowMessageWindow();
    scene.SetBalloonPosition(0, 420, 40);
    scene.SetBalloonPosition(1, 60, 60);
    if (saved) {
      scene.ShowTalk(talkscenetest::Line("サフィラ", "今日からここで働くのね。"));
    } else {
      scene.ShowBalloonTalk(0, 2, talkscenetest::Line("甲", "出し吹き"), false);
      scene.ShowBalloonTalk(1, 0, talkscenetest::Line("乙", "吹き出し"), false);
      scene.ShowTalk(talkscenetest::Line("ラフィサ", "ここで今日から働くのね。"));
      // The same characters in another colour: none of them may come back.
      scene.GetTalkWindow()->GetMessageText()->GetTextSprite().SetColor(0xFFFF0000u);
      scene.ShowTalk(talkscenetest::Line("サフィラ", "今日からここで働くのね。"));
    }
    for (int i = 0; i < 10; ++i) scene.UpdateFrame();
  };
  auto restored = [&](CTalkScene& scene, const CScriptState& state) {
    scene.RestoreState(state);
    // A few updates: the window comes up, then its line.
    for (int i = 0; i < 3; ++i) scene.Update();
    return DrawStage(scene);
  };
  setStage(*scene_, true);
  CScriptState saved;
  saved.CopyFrom(scene_->CaptureState());
  CTalkScene fresh(&host_->Game(), nullptr, false);
  const std::vector<uint32_t> expected = restored(fresh, saved);
  ASSERT_EQ(expected.size(), 800u * 600u);

  CTalkScene other(&host_->Game(), nullptr, false);
  setStage(other, false);
  const std::vector<uint32_t> frame = restored(other, saved);
  ASSERT_EQ(frame.size(), expected.size());
  int differ = 0;
  for (size_t i = 0; i < frame.size(); ++i) differ += frame[i] != expected[i] ? 1 : 0;
  EXPECT_EQ(differ, 0);
  EXPECT_FALSE(other.GetTalkWindow()->IsBalloonVisible(1));
}

// On the CPU renderer a full-screen picture drawn opaquely and untransformed hides the layers
// under it; anything that could let one of them show through does not.
TEST_F(TalkSceneDrawTest, OnlyAnOpaqueScreenSizedPictureInPlaceCoversTheStage) {
  struct Case {
    const char* what;
    std::function<void(CTalkScene&)> change;
    bool covers;
  };
  const Case cases[] = {
      {"shown in place", [](CTalkScene&) {}, true},
      {"moved right", [](CTalkScene& s) { s.SetLayerPosition(100, 1, 0); }, false},
      {"moved left", [](CTalkScene& s) { s.SetLayerPosition(100, -1, 0); }, false},
      {"faded", [](CTalkScene& s) { s.SetLayerAlpha(100, 254); }, false},
      {"scaled", [](CTalkScene& s) { s.SetLayerScale(100, 2.0f, 2.0f, 0, 0); }, false},
      {"turned", [](CTalkScene& s) { s.SetLayerRotation(100, 64, 400, 300); }, false},
      {"hidden", [](CTalkScene& s) { s.HideLayerNow(100); }, false},
      {"appearing", [](CTalkScene& s) { s.SetLayerShowEffect(100, 1, 30); s.ShowLayer(100); }, false},
      {"a character", [](CTalkScene& s) { s.LoadLayerImageNow(100, "chr\\ch01_01.bmp"); s.ShowLayerNow(100); }, false},
  };
  for (const Case& c : cases) {
    CTalkScene scene(&host_->Game(), nullptr, false);
    scene.SetColorLayerNow(50, 0xFFFF0000u);
    scene.LoadLayerImageNow(100, "bg\\bg01.bmp");
    scene.ShowLayerNow(100);
    c.change(scene);
    scene.Update();
    CTalkCgLayer* layer = scene.GetCgManager()->GetLayer(100);
    ASSERT_NE(layer, nullptr) << c.what;
    EXPECT_EQ(layer->CoversScreen(), c.covers) << c.what;
    if (c.covers) {
      EXPECT_EQ(Count(DrawStage(scene), 0xFF0000u), 0) << "nothing of the fill shows";
    }
  }
}

// The CPU renderer shows a line where the Direct3D one does: the name and the revealed text
// white in the message window, nothing of them left at the top left of the screen.
TEST_F(TalkSceneDrawTest, ALinesNameAndTextAreDrawnWhiteInTheMessageWindow) {
  host_->Config().m_TextSpeed = 100;
  host_->Config().m_AutoMode = 0;
  scene_->ShowMessageWindow();
  scene_->ShowTalk(talkscenetest::Line("サフィラ", "今日からここで働くのね。"));
  for (int i = 0; i < 40; ++i) {
    host_->Game().UpdateInput();
    scene_->UpdateFrame();
  }
  const std::vector<uint32_t> pixels = DrawStage(*scene_);
  ASSERT_EQ(pixels.size(), 800u * 600u);
  // Near-white: a glyph's edges blend into the window.
  auto whiteIn = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y * 800 + x)];
        n += (p >> 16 & 0xFF) >= 0xE0 && (p >> 8 & 0xFF) >= 0xE0 && (p & 0xFF) >= 0xE0 ? 1 : 0;
      }
    return n;
  };
  EXPECT_GT(whiteIn(36, 438, 200, 462), 20) << "the name";
  EXPECT_GT(whiteIn(36, 464, 400, 490), 100) << "the text";
  EXPECT_EQ(whiteIn(0, 0, 120, 40), 0) << "no glyph at the top left";
}

}  // namespace
