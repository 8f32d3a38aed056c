// The player's controls of the talk scene: the message window's buttons kept in line with the
// game, the hint panel, and leaving the game from a talk.
#include "engine/scene/SceneManager.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/MessageWindow.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"

namespace {

// Each button is touched only when its state differs, so its own flashing is not restarted.
void SetOn(CFlashImageButton* button, bool on) {
  // A disabled button passes this check even when IsOn already matches, because TurnOn or TurnOff
  // is also what brings it back from the disabled state.
  if (button == nullptr || (!button->IsDisabled() && button->IsOn() == on)) return;
  if (on)
    button->TurnOn();
  else
    button->TurnOff();
}

// Enabling goes through TurnOff, so a button comes back in its off state. One that is already
// enabled is left alone, even if it is on.
void SetEnabled(CFlashImageButton* button, bool enabled) {
  if (button == nullptr || button->IsDisabled() == !enabled) return;
  if (enabled)
    button->TurnOff();
  else
    button->Disable();
}

}  // namespace

// Returns true when the input has been used. The checks below run in order of priority and the
// first match returns, so one call carries out at most one action.
bool CTalkScene::HandleInput() {
  if (m_Game->IsSceneBusy()) return false;
  CTalkWindow& talk = *m_TalkWindow;
  CConfigData* config = _Config();

  // The hint panel's own close mark comes before the buttons, so the click that closes the panel
  // cannot also work a button.
  if (m_HintPanel.IsCloseHoverStarted()) m_Game->PlaySelectSe();
  if (m_HintPanel.IsCloseClicked()) {
    m_Game->PlayDecideSe();
    m_HintPanel.Close();
    m_HintPanelOpen = false;
    SetHintFlag(0);
    return true;
  }

  // Sounds are played for all buttons before an action is chosen. A button that was turned on but
  // matches no branch below still makes the result true through this flag.
  bool used = false;
  for (int i = 0; i < CMessageWindow::kButtonCount; ++i) {
    CFlashImageButton* button = talk.GetButton(i);
    if (button == nullptr) continue;
    if (button->IsEntered()) m_Game->PlaySelectSe();
    if (button->IsTurnedOn()) {
      m_Game->PlayDecideSe();
      used = true;
    }
    if ((i == kSkipButton || i == kAutoButton) && button->IsTurnedOff()) m_Game->PlayCancelSe();
  }
  // A missing button counts as neither turned on nor turned off, so the checks below need no null
  // tests.
  auto on = [&talk](int i) {
    CFlashImageButton* button = talk.GetButton(i);
    return button != nullptr && button->IsTurnedOn();
  };
  auto off = [&talk](int i) {
    CFlashImageButton* button = talk.GetButton(i);
    return button != nullptr && button->IsTurnedOff();
  };
  const int wheel = m_Game->GetMouse().GetWheel();
  CKeyboard& keys = m_Game->GetKeyboard();

  // Cancel must be tested for the menu before it is tested for hiding the window further down.
  // Otherwise, cancelling in the menu could hide the window instead of leaving the menu.
  if ((talk.IsMenuMode() && _CancelAllowed()) || off(kLeaveMenuButton)) {
    talk.SetMenuMode(false);
    return true;
  }
  if ((wheel < 0 || keys.IsPressed(kKeyPageUp)) && !talk.IsWindowSliding()) {
    StopVoice();
    _LogOlderOrOpen();
    return true;
  }
  // With the log closed this does not match, and the input goes on to the later checks. The newer
  // button below differs: its click is used up even then.
  if ((wheel > 0 || keys.IsPressed(kKeyPageDown)) && talk.IsLogOpen()) {
    StopVoice();
    _LogNewerOrClose();
    return true;
  }
  if (on(kLogOlderButton)) {
    StopVoice();
    _LogOlderOrOpen();
    return true;
  }
  if (on(kLogNewerButton)) {
    StopVoice();
    if (talk.IsLogOpen()) _LogNewerOrClose();
    return true;
  }
  // If both buttons were turned on together, save wins, as the scene is chosen by the save button
  // alone.
  if (on(kSaveButton) || on(kLoadButton)) {
    StopVoice();
    m_Game->PushScene(on(kSaveButton) ? OuterSceneType::kSave : OuterSceneType::kLoad, kFade15);
    return true;
  }
  // The skip state is kept in the script state and the auto mode in the settings. RefreshButtons
  // reads both back, so a change made elsewhere also reaches the buttons.
  if (on(kSkipButton) || off(kSkipButton)) {
    m_State.forcedSkip = on(kSkipButton) ? 1 : 0;
    return true;
  }
  if (on(kAutoButton)) {
    config->m_AutoMode = 1;
    // As long as a line of ten full-width spaces.
    SetAutoCountdown("　　　　　　　　　　");
    return true;
  }
  if (off(kAutoButton)) {
    config->m_AutoMode = 0;
    return true;
  }
  // Cancel hides the window only when the right click setting is 0. If there is no window at rest
  // and no balloon to hide, the checks go on.
  if (off(kHideButton) || (_CancelAllowed() && config->m_RightClick == 0)) {
    if ((talk.IsWindowShown() && !talk.IsWindowSliding()) || talk.IsAnyBalloonVisible()) {
      HideTalkWindow();
      return true;
    }
  }
  if (on(kVoiceButton)) {
    ReplayVoice();
    return true;
  }
  if (off(kMenuButton)) {
    talk.SetMenuMode(true);
    return true;
  }
  if (off(kLeaveReplayButton)) {
    _LeaveReplay();
    return true;
  }
  if (on(kOptionsButton)) {
    StopVoice();
    m_Game->PushScene(OuterSceneType::kConfig);
    return true;
  }
  if (on(kTitleButton) || on(kQuitButton)) {
    const bool title = on(kTitleButton);
    // With confirmation on, only the question is opened here, kind 3 for the title and kind 2 for
    // quitting, and the game is not left yet.
    if (config->m_Confirm != 0) {
      m_Confirm.SetKind(title ? 3 : 2);
      m_Confirm.Open();
    } else if (title) {
      ReturnToTitle();
    } else {
      QuitGame();
    }
    return true;
  }
  if (on(kHelpButton)) {
    StopVoice();
    m_Game->PushScene(OuterSceneType::kHelp);
    return true;
  }
  if (on(kHintWindowButton)) {
    OpenHintWindow();
    return true;
  }
  if (on(kHintPanelButton)) {
    OpenHintPanel();
    return true;
  }
  // The button loop plays its cancel sound for skip and auto only, so this branch has to play its
  // own.
  if (off(kHintPanelButton)) {
    m_Game->PlayCancelSe();
    CloseHintPanelByPlayer();
    return true;
  }
  // An open menu claims the input even when nothing was clicked.
  return talk.IsMenuMode() || used;
}

void CTalkScene::_LogOlderOrOpen() {
  if (m_TalkWindow->IsLogOpen())
    m_TalkWindow->LogOlder();
  else
    m_TalkWindow->OpenLog();
}

// Once there is no newer record, one more step forward closes the log.
void CTalkScene::_LogNewerOrClose() {
  if (m_TalkWindow->CanLogGoNewer())
    m_TalkWindow->LogNewer();
  else
    m_TalkWindow->CloseLog();
}

// The replay's sounds are stopped first, then the main talk scene is restored, so the sounds it
// brings back are not caught by the stop.
void CTalkScene::_LeaveReplay() {
  for (int group = 0; group < kSoundGroups; ++group) StopSoundKind(group, 400);
  // The game's own talk scene gets back the stage the replay's sounds played over.
  if (m_Game->IsGameInProgress() && Hooks().mainTalkScene != nullptr) {
    CTalkScene* main = Hooks().mainTalkScene(m_Game);
    CSaveData* save = m_Game->GetSaveData();
    if (main != nullptr && save != nullptr && save->GetScriptState() != nullptr)
      main->RestoreState(*save->GetScriptState());
  }
  m_Game->EndReplay();
  m_Game->PopScene(kFade15);
}

// Carries the state from the game to the buttons, the opposite way to HandleInput. It can be
// called repeatedly, because the helpers leave a button alone when nothing changed.
void CTalkScene::RefreshButtons() {
  CTalkWindow& talk = *m_TalkWindow;
  CConfigData* config = _Config();
  SetOn(talk.GetButton(2), m_State.forcedSkip != 0);
  SetOn(talk.GetButton(3), config->m_AutoMode != 0);
  SetEnabled(talk.GetButton(4), (talk.IsWindowShown() && !talk.IsWindowSliding()) || talk.IsAnyBalloonVisible());
  SetEnabled(talk.GetButton(5), CanReplayVoice());
  SetEnabled(talk.GetButton(12), talk.HasOlderLogRecord());
  // Stays enabled at the newest record while the log is open, since the same button then closes
  // the log.
  SetEnabled(talk.GetButton(13), talk.CanLogGoNewer() || talk.IsLogOpen());
  if (m_State.hintSuppressed != 0) {
    SetEnabled(talk.GetButton(16), false);
  } else {
    SetEnabled(talk.GetButton(14), true);
    SetEnabled(talk.GetButton(15), true);
    // Without a picture there is nothing to open, so the button is disabled. Once a picture is
    // there, SetOn also ends the disabled state.
    if (!m_HintPanel.HasPicture())
      SetEnabled(talk.GetButton(16), false);
    else
      SetOn(talk.GetButton(16), m_HintPanel.IsOpen());
  }
  // Turns a percentage into a scale of 256, so 50 gives 128 and 75 gives 192. Multiplying first
  // matters: in whole numbers 50 / 100 would already be 0.
  talk.SetWindowOpacity(config->m_WindowOpacity * 256 / 100);
}

void CTalkScene::HideTalkWindow() {
  m_WindowVisible = false;
  m_LayerNode->Disable(kWindowId);
}

// Loads the picture and records it in the script state, but does not open the panel.
void CTalkScene::ShowHintPicture(const std::string& picture, int eventId) {
  m_State.hintShown = 1;
  m_State.hintPicture = picture;
  m_State.hintEventId = eventId;
  m_HintPanel.Load(picture, eventId);
}

// m_HintPanelOpen remembers that the panel is wanted open, apart from whether it is open right
// now. SuppressHintPanel relies on this difference.
void CTalkScene::OpenHintPanel() {
  m_HintPanel.Open();
  m_HintPanelOpen = true;
  SetHintFlag(1);
}

void CTalkScene::OpenHintPanelNow() {
  m_HintPanel.OpenNow();
  m_HintPanelOpen = true;
  SetHintFlag(1);
}

void CTalkScene::CloseHintPanelByPlayer() {
  m_HintPanel.Close();
  m_HintPanelOpen = false;
  SetHintFlag(0);
}

// Closes the panel without clearing m_HintPanelOpen, so lifting the suppression reopens a panel
// that was open before. One closed by the player stays closed.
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
  // With no opener set, the call only stops the voice.
  if (m_HintWindowOpener) m_HintWindowOpener();
}

namespace {

// Shared by both ways out. The main screen's state is stored before its users are cleared, while
// they are still in place.
void LeaveGame(CTalkScene& scene, CGameMain* game) {
  game->StoreMainScreenState();
  if (CSaveData* save = game->GetSaveData()) save->m_HasGame = 1;
  game->ClearMainScreenUsers();
  for (int group = 0; group < CTalkScene::kSoundGroups; ++group) scene.StopSoundKind(group, 900);
}

}  // namespace

void CTalkScene::ReturnToTitle() {
  LeaveGame(*this, m_Game);
  // The stack is emptied before the change, so no scene from the talk stays beneath the next one.
  m_Game->GetSceneManager()->ClearStack();
  m_Game->ChangeScene(OuterSceneType::kPause, kFade60);
}

void CTalkScene::QuitGame() {
  LeaveGame(*this, m_Game);
  m_Game->ChangeScene(OuterSceneType::kQuit, kFade60);
}
