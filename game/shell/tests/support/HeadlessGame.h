// The headless host: the real game object built on the test's own thread over no window and no
// device, so the scenario and week logic run in tests as plain objects. The CPU screen renderer
// draws into memory, the sound device is silent (every sound still runs its logic) and the
// sound channel table records each call. What a test reads and changes is the game's own
// state: settings, the current save data, the persistent main game screen with its play data and
// parameter block, the scene manager. Step runs the frame loop's update without a window:
// input snapshots, the channels' tick and the scene manager (queued scene commands, then the
// current scene); nothing is drawn or paced. Keys are set as the keyboard reads them.
//
//   testsupport::TempDir dir;                      // the game's folder: save\ goes there
//   CHeadlessGame host;
//   host.Params().Set(pkey::kMoney, 500);
//   host.Game().ChangeScene(OuterSceneType::kStartGame, kNoTransition);
//   host.Step(3);
//   EXPECT_EQ(host.CurrentScene(), ToSceneId(OuterSceneType::kMainGame));
//   host.Press(0x20);                              // decide, seen by the next Step
//   host.Step();
//   EXPECT_EQ(host.SoundCalls().back(), "Play 2 0 1 0 0");
//
// Screens that need their families' rows register them first, as the program does. One host at a
// time per thread (the game object registers itself as the thread's game host).
#pragma once

#include <string>
#include <vector>

#include "game/shell/GameMain.h"
#include "game/shell/tests/support/RecordingSoundChannels.h"

class CParamBlock;
class CPlayData;

class CHeadlessGame {
 public:
  CHeadlessGame();
  ~CHeadlessGame();
  CHeadlessGame(const CHeadlessGame&) = delete;
  CHeadlessGame& operator=(const CHeadlessGame&) = delete;

  CGameMain& Game() { return *m_Game; }
  CConfigData& Config() { return *m_Game->GetConfig(); }
  // The persistent main game screen's play data and the parameter block inside it.
  CPlayData& PlayData();
  CParamBlock& Params();
  CRecordingSoundChannels& Sounds() { return *m_Sounds; }
  const std::vector<std::string>& SoundCalls() const { return m_Sounds->Calls(); }

  // Frames of the loop's update.
  void Step(int frames = 1);
  // The current outer scene's number (INT_MAX for none).
  int CurrentScene() const;
  // A key down for the next Step and up again after it; Hold keeps it down until Release.
  void Press(int key);
  void Hold(int key);
  void Release(int key);
  // The wheel turned by notches for the next input update: above 0 away from the player (the
  // frame's wheel value then reads below 0), below 0 towards the player.
  void Wheel(int notches);

 private:
  std::unique_ptr<CGameMain> m_Game;
  CRecordingSoundChannels* m_Sounds = nullptr;
  std::vector<int> m_Tapped;
};
