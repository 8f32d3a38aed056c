// The result report of a story event, paged in the message window over a dimmed stage: up to
// three pages, starting at lines 1, 4 and 7, with the looping sounds at half volume. The text
// comes from the week cycle through the installed hook and is built again for every page.
#include "engine/foundation/SystemUtil.h"
#include "engine/sound/SoundChannels.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"

namespace {

// These numbers live in m_State.reportStep and travel with the script state, so renumbering them
// would make a state saved earlier resume at another step. The ++step calls need each wait to
// follow its show step directly. A one-page report runs 0, 1, 2, 10, 11, 12, 13; a three-page one
// runs 0 to 6 and then 10 to 13.
enum ReportStep : int32_t {
  kDim = 0,
  kDimWait = 1,
  kFirstPage = 2,
  kFirstPageWait = 3,
  kSecondPage = 4,
  kSecondPageWait = 5,
  kThirdPage = 6,
  kLastPageWait = 10,
  kUndim = 11,
  kUndimWait = 12,
  kEnd = 13,
};

}  // namespace

size_t CTalkScene::LineStart(const std::string& text, int line) {
  size_t i = 0;
  for (int n = 1; n < line && i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == '\n' && ++n == line) return i + 1;
  }
  return line <= 1 ? 0 : text.size();
}

// Counts the breaks plus one: an empty text has one line, and a break at the very end adds an
// empty line.
int CTalkScene::CountLines(const std::string& text) {
  int lines = 1;
  for (size_t i = 0; i < text.size(); i += SjisCharLength(text, i)) {
    if (text[i] == '\n') ++lines;
  }
  return lines;
}

// An empty result means there is no report, whether the hook is not installed or it answered with
// empty text; StartMonthReport relies on that.
std::string CTalkScene::_BuildReport() {
  const auto build = Hooks().resultReport;
  if (build == nullptr) return std::string();
  const std::optional<TalkCurrentEvent> event = m_CurrentEvent ? m_CurrentEvent() : std::nullopt;
  return build(m_Game, event ? event->record : nullptr, m_Control->GetFileName()).text;
}

// Returns the line count of the whole text, not of what is left from this line, so the callers
// compare it with 3 and 6.
int CTalkScene::_ShowReportFrom(int line) {
  const std::string text = _BuildReport();
  TalkRecord page;
  page.text = text.substr(LineStart(text, line));
  ShowTalk(page);
  return CountLines(text);
}

// Goes to the channels directly and leaves the mirror's volume alone, which is how the second call
// finds its way back: 75 fades to 37, then to 75 again.
void CTalkScene::_FadeLoopingChannels(bool halve) {
  for (int group = 0; group < kSoundGroups; ++group) {
    for (int channel = 0; channel < kSoundChannels; ++channel) {
      const TalkSoundRecord& record = _Mirror(group, channel);
      if (record.looping == 0) continue;
      _Sounds()->SetVolumeFade(group, channel, halve ? record.volume / 2 : record.volume, kReportFadeMs);
    }
  }
}

// This just arms the state; StepReport does the showing.
void CTalkScene::StartMonthReport() {
  if (GetScriptToolLink().IsToolMode() || m_Replay) return;
  if (_BuildReport().empty()) return;
  m_State.reportActive = 1;
  m_State.reportStep = kDim;
}

// Runs one step per call. The call that reaches kEnd still returns true; the next one returns
// false.
bool CTalkScene::StepReport() {
  if (m_State.reportActive == 0) return false;
  int32_t& step = m_State.reportStep;
  switch (step) {
    case kDim:
      // Remembered so that kUndim hides the window again if the report was what brought it up.
      m_State.reportWindowWasShown = m_TalkWindow->IsWindowShown() ? 1 : 0;
      SetColorLayer(kReportDimKey, kReportDim);
      StartTransition(1, 15);
      _FadeLoopingChannels(true);
      ++step;
      break;
    case kDimWait:
    case kUndimWait:
      if (!m_CgManager->IsTransitionRunning()) ++step;
      break;
    case kFirstPage:
      // Three lines fit on one page and go straight to the last wait; a fourth line leads to the
      // second page.
      step = _ShowReportFrom(1) > kReportPageLines ? kFirstPageWait : kLastPageWait;
      break;
    case kFirstPageWait:
    case kSecondPageWait:
    case kLastPageWait:
      if (!m_TalkWindow->IsTextShown()) ++step;
      break;
    case kSecondPage:
      step = _ShowReportFrom(kReportPageLines + 1) > 2 * kReportPageLines ? kSecondPageWait : kLastPageWait;
      break;
    case kThirdPage:
      _ShowReportFrom(2 * kReportPageLines + 1);
      step = kLastPageWait;
      break;
    case kUndim:
      if (m_State.reportWindowWasShown == 0) HideMessageWindow();
      RemoveLayer(kReportDimKey);
      StartTransition(1, 15);
      _FadeLoopingChannels(false);
      ++step;
      break;
    case kEnd:
      m_State.reportActive = 0;
      step = kDim;
      break;
    default:
      // No step leads here: a damaged save's step ends the report rather than hold the script.
      m_State.reportActive = 0;
      step = kDim;
      break;
  }
  return true;
}
