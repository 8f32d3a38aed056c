// The letter playback test as the program wires it: each row's script plays in the persistent
// main game screen's talk scene, which the test steps every frame and draws while a script plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/screens/OuterScreens.h"
#include "game/screens/developer/LetterTestScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/main/WeekMainScreen.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

// What a draw step leaves on the CPU renderer's screen, as 0x00RRGGBB.
template <class DrawStep>
std::vector<uint32_t> Drawn(CGameMain& game, DrawStep draw) {
  std::vector<uint32_t> pixels;
  CScreenRenderer* renderer = game.GetRenderer();
  if (renderer == nullptr || renderer->AsSoftware() == nullptr) return pixels;
  renderer->Clear(0xFF123456u);
  renderer->BeginScene();
  draw();
  renderer->EndScene();
  auto* surface = renderer->AsSoftware()->GetScreen()->GetSurface();
  for (int y = 0; y < 600; y += 3)
    for (int x = 0; x < 800; x += 3) pixels.push_back(surface->GetPixel(x, y) & 0xFFFFFFu);
  return pixels;
}

// A window and its graphics handle on the thread, so that pictures draw on the CPU renderer.
class LetterTestStage : public graphicstest::GraphicsTest {};

TEST_F(LetterTestStage, EachRowsScriptPlaysInTheMainScreensTalkSceneWhichItDrawsMeanwhile) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  // Two rows over the story's first event, whose two lines wait for the player.
  std::ofstream("cfg/letter.csv", std::ios::binary)
      << "scr\\category_000\\sc_000_002.txt," << sampledata::kSampleBackgrounds[0] << ",lt_000\r\n"
      << "scr\\category_000\\sc_000_002.txt,,\r\n";
  InitBlendTables();
  InstallScriptServices();
  ASSERT_TRUE(RegisterAdvCommands());
  InstallMainGameScreen();
  RegisterOuterScreens();
  {
    CHeadlessGame host;
    CGameMain& game = host.Game();
    CTalkScene* talk = PersistentTalkScene(&game);
    ASSERT_NE(talk, nullptr);
    game.ChangeScene(OuterSceneType::kLetterTest, kNoTransition);
    host.Step(2);
    auto* test = dynamic_cast<CLetterTestScene*>(game.GetSceneManager()->GetCurrentScene());
    ASSERT_NE(test, nullptr);
    ASSERT_EQ(test->GetRows().size(), 2u);
    ASSERT_EQ(test->GetState(), CLetterTestScene::kWaitInput);
    // A stage of its own colour, which the row's black screen and picture hide.
    talk->SetColorLayerNow(300, 0xFF40A060u);
    talk->ShowLayerNow(300);
    const std::vector<uint32_t> row = Drawn(game, [&] { test->Draw(); });
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(std::count(row.begin(), row.end(), 0x40A060u), 0) << "the row's picture, not the stage";

    host.Press(0x20);
    host.Step();
    ASSERT_EQ(test->GetState(), CLetterTestScene::kPlaying);
    EXPECT_EQ(talk->GetScriptName(), test->GetRows()[0].script);
    EXPECT_FALSE(talk->IsScriptEnded());
    host.Step(30);
    EXPECT_EQ(test->GetState(), CLetterTestScene::kPlaying) << "its lines wait for the player";
    const std::vector<uint32_t> playing = Drawn(game, [&] { test->Draw(); });
    EXPECT_EQ(playing, Drawn(game, [&] { talk->Draw(); }));
    EXPECT_NE(playing, row) << "the talk scene's stage, not the row's screen";

    int frames = 0;
    while (test->GetRowIndex() == 0 && frames++ < 1000) {
      host.Press(0x20);
      host.Step(2);
    }
    EXPECT_EQ(test->GetRowIndex(), 1) << "the script ended and the next row came";
    EXPECT_TRUE(talk->IsScriptEnded());
    game.GetConfig()->SetAutoSave(false);
  }
  CLetterTestScene::SetScriptPlayerMaker(nullptr);
  CMainGameScreen::SetScreenMaker(nullptr);
}

}  // namespace
