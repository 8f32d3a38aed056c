// Numbers drawn as cells of a digit sheet at hand-placed digit places, right-aligned: the units
// place always, each higher place only once the number reaches it.
#pragma once

#include <span>
#include <vector>

#include "game/shell/ui/CellImage.h"
#include "platform/kernel/Types.h"

struct DigitCell {
  int digit;
  POINT at;
};

// The digits of value at places given from the highest to the units; a negative value shows 0,
// and digits above the highest place are not shown.
std::vector<DigitCell> DigitCells(int value, std::span<const POINT> places);
// Draws them from row 0 of the sheet, the digit's cell being its column.
void DrawDigitPlaces(const CCellImage& sheet, int value, std::span<const POINT> places,
                     D3DCOLOR color = 0xFFFFFFFFu);
