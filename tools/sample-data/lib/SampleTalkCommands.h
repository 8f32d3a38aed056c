// A script that uses every talk, voice and window command (types 3 to 8): the message window
// shown and hidden, lines with and without voice, balloons at each placement with and without
// keep, one and every balloon hidden; the voices it names; and result report texts of 3, 5 and
// 8 lines for the paged report.
#pragma once

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

extern const char kTalkCommandsScript[];
// The voices the script names, each written as a short clip.
std::vector<std::string> TalkCommandVoices();
// Report texts of 3, 5 and 8 lines, in that order.
std::vector<std::string> SampleReportTexts();

void AddTalkCommandSamples(SampleDataWriter& writer);

}  // namespace sampledata
