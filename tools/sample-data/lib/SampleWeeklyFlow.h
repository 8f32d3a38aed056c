// What the weekly flow reaches in a short sample year: the event rows of the pairs it asks for
// that the event table had no row for (the scene after the movie, the food and week-end events,
// the market day after the happening, the farewell, the ending and its epilogue, the game over),
// and a script for every event of the flow's categories that had none. The ending is due at the
// end of the third month (June of year 1), after three settlements.
#pragma once

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// The new game's first event, the shop's opening: its lines, then its result report (command 70).
extern const char kShopOpeningScript[];

// Rows in cfg\event.csv's format, appended to the event table.
std::vector<std::string> WeeklyFlowEventRows();
// The scripts this family writes, by path.
std::vector<std::string> WeeklyFlowScriptPaths();

void AddWeeklyFlowSamples(SampleDataWriter& writer);

}  // namespace sampledata
