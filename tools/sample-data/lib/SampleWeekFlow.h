// What the flow's screens open: the choice menu's frame and its button sheets under
// obj\selection\ (one sheet per number of choices), the slide-in panels' frame, labels,
// numeral sheet and the four panel pictures, and the date card's pieces and digit sheet. Each
// is at the size the screens lay it out for. Every cell of a sheet has its own colour, so a
// frame read back tells which cell was drawn.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

// A choice sheet: one column per choice, five rows (normal, over, on, on over, disabled).
constexpr int kChoiceCellWidth = 272;
constexpr int kChoiceCellHeight = 40;
constexpr int kChoiceFrameWidth = 352;
constexpr int kChoiceFrameHeight = 232;
// obj\selection\sel_00N.bmp holds N choices (1..5), each named only by its place.
std::string ChoiceSheetPath(int choices);
// The village meeting's question: its three answers by name.
extern const char kMeetingChoiceSheet[];

constexpr int kPanelFrameWidth = 232;
constexpr int kPanelFrameHeight = 76;
// obj\e000_001.bmp: twelve numerals 1..12 side by side, each written low in its cell, on the
// line of the words after it.
constexpr int kPanelNumeralWidth = 24;
constexpr int kPanelNumeralHeight = 62;
// obj\e000_006.bmp, 014, 025 and 027.
constexpr int kPanelPictureWidth = 160;
constexpr int kPanelPictureHeight = 48;

// obj\d000_003.bmp: the digits 0..9 side by side.
constexpr int kCardDigitWidth = 80;
constexpr int kCardDigitHeight = 120;

// The plain colour (0x00RRGGBB) of each cell away from its label and border: the choice sheet's
// cell (choice, row), the panel numeral cell 0..11 (in its top-left corner), the card digit 0..9.
uint32_t ChoiceCellColour(int choice, int row);
uint32_t PanelNumeralColour(int cell);
uint32_t CardDigitColour(int digit);

void AddWeekFlowSamples(SampleDataWriter& writer);

}  // namespace sampledata
