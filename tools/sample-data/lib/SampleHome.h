// What the visit home and the hint window open: the home screen's panel, buttons, cards, digit,
// symbol and condition sheets (obj\h001_*, obj\m000_000..011), the home popups' panels and item
// sheets (obj\m000_012..020, obj\m001_*), the popups' close button, cfg\rat_tutorial.txt, the
// hint window's pictures (obj\u000_*, u002_000, u004_000), the six hint lists cfg\hint1.txt to
// hint6.txt with a picture per entry under obj\hint\, and a few voices under hint_voice\. Each
// picture carries its own file name.
#pragma once

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// Entries of the six hint lists: list 1 has more than a window shows (20), list 3 fewer (4).
constexpr int kHintListSizes[6] = {20, 9, 4, 14, 8, 30};
// The thumb of the hint window's scroll bar is this tall, fewer pixels than a long list's rows.
constexpr int kHintThumbHeight = 368;

void AddHomeSamples(SampleDataWriter& writer);

}  // namespace sampledata
