// What the talk parts open: the message window's frame, wait icon and three button sheets, the
// balloon strip of nine frames with its alpha plane, and the hint panel's close button and
// marks; each at the size the game lays it out for, its buttons named for what they do.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// The size of one balloon frame in obj\f000_000.bmp.
constexpr int kBalloonFrameWidth = 376;
constexpr int kBalloonFrameHeight = 200;
constexpr int kBalloonFrames = 9;

void AddTalkWindowSamples(SampleDataWriter& writer);

}  // namespace sampledata
