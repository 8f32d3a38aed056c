// What the talk scene's picture layers open: backgrounds, characters with alpha planes and a
// strip animation at the paths the sample scripts name, their quarter-size thumbnails under
// obj\small\, the noise picture, and the time-of-day backdrop for morning, evening and night.
// Also the key-frame texts the sample scripts carry (they travel inside script commands).
#pragma once

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

struct SampleKeyText {
  const char* name;
  const char* text;
};

// Backgrounds: bg\bg01.bmp .. bg\bg03.bmp (800x600). Characters: chr\ch01_01.bmp,
// chr\ch01_02.bmp, chr\ch02_01.bmp, chr\ch03_01.bmp (300x500 with .alp planes). Strip:
// obj\anm01.bmp (four 100x100 frames on keyed green).
extern const char* const kSampleBackgrounds[3];
extern const char* const kSampleCharacters[4];
extern const char* const kSampleStrip;
const std::vector<SampleKeyText>& SampleKeyTexts();

void AddLayerSamples(SampleDataWriter& writer);

}  // namespace sampledata
