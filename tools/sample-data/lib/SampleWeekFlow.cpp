#include "tools/sample-data/lib/SampleWeekFlow.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A sheet of columns x rows equal cells: each cell bordered, in its own colour, with its own
// caption over the sheet's name.
std::string WeekFlowSheet(const std::string& path, int columns, int rows, int cellWidth, int cellHeight,
                          const std::function<uint32_t(int, int)>& cellColour,
                          const std::function<std::string(int, int)>& caption, int captionScale) {
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int column = x / cellWidth, row = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xE8E8E8u;
    auto plain = [&](int, int) { return cellColour(column, row); };
    const bool tall = cellHeight >= 60;
    auto captioned = WithLabel(plain, cellWidth, caption(column, row), cellWidth / 2,
                               tall ? cellHeight * 2 / 5 : cellHeight / 3, captionScale);
    if (cellHeight < 20) return captioned(cx, cy);
    return WithLabel(captioned, cellWidth, path, cellWidth / 2, cellHeight * 3 / 4, 1, 0xFFFF80)(cx, cy);
  });
}

void AddChoiceMenu(SampleDataWriter& writer) {
  // The frame asks, above where up to three buttons sit; the event's own line or balloon says
  // what about.
  const auto frame = [](int x, int y) {
    if (x < 4 || y < 4 || x >= kChoiceFrameWidth - 4 || y >= kChoiceFrameHeight - 4) return 0xC8B070u;
    return 0x2C2438u + static_cast<uint32_t>(y / 16);
  };
  const auto named = WithLabel(frame, kChoiceFrameWidth, "obj\\b001_000.bmp", kChoiceFrameWidth / 2, 9, 1, 0xC8B070);
  writer.AddPlain("obj\\b001_000.bmp",
                  MakeBmp24(kChoiceFrameWidth, kChoiceFrameHeight,
                            WithText(named, kChoiceFrameWidth, "どうしますか？", kChoiceFrameWidth / 2, 52, 26, 0xFFFFFF,
                                     "choose")));
  // The village meeting's answers.
  const std::vector<std::string> answers = {"みんなで踊る", "静かに歌う", "あなたに任せる"};
  writer.AddPlain(kMeetingChoiceSheet, CaptionedButtonSheet(answers, kChoiceCellWidth, kChoiceCellHeight));
  static const char* const kRowNames[5] = {"normal", "over", "on", "on over", "off"};
  for (int choices = 1; choices <= 5; ++choices) {
    const std::string path = ChoiceSheetPath(choices);
    writer.AddPlain(path, WeekFlowSheet(path, choices, 5, kChoiceCellWidth, kChoiceCellHeight, ChoiceCellColour,
                                        [](int column, int row) {
                                          return "choice " + std::to_string(column + 1) + " " + kRowNames[row];
                                        },
                                        1));
  }
}

void AddPanels(SampleDataWriter& writer) {
  writer.AddPlain("obj\\e000_000.bmp", MakeBmp24(kPanelFrameWidth, kPanelFrameHeight, WithLabel(
                                                     [](int x, int y) {
                                                       if (x < 2 || y < 2 || x >= kPanelFrameWidth - 2 ||
                                                           y >= kPanelFrameHeight - 2)
                                                         return 0xF0E0B0u;
                                                       return 0x3A3020u;
                                                     },
                                                     kPanelFrameWidth, "obj\\e000_000.bmp",
                                                     kPanelFrameWidth / 2, 68, 1, 0xF0E0B0)));
  writer.AddPlain("obj\\e000_001.bmp",
                  WeekFlowSheet("obj\\e000_001.bmp", 12, 1, kPanelNumeralWidth, kPanelNumeralHeight,
                                [](int column, int) { return PanelNumeralColour(column); },
                                [](int column, int) { return std::to_string(column + 1); }, 2));
  // The calendar's captions, after the school year's, the month's and the week's numerals.
  auto caption = [](const char* text, int width) {
    auto plain = [=](int x, int y) { return x < 2 || y < 2 || x >= width - 2 || y >= 14 ? 0xE0E0D0u : 0x504030u; };
    return MakeBmp24(width, 16, WithText(plain, width, text, width / 2, 8, 13));
  };
  writer.AddPlain("obj\\e000_002.bmp", caption("年目", 64));
  writer.AddPlain("obj\\e000_003.bmp", caption("月", 48));
  writer.AddPlain("obj\\e000_004.bmp", caption("週目", 48));
  // The pictures of the panels that show: the work hub, home, the report and the food sending.
  const struct {
    int number;
    uint32_t fill;
  } kPictures[] = {{6, 0x305878u}, {14, 0x386830u}, {25, 0x704838u}, {27, 0x685020u}};
  for (const auto& picture : kPictures) {
    char path[32];
    std::snprintf(path, sizeof path, "obj\\e000_%03d.bmp", picture.number);
    writer.AddPlain(path, Named(path, kPanelPictureWidth, kPanelPictureHeight, picture.fill));
  }
}

void AddDateCard(SampleDataWriter& writer) {
  writer.AddPlain("obj\\d000_000.bmp", Named("obj\\d000_000.bmp", 800, 464, 0x1C2C48u, 2));
  writer.AddPlain("obj\\d000_001.bmp", Named("obj\\d000_001.bmp", 800, 136, 0x283850u, 2));
  writer.AddPlain("obj\\d000_002.bmp", Named("obj\\d000_002.bmp", 320, 232, 0x48406Cu));
  // The year's and the month's captions beside their digits.
  writer.AddPlain("obj\\d000_004.bmp", Named("obj\\d000_004.bmp year", 160, 96, 0x40587Cu));
  writer.AddPlain("obj\\d000_005.bmp", Named("obj\\d000_005.bmp month", 160, 96, 0x40587Cu));
  writer.AddPlain("obj\\d000_003.bmp",
                  WeekFlowSheet("obj\\d000_003.bmp", 10, 1, kCardDigitWidth, kCardDigitHeight,
                                [](int column, int) { return CardDigitColour(column); },
                                [](int column, int) { return std::to_string(column); }, 8));
}

}  // namespace

const char kMeetingChoiceSheet[] = "obj\\selection\\sel_005_010.bmp";

std::string ChoiceSheetPath(int choices) { return "obj\\selection\\sel_00" + std::to_string(choices) + ".bmp"; }

uint32_t ChoiceCellColour(int choice, int row) {
  static const uint32_t kRows[5] = {0x204868, 0x2870A0, 0x986020, 0xC08030, 0x484848};
  return kRows[row % 5] + static_cast<uint32_t>(choice % 5) * 0x0C0000u;
}

uint32_t PanelNumeralColour(int cell) { return 0x200000u + static_cast<uint32_t>(cell % 12) * 0x0C0800u + 0x40u; }

uint32_t CardDigitColour(int digit) { return 0x102040u + static_cast<uint32_t>(digit % 10) * 0x100C04u; }

void AddWeekFlowSamples(SampleDataWriter& writer) {
  AddChoiceMenu(writer);
  AddPanels(writer);
  AddDateCard(writer);
}

}  // namespace sampledata
