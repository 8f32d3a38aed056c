#include "game/screens/system/DigitPlaces.h"

std::vector<DigitCell> DigitCells(int value, std::span<const POINT> places) {
  std::vector<DigitCell> cells;
  if (value < 0) value = 0;
  int power = 1;  // of the place being looked at, from the units up
  for (size_t k = 0; k < places.size(); ++k) {
    if (k > 0) {
      if (value / power < 10) break;  // the number does not reach this place
      power *= 10;
    }
    cells.push_back({value / power % 10, places[places.size() - 1 - k]});
  }
  return cells;
}

void DrawDigitPlaces(const CCellImage& sheet, int value, std::span<const POINT> places, D3DCOLOR color) {
  for (const DigitCell& cell : DigitCells(value, places)) sheet.DrawCell(cell.digit, 0, cell.at.x, cell.at.y, color);
}
