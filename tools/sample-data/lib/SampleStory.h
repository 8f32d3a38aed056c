// The story of the sample game besides the weekly flow's own events: the prologue (which leads
// into the shop's opening), the monthly report's events (category 1), the happenings and the
// friends' help (category 2), the opening event of every working week (category 4), the letters'
// scripts (category 23) and every event the visit home asks for (categories 26 to 48), each with
// its script under scr\; and the reduced copies of the pictures these scenes show, which a
// save's thumbnail is drawn from.
#pragma once

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// Rows in cfg\event.csv's format, appended to the event table.
std::vector<std::string> StoryEventRows();
// The scripts this family writes, by path.
std::vector<std::string> StoryScriptPaths();

void AddStorySamples(SampleDataWriter& writer);

}  // namespace sampledata
