/*
 * Presents a letter as a small scene of its own: envelope, opened sheet, then the letter's picture
 * with its voices, followed by the letter's event. Start picks the letter and looks up its
 * picture, and an empty m_Picture sends it down the plain event path instead. A letter read before
 * first asks whether to replay its event or show only the result. Both answers lead to a possible
 * second letter, picked by the same category and number with kSecondLetter set to 1. Update runs
 * one numbered step at a time, and m_LetterId tells the later steps which letter they are
 * handling.
 */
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
// A table set in m_Table takes the place of the shared one.
const CLetterTable& CLetterScreen::_Table() const { return m_Table != nullptr ? *m_Table : CLetterTable::GetInstance(); }

// Clears both fields first, so a letter without a record can't keep the picture or voices of the
// one before.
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
  // Must be 0 before FindEvent: the second pick makes the same call, and this value is what
  // differs between the two.
  _Data()->SetInt(pd::kSecondLetter, 0);
  const EventRecord* letter = m_Owner->FindEvent(kLetterCategory, kLetterNumber);
  if (letter == nullptr) {
    m_Owner->ReturnToFlow();
    // Step -1 rests in _Stay, so the flow is resumed only once.
    m_Step = -1;
    return;
  }
  m_LetterId = letter->id;
  _LookUp(letter->scriptPath);
  m_Step = m_Picture.empty() ? 100 : 0;
}

// The read mark goes by the picture's name, not the event's id, just as _PlayLetter records it.
bool CLetterScreen::_IsRead() const { return _Data()->params.IsLetterRead(m_Picture); }

// A decide press or a held Ctrl counts for any letter. Skipping counts for an unread one only when
// m_SkipMode is 0.
bool CLetterScreen::_QuickInput() {
  CGameMain* game = m_Owner->GetGameMain();
  if (game->IsDecidePressed() || game->GetKeyboard().IsDown(kCtrlKey)) return true;
  if (!_Talk()->IsSkipping()) return false;
  return game->GetConfig()->m_SkipMode == 0 || _IsRead();
}

// Names the letter as the current event while its report is shown; nullptr clears the record and
// sets both numbers to 0.
void CLetterScreen::_NameEvent(const EventRecord* record) {
  m_Owner->SetCurrentEvent(record);
  _Data()->SetInt(pd::kEventCategory, record != nullptr ? kLetterCategory : 0);
  _Data()->SetInt(pd::kEventNumber, record != nullptr ? kLetterNumber : 0);
}

// Button 0 replays the letter's event, button 1 goes to the result only. Steps 22 and 23 both wait
// for the dialog to close before their paths part.
void CLetterScreen::Answer(int button) {
  if (button != 0 && button != 1) return;
  m_Owner->GetGameMain()->PlayDecideSe();
  m_Dialog.Close();
  m_Step = button == 0 ? 22 : 23;
}

void CLetterScreen::Update() {
  if (m_Owner == nullptr) return;
  const int32_t step = m_Step;
  RunScreenStep(*this, _Steps(), m_Step);
  if (m_Step != step) platform::TestTrace("letter step %d", m_Step);
}

bool CLetterScreen::_ShowEnvelope(int32_t&) {
  CTalkScene* talk = _Talk();
  talk->ClearLayers();
  talk->LoadLayerImage(100, kEnvelope);
  talk->ShowLayer(100);
  talk->StartTransition(1, 60);
  talk->HideMessageWindow();
  return true;
}

bool CLetterScreen::_WhileLayersChange(int32_t&) { return !_Talk()->HasPendingLayerChanges(); }

bool CLetterScreen::_SayFirstLine(int32_t&) {
  _Talk()->ShowTalk(Line(kFirstLine));
  return true;
}

bool CLetterScreen::_HideLine(int32_t&) {
  _Talk()->HideMessageWindow();
  return true;
}

bool CLetterScreen::_OpenLetter(int32_t&) {
  CTalkScene* talk = _Talk();
  talk->LoadLayerImage(100, kOpened);
  talk->ShowLayer(100);
  // An unread letter always opens slowly, whatever the skip mode.
  if (_IsRead())
    talk->StartTransition(1, 30);
  else
    talk->StartTransitionAlways(1, 30);
  return true;
}

// The voices become one list with a line break after each name, so they are played in the record's
// order. The list, volume and pan are set even with the voice turned off; only the call that
// starts it depends on m_VoiceOn[0].
bool CLetterScreen::_ReadAloud(int32_t&) {
  CTalkScene* talk = _Talk();
  talk->LoadLayerImage(100, m_Picture);
  talk->ShowLayer(100);
  talk->StartTransition(1, 60);
  std::string list;
  for (const std::string& voice : m_Voices) list += voice + "\n";
  talk->PlaySoundList(kVoiceGroup, 0, list);
  talk->SetSoundVolume(kVoiceGroup, 0, 100);
  talk->SetSoundPan(kVoiceGroup, 0, 0);
  if (m_Owner->GetGameMain()->GetConfig()->m_VoiceOn[0] != 0) talk->PlaySound(kVoiceGroup, 0, 1, 0);
  return true;
}

bool CLetterScreen::_WhileLetterAppears(int32_t&) {
  CTalkScene* talk = _Talk();
  if (!talk->HasPendingLayerChanges()) return true;
  if (_QuickInput()) talk->ApplyLayerChanges();
  // Answers false even after finishing the transition, so one press doesn't complete the picture
  // and also pass the reading step in the same update.
  return false;
}

// Auto mode waits for the voice to end, while quick input cuts it short. Without sound channels
// the voice counts as finished.
bool CLetterScreen::_UntilReadOn(int32_t&) {
  CSoundChannels* sounds = m_Owner->GetGameMain()->GetSoundChannels();
  const bool voicePlaying = sounds != nullptr && sounds->IsPlaying(kVoiceGroup, 0);
  return _QuickInput() || (_Talk()->IsAutoMode() && !voicePlaying);
}

bool CLetterScreen::_StopVoice(int32_t& next) {
  _Talk()->StopSound(kVoiceGroup, 0, 500);
  // A letter read before asks whether to replay its scene.
  if (_IsRead()) next = 20;
  return true;
}

bool CLetterScreen::_OpenQuestion(int32_t&) {
  m_Dialog.SetKind(kDialogKind);
  m_Dialog.Open();
  return true;
}

bool CLetterScreen::_AskQuestion(int32_t&) {
  CGameMain* game = m_Owner->GetGameMain();
  int x = -1, y = -1;
  game->GetPointer(&x, &y);
  m_Dialog.UpdateInput(x, y, game->IsDecidePressed());
  m_Dialog.Update();
  for (int i = 0; i < CConfirmDialog::kButtonCount; ++i)
    if (m_Dialog.IsButtonEntered(i)) game->PlaySelectSe();
  // The answer names the next step itself.
  if (m_Dialog.IsButtonClicked(0))
    Answer(0);
  else if (m_Dialog.IsButtonClicked(1))
    Answer(1);
  // Answer has already written m_Step, so this work must not finish and let the row's own 21
  // replace it.
  return false;
}

bool CLetterScreen::_WhileQuestionCloses(int32_t&) {
  m_Dialog.Update();
  return !m_Dialog.IsOpen() && !m_Dialog.IsAnimating();
}

// The letter counts as read from the moment its event starts, not when it ends.
bool CLetterScreen::_PlayLetter(int32_t& next) {
  _Data()->AddReadLetter(m_Picture);
  return _PlayPlainLetter(next);
}

bool CLetterScreen::_WhileEventRuns(int32_t&) { return !m_Owner->IsEventRunning(); }

// A missing record counts as a letter that brings no second one.
bool CLetterScreen::_SecondLetterDue(int32_t& next) {
  if (BringsSecondLetter(m_Owner->FindEventById(m_LetterId))) next = 33;
  return true;
}

// The flag is set before the event is picked, so that the pick is for the second letter. The plain
// path comes here from step 101 without asking for the letter's group.
bool CLetterScreen::_PlaySecondPick(int32_t&) {
  _Data()->SetInt(pd::kSecondLetter, 1);
  m_Owner->StartEvent(kLetterCategory, kLetterNumber);
  return true;
}

// The result path doesn't play the event, so the report needs the letter named first, and
// _WhenResultShown applies its flags afterwards.
bool CLetterScreen::_ShowResult(int32_t& next) {
  const EventRecord* record = m_Owner->FindEventById(m_LetterId);
  _NameEvent(record);
  _Talk()->StartMonthReport();
  if (BringsSecondLetter(record)) next = 41;
  return true;
}

bool CLetterScreen::_WhenResultShown(int32_t&) {
  if (!_Talk()->IsScriptEnded()) return false;
  // Uses m_LetterId as it stands, so the first letter's flags must be applied before
  // _ShowSecondResult stores the second one's id.
  m_Owner->ApplyEventFlagsById(m_LetterId);
  _NameEvent(nullptr);
  return true;
}

// When no second letter is found, the step goes to the last line and m_LetterId keeps the first
// letter.
bool CLetterScreen::_ShowSecondResult(int32_t& next) {
  _Data()->SetInt(pd::kSecondLetter, 1);
  const EventRecord* second = m_Owner->FindEvent(kLetterCategory, kLetterNumber);
  if (second == nullptr) {
    next = 46;
    return true;
  }
  m_LetterId = second->id;
  _NameEvent(second);
  _Talk()->StartMonthReport();
  return true;
}

bool CLetterScreen::_SayLastLine(int32_t&) {
  _Talk()->ShowTalk(Line(kLastLine));
  return true;
}

bool CLetterScreen::_FadeToBlack(int32_t&) {
  CTalkScene* talk = _Talk();
  talk->ClearLayers();
  talk->SetColorLayer(100, 0xFF000000u);
  talk->ShowLayer(100);
  talk->StartTransition(1, 60);
  talk->HideMessageWindow();
  return true;
}

bool CLetterScreen::_Leave(int32_t&) {
  m_Owner->ReturnToFlow();
  // Set back to 0 so that the second letter's mark doesn't outlast this screen.
  _Data()->SetInt(pd::kSecondLetter, 0);
  return true;
}

bool CLetterScreen::_PlayPlainLetter(int32_t&) {
  m_Owner->StartEventInContext(m_LetterId, kLetterCategory, kLetterNumber);
  return true;
}

bool CLetterScreen::_Stay(int32_t&) { return false; }

// The rows are static because the span only points at them. SaveState stores these numbers, and
// Draw, Restore and LoadState compare against them, so renumbering a step affects all of these.
std::span<const CLetterScreen::StepRow> CLetterScreen::_Steps() {
  using S = CLetterScreen;
  // In the order a letter with a picture passes them; then the plain event's path and the ends.
  static constexpr StepRow kRows[] = {
      {0, &S::_ShowEnvelope, 1},
      {1, &S::_WhileLayersChange, 200},
      {200, &S::_SayFirstLine, 201},
      {201, &S::_HideLine, 2},
      {2, &S::_OpenLetter, 3},
      {3, &S::_WhileLayersChange, 4},
      {4, &S::_ReadAloud, 5},
      {5, &S::_WhileLetterAppears, 6},
      {6, &S::_UntilReadOn, 7},
      {7, &S::_StopVoice, 30},  // 20 for a letter read before
      {20, &S::_OpenQuestion, 21},
      {21, &S::_AskQuestion, 21},  // the answer goes on to 22 (replay) or 23 (result only)
      {22, &S::_WhileQuestionCloses, 30},
      {23, &S::_WhileQuestionCloses, 40},
      {30, &S::_PlayLetter, 31},
      {31, &S::_WhileEventRuns, 32},
      {32, &S::_SecondLetterDue, 50},  // 33 when the letter brings a second one
      {33, &S::_PlaySecondPick, 34},
      {34, &S::_WhileEventRuns, 50},
      {40, &S::_ShowResult, 45},  // 41 when the letter brings a second one
      {41, &S::_WhenResultShown, 42},
      {42, &S::_ShowSecondResult, 43},  // 46 when there is none
      {43, &S::_WhenResultShown, 46},
      {45, &S::_WhenResultShown, 46},
      {46, &S::_SayLastLine, 50},
      {50, &S::_FadeToBlack, 51},
      {51, &S::_WhileLayersChange, 52},
      {52, &S::_Leave, 53},
      {53, &S::_Stay, 53},
      {100, &S::_PlayPlainLetter, 101},
      {101, &S::_WhileEventRuns, 102},
      {102, &S::_PlaySecondPick, 103},
      {103, &S::_WhileEventRuns, 104},
      {104, &S::_Leave, 105},
      {105, &S::_Stay, 105},
      {-1, &S::_Stay, -1},  // no letter this week
  };
  return kRows;
}

void CLetterScreen::Draw() {
  // Step 20 opens the dialog and moves to 21, so it is drawn from then on, including while it
  // closes in steps 22 and 23.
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
  if (FindScreenStep(_Steps(), m_Step) == nullptr) {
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
    // Step 20 has already passed and won't run again, so the question must be put back on screen
    // here.
    m_Dialog.SetOpen();
  }
}

void CLetterScreen::Refresh() {
  if (m_Owner == nullptr) return;
  _Talk()->DrawLayersSmall();
  _Talk()->DrawTalkWindow();
  Draw();
}
