// The main game screen's own pictures: the click card shown until a click (obj\w000_002.bmp,
// the screen's size, with a frame and its name so a frame dump tells it apart).
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

inline constexpr int kClickCardWidth = 800;
inline constexpr int kClickCardHeight = 600;

void AddMainScreenSamples(SampleDataWriter& writer);

}  // namespace sampledata
