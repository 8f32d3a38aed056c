// Real frames of the picture commands' stage on the software renderer of a game object over a
// window, read back at the sample script's named transitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/commands/tests/CommandTestSupport.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/talk/tests/TalkSceneTestSupport.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "tools/sample-data/lib/SamplePictureCommands.h"

namespace {

class PictureCommandDrawTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InitBlendTables();
    talkscenetest::WriteStage(dir_.Path());
    commandtest::WriteCommandSamples(dir_.Path());
    ReloadBackgroundTables();
    InstallScriptServices();
    ASSERT_TRUE(RegisterAdvCommands());
    host_ = std::make_unique<CHeadlessGame>();
    scene_ = std::make_unique<CTalkScene>(&host_->Game(), nullptr, false);
  }
  void TearDown() override {
    scene_.reset();
    host_.reset();
    GraphicsTest::TearDown();
  }

  void Frame() {
    host_->Game().UpdateInput();
    scene_->UpdateFrame();
  }
  // The pictures of the stage as they stand after the layers' next update, as 0x00RRGGBB.
  std::vector<uint32_t> DrawLayers() {
    scene_->GetCgManager()->Update();
    CScreenRenderer* renderer = host_->Game().GetRenderer();
    std::vector<uint32_t> pixels;
    if (renderer == nullptr || renderer->AsSoftware() == nullptr) return pixels;
    renderer->Clear(0xFF123456u);
    renderer->BeginScene();
    scene_->GetCgManager()->Draw();
    renderer->EndScene();
    CSurface* surface = renderer->AsSoftware()->GetScreen()->GetSurface();
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) pixels.push_back(surface->GetPixel(x, y) & 0xFFFFFFu);
    return pixels;
  }
  CConfigData& Config() { return host_->Config(); }

  std::unique_ptr<CHeadlessGame> host_;
  std::unique_ptr<CTalkScene> scene_;
};

// The stage drawn at the sample script's named transitions shows what the commands before
// each placed.
TEST_F(PictureCommandDrawTest, TheSampleScriptsStagesShowWhatItsCommandsPlaced) {
  Config().m_Effects = 0;  // every effect and transition at once
  ASSERT_TRUE(scene_->OpenScript(sampledata::kPictureCommandScript));
  std::map<std::string, std::vector<uint32_t>> stages;
  for (int frame = 0; frame < 500 && !scene_->IsScriptEnded(); ++frame) {
    Frame();
    for (const sampledata::NamedCommand& mark : sampledata::PictureCommandMarks())
      if (static_cast<uint32_t>(scene_->GetState().commandId) == mark.id && stages.count(mark.name) == 0)
        stages[mark.name] = DrawLayers();
  }
  ASSERT_EQ(stages.size(), sampledata::PictureCommandMarks().size());
  auto at = [&](const char* name, int x, int y) {
    const std::vector<uint32_t>& pixels = stages[name];
    return pixels.size() == 800u * 600u ? pixels[static_cast<size_t>(y * 800 + x)] : 0xDEADu;
  };
  auto count = [&](const char* name, uint32_t colour) {
    return std::count(stages[name].begin(), stages[name].end(), colour);
  };
  // Where the pictures stand is the layers' business (the CPU renderer draws every layer at the
  // top left); what each stage holds is the commands'.
  EXPECT_EQ(count("colour", 0x282850u), 800 * 600);
  EXPECT_GT(at("backdrop", 10, 10) >> 16, 0xC0u) << "the evening sky";
  EXPECT_NE(at("characters", 150, 400), at("inside", 150, 400)) << "another character on another background";
  EXPECT_GT(count("free pictures", 0x604020u), 3000) << "the card's frame";
  EXPECT_GT(count("free pictures", 0xE04040u), 1000) << "the strip's first frame";
  EXPECT_LT(count("transformed", 0x604020u), 100) << "the card half transparent";
  EXPECT_EQ(count("cleared", 0u), 800 * 600);
}

}  // namespace
