// What the start-up, title and end screens open: their pictures at the game's sizes, each
// with its own file name written on it, the menu backdrop's bands and strips, the title
// menu's and the quit dialog's button sheets, the logo voices and the title's sounds.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddScreenSamples(SampleDataWriter& writer);
// The pictures alone (tests of the screens that need no sound).
void AddScreenPictures(SampleDataWriter& writer);

}  // namespace sampledata
