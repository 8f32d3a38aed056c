// What the system screens open: the two status pages' backgrounds, digit and symbol sheets,
// labels, locks, knob and button sheet; the save and load screen's headings, tabs, page and slot
// buttons, digits, units, badges and dialog pictures (each picture or cell saying in words what it
// is); and the save slots (SampleSaves.h).
#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

void AddSystemSamples(SampleDataWriter& writer);
// The pictures alone (tests that write their own saves).
void AddSystemPictures(SampleDataWriter& writer);

// The flat colour of cell `cell` of the system screens' digit and symbol sheets (0x00RRGGBB),
// seen in a cell's top-left corner: tests read a drawn digit back by it.
uint32_t SystemCellColour(int cell);
// The width of a unit cell of obj\c000_010.bmp (year, month, week, fullness, money).
inline constexpr int kSlotUnitWidth = 15;

// A flat plate of one shade with its caption in Japanese across it (the save screens' headings,
// badges and thumbnails).
std::string TextPlate(const std::string& caption, int width, int height, uint32_t colour, int pixelHeight);
// The picture the save screen copies as clear data's thumbnail.
std::string ClearDataThumbnail();

}  // namespace sampledata
