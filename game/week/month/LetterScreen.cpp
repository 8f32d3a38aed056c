#include "game/week/month/LetterScreen.h"

#include "engine/foundation/DebugLog.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventTable.h"
#include "game/week/month/LetterTable.h"
#include "platform/kernel/Debug.h"

namespace {

constexpr int kVoiceGroup = CTalkScene::kVoiceGroup;
constexpr char kEnvelope[] = "obj\\letter\\t000_000.bmp";
constexpr char kOpened[] = "obj\\letter\\t000_001.bmp";
constexpr char kSpeaker[] = "ネリク";
constexpr char kFirstLine[] = "「ミオナからの手紙だ……なにが書いてあるのかな？」";
constexpr char kLastLine[] = "「ミオナ……」";

// The steps the screen knows; a saved step outside them would never move on.
bool IsKnownLetterStep(int step) {
  return step == -1 || (step >= 0 && step <= 7) || (step >= 20 && step <= 23) || (step >= 30 && step <= 34) ||
         (step >= 40 && step <= 43) || step == 45 || step == 46 || (step >= 50 && step <= 53) ||
         (step >= 100 && step <= 105) || step == 200 || step == 201;
}

TalkRecord Line(const char* text) {
  TalkRecord line;
  line.name = kSpeaker;
  line.text = text;
  return line;
}

// The letter's group (its first integer in the event table): 0 brings a second letter.
bool BringsSecondLetter(const EventRecord* record) { return record != nullptr && record->letterGroup == 0; }

}  // namespace

CLetterScreen::CLetterScreen() = default;

CLetterScreen::~CLetterScreen() = default;

CTalkScene* CLetterScreen::_Talk() const { return m_Owner->GetTalkScene(); }
CPlayData* CLetterScreen::_Data() const { return m_Owner->GetPlayData(); }
const CLetterTable& CLetterScreen::_Table() const { return m_Table != nullptr ? *m_Table : CLetterTable::GetInstance(); }

void CLetterScreen::_LookUp(const std::string& scriptPath) {
  m_Picture.clear();
  m_Voices.clear();
  if (const LetterRecord* record = _Table().Find(scriptPath)) {
    m_Picture = record->picture;
    m_Voices = record->voices;
  }
}

void CLetterScreen::Start() {
  if (m_Owner == nullptr) return;
  _Data()->SetInt(pd::kSecondLetter, 0);
  const EventRecord* letter = m_Owner->FindEvent(kLetterCategory, kLetterNumber);
  if (letter == nullptr) {
    m_Owner->ReturnToFlow();
    m_Step = -1;
    return;
  }
  m_LetterId = letter->id;
  _LookUp(letter->scriptPath);
  m_Step = m_Picture.empty() ? 100 : 0;
}

bool CLetterScreen::_IsRead() const { return _Data()->params.IsLetterRead(m_Picture); }

bool CLetterScreen::_QuickInput() {
  CGameMain* game = m_Owner->GetGameMain();
  if (game->IsDecidePressed() || game->GetKeyboard().IsDown(kCtrlKey)) return true;
  if (!_Talk()->IsSkipping()) return false;
  return game->GetConfig()->m_SkipMode == 0 || _IsRead();
}

void CLetterScreen::_NameEvent(const EventRecord* record) {
  m_Owner->SetCurrentEvent(record);
  _Data()->SetInt(pd::kEventCategory, record != nullptr ? kLetterCategory : 0);
  _Data()->SetInt(pd::kEventNumber, record != nullptr ? kLetterNumber : 0);
}

void CLetterScreen::Answer(int button) {
  if (button != 0 && button != 1) return;
  m_Owner->GetGameMain()->PlayDecideSe();
  m_Dialog.Close();
  m_Step = button == 0 ? 22 : 23;
}

void CLetterScreen::Update() {
  if (m_Owner == nullptr) return;
  const int step = m_Step;
  _Step();
  if (m_Step != step) platform::TestTrace("letter step %d", m_Step);
}

void CLetterScreen::_Step() {
  CTalkScene* talk = _Talk();
  CPlayData& data = *_Data();
  CGameMain* game = m_Owner->GetGameMain();
  switch (m_Step) {
    case 0:
      talk->ClearLayers();
      talk->LoadLayerImage(100, kEnvelope);
      talk->ShowLayer(100);
      talk->StartTransition(1, 60);
      talk->HideMessageWindow();
      m_Step = 1;
      break;
    case 1:
      if (!talk->HasPendingLayerChanges()) m_Step = 200;
      break;
    case 200:
      talk->ShowTalk(Line(kFirstLine));
      m_Step = 201;
      break;
    case 201:
      talk->HideMessageWindow();
      m_Step = 2;
      break;
    case 2:
      talk->LoadLayerImage(100, kOpened);
      talk->ShowLayer(100);
      // An unread letter always opens slowly, whatever the skip mode.
      if (_IsRead())
        talk->StartTransition(1, 30);
      else
        talk->StartTransitionAlways(1, 30);
      m_Step = 3;
      break;
    case 3:
      if (!talk->HasPendingLayerChanges()) m_Step = 4;
      break;
    case 4: {
      talk->LoadLayerImage(100, m_Picture);
      talk->ShowLayer(100);
      talk->StartTransition(1, 60);
      std::string list;
      for (const std::string& voice : m_Voices) list += voice + "\n";
      talk->PlaySoundList(kVoiceGroup, 0, list);
      talk->SetSoundVolume(kVoiceGroup, 0, 100);
      talk->SetSoundPan(kVoiceGroup, 0, 0);
      if (game->GetConfig()->m_VoiceOn[0] != 0) talk->PlaySound(kVoiceGroup, 0, 1, 0);
      m_Step = 5;
      break;
    }
    case 5:
      if (talk->HasPendingLayerChanges()) {
        if (_QuickInput()) talk->ApplyLayerChanges();
      } else {
        m_Step = 6;
      }
      break;
    case 6: {
      CSoundChannels* sounds = game->GetSoundChannels();
      const bool voicePlaying = sounds != nullptr && sounds->IsPlaying(kVoiceGroup, 0);
      if (_QuickInput() || (talk->IsAutoMode() && !voicePlaying)) m_Step = 7;
      break;
    }
    case 7:
      talk->StopSound(kVoiceGroup, 0, 500);
      m_Step = _IsRead() ? 20 : 30;
      break;
    case 20:
      m_Dialog.SetKind(kDialogKind);
      m_Dialog.Open();
      m_Step = 21;
      break;
    case 21: {
      int x = -1, y = -1;
      game->GetPointer(&x, &y);
      m_Dialog.UpdateInput(x, y, game->IsDecidePressed());
      m_Dialog.Update();
      for (int i = 0; i < CConfirmDialog::kButtonCount; ++i)
        if (m_Dialog.IsButtonEntered(i)) game->PlaySelectSe();
      if (m_Dialog.IsButtonClicked(0))
        Answer(0);
      else if (m_Dialog.IsButtonClicked(1))
        Answer(1);
      break;
    }
    case 22:
    case 23:
      m_Dialog.Update();
      if (!m_Dialog.IsOpen() && !m_Dialog.IsAnimating()) m_Step = m_Step == 22 ? 30 : 40;
      break;
    case 30:
      data.AddReadLetter(m_Picture);
      m_Owner->StartEventInContext(m_LetterId, kLetterCategory, kLetterNumber);
      m_Step = 31;
      break;
    case 31:
    case 34:
    case 101:
    case 103:
      if (!m_Owner->IsEventRunning()) m_Step = m_Step == 34 ? 50 : m_Step + 1;
      break;
    case 32:
      m_Step = BringsSecondLetter(m_Owner->FindEventById(m_LetterId)) ? 33 : 50;
      break;
    case 33:
    case 102:
      data.SetInt(pd::kSecondLetter, 1);
      m_Owner->StartEvent(kLetterCategory, kLetterNumber);
      ++m_Step;
      break;
    case 40: {
      const EventRecord* record = m_Owner->FindEventById(m_LetterId);
      _NameEvent(record);
      talk->StartMonthReport();
      m_Step = BringsSecondLetter(record) ? 41 : 45;
      break;
    }
    case 41:
    case 43:
    case 45:
      if (talk->IsScriptEnded()) {
        m_Owner->ApplyEventFlagsById(m_LetterId);
        _NameEvent(nullptr);
        m_Step = m_Step == 41 ? 42 : 46;
      }
      break;
    case 42: {
      data.SetInt(pd::kSecondLetter, 1);
      const EventRecord* second = m_Owner->FindEvent(kLetterCategory, kLetterNumber);
      if (second == nullptr) {
        m_Step = 46;
        break;
      }
      m_LetterId = second->id;
      _NameEvent(second);
      talk->StartMonthReport();
      m_Step = 43;
      break;
    }
    case 46:
      talk->ShowTalk(Line(kLastLine));
      m_Step = 50;
      break;
    case 50:
      talk->ClearLayers();
      talk->SetColorLayer(100, 0xFF000000u);
      talk->ShowLayer(100);
      talk->StartTransition(1, 60);
      talk->HideMessageWindow();
      m_Step = 51;
      break;
    case 51:
      if (!talk->HasPendingLayerChanges()) m_Step = 52;
      break;
    case 52:
    case 104:
      m_Owner->ReturnToFlow();
      data.SetInt(pd::kSecondLetter, 0);
      ++m_Step;
      break;
    case 100:
      m_Owner->StartEventInContext(m_LetterId, kLetterCategory, kLetterNumber);
      m_Step = 101;
      break;
    default:
      break;
  }
}

void CLetterScreen::Draw() {
  if (m_Step >= 21) m_Dialog.Draw();
}

void CLetterScreen::Restore() {
  if (m_Step >= 21) m_Dialog.Restore();
}

void CLetterScreen::SaveState(CPlayData* data) {
  data->SetInt(pd::kLetterStep, m_Step);
  data->SetInt(pd::kLetterId, m_LetterId);
}

void CLetterScreen::LoadState(CPlayData* data) {
  m_Step = data->GetInt(pd::kLetterStep);
  m_LetterId = data->GetInt(pd::kLetterId);
  // The letter the save was reading, not the one this screen's start happened to pick.
  const EventRecord* letter = m_Owner != nullptr ? m_Owner->FindEventById(m_LetterId) : nullptr;
  if (letter != nullptr) {
    _LookUp(letter->scriptPath);
  } else {
    m_Picture.clear();
    m_Voices.clear();
  }
  if (!IsKnownLetterStep(m_Step)) {
    DebugPrintf("CLetterScreen::LoadState() 段階 %d は範囲外のため、手紙を最初から読みます", m_Step);
    m_Step = m_Picture.empty() ? 100 : 0;
  }
  // The steps that show the letter's picture need one: without it the letter is a plain event.
  const bool picturePath = (m_Step >= 0 && m_Step <= 30) || m_Step == 200 || m_Step == 201;
  if (picturePath && m_Picture.empty()) {
    DebugPrintf("CLetterScreen::LoadState() 手紙 %d の絵がないため、イベントとして再生します", m_LetterId);
    m_Step = 100;
  }
  if (m_Step == 21) {
    m_Dialog.SetKind(kDialogKind);
    m_Dialog.SetOpen();
  }
}

void CLetterScreen::Refresh() {
  if (m_Owner == nullptr) return;
  _Talk()->DrawLayersSmall();
  _Talk()->DrawTalkWindow();
  Draw();
}
