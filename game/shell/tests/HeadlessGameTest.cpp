// The headless host itself: the game's state as plain objects, sound calls written down, keys
// as the game reads them, and the saves written when it goes, all without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "tests/support/TempDir.h"

namespace {

TEST(HeadlessGame, SoundCallsAreWrittenDownInOrderWithoutTheTablesOwn) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  host.Game().ApplyConfig();
  CSoundChannels* channels = host.Game().GetSoundChannels();
  channels->OpenFile(2, 0, "voice\\lu5_0000.ogg");  // no such file: the call is still the game's
  channels->Play(2, 0, 1, 0, 0);
  channels->CloseAll();
  EXPECT_EQ(host.SoundCalls(),
            (std::vector<std::string>{"SetMasterVolume 0 80", "SetMasterVolume 1 100", "SetMasterVolume 2 80",
                                      "OpenFile 2 0 voice\\lu5_0000.ogg", "Play 2 0 1 0 0", "CloseAll"}));
}

TEST(HeadlessGame, APressedKeyIsAnEdgeForOneStepAndAHeldOneIsNone) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  std::vector<bool> decide, cancel;
  auto step = [&] {
    host.Step();
    decide.push_back(host.Game().IsDecidePressed());
    cancel.push_back(host.Game().IsCancelPressed());
  };
  host.Press(0x20);
  step();
  step();
  host.Hold(0x1B);
  step();
  step();
  host.Release(0x1B);
  step();
  EXPECT_EQ(decide, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(cancel, (std::vector<bool>{false, false, true, false, false}));
}

TEST(HeadlessGame, ThePlayDataIsTheGamesAndGoesIntoTheSuspendedGameAtExit) {
  testsupport::TempDir dir;
  {
    CHeadlessGame host;
    host.Params().Set(pkey::kMoney, 500);
    host.PlayData().innerScene = 3;
    EXPECT_EQ(host.Game().GetMainGameScreen()->GetPlayData()->GetParams().m_Money, 500);
    host.Game().AddMainScreenUser();  // a game screen is in use
  }
  CSaveData save;
  ASSERT_TRUE(save.Load(kSuspendSavePath));
  EXPECT_EQ(save.GetPlayData()->GetParams().Get(pkey::kMoney), 500);
  EXPECT_EQ(save.GetPlayData()->innerScene, 3);
}

}  // namespace
