// The event table as cfg\event.csv hands it over: loaded, every record's conditions evaluated and
// set-flags applied, each pair asked for an event (the letter's rolls included) and its result
// text built; then every line of the input parsed as a condition cell and as a set-flag cell.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventTable.h"
#include "game/week/events/ResultReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEventTable table;
  table.SeedRandom(1);
  SeedLeadingFriendRandom(1);
  table.LoadMemory(data, static_cast<uint32_t>(size));
  CPlayData play;
  CParamBlock& params = play.params;
  params.Set(pkey::kCompanionJoins, 1);
  params.Set(pkey::kCompanionJoins.At(2), 1);
  const size_t count = table.GetCount() < 64 ? table.GetCount() : 64;
  for (size_t i = 0; i < count; ++i) {
    const EventRecord& r = *table.GetRecord(i);
    (void)CEventTable::AreConditionsMet(params, r);
    CEventTable::ApplySetFlags(params, r.setFlags);
    EventRecord* picked = table.FindEvent(params, r.category, r.number);
    if (picked != nullptr) params.SetLastEvent(r.category, r.number, picked->id);
    params.MarkEventSeen(r.id);
    play.SetInt(pd::kEventCategory, r.category);
    play.SetInt(pd::kEventNumber, r.number);
    (void)BuildResultReport(play, picked, r.scriptPath);
    (void)table.GetScriptPath(r.jumpTarget);
  }
  // The lists are made once and refilled, so the lines cost only their own parsing.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<EventSetFlag> setFlags(1);
  EventRecord one;
  one.conditions.resize(1);
  size_t start = 0;
  for (int line = 0; line < 64 && start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string cell(text.substr(start, end - start));
    setFlags[0] = CEventTable::_SetEventSetFlag(cell);
    CEventTable::ApplySetFlags(params, setFlags);
    one.conditions[0] = CEventTable::_SetEventCondition(std::move(cell));
    (void)CEventTable::AreConditionsMet(params, one);
    start = end + 1;
  }
  return 0;
}
