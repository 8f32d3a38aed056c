// The developer screens on the headless host: the transition sample's choice and label, the
// text sample's pages and the letter test's rows, with and without cfg\letter.csv.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/screens/developer/BalloonSampleScene.h"
#include "game/screens/developer/DeveloperScreens.h"
#include "game/screens/developer/EffectSampleScene.h"
#include "game/screens/developer/LetterTestScene.h"
#include "game/screens/developer/TextSampleScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "tests/support/TempDir.h"

namespace {

// These repeat the codes the scenes read, so a change there needs the same change here.
constexpr int kKeyLeft = 0x25, kKeyRight = 0x27, kKeyDown = 0x28;

// Registers the developer rows, asks for the scene and steps twice, after which the scene has
// started and been updated. A current scene of another type makes the cast return null, which is
// why the tests assert on the pointer before using it.
template <class Scene>
Scene* Enter(CHeadlessGame& host, OuterSceneType type) {
  COuterSceneTable::Add(DeveloperScreenRows());
  host.Game().ChangeScene(type, kNoTransition);
  host.Step(2);
  return dynamic_cast<Scene*>(host.Game().GetSceneManager()->GetCurrentScene());
}

// Two steps follow the press, so the scene has handled the key before the test looks. The second
// step may already move the scene on, which the expected values have to allow for.
void Key(CHeadlessGame& host, int key) {
  host.Press(key);
  host.Step(2);
}

TEST(EffectSample, LeftAndRightWrapAndNameTheTransition) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  auto* sample = Enter<CEffectSampleScene>(host, OuterSceneType::kEffectSample);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->GetLabelText(), "00:Trans_None");
  Key(host, kKeyLeft);
  EXPECT_EQ(sample->GetTransitionId(), 53);
  EXPECT_EQ(sample->GetLabelText(), "53:Trans_Zoom3");
  // The update that sees the key sets the progress to 0, and one more update may add 12 before the
  // test reads it.
  EXPECT_LE(sample->GetProgress(), 12) << "the change restarts the transition";
  Key(host, kKeyRight);
  EXPECT_EQ(sample->GetTransitionId(), 0);
  Key(host, kKeyRight);
  EXPECT_EQ(sample->GetLabelText(), "01:Trans_Fade");
  Key(host, kKeyDown);
  EXPECT_EQ(sample->GetSampleEffect(), 1);
  EXPECT_EQ(CEffectSampleScene::Label(2), "02:Trans_BitmapFade");
  EXPECT_EQ(CEffectSampleScene::Label(38), "38:Trans_Blur1");
}

TEST(TextSample, PagesShowTenEffectsAndLeftStopsAtTheFirst) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  auto* sample = Enter<CTextSampleScene>(host, OuterSceneType::kTextSample);
  ASSERT_NE(sample, nullptr);
  // The number is padded to two places, hence the space before 0 here and none before 10 below.
  EXPECT_EQ(sample->GetLineText(0), "表示エフェクト 0番なんだかんねっ!!");
  Key(host, kKeyLeft);
  EXPECT_EQ(sample->GetPage(), 0);
  Key(host, kKeyRight);
  EXPECT_EQ(sample->GetPage(), 1);
  EXPECT_EQ(sample->GetLineText(0), "表示エフェクト10番なんだかんねっ!!");
  EXPECT_EQ(sample->GetLineText(9), "表示エフェクト19番なんだかんねっ!!");
}

TEST(BalloonSample, PagesGiveEachBalloonItsFrameAndEffects) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  auto* sample = Enter<CBalloonSampleScene>(host, OuterSceneType::kBalloonSample);
  ASSERT_NE(sample, nullptr);
  // Page 0 covers n from 0 to 3 and page 2 covers 8 to 11. On page 2 the frames are 8, 0, 1 and 2,
  // so the wrap at nine frames is tested too.
  for (int page : {0, 2}) {
    while (sample->GetPage() < page) Key(host, kKeyRight);
    for (int i = 0; i < CBalloonSampleScene::kBalloons; ++i) {
      const int n = 4 * page + i;
      EXPECT_EQ(sample->GetBalloon(i).GetFrameIndex(), n % 9) << page << " " << i;
      EXPECT_TRUE(sample->GetBalloon(i).IsVisible()) << page << " " << i;
      EXPECT_EQ(sample->GetBalloon(i).GetTextSprite().GetAppearEffect(), 1) << "one reveal for every balloon";
    }
  }
  Key(host, kKeyLeft);
  EXPECT_EQ(sample->GetPage(), 1);
}

TEST(LetterTest, WithoutTheTableItFinishesAtOnceAndKeepsTheReplayFlag) {
  // The test relies on this directory holding no cfg\letter.csv: ReadRows then returns no rows,
  // and the first update goes straight from showing to finished.
  testsupport::TempDir dir;
  CHeadlessGame host;
  auto* test = Enter<CLetterTestScene>(host, OuterSceneType::kLetterTest);
  ASSERT_NE(test, nullptr);
  EXPECT_TRUE(test->GetRows().empty());
  EXPECT_EQ(test->GetState(), CLetterTestScene::kFinished);
  // Start sets the flag before any row is looked at, so an empty table does not prevent it.
  EXPECT_TRUE(host.Game().IsReplaying());
}

TEST(LetterTest, EachRowWaitsForInputThenPlaysItsScript) {
  testsupport::TempDir dir;
  std::filesystem::create_directories("cfg");
  // The blank line between the two rows must not become a row, so two are expected from three
  // lines.
  std::ofstream("cfg/letter.csv", std::ios::binary) << "scr\\letter01.txt,obj\\l001.bmp,na5_0000\r\n\r\n"
                                                       "scr\\letter02.txt,obj\\l002.bmp,na5_0002\r\n";
  EXPECT_EQ(CLetterTestScene::ReadRows("cfg\\letter.csv").size(), 2u);
  CHeadlessGame host;
  // The capture has to exist before the scene is entered, because the first row's line is printed
  // while Enter steps the game.
  LogCapture log;
  auto* test = Enter<CLetterTestScene>(host, OuterSceneType::kLetterTest);
  ASSERT_NE(test, nullptr);
  ASSERT_EQ(test->GetRows().size(), 2u);
  EXPECT_EQ(test->GetRows()[1].voice, "voice\\na5_0002.ogg");
  EXPECT_EQ(test->GetState(), CLetterTestScene::kWaitInput);
  bool voiced = false;
  // The call sought has the same arguments as the scene's Play call for a row's voice.
  for (const std::string& call : host.SoundCalls())
    if (call == "Play 2 0 1 0 0") voiced = true;
  EXPECT_TRUE(voiced);
  bool printed = false;
  for (const std::string& line : log.lines)
    if (line == "[Script] scr\\letter01.txt : [BMP] obj\\l001.bmp : [Voice] voice\\na5_0000.ogg") printed = true;
  EXPECT_TRUE(printed);
  host.Step(5);
  EXPECT_EQ(test->GetRowIndex(), 0) << "the row waits";
  // The first step ends the wait and the second finds no player, so the index is already 1 while
  // the second row has not been shown. That takes the further step below.
  Key(host, 0x20);
  EXPECT_EQ(test->GetRowIndex(), 1) << "no script player: the script counts as ended";
  host.Step();
  EXPECT_EQ(test->GetState(), CLetterTestScene::kWaitInput) << "the second row shown";
  Key(host, 0x20);
  // The index is now 2, past the last row, so the next update finds nothing to show and finishes
  // the test.
  host.Step(3);
  EXPECT_EQ(test->GetState(), CLetterTestScene::kFinished);
}

}  // namespace
