/*
 * Builds the stage a script plays on and steps it once a frame. A script opened here is loaded
 * into the command control, and the pictures and sounds it needs soon are read ahead. UpdateFrame
 * then passes the player's input down a chain of owners (dialog, forced skip, hidden window, log,
 * buttons), and the script runs when none of them claims the frame and no line or wait is pending.
 * The parts share m_State, the record used for saving, so a change on stage is paired with one
 * there. Both resets end in the same shared tail, which leaves a black stage.
 */
#include "game/scenario/talk/TalkScene.h"

#include "engine/foundation/DebugLog.h"
#include "engine/scene/SceneManager.h"
#include "engine/sound/SoundChannels.h"
#include "engine/sound/SoundReadAhead.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/script/AdvCommand.h"
#include "game/scenario/script/AdvCommandId.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/ParamBlock.h"

namespace {

// One copy serves every talk scene and no lock guards it, so it has to be filled in before scenes
// on another thread read it.
TalkSceneHooks g_Hooks;

}  // namespace

void CTalkScene::InstallHooks(const TalkSceneHooks& hooks) { g_Hooks = hooks; }

const TalkSceneHooks& CTalkScene::Hooks() { return g_Hooks; }

// The black fill is both recorded in the state and set on the picture manager, since a save takes
// the stage from the record. RefreshButtons comes last because the parts must exist by then.
CTalkScene::CTalkScene(CGameMain* game, CSceneManager* parent, bool replay)
    : m_Game(game), m_Parent(parent), m_Factory(this), m_Replay(replay) {
  _BuildParts();
  m_HintPanel.SetHost(this);
  m_State.RecordColorLayer(kBlackKey, kBlack);
  m_CgManager->SetColorLayerNow(800, 600, kBlack, kBlackKey);
  RefreshButtons();
}

CTalkScene::~CTalkScene() { _DestroyParts(); }

// Old parts go first, so this may run on a scene that already has some. The node receives raw
// pointers while the unique_ptr members keep ownership, which sets the order of teardown in
// _DestroyParts.
void CTalkScene::_BuildParts() {
  _DestroyParts();
  m_Factory.SetScene(this);
  m_Control = std::make_unique<CAdvCommandControl>(&m_Factory);
  m_LayerNode = std::make_unique<CTaskNode>();
  m_CgManager = std::make_unique<CTalkCgManager>(m_Game, m_Parent);
  m_TalkWindow = std::make_unique<CTalkWindow>(this, m_Replay);
  m_LayerNode->SetHook(&m_NodeHook);
  m_LayerNode->AddObject(m_CgManager.get(), kLayersId);
  m_LayerNode->AddObject(m_TalkWindow.get(), kWindowId);
}

// The node is emptied and dropped before the manager and the window, because it holds raw pointers
// to both. m_SoundsAheadFrom points at a command of the control that goes last, so it is cleared
// here too. Each step copes with parts not built yet.
void CTalkScene::_DestroyParts() {
  GetSoundReadAhead().Clear();
  m_SoundsAheadFrom = nullptr;
  if (m_LayerNode) m_LayerNode->Clear();
  m_LayerNode.reset();
  m_CgManager.reset();
  m_TalkWindow.reset();
  m_Control.reset();
}

CConfigData* CTalkScene::_Config() { return m_Game->GetConfig(); }
CSoundChannels* CTalkScene::_Sounds() { return m_Game->GetSoundChannels(); }

// Without a main game screen there is no play data, and a parameter reads as 0.
int32_t CTalkScene::_Param(int category, int index) {
  CMainGameScreen* screen = m_Game->GetMainGameScreen();
  return screen != nullptr ? screen->GetPlayData()->GetParams().Get(category, index) : 0;
}

// ---------------------------------------------------------------------------------------------
// Scripts

bool CTalkScene::OpenScript(const std::string& path) { return OpenScriptAt(path, 1); }

// Path and id are recorded before the load, so after a failure the state still names the script
// that was asked for. False means that the file did not load or that it holds no command with this
// id. OpenScript comes through here with id 1.
bool CTalkScene::OpenScriptAt(const std::string& path, uint32_t id) {
  m_ScriptEnded = false;
  m_State.scriptPath = path;
  m_State.commandId = static_cast<int32_t>(id);
  GetScriptToolLink().SetScriptPath(path);
  if (!m_Control->LoadScript(path.c_str())) return false;
  if (m_Control->JumpToId(id) == nullptr) {
    // A position the script does not hold would run it from nowhere: it ends instead.
    DebugPrintf("CTalkScene::OpenScriptAt() スクリプトに命令がありません。<%s> id=%u", path.c_str(), id);
    m_Control->Reset();
    return false;
  }
  _ReadOpeningPicturesAhead();
  _ReadSoundsAhead(true);
  return true;
}

// The pictures the script sets before its first line or wait, read with the script: the frame
// that opens an event's script is mostly one that makes a scene and reads files anyway, and the
// one that then runs those commands reads none.
void CTalkScene::_ReadOpeningPicturesAhead() {
  // Counts commands passed, not pictures found. The limit also ends the walk if the nextId links
  // should form a loop.
  constexpr int kLookAhead = 16;
  // The lists the stage reads on their first use (the gallery's, which a picture marks seen, and
  // the house and overlay lists), read with the script too rather than by the commands after it.
  GetCgViewList();
  ClassifyBackgroundPlace(std::string());
  // Pictures read ahead for the script before are given up first, so the manager holds this
  // script's alone.
  m_CgManager->DropReadAhead();
  const CAdvCommand* command = m_Control->GetCurrent();
  for (int n = 0; command != nullptr && n < kLookAhead; ++n) {
    const auto type = static_cast<AdvCommandId>(command->type);
    if (type == AdvCommandId::kLine || type == AdvCommandId::kBalloonLine || type == AdvCommandId::kWait) break;
    if (type == AdvCommandId::kBackgroundPicture || type == AdvCommandId::kCharacter) m_CgManager->ReadAhead(command->sargs[0]);
    command = command->nextId != CAdvCommand::kNoId ? m_Control->FindById(command->nextId) : nullptr;
  }
}

// A line names its voice in the third string argument, a play command its file in the first. The
// editor's placeholder for "no voice" becomes an empty string, so callers need to test for
// emptiness alone.
std::string CTalkScene::SoundPlayedBy(const CAdvCommand& command) {
  switch (static_cast<AdvCommandId>(command.type)) {
    case AdvCommandId::kLine:
    case AdvCommandId::kBalloonLine:
      return command.sargs[2] == kNoVoiceFile ? std::string() : command.sargs[2];
    case AdvCommandId::kPlayMusic:
    case AdvCommandId::kPlaySoundEffect:
    case AdvCommandId::kPlayVoice:
      return command.sargs[0];
    default:
      return std::string();
  }
}

// The sounds the next commands play, read on the sound worker while the frames before them show
// text, so that the frame that runs a line or a play command only starts the sound. Looked for
// again whenever the script has moved on; while skipping nothing is played. As the script opens
// (mostly in a frame that makes a scene), the sounds before its first line are waited for: the
// frames that run those commands come straight after, with no text showing between.
void CTalkScene::_ReadSoundsAhead(bool opening) {
  constexpr int kLookAhead = 32;
  const CAdvCommand* from = m_Control->GetCurrent();
  // An unchanged command pointer means the script has not moved, and the search is spared. Opening
  // searches regardless, because a freshly loaded script's command could lie at the address of an
  // old one.
  if (from == m_SoundsAheadFrom && from != nullptr && !opening) return;
  m_SoundsAheadFrom = from;
  std::vector<std::string> sounds;
  size_t beforeFirstLine = 0;
  bool lineFound = false;
  const CAdvCommand* command = IsSkipping() ? nullptr : from;
  for (int n = 0; command != nullptr && n < kLookAhead && sounds.size() < CSoundReadAhead::kMaxSounds; ++n) {
    const auto type = static_cast<AdvCommandId>(command->type);
    if (!lineFound && (type == AdvCommandId::kLine || type == AdvCommandId::kBalloonLine)) {
      lineFound = true;
      // Taken before the line's own voice is added. With music, an effect and then a voiced line,
      // the list ends with three or more sounds while this stays 2, so opening waits for the music
      // and the effect but not for the voice.
      beforeFirstLine = sounds.size();
    }
    if (std::string sound = SoundPlayedBy(*command); !sound.empty()) sounds.push_back(std::move(sound));
    command = command->nextId != CAdvCommand::kNoId ? m_Control->FindById(command->nextId) : nullptr;
  }
  CSoundReadAhead& ahead = GetSoundReadAhead();
  // The whole list is requested before it is cut down for waiting; sounds from the first line on
  // keep loading in the background. If no line was found within the look-ahead, all of them are
  // waited for.
  ahead.Want(sounds);
  if (opening) {
    if (lineFound) sounds.resize(beforeFirstLine);
    ahead.WaitFor(sounds);
  }
}

std::string CTalkScene::GetScriptFileName() { return m_Control->GetFileName(); }

IReadTextRecord* CTalkScene::GetReadTextRecord() { return m_Game->GetReadTextRecord(); }

// ---------------------------------------------------------------------------------------------
// What the talk parts ask of the game

bool CTalkScene::IsHintSwitchOn() { return _Config()->m_Hints != 0; }

// The event table belongs to the week cycle, which lends its paths through the hook.
std::string CTalkScene::GetEventScriptPath(int eventId) {
  const auto path = Hooks().eventScriptPath;
  return path != nullptr ? path(m_Game, eventId) : std::string();
}

// May answer null when no data was handed in and no main game screen exists. GetHintFlag then
// reads 0 and SetHintFlag does nothing.
CPlayData* CTalkScene::_PlayData() {
  if (m_PlayData != nullptr) return m_PlayData;
  CMainGameScreen* screen = m_Game->GetMainGameScreen();
  return screen != nullptr ? screen->GetPlayData() : nullptr;
}

int CTalkScene::GetHintFlag() {
  const CPlayData* data = _PlayData();
  return data != nullptr ? data->GetInt(pd::kHintPanel) : 0;
}

void CTalkScene::SetHintFlag(int flag) {
  if (CPlayData* data = _PlayData()) data->SetInt(pd::kHintPanel, flag);
}

bool CTalkScene::IsEventSeen(int eventId) {
  CMainGameScreen* screen = m_Game->GetMainGameScreen();
  return screen != nullptr && screen->GetPlayData()->IsEventSeen(eventId);
}

bool CTalkScene::HasReadEntry(const std::string& scriptPath) {
  IReadTextRecord* record = m_Game->GetReadTextRecord();
  return record != nullptr && record->HasEntry(scriptPath);
}

// ---------------------------------------------------------------------------------------------
// The frame step

bool CTalkScene::UpdateFrame() {
  const bool busy = m_Game->IsSceneBusy();
  m_Decide = m_Game->IsDecidePressed();
  m_Cancel = m_Game->IsCancelPressed();
  // The destructor runs at each return below, so the buttons match the state however the frame
  // ends. A new early return needs no call of its own.
  struct Refresh {
    CTalkScene* scene;
    ~Refresh() { scene->RefreshButtons(); }
  } refresh{this};

  if (m_MenuCountdown > 0) --m_MenuCountdown;

  int x = -1, y = -1;
  if (!busy) m_Game->GetPointer(&x, &y);
  // While the scene is busy the pointer stays at -1, -1 and the decide press is held back, so the
  // dialog cannot be clicked.
  m_Confirm.UpdateInput(x, y, !busy && m_Decide);
  m_Confirm.Update();
  // An open dialog takes the whole frame: text, script and waits stand still beneath it. The kind
  // is asked for after Close, so Close has to leave it unchanged. Kind 2 quits and kind 3 goes to
  // the title; button 1 or cancel just closes.
  if (m_Confirm.GetState() == CConfirmDialog::kOpen) {
    if (m_Confirm.IsButtonEntered(0) || m_Confirm.IsButtonEntered(1)) m_Game->PlaySelectSe();
    if (m_Confirm.IsButtonClicked(0)) {
      m_Game->PlayDecideSe();
      m_Confirm.Close();
      if (m_Confirm.GetKind() == 2) QuitGame();
      if (m_Confirm.GetKind() == 3) ReturnToTitle();
    } else if (m_Confirm.IsButtonClicked(1) || _CancelAllowed()) {
      m_Game->PlayCancelSe();
      m_Confirm.Close();
    }
    return true;
  }

  // The cancel press is used up here. Without the return, the same press could also close the log
  // or set off the right-click action further down.
  if (!skipCancelLocked && !busy && m_State.forcedSkip != 0 && _CancelAllowed()) {
    m_State.forcedSkip = 0;
    if (CFlashImageButton* skip = m_TalkWindow->GetButton(2)) skip->TurnOff();
    return true;
  }

  // The press that brings the window back is spent on that, so it does not advance the line the
  // player has not seen again yet. The flag and the node's enabled state must change together.
  if (!m_WindowVisible && !busy && (m_Decide || _CancelAllowed())) {
    m_WindowVisible = true;
    m_LayerNode->Enable(kWindowId);
    return true;
  }

  // Asked once and used again after the parts have moved, so a frame that began with the log open
  // does not go on to run the script.
  const bool logOpen = m_TalkWindow->IsLogOpen();
  if (logOpen && _CancelAllowed() && !busy) {
    StopVoice();
    m_TalkWindow->CloseLog();
    return true;
  }

  _UpdateWaitIcons();
  // With the window hidden or the scene busy, the controls are still updated, but with no pointer
  // position and no press.
  if (!busy && m_WindowVisible) {
    m_Game->GetPointer(&x, &y);
    m_TalkWindow->UpdateButtons(x, y, m_Decide);
    m_HintPanel.UpdateInput(x, y, m_Decide);
  } else {
    m_TalkWindow->UpdateButtons(-1, -1, false);
    m_HintPanel.UpdateInput(-1, -1, false);
  }
  const int speed = _Config()->m_TextSpeed;
  if (m_WindowVisible && speed > 50 && speed != 100) {
    // Speeds above 50 add text steps to the frame: 80 gives (80 - 50) / 5 = 6 extra ones, 54 gives
    // none. 100 is left out of this loop.
    for (int step = 0; step < (speed - 50) / 5; ++step) {
      m_TalkWindow->UpdateMessageText();
      for (int i = 0; i < kBalloonCount; ++i) m_TalkWindow->UpdateBalloonText(i);
    }
  }
  m_LayerNode->Update();

  // The script does not run while the log is open.
  if (logOpen) return m_WindowVisible ? HandleInput() : true;
  if (!m_WindowVisible) return true;
  if (HandleInput()) return true;

  if (!busy && _CancelAllowed()) {
    // Setting 2 has no case here because IsSkipping treats the held right button as a skip key.
    // With setting 1 and the menu already showing, the frame carries on to the waits and the
    // script.
    switch (_Config()->m_RightClick) {
      case 1:
        if (!m_TalkWindow->IsMenuMode()) {
          m_TalkWindow->SetMenuMode(true);
          return true;
        }
        break;
      case 3:
      case 4: {
        const OuterSceneType target = _Config()->m_RightClick == 3 ? OuterSceneType::kSave : OuterSceneType::kLoad;
        CSceneManager* scenes = m_Game->GetSceneManager();
        const int current = scenes->GetCurrentSceneId();
        // The countdown of 20 drops by one at the start of each frame, so for the next 19 frames
        // another press cannot push a second save or load screen. A replay opens neither, yet the
        // press is still used up.
        if (!m_Replay && m_MenuCountdown <= 0 && current != ToSceneId(OuterSceneType::kSave) &&
            current != ToSceneId(OuterSceneType::kLoad)) {
          m_Game->PushScene(target, kFade15);
          m_MenuCountdown = 20;
        }
        return true;
      }
      default:
        break;
    }
  }

  // The order matters: the wait ticks before it is tested, so a wait that reaches 0 lets the
  // script run in this same frame. IsTalkBusy also acts on the text, and StepReport is reached
  // once no line, balloon or wait holds the frame.
  WaitTick();
  if (IsTalkBusy() || m_State.waitCount != 0 || m_State.waitHold != 0 || StepReport()) return true;
  if (busy) return false;

  uint32_t lastId = 0;
  // Taken before Execute, so that the read marks below go to the script this step started in.
  const std::string name = m_Control->GetFileName();
  IReadTextRecord* read = GetReadTextRecord();
  // False means the script has ended. Its end marks the script read as a whole, which IsSkipping
  // looks for when no next command is left, and makes the current event replayable if a source is
  // set and names one.
  if (!m_Control->Execute(&lastId)) {
    m_ScriptEnded = true;
    if (read != nullptr && !name.empty()) read->MarkScriptRead(name, true);
    if (m_CurrentEvent) {
      if (const std::optional<TalkCurrentEvent> event = m_CurrentEvent()) m_Game->MarkReplaySeen(event->id);
    }
    if (read != nullptr && !name.empty()) {
      read->SetRead(name, m_Control->GetCurrentId(), true);
      read->MarkScriptRead(name, true);
    }
  }
  // An id of 0 reports no command, and the recorded position then stays as it was for a save.
  if (lastId != 0) m_State.commandId = static_cast<int32_t>(lastId);
  if (read != nullptr && !name.empty()) read->SetRead(name, m_Control->GetCurrentId(), true);
  _ReadSoundsAhead(false);
  return false;
}

void CTalkScene::_UpdateWaitIcons() {
  CTalkWindow& talk = *m_TalkWindow;
  if (talk.IsTextShown() && !talk.IsTextChanging() && m_State.screenText == 0)
    talk.ShowWaitIcon();
  else
    talk.HideWaitIcon();
  for (int i = 0; i < kBalloonCount; ++i) {
    // A balloon that has been answered but remains on screen (balloonKeep 0, balloonDone 1) loses
    // its icon, as it no longer waits for the player.
    const bool on = talk.IsBalloonVisible(i) && !talk.IsBalloonChanging(i) &&
                    (m_State.balloonKeep[static_cast<size_t>(i)] != 0 || m_State.balloonDone[static_cast<size_t>(i)] == 0);
    if (on)
      talk.ShowBalloonIcon(i);
    else
      talk.HideBalloonIcon(i);
  }
}

// More than a query: it applies the player's advance to the text, so calling it twice in a frame
// could use one press twice. The first advance completes a text still appearing, the next starts
// hiding it. A message is dealt with before the balloons, which are not looked at until it is
// disappearing.
bool CTalkScene::IsTalkBusy() {
  CTalkWindow& talk = *m_TalkWindow;
  bool advance = m_Decide || m_Game->GetMouse().GetWheel() > 0 || m_Game->GetKeyboard().IsPressed(kKeyPageDown) ||
                 IsSkipping();
  if (talk.IsWindowSliding()) advance = false;

  if (talk.IsTextShown() && !talk.IsTextDisappearing() && m_State.screenText == 0) {
    if (talk.IsTextAppearing()) {
      if (advance) talk.ShowTextNow();
    } else {
      // Counts down once the text stands complete, so the time a slow reveal takes is not charged
      // against the reading time.
      if (m_AutoCountdown > 0) --m_AutoCountdown;
      if (advance || IsAutoAdvanceDue()) {
        m_State.messageShown = 0;
        talk.RequestHideText();
        StopVoice();
      }
    }
    return true;
  }

  bool busy = false;
  for (int i = 0; i < kBalloonCount; ++i) {
    if (!talk.IsBalloonVisible(i) || talk.IsBalloonDisappearing(i)) continue;
    const size_t n = static_cast<size_t>(i);
    if (talk.IsBalloonAppearing(i)) {
      if (advance) talk.ShowBalloonNow(i);
    } else {
      if (m_AutoCountdown > 0) --m_AutoCountdown;
      if ((advance || IsAutoAdvanceDue()) && m_State.balloonDone[n] == 0) {
        m_State.balloonDone[n] = 1;
        // Going by this code, a nonzero balloonKeep means the balloon is hidden once the player
        // moves on. With 0 it stays visible, is marked done and stops holding the script up.
        if (m_State.balloonKeep[n] != 0) {
          talk.HideBalloon(i);
          m_State.balloonHasText[n] = 0;
        }
        StopVoice();
      }
    }
    if (m_State.balloonKeep[n] != 0 || m_State.balloonDone[n] == 0) busy = true;
  }
  return busy;
}

bool CTalkScene::IsAutoMode() { return _Config()->m_AutoMode != 0; }

void CTalkScene::SetAutoCountdown(const std::string& text) {
  const int wait = _Config()->m_AutoWait;
  // The reading time in frames grows with the text's size in bytes, so a double-byte character
  // counts twice. A setting of 50 and 40 bytes give 50 * 40 / 10 + 30 = 230 frames; a setting of
  // 100 drops even the fixed 30.
  m_AutoCountdown = wait == 100 ? 0 : (100 - wait) * static_cast<int>(text.size()) / 10 + 30;
}

// Both the countdown and the voice must be over, so a voice longer than the reading time is not
// cut off by auto mode.
bool CTalkScene::IsAutoAdvanceDue() { return IsAutoMode() && m_AutoCountdown == 0 && !IsVoicePlaying(); }

void CTalkScene::SetWaitState(int count, bool ignoresSwitch, bool hold, bool endsOnDecide, bool endsOnCancel) {
  m_State.waitCount = count;
  m_State.waitIgnoresSwitch = ignoresSwitch ? 1 : 0;
  m_State.waitHold = hold ? 1 : 0;
  m_State.waitEndsOnDecide = endsOnDecide ? 1 : 0;
  m_State.waitEndsOnCancel = endsOnCancel ? 1 : 0;
}

void CTalkScene::WaitTick() {
  // A script wait that ends on cancel ends on it whatever the screens locked.
  if ((m_State.waitEndsOnDecide != 0 && m_Decide) || (m_State.waitEndsOnCancel != 0 && m_Cancel) || IsSkipping() ||
      (_Config()->m_ScriptWaits == 0 && m_State.waitIgnoresSwitch == 0)) {
    // Clearing the hold as well matters, because it blocks the script even at a count of 0 and the
    // countdown below does not touch it.
    m_State.waitCount = 0;
    m_State.waitIgnoresSwitch = 0;
    m_State.waitHold = 0;
  }
  // A count of 3 becomes 2, 1 and 0 over three ticks, and UpdateFrame lets the script go on in the
  // frame of the third.
  if (m_State.waitCount > 0) --m_State.waitCount;
}

bool CTalkScene::IsSkipping() {
  CConfigData* config = _Config();
  // In mode 1 an unread next command rules out every way of skipping below, the Control key and
  // forced skip included. At the last command (next is 0) the whole script must have been read. An
  // empty control passes this test.
  if (config->m_SkipMode == 1 && m_Control->GetCount() > 0) {
    const std::string name = m_Control->GetFileName();
    IReadTextRecord* read = GetReadTextRecord();
    const uint32_t next = m_Control->GetNextIdOf(m_Control->GetCurrentId());
    if (read == nullptr) return false;
    if (next != 0 ? !read->IsRead(name, next) : !read->IsScriptRead(name)) return false;
  }
  if (m_State.forcedSkip != 0) return true;
  CKeyboard& keys = m_Game->GetKeyboard();
  if (keys.IsDown(kKeyControl) || keys.IsPressed(kKeyControl)) return true;
  if (config->m_RightClick == 2) {
    CMouse& mouse = m_Game->GetMouse();
    if (mouse.IsRightDown() || mouse.IsRightPressed() || keys.IsDown(kKeyRightButton)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Resets

void CTalkScene::_PutBlackLayerNow() {
  // Record and picture manager are changed as a pair, so that a stage restored from the record
  // shows the same fill.
  m_State.RecordColorLayer(kBlackKey, kBlack);
  m_CgManager->SetColorLayerNow(800, 600, kBlack, kBlackKey);
}

void CTalkScene::Reset() {
  m_State.messageShown = 0;
  m_State.screenText = 0;
  m_TalkWindow->HideTextNow();
  for (int i = 0; i < kBalloonCount; ++i) {
    m_TalkWindow->HideBalloonNow(i);
    m_State.balloonHasText[static_cast<size_t>(i)] = 0;
  }
  m_State.windowShown = 0;
  m_TalkWindow->HideWindowNow();
  // Starts at 1 because music channel 0 plays on into the next event, and its record must stay to
  // match. The other channels lose loop flag and name, so a later save does not bring them back.
  for (int channel = 1; channel < kSoundChannels; ++channel) {
    _Mirror(0, channel).looping = 0;
    _Mirror(0, channel).fileName.clear();
    _Sounds()->Close(0, channel);
  }
  ClearSoundGroup(1);
  ClearSoundGroup(2);
  _ResetStage(false);
}

// The window's parts are rebuilt first, so the hiding below acts on the new ones. Unlike Reset,
// this clears the music group whole, resets the entire state, closes the hint panel and ends with
// one update of the parts.
void CTalkScene::ResetAll() {
  m_TalkWindow->RebuildParts();
  m_State.messageShown = 0;
  m_State.screenText = 0;
  m_TalkWindow->HideTextNow();
  for (int i = 0; i < kBalloonCount; ++i) {
    m_TalkWindow->HideBalloonNow(i);
    m_State.balloonHasText[static_cast<size_t>(i)] = 0;
  }
  m_State.windowShown = 0;
  m_TalkWindow->HideWindowNow();
  for (int group = 0; group < kSoundGroups; ++group) ClearSoundGroup(group);
  _ResetStage(true);
  m_HintPanel.CloseNow();
  m_HintPanelOpen = false;
  m_LayerNode->Update();
}

void CTalkScene::_ResetStage(bool whole) {
  if (m_TalkWindow->IsLogOpen()) m_TalkWindow->CloseLog();
  m_State.scriptPath.clear();
  // The emptied interpreter ends the script at the next update.
  m_Control->Reset();
  // A running transition is completed before the layers are removed, so it cannot go on working
  // with layers that are gone.
  m_CgManager->FinishTransition();
  m_State.ClearLayers();
  m_CgManager->RemoveAllLayersNow();
  _PutBlackLayerNow();
  m_CgManager->StopQuake(false);
  m_State.quakeActive = 0;
  m_State.quakeMode = 0;
  _Sounds()->Stop(kVoiceGroup, 0, 0);
  _Sounds()->Close(kVoiceGroup, 0);
  m_TalkWindow->SetMenuMode(false);
  // This resets the record that holds the first black fill, and the manager is cleared after it,
  // so the fill is put a second time below.
  if (whole) m_State.Reset();
  RefreshButtons();
  m_CgManager->ClearNow();
  _PutBlackLayerNow();
  // A transition of 0 frames, finished at once, brings the black stage in without leaving a change
  // pending for the next event.
  StartTransition(0, 0);
  m_CgManager->FinishTransition();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void CTalkScene::Draw() {
  // The dialog is not a child of the node and is drawn after it, on top. Hiding the talk window
  // hides the dialog here too.
  m_LayerNode->Draw();
  if (m_LayerNode->IsEnabled(kWindowId)) m_Confirm.Draw();
}

// Goes round the node to slip the object into the window's drawing, and so has to check the
// enabled states itself. The dialog is drawn here even when the window is disabled.
void CTalkScene::DrawWith(CSceneObject* object) {
  if (m_LayerNode->IsEnabled(kLayersId)) m_CgManager->Draw();
  if (m_LayerNode->IsEnabled(kWindowId)) m_TalkWindow->DrawWithLayer(object);
  m_Confirm.Draw();
}

void CTalkScene::DrawTalkWindow() { m_TalkWindow->DrawParts(); }

// The dialog and the hint panel were not added to the node, so its Restore does not reach them.
void CTalkScene::Restore() {
  m_LayerNode->Restore();
  m_Confirm.Restore();
  m_HintPanel.Restore();
}
