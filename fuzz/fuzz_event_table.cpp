// The event table as cfg\event.csv hands it over: loaded, every record's conditions evaluated and
// set-flags applied, each pair asked for an event (the letter's rolls included) and its result
// text built; then every line of the input parsed as a condition cell and as a set-flag cell.
#include <string>

#include "fuzz/FuzzSupport.h"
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
  params.Set(132, 25, 1);
  params.Set(132, 27, 1);
  const size_t count = table.GetCount() < 64 ? table.GetCount() : 64;
  for (size_t i = 0; i < count; ++i) {
    const EventRecord& r = *table.GetRecord(i);
    (void)CEventTable::AreConditionsMet(params, r);
    CEventTable::ApplySetFlags(params, r.setFlags);
    EventRecord* picked = table.FindEvent(params, r.category, r.number);
    if (picked != nullptr) params.SetLastEvent(r.category, r.number, picked->id);
    params.MarkEventSeen(r.id);
    play.SetInt(16, r.category);
    play.SetInt(17, r.number);
    (void)BuildResultReport(play, picked, r.scriptPath);
    (void)table.GetScriptPath(r.jumpTarget);
  }
  const std::string text = fuzz::Bytes(data, size);
  size_t start = 0;
  for (int line = 0; line < 64 && start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string cell = text.substr(start, end - start);
    CEventTable::ApplySetFlags(params, {CEventTable::_SetEventSetFlag(cell)});
    EventRecord one;
    one.conditions.push_back(CEventTable::_SetEventCondition(cell));
    (void)CEventTable::AreConditionsMet(params, one);
    start = end + 1;
  }
  return 0;
}
