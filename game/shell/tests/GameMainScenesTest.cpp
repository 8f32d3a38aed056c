// The game object's services on a real application thread: input edges, the sound levels the
// settings give, the menu backdrop's lifetime, a minimised window's frames and the saves at exit.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/tests/support/GameHarness.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/PakWriter.h"
#include "tools/sample-data/lib/SampleScreens.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "game/shell/ui/MenuBackdrop.h"

namespace {

using gametest::RunWithGame;

struct InputFrame {
  const char* what;
  int key;
  bool down;
  bool decide, cancel;
};

TEST(GameMainInput, SpaceDecidesEnterAndEscapeCancelAndAHeldKeyDoesNeither) {
  testsupport::TempDir dir;
  const std::vector<InputFrame> frames = {
      {"Space goes down", 0x20, true, true, false},
      {"Space still held", 0, false, false, false},
      {"Space released", 0x20, false, false, false},
      {"Enter goes down", 0x0D, true, false, true},
      {"Enter still held", 0, false, false, false},
      {"Enter released", 0x0D, false, false, false},
      {"Escape goes down", 0x1B, true, false, true},
      {"Escape still held", 0, false, false, false},
  };
  std::vector<std::pair<bool, bool>> seen;
  RunWithGame([&](CGameMain& game) {
    platform::testing::ResetInputState();
    game.UpdateInput();
    game.UpdateInput();
    for (const InputFrame& f : frames) {
      if (f.key != 0) platform::testing::InjectKey(game.GetHWnd(), f.key, f.down);
      game.IsRunning();  // the pump delivers the key
      game.UpdateInput();
      seen.emplace_back(game.IsDecidePressed(), game.IsCancelPressed());
    }
  });
  ASSERT_EQ(seen.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(seen[i].first, frames[i].decide) << frames[i].what;
    EXPECT_EQ(seen[i].second, frames[i].cancel) << frames[i].what;
  }
}

TEST(GameMainConfig, DefaultSettingsGiveTheSoundLevelsAndMasterVolumes) {
  testsupport::TempDir dir;
  // Levels read back only from open sounds.
  ASSERT_TRUE(sampledata::WriteHostFile(dir.File("tone.wav"), sampledata::WaveBytes(sampledata::MakeTone(22050, 1, 0.2, 440.0))));
  std::vector<int> levels;
  std::vector<int> masters;
  RunWithGame([&](CGameMain& game) {
    std::vector<CSoundFade*> sounds = {&game.m_DecideSound, &game.m_SelectSound,    &game.m_CancelSound,
                                       &game.m_ExtraSound,  &game.m_MusicRoomSound, &game.m_TitleSound1,
                                       &game.m_TitleSound2};
    for (CSoundFade* sound : sounds) sound->Open("tone.wav");
    game.m_VoicePlaylist.Open("tone.wav");
    EXPECT_EQ(game.GetConfig()->m_SeVolume, 100);
    EXPECT_EQ(game.GetConfig()->m_BgmVolume, 80);
    EXPECT_EQ(game.GetConfig()->m_VoiceVolume, 80);
    game.ApplyConfig();
    for (CSoundFade* sound : sounds) levels.push_back(sound->GetVolumeLevel());
    levels.push_back(game.m_VoicePlaylist.GetVolumeLevel());
    for (int group = 0; group < 3; ++group) masters.push_back(game.GetSoundChannels()->GetMasterVolume(group));
  });
  EXPECT_EQ(levels, (std::vector<int>{500, 500, 500, 500, 800, 300, 200, 800}))
      << "decide, select, cancel, extra, music room, two title ambiences, voice playlist";
  EXPECT_EQ(masters, (std::vector<int>{80, 100, 80}));
}

TEST(GameMainConfig, OddVolumesAreTruncatedBeforeTheyBecomeLevels) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteHostFile(dir.File("tone.wav"), sampledata::WaveBytes(sampledata::MakeTone(22050, 1, 0.2, 440.0))));
  std::vector<int> levels;
  RunWithGame([&](CGameMain& game) {
    for (CSoundFade* sound : {&game.m_DecideSound, &game.m_TitleSound1, &game.m_TitleSound2}) sound->Open("tone.wav");
    game.GetConfig()->m_SeVolume = 33;
    game.ApplyConfig();
    for (CSoundFade* sound : {&game.m_DecideSound, &game.m_TitleSound1, &game.m_TitleSound2})
      levels.push_back(sound->GetVolumeLevel());
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(levels, (std::vector<int>{160, 90, 60}));
}

// The player's maximise (or the manager's full screen) handled by the window between two frames:
// settings applied before the next frame, as the options screen applies them when it opens, follow
// the new mode instead of undoing it.
TEST(GameMainConfig, AModeTheWindowTookBetweenFramesIsFollowedNotUndone) {
  testsupport::TempDir dir;
  bool maximised = false, fullAfterApply = false;
  int stored = -1;
  RunWithGame([&](CGameMain& game) {
    game.RunFrame();  // the setting follows the window: a window
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    maximised = game.IsFullScreen();
    game.ApplyConfig();
    fullAfterApply = game.IsFullScreen();
    stored = game.GetConfig()->m_ScreenMode;
    game.SetFullScreen(0);
    game.GetConfig()->SetAutoSave(false);
  });
  ASSERT_TRUE(maximised) << "the maximise gave no full screen";
  EXPECT_TRUE(fullAfterApply) << "the settings took the window out of full screen";
  EXPECT_NE(stored, 0);
}

TEST(GameMainBackdrop, UnloadedOnTheFirstIdleFrameWithoutUsersAndLoadedAgainOnDemand) {
  testsupport::TempDir dir;
  sampledata::SampleDataWriter writer(dir.Path());
  sampledata::AddScreenPictures(writer);
  ASSERT_TRUE(writer.Write());
  std::vector<bool> loaded;
  RunWithGame([&](CGameMain& game) {
    CMenuBackdrop* backdrop = game.GetMenuBackdrop();
    loaded.push_back(game.AcquireMenuBackdrop(true, false));
    EXPECT_TRUE(backdrop->GetFirstSwitch());
    EXPECT_FALSE(backdrop->AreBandsShown());
    game.RunFrame();
    loaded.push_back(backdrop->IsLoaded());  // in use
    game.ReleaseMenuBackdrop();
    game.ChangeScene(OuterSceneType::kStartGame, kFade30);  // a change in progress keeps it
    game.RunFrame();
    loaded.push_back(backdrop->IsLoaded());
    for (int i = 0; i < 60 && game.IsSceneBusy(); ++i) game.RunFrame();
    game.RunFrame();
    loaded.push_back(backdrop->IsLoaded());
    loaded.push_back(game.AcquireMenuBackdrop(false, true));
    EXPECT_FALSE(backdrop->GetFirstSwitch());
    EXPECT_TRUE(backdrop->AreBandsShown());
    game.ReleaseMenuBackdrop();
    game.GetSceneManager()->Reset();
  });
  EXPECT_EQ(loaded, (std::vector<bool>{true, true, true, false, true}));
}

TEST(GameMainFrame, AMinimisedWindowGetsNoSceneUpdateSoQueuedChangesWait) {
  testsupport::TempDir dir;
  int whileMinimised = 0, afterRestore = 0;
  uint64_t presentedWhileMinimised = 0;
  bool presentedAgain = false;
  RunWithGame([&](CGameMain& game) {
    platform::testing::InjectMinimize(game.GetHWnd());
    game.IsRunning();
    game.ChangeScene(OuterSceneType::kStartGame, kNoTransition);
    const uint64_t before = platform::GetLastPresentedFrame().serial;
    for (int i = 0; i < 3; ++i) game.RunFrame();
    presentedWhileMinimised = platform::GetLastPresentedFrame().serial - before;
    whileMinimised = game.GetSceneManager()->GetCurrentSceneId();
    platform::testing::InjectRestore(game.GetHWnd());
    game.IsRunning();
    game.RunFrame();
    afterRestore = game.GetSceneManager()->GetCurrentSceneId();
    // The frame timer may skip a late frame's drawing: a few frames bring one.
    for (int i = 0; i < 30 && !presentedAgain; ++i) {
      presentedAgain = platform::GetLastPresentedFrame().serial != before;
      if (!presentedAgain) game.RunFrame();
    }
    game.GetSceneManager()->Reset();
  });
  EXPECT_EQ(whileMinimised, INT_MAX) << "the change still waits in the queue";
  EXPECT_EQ(presentedWhileMinimised, 0u) << "no frame is drawn for a minimised window";
  EXPECT_EQ(afterRestore, ToSceneId(OuterSceneType::kStartGame));
  EXPECT_TRUE(presentedAgain) << "drawing comes back with the window";
}

// A change that names no transition runs the one of the type's row: the new game's 120 frames.
TEST(GameMainScenes, ACommandWithoutATransitionTakesTheRowsOwn) {
  testsupport::TempDir dir;
  int busyFrames = 0;
  RunWithGame([&](CGameMain& game) {
    game.ChangeScene(OuterSceneType::kStartGame);
    gametest::Frame(game);
    while (game.IsSceneBusy() && busyFrames < 400) {
      gametest::Frame(game);
      ++busyFrames;
    }
  });
  EXPECT_GT(busyFrames, 100);
  EXPECT_LE(busyFrames, 121);
}

// The stored screen mode is what the player last chose: full screen left through the window
// manager is a window again, and a full-screen window that is only minimised is still full
// screen.
TEST(GameMainConfig, TheStoredScreenModeIsWhatThePlayerLastChose) {
  testsupport::TempDir dir;
  std::vector<int> modes;
  RunWithGame([&](CGameMain& game) {
    auto frame = [&] {
      game.IsRunning();
      game.RunFrame();
      modes.push_back(game.GetConfig()->m_ScreenMode);
    };
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    frame();
    platform::testing::InjectLeaveFullScreen(game.GetHWnd());
    frame();
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    frame();
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    frame();
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    frame();
    SendMessageA(game.GetHWnd(), WM_SYSCOMMAND, SC_RESTORE, 0);
    frame();
    game.GetConfig()->SetAutoSave(false);
  });
  EXPECT_EQ(modes, (std::vector<int>{32, 0, 32, 32, 32, 0}));
}

// Sounds still fading in when the game ends are closed before the sound device goes, so the
// fade's ticks on the timer thread never reach a deleted sound (AddressSanitizer watches).
TEST(GameMainExit, SoundsStillFadingAtExitAreClosedBeforeTheirDevice) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("long.ogg", sampledata::OggBytes(sampledata::MakeTone(22050, 1, 6.0, 220.0, 0.2)));
  for (int run = 0; run < 3; ++run) {
    RunWithGame([&](CGameMain& game) {
      for (CSoundFade* sound : {&game.m_TitleSound1, &game.m_TitleSound2, &game.m_MusicRoomSound}) {
        ASSERT_TRUE(sound->Open("long.ogg"));
        sound->PlayFadeIn(0, 5000, 0);
      }
      game.RunFrame();
      game.GetConfig()->SetAutoSave(false);
    });
  }
}

TEST(GameMainExit, TheSuspendedGameAndTheSettingsAreWrittenAtExit) {
  testsupport::TempDir dir;
  RunWithGame([&](CGameMain& game) {
    game.GetConfig()->m_TextSpeed = 77;
    game.GetMainGameScreen()->GetPlayData()->innerScene = 5;
    game.AddMainScreenUser();  // a game screen is in use
  });
  CConfigData config;
  config.SetAutoSave(false);
  EXPECT_EQ(config.m_TextSpeed, 77);
  CSaveData save;
  ASSERT_TRUE(save.Load(kSuspendSavePath));
  EXPECT_EQ(save.GetPlayData()->innerScene, 5);
  EXPECT_EQ(save.m_HasGame, 1) << "a screen in use marks the save as holding a game";
}

}  // namespace

namespace {

// Music heard anywhere (a screen's own music, a script's, a restored game's) opens its track in
// the music room; the table is matched by its path whatever the letter case.
TEST(GameMainMusic, EveryStartOfMusicMarksItsTrackHeard) {
  struct Case {
    const char* what;
    int group;
    std::string file;
    bool list, play;
    int track;  // heard afterwards, or -1: none
  } cases[] = {
      {"music started", 0, "bgm\\bgm_005.ogg", false, true, 4},
      {"another case of letters", 0, "BGM\\Bgm_006.OGG", false, true, 5},
      {"the last track's odd name", 0, "bgm\\Pelotrin_Full_Vo Off.ogg", false, true, 18},
      {"a music list", 0, "bgm\\bgm_008.ogg", true, true, 7},
      {"opened but never started", 0, "bgm\\bgm_009.ogg", false, false, -1},
      {"not music", 1, "bgm\\bgm_010.ogg", false, true, -1},
      {"no track of the room", 0, "bgm\\bgm_099.ogg", false, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    CHeadlessGame host;
    CSoundChannels* channels = host.Game().GetSoundChannels();
    if (c.list) {
      channels->ClearGroupPlaylists(c.group);
      channels->AddGroupPlaylist(c.group, 1, &c.file, false);
      channels->OpenList(c.group, 2, 0);
    } else {
      channels->OpenFile(c.group, 2, c.file);
    }
    if (c.play) channels->Play(c.group, 2, 0, 0, 0);
    std::vector<int> heard;
    const CConfigData& config = *host.Game().GetConfig();
    for (int t = 0; t < CConfigData::kBgmTableSize; ++t)
      if (config.m_BgmHeard[t] != 0) heard.push_back(t);
    EXPECT_EQ(heard, c.track < 0 ? std::vector<int>{} : std::vector<int>{c.track});
    host.Game().GetConfig()->SetAutoSave(false);
  }
}

}  // namespace
