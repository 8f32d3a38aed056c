// The player's controls of the talk scene: the message window's buttons kept in line with the
// game, the hint panel, and leaving the game from a talk.
#include "engine/foundation/scene/SceneManager.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"

namespace {

// Each button is touched only when its state differs, so its own flashing is not restarted.
void SetOn(CFlashImageButton* button, bool on) {
  if (button == nullptr || (!button->IsDisabled() && button->IsOn() == on)) return;
  if (on)
    button->TurnOn();
  else
    button->TurnOff();
}

void SetEnabled(CFlashImageButton* button, bool enabled) {
  if (button == nullptr || button->IsDisabled() == !enabled) return;
  if (enabled)
    button->TurnOff();
  else
    button->Disable();
}

}  // namespace

bool CTalkScene::HandleInput() { return false; }

void CTalkScene::RefreshButtons() {
  CTalkWindow& talk = *m_TalkWindow;
  CConfigData* config = _Config();
  SetOn(talk.GetButton(2), m_State.forcedSkip != 0);
  SetOn(talk.GetButton(3), config->m_AutoMode != 0);
  SetEnabled(talk.GetButton(4), (talk.IsWindowShown() && !talk.IsWindowSliding()) || talk.IsAnyBalloonVisible());
  SetEnabled(talk.GetButton(5), CanReplayVoice());
  SetEnabled(talk.GetButton(12), talk.HasOlderLogRecord());
  SetEnabled(talk.GetButton(13), talk.CanLogGoNewer() || talk.IsLogOpen());
  if (m_State.hintSuppressed != 0) {
    SetEnabled(talk.GetButton(16), false);
  } else {
    SetEnabled(talk.GetButton(14), true);
    SetEnabled(talk.GetButton(15), true);
    if (!m_HintPanel.HasPicture())
      SetEnabled(talk.GetButton(16), false);
    else
      SetOn(talk.GetButton(16), m_HintPanel.IsOpen());
  }
  talk.SetWindowOpacity(config->m_WindowOpacity * 256 / 100);
}

void CTalkScene::HideTalkWindow() {
  m_WindowVisible = false;
  m_LayerNode->Disable(kWindowId);
}

void CTalkScene::ShowHintPicture(const std::string& picture, int eventId) {
  m_State.hintShown = 1;
  m_State.hintPicture = picture;
  m_State.hintEventId = eventId;
  m_HintPanel.Load(picture, eventId);
}

void CTalkScene::OpenHintPanel() {
  m_HintPanel.Open();
  m_HintPanelOpen = true;
  m_HintFlag = 1;
}

void CTalkScene::OpenHintPanelNow() {
  m_HintPanel.OpenNow();
  m_HintPanelOpen = true;
  m_HintFlag = 1;
}

void CTalkScene::CloseHintPanelByPlayer() {
  m_HintPanel.Close();
  m_HintPanelOpen = false;
  m_HintFlag = 0;
}

void CTalkScene::SuppressHintPanel(bool on) {
  if (on) {
    m_HintPanel.Close();
  } else if (m_HintPanelOpen) {
    m_HintPanel.Open();
  }
  m_State.hintSuppressed = on ? 1 : 0;
}

void CTalkScene::OpenHintWindow() {
  StopVoice();
  if (m_HintWindowOpener) m_HintWindowOpener();
}

namespace {

void LeaveGame(CTalkScene& scene, CGameMain* game) {
  game->StoreMainScreenState();
  if (CSaveData* save = game->GetSaveData()) save->m_HasGame = 1;
  game->m_MainScreenUsers = 0;
  for (int group = 0; group < CTalkScene::kSoundGroups; ++group) scene.StopSoundKind(group, 900);
}

}  // namespace

void CTalkScene::ReturnToTitle() {
  LeaveGame(*this, m_Game);
  m_Game->GetSceneManager()->ClearStack();
  m_Game->ChangeScene(OuterSceneType::kPause, kFade60);
}

void CTalkScene::QuitGame() {
  LeaveGame(*this, m_Game);
  m_Game->ChangeScene(OuterSceneType::kQuit, kFade60);
}
