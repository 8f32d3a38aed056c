// The story event table cfg\event.csv: events of every kind for the pairs the week cycle asks
// for, every condition and set-flag form, "more", "jump" and "select" with its answer rows, and
// the letters of the week; each names a script under scr\.
#pragma once

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// The file's bytes (Shift-JIS, CRLF).
std::string SampleEventCsv();
// Every script path the table names, in row order, each once.
std::vector<std::string> SampleEventScripts();

void AddEventSamples(SampleDataWriter& writer);

}  // namespace sampledata
