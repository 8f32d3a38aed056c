// What the system screens open: the two status pages' backgrounds, digit and symbol sheets,
// labels, locks, knob and button sheet (each picture or cell labelled with its file name).
#pragma once

#include <cstdint>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddSystemSamples(SampleDataWriter& writer);

// The flat colour of cell `cell` of the system screens' digit and symbol sheets (0x00RRGGBB),
// seen in a cell's top-left corner: tests read a drawn digit back by it.
uint32_t SystemCellColour(int cell);

}  // namespace sampledata
