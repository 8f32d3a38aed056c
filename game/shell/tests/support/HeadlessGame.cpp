/*
 * Builds a game object without Direct3D and steps its update by hand, with key and wheel input put
 * in directly. The constructor hands the game a recording sound table and keeps a plain pointer to
 * it, so the calls can be read back while the game uses it. Pressed keys wait in a list that the
 * next stepped frame empties.
 */
#include "game/shell/tests/support/HeadlessGame.h"

#include "engine/scene/SceneManager.h"
#include "game/shell/MainGameScreen.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

CHeadlessGame::CHeadlessGame() {
  platform::testing::ResetInputState();
  auto sounds = std::make_unique<CRecordingSoundChannels>();
  // Taken before the move below, which leaves the local pointer empty.
  m_Sounds = sounds.get();
  GameDevices devices;
  devices.direct3D = false;
  devices.soundChannels = std::move(sounds);
  m_Game = std::make_unique<CGameMain>(std::move(devices));
  m_Game->UpdateInput();
}

CHeadlessGame::~CHeadlessGame() {
  // Every scene goes before the game object, which writes its saves as the program does at exit.
  m_Game->GetSceneManager()->Reset();
  m_Game.reset();
  platform::testing::ResetInputState();
}

CPlayData& CHeadlessGame::PlayData() { return *m_Game->GetMainGameScreen()->GetPlayData(); }

CParamBlock& CHeadlessGame::Params() { return PlayData().GetParams(); }

void CHeadlessGame::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    m_Game->UpdateInput();
    m_Game->GetSoundChannels()->Update();
    m_Game->GetSceneManager()->Update();
    // Let go after the first frame's update: with Step(3) a pressed key reads down in frame one
    // and up in the other two.
    for (int key : m_Tapped) platform::testing::SetKeyState(key, false);
    m_Tapped.clear();
  }
}

int CHeadlessGame::CurrentScene() const { return m_Game->GetSceneManager()->GetCurrentSceneId(); }

void CHeadlessGame::Press(int key) {
  platform::testing::SetKeyState(key, true);
  m_Tapped.push_back(key);
}

void CHeadlessGame::Hold(int key) { platform::testing::SetKeyState(key, true); }

void CHeadlessGame::Release(int key) { platform::testing::SetKeyState(key, false); }

void CHeadlessGame::Wheel(int notches) {
  // One notch is 120. The cast through int16_t keeps the sign, so -1 gives 0xFF88 in the high word
  // of the message parameter.
  const auto delta = static_cast<uint16_t>(static_cast<int16_t>(120 * notches));
  m_Game->GetMouse().DeliverMessage(WM_MOUSEWHEEL, static_cast<WPARAM>(delta) << 16, 0);
}
