/*
 * Runs one event at a time as a small state machine whose state sits mostly in the play data:
 * running flag, event id, pair and phase. The start calls look up a record and hand its script to
 * the host; in phase 0 Update waits for the script to end, applies the set-flags and follows the
 * continuation, which starts another event, opens the choice menu in phase 1, or ends the run. The
 * record pointer lives only in memory, so after a load RestoreCurrent must find it again from the
 * saved id before Update can go on.
 */
#include "game/week/events/EventRunner.h"

#include <cstdint>

#include "engine/foundation/DebugLog.h"
#include "game/shell/data/SaveData.h"

namespace {

// Adds through unsigned arithmetic, so a counter at INT32_MAX wraps to INT32_MIN instead of
// overflowing a signed int, which is undefined.
void RaiseInt(CParamBlock& params, int k) {
  params.SetInt(k, static_cast<int32_t>(static_cast<uint32_t>(params.GetInt(k)) + 1u));
}

// Tests the record's own pair, not the one stored in the play data, so a letter reached by a jump
// still counts as a letter.
bool IsLetter(const EventRecord& record) {
  return record.category == kLetterCategory && record.number == kLetterNumber;
}

}  // namespace

// A null record, such as a jump target the table lacks, ends the run here: the flag is cleared and
// the old event id stays. The callers have already reset the phase.
bool CEventRunner::_Start(const EventRecord* record) {
  m_Current = record;
  if (record == nullptr) {
    m_PlayData->SetInt(pd::kEventRunning, 0);
    return false;
  }
  m_PlayData->SetInt(pd::kEventRunning, 1);
  m_PlayData->SetInt(pd::kEventId, record->id);
  // Marked at the start, so a one-shot event is already out of the selection when its own "more"
  // asks for the pair again.
  m_PlayData->params.MarkEventSeen(record->id);
  m_Host->RunScript(record->scriptPath);
  return true;
}

void CEventRunner::_End() {
  m_Current = nullptr;
  m_PlayData->SetInt(pd::kEventRunning, 0);
  m_PlayData->SetInt(pd::kEventPhase, 0);
}

bool CEventRunner::StartEvent(int category, int number) {
  m_PlayData->SetInt(pd::kEventPhase, 0);
  m_PlayData->SetInt(pd::kEventCategory, category);
  m_PlayData->SetInt(pd::kEventNumber, number);
  const EventRecord* record = m_Table != nullptr ? m_Table->FindEvent(m_PlayData->params, category, number) : nullptr;
  // Written only after the lookup, because the random pick inside it reads the previous value to
  // avoid a repeat.
  if (record != nullptr) m_PlayData->params.SetLastEvent(category, number, record->id);
  return _Start(record);
}

// Leaves the stored pair alone, so a "more" after a jump or an answer asks for the pair that began
// the chain.
bool CEventRunner::StartEventById(int id) {
  m_PlayData->SetInt(pd::kEventPhase, 0);
  return _Start(FindEventById(id));
}

bool CEventRunner::StartEventInContext(int id, int category, int number) {
  m_PlayData->SetInt(pd::kEventPhase, 0);
  m_PlayData->SetInt(pd::kEventCategory, category);
  m_PlayData->SetInt(pd::kEventNumber, number);
  const bool started = StartEventById(id);
  if (started) m_PlayData->params.SetLastEvent(category, number, id);
  return started;
}

bool CEventRunner::IsEventDefined(int category, int number) { return FindEvent(category, number) != nullptr; }

const EventRecord* CEventRunner::FindEvent(int category, int number) {
  return m_Table != nullptr ? m_Table->FindEvent(m_PlayData->params, category, number) : nullptr;
}

const EventRecord* CEventRunner::FindEventById(int id) const {
  return m_Table != nullptr ? m_Table->FindById(id) : nullptr;
}

void CEventRunner::_ApplyFlags(const EventRecord& record) {
  CParamBlock& params = m_PlayData->params;
  CEventTable::ApplySetFlags(params, record.setFlags);
  if (IsLetter(record)) params.AddSelfSufficiency(record.letterLevel);
}

void CEventRunner::ApplyEventFlagsById(int id) {
  const EventRecord* record = FindEventById(id);
  if (record != nullptr) _ApplyFlags(*record);
}

void CEventRunner::Update(bool scriptEnded, bool choiceFinished) {
  // Only the low byte of the running flag counts: 0x100 reads as not running.
  if (m_Current == nullptr || (m_PlayData->GetInt(pd::kEventRunning) & 0xFF) == 0 || !scriptEnded) return;
  const EventRecord& event = *m_Current;
  const int phase = m_PlayData->GetInt(pd::kEventPhase);
  if (phase == 0) {
    // Applied before the continuation, since a "more" selects by conditions that may read the
    // values changed here.
    _ApplyFlags(event);
    if (IsLetter(event)) {
      CParamBlock& params = m_PlayData->params;
      // These counters feed the next letter's rolls in _SelectLetter. A fixed letter (group 0)
      // changes neither.
      if (event.letterGroup == 1) {
        RaiseInt(params, pd::ParamInt(pd::kLetterCounter1));
      } else if (event.letterGroup == 2) {
        params.SetInt(pd::ParamInt(pd::kLetterCounter1), 0);
        params.SetInt(pd::ParamInt(pd::kLetterCounter2), 0);
      } else if (event.letterGroup == 3 || event.letterGroup == 4) {
        RaiseInt(params, pd::ParamInt(pd::kLetterCounter2));
      }
    }
    _Continue();
    return;
  }
  if (phase != 1 || !choiceFinished) return;
  // The answer comes from the menu, or from a save: one that names no answer of the list ends
  // the event rather than reading past it.
  const int32_t chosen = m_PlayData->GetInt(pd::kChoiceResult);
  if (chosen < 0 || static_cast<size_t>(chosen) >= event.choices.size()) {
    DebugPrintf("CEventRunner::Update() 選択肢 %d は範囲外のため、イベントを終了します", chosen);
    _End();
    return;
  }
  StartEventById(event.choices[static_cast<size_t>(chosen)].target);
}

void CEventRunner::_Continue() {
  const EventRecord& event = *m_Current;
  switch (event.continuation) {
    case kContinueMore:
      StartEvent(m_PlayData->GetInt(pd::kEventCategory), m_PlayData->GetInt(pd::kEventNumber));
      return;
    case kContinueJump:
      StartEventById(event.jumpTarget);
      return;
    case kContinueSelect:
      if (!event.choices.empty()) {
        // The table keeps at most five answers per event.
        const int count = static_cast<int>(event.choices.size());
        m_PlayData->SetInt(pd::kEventPhase, 1);
        m_PlayData->SetInt(pd::kChoiceOpen, 1);
        m_PlayData->SetInt(pd::kChoiceCount, count);
        m_PlayData->choicePicture = event.choices[0].picture;
        m_Host->OpenChoiceMenu(count, event.choices[0].picture);
        return;
      }
      break;
    default:
      break;
  }
  _End();
}

bool CEventRunner::RestoreCurrent() {
  m_Current = nullptr;
  if ((m_PlayData->GetInt(pd::kEventRunning) & 0xFF) != 0)
    m_Current = FindEventById(m_PlayData->GetInt(pd::kEventId));
  if (m_Current == nullptr) {
    m_PlayData->SetInt(pd::kEventRunning, 0);
    m_PlayData->SetInt(pd::kChoiceOpen, 0);
    return false;
  }
  if (m_PlayData->GetInt(pd::kEventPhase) != 1) {
    m_PlayData->SetInt(pd::kChoiceOpen, 0);
    return false;
  }
  const int count = static_cast<int>(m_Current->choices.size());
  if (count == 0) {
    DebugPrintf("CEventRunner::RestoreCurrent() イベント %d に選択肢がないため、イベントを終了します", m_Current->id);
    m_PlayData->SetInt(pd::kChoiceOpen, 0);
    _End();
    return false;
  }
  // The table's count wins over the save's: a saved 4 for an event with 3 answers becomes 3, and
  // the menu still reopens.
  const int32_t saved = m_PlayData->GetInt(pd::kChoiceCount);
  if (saved != count) {
    DebugPrintf("CEventRunner::RestoreCurrent() 選択肢の数 %d を %d に直します", saved, count);
    m_PlayData->SetInt(pd::kChoiceCount, count);
  }
  m_PlayData->SetInt(pd::kChoiceOpen, 1);
  return true;
}

int ChooseRunnerNumber(CEventRunner& runner, const CParamBlock& params, int category) {
  return ChooseRunnerNumber(runner.IsEventDefined(category, 5), params);
}

int ChooseRunnerNumber(bool fiveQualifies, const CParamBlock& params) {
  if (fiveQualifies) return 5;
  std::array<bool, 4> flags{};
  for (int k = 0; k < 4; ++k) flags[static_cast<size_t>(k)] = params.GetGradeOfKind(k) > 0;
  // A leader is 0..3, and -1 (no grade above 0) becomes 4, so the results never overlap with the 5
  // returned above.
  const int leader = PickLeadingFriend(params, flags);
  return leader < 0 ? 4 : leader;
}
