// What the month's screens open: the earnings report's page, labels, badges, rank card and the
// digit sheet with its minus sign; the happening's three panel sheets; the food sending's panel
// and buttons with the two warnings of its confirmation; the letter's envelope, opened letter,
// the letters' own pictures and their confirmation; the backgrounds they put up; and
// cfg\letter.csv with the voices that read the letters. Every cell of a sheet has its own
// colour, so a frame read back tells which cell was drawn.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// obj\p001_000.bmp, the one digit sheet of the report, the food sending, the shop and the help
// pages: digits 0..9, the money and percent signs, the unit sign (cell 12) and the separator.
constexpr int kMonthDigitWidth = 20;
constexpr int kMonthDigitHeight = 28;
// obj\r000_000.bmp, the report's page at (232, 0).
constexpr int kReportPageWidth = 392;
constexpr int kReportPageHeight = 400;
// obj\r000_004.bmp cells, the rank badges of the page and the card.
constexpr int kRankBadgeWidth = 44;
constexpr int kRankBadgeHeight = 40;
// obj\r000_009.bmp, the rank card's arrow from an old figure to the new.
constexpr int kRowArrowWidth = 18;
constexpr int kRowArrowHeight = 24;
// obj\r000_006.bmp, the rank card's base.
constexpr int kRankCardWidth = 400;
constexpr int kRankCardHeight = 256;
// obj\g000_001.bmp cells, the happening's picture panel at (216, 32).
constexpr int kHappeningPictureWidth = 368;
constexpr int kHappeningPictureHeight = 112;

// The plain colour (0x00RRGGBB) of digit cell 0..13 of obj\p001_000.bmp in its top-left corner,
// up to (4, 4), which its figure keeps off; and that of the minus sign.
uint32_t MonthDigitColour(int cell);
constexpr uint32_t kMinusColour = 0xC02020u;
// The fill of the report page, away from its label.
constexpr uint32_t kReportPageColour = 0x283848u;

// The letter table's bytes: letters with one and with two voices, one without a voice and one
// that only names a picture.
std::string SampleLetterCsv();

void AddMonthSamples(SampleDataWriter& writer);

}  // namespace sampledata
