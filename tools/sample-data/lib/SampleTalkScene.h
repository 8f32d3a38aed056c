// What the talk scene reads beside its pictures: the lists of backgrounds inside and outside the
// house that choose the ambient loops (cfg\house_in.txt, cfg\house_out.txt), the overlay places
// (cfg\super_sc.txt). The ambient loops themselves are among the sample sounds.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// bg\bg02.bmp is inside the house, bg\bg01.bmp outside; bg\bg03.bmp is neither.
extern const char kSampleHouseInside[];
extern const char kSampleHouseOutside[];

void AddTalkSceneSamples(SampleDataWriter& writer);

}  // namespace sampledata
