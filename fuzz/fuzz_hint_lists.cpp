// The hint window's lists as cfg\hint1.txt to hint6.txt hand them over, each kept line's
// picture and voice made into paths and the list sorted by its keys; then the same bytes as the
// home screen's help lines of cfg\rat_tutorial.txt, whose table stops at a hundred entries.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/shell/data/GameHelpers.h"
#include "game/week/home/HintWindow.h"
#include "game/week/home/RatHomeScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<HintLine> lines = ParseHintLines(data, static_cast<uint32_t>(size));
  for (const HintLine& line : lines) {
    (void)MakePath(line.picture, "obj", "bmp");
    (void)MakePath(line.voice, "hint_voice", "ogg");
  }
  std::stable_sort(lines.begin(), lines.end(), [](const HintLine& a, const HintLine& b) { return a.sortKey < b.sortKey; });
  CHelpLineTable help(CHelpLineTable::Fields::kDefault);
  help.LoadMemory(data, static_cast<uint32_t>(size));
  for (int n = -1; n <= CHelpLineTable::kLineCount; ++n) (void)help.Line(n).size();
  return 0;
}
