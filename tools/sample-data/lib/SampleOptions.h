// What the options and help screens open: the options heading, option-button sheet, page-button
// sheet (14 x 3), the six page panels (each naming its rows), bars, arrows and the link page's
// button (its digits are the work hub's); the help background, topic tabs and the page strips of
// the overview and the five topics; and the sound test's music piece and sound effect (the seven
// test voices come with the logo's). Every picture says in words what it is.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddOptionsSamples(SampleDataWriter& writer);
// The pictures alone (tests that bring the system screens' pictures beside them).
void AddOptionsPictures(SampleDataWriter& writer);

// The size of the bar fill (its width and height) and of the page-button sheet's cells.
inline constexpr int kOptionsBarFillWidth = 240;
inline constexpr int kOptionsBarFillHeight = 12;
inline constexpr int kOptionsPageButtonWidth = 88;
inline constexpr int kOptionsPageButtonHeight = 32;

}  // namespace sampledata
