/*
 * Keeps one list of rows from all handler families and builds from it the table of shared
 * translators. The rows live apart from the table, so families can register before it exists.
 * Get() fills the slots from the list on first use, and later AddRows calls both extend the list
 * and fill the live table. The factory then picks a slot and sets its scene before handing the
 * translator out. List and table share one lock.
 */
#include "game/scenario/script/AdvTranslatorTable.h"

#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "engine/foundation/DebugLog.h"
#include "game/scenario/script/AdvNopTranslator.h"
#include "game/scenario/script/ScriptToolLink.h"
#include "game/shell/ReadTextRecord.h"
#include "game/shell/data/GameHelpers.h"
#include "platform/kernel/Debug.h"

namespace {

struct TableState {
  CCriticalSection lock;
  // Every family's rows in registration order; the table is built from them.
  std::vector<AdvTranslatorRow> rows;
  CAdvTranslatorTable* table = nullptr;
};

// Made once under the game's singleton lock, then used under its own lock.
TableState& State() {
  // Released on return, so callers take the state's own lock without still holding this one.
  CCriticalLock guard(&GetSingletonLock());
  static TableState* s_state = [] {
    auto* state = new TableState;  // lives to the end: rows may be added during static teardown
    for (const AdvTranslatorRow& row : AdvNopTranslatorRows()) state->rows.push_back(row);
    return state;
  }();
  return *s_state;
}

}  // namespace

void AdvTranslatorPrologue(const CAdvCommand* command, IAdvScene* scene) {
  if (command == nullptr) return;
  GetScriptToolLink().SetCommandId(command->id);
  if (scene == nullptr) return;
  const char* name = AdvCommandNameOf(command->type);
  // The name needs its fallback because %s must not get null.
  platform::TestTrace("script command %u (%s) of %s", static_cast<unsigned>(command->id),
                      name != nullptr ? name : "unknown", scene->GetScriptFileName().c_str());
  if (IReadTextRecord* record = scene->GetReadTextRecord())
    record->SetRead(scene->GetScriptFileName(), command->id, true);
}

CAdvTranslatorTable& CAdvTranslatorTable::Get() {
  TableState& state = State();
  CCriticalLock guard(&state.lock);
  static CAdvTranslatorTable s_table;  // destroyed at exit with its translators
  if (state.table == nullptr) {
    // The built-in rows entered the list unchecked, so _Fill tests range and duplicates here as
    // well.
    for (const AdvTranslatorRow& row : state.rows) s_table._Fill(row);
    state.table = &s_table;
  }
  return s_table;
}

CAdvTranslatorTable::CAdvTranslatorTable() = default;

CAdvTranslatorTable::~CAdvTranslatorTable() {
  TableState& state = State();
  CCriticalLock guard(&state.lock);
  // With the pointer cleared, an AddRows during later teardown just records its row and touches no
  // destroyed slot.
  if (state.table == this) state.table = nullptr;
  for (auto& slot : m_Slots) slot.reset();
}

bool CAdvTranslatorTable::_Fill(const AdvTranslatorRow& row) {
  if (row.type < 0 || row.type >= kSlotCount || row.make == nullptr) {
    DebugPrintf("CAdvTranslatorTable::AddRows() コマンド番号が範囲外です。[%d]", row.type);
    return false;
  }
  auto& slot = m_Slots[static_cast<size_t>(row.type)];
  if (slot != nullptr) {
    DebugPrintf("CAdvTranslatorTable::AddRows() コマンド番号が重複しています。[%d]", row.type);
    return false;
  }
  slot = row.make();
  return slot != nullptr;
}

bool CAdvTranslatorTable::AddRows(std::span<const AdvTranslatorRow> rows) {
  TableState& state = State();
  CCriticalLock guard(&state.lock);
  bool ok = true;
  for (const AdvTranslatorRow& row : rows) {
    bool valid = row.type >= 0 && row.type < kSlotCount && row.make != nullptr;
    // Accepted rows join the list at once, so a type given twice in one call is refused the second
    // time.
    for (const AdvTranslatorRow& earlier : state.rows) valid = valid && earlier.type != row.type;
    if (!valid) {
      DebugPrintf("CAdvTranslatorTable::AddRows() 登録できないコマンド番号です。[%d]", row.type);
      ok = false;
      continue;
    }
    state.rows.push_back(row);
    // _Fill stands left of && so that it runs even after an earlier row was refused.
    if (state.table != nullptr) ok = state.table->_Fill(row) && ok;
  }
  return ok;
}

CAdvTranslator* CAdvTranslatorTable::GetSlot(int type) const {
  if (type < 0 || type >= kSlotCount) return nullptr;
  return m_Slots[static_cast<size_t>(type)].get();
}

IAdvTranslator* CAdvTranslatorFactory::Create(int type) {
  CAdvTranslatorTable& table = CAdvTranslatorTable::Get();
  // Types -1 and 250 both get slot 0, while 150 without a row gives null.
  CAdvTranslator* translator = table.GetSlot(type >= 0 && type < CAdvTranslatorTable::kSlotCount ? type : 0);
  // Set at each hand-out, as another factory may have left its own scene in the shared translator.
  if (translator != nullptr) translator->SetScene(m_Scene);
  return translator;
}
