// The start-up chain: the logo and notice rules on input and frame counts, the logo's voice.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/screens/title/LogoScene.h"
#include "game/screens/title/TitleScreens.h"
#include "game/screens/title/tests/TitleGame.h"
#include "game/shell/GameMain.h"
#include "game/shell/tests/support/GameHarness.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/PakWriter.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace {

using gametest::Frame;

constexpr int kSpace = 0x20;

constexpr int kNoPress = -1;
// The frame in which a scene is entered is not one of its counted frames.
constexpr int kEnteringFrame = 1;

// Enters a scene without a transition and answers the frames it stayed current, pressing
// Space on every other frame from pressFrom on (a press and a release each time).
int FramesUntilLeft(CGameMain& game, OuterSceneType type, int pressFrom, int limit = 1000) {
  game.ChangeScene(type, kNoTransition);
  int frames = 0;
  while (frames < limit) {
    if (pressFrom != kNoPress && frames >= pressFrom) gametest::InjectKey(game, kSpace, (frames - pressFrom) % 2 == 0);
    Frame(game);
    if (game.GetSceneManager()->GetCurrentSceneId() != ToSceneId(type)) break;
    ++frames;
  }
  gametest::InjectKey(game, kSpace, false);  // nothing held into the next run
  return frames;
}

TEST(NoticeScene, TheFirstRunStays401FramesWhateverTheInputAndMarksItselfSeen) {
  testsupport::TempDir dir;
  int firstRun = 0, laterRun = 0, laterIdle = 0;
  uint8_t seenAfter = 0;
  RunWithTitleScreens([&](CGameMain& game) {
    CConfigData* config = game.GetConfig();
    config->m_NoticeSeen = 0;
    firstRun = FramesUntilLeft(game, OuterSceneType::kNotice, 0);
    seenAfter = config->m_NoticeSeen;
    game.GetSceneManager()->Reset();
    laterRun = FramesUntilLeft(game, OuterSceneType::kNotice, 5);
    game.GetSceneManager()->Reset();
    laterIdle = FramesUntilLeft(game, OuterSceneType::kNotice, kNoPress);
    config->SetAutoSave(false);
  });
  // The change asked for in the 401st counted frame runs at the next update.
  EXPECT_EQ(firstRun, kEnteringFrame + 401);
  EXPECT_EQ(seenAfter, 1);
  EXPECT_EQ(laterRun, 6) << "a later run leaves on the first press";
  EXPECT_EQ(laterIdle, kEnteringFrame + 401) << "and without input after the same time";
}

TEST(LogoScene, InputDuringTheEnteringTransitionIsIgnored) {
  testsupport::TempDir dir;
  bool stayedThroughTransition = false;
  int afterTransition = -1;
  RunWithTitleScreens([&](CGameMain& game) {
    game.ChangeScene(OuterSceneType::kLogo, kStartupZoom);
    Frame(game);
    int frames = 0;
    while (game.IsSceneBusy() && frames < 200) {
      gametest::InjectKey(game, kSpace, frames % 2 == 0);
      Frame(game);
      ++frames;
    }
    gametest::InjectKey(game, kSpace, false);
    Frame(game);
    stayedThroughTransition = frames > 30 && game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kLogo);
    afterTransition = 0;
    while (game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kLogo) && afterTransition < 300) {
      gametest::InjectKey(game, kSpace, afterTransition % 2 == 0);
      Frame(game);
      ++afterTransition;
    }
  });
  EXPECT_TRUE(stayedThroughTransition);
  EXPECT_LE(afterTransition, 2) << "the first press after the transition leaves";
}

TEST(LogoScene, LeavesOnItsOwnAfter200Frames) {
  testsupport::TempDir dir;
  int frames = 0;
  RunWithTitleScreens([&](CGameMain& game) { frames = FramesUntilLeft(game, OuterSceneType::kLogo, kNoPress); });
  EXPECT_EQ(frames, kEnteringFrame + 201);
}

TEST(LogoScene, AVoiceSwitchTurnedOffGivesASilentLogo) {
  testsupport::TempDir dir;
  std::string voice = sampledata::OggBytes(sampledata::MakeVoice(22050, 1.0));
  for (const CLogoScene::Voice& v : CLogoScene::kVoices) {
    std::string host = v.file;
    host[host.find('\\')] = '/';
    mkdir(dir.File("voice").c_str(), 0700);
    ASSERT_TRUE(sampledata::WriteHostFile(dir.File(host), voice));
  }
  std::vector<bool> playing;
  RunWithTitleScreens([&](CGameMain& game) {
    CConfigData* config = game.GetConfig();
    for (int roll = 0; roll < 7; ++roll) {
      config->m_VoiceOn[CLogoScene::kVoices[roll].switchIndex] = roll % 2;
      CLogoScene::PlayVoice(&game, roll);
      playing.push_back(game.GetSoundChannels()->IsPlaying(2, 0));
      game.GetSoundChannels()->Close(2, 0);
    }
    config->SetAutoSave(false);
  });
  EXPECT_EQ(playing, (std::vector<bool>{false, true, false, true, false, true, false}));
}

}  // namespace
