// The question boxes of the confirmation dialog that no other family writes: kind 1's box and
// the talk scene's "back to the title?" box (kind 3), each the size of the quit question's.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddDialogSamples(SampleDataWriter& writer);

}  // namespace sampledata
