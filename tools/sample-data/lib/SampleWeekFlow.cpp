#include "tools/sample-data/lib/SampleWeekFlow.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A sheet of the choice menu for `choices` answers the event's own lines name: each answer by its
// place, one row per button state told apart by its shade (the disabled one darkest); the
// writing keeps off the cell's top-left corner, which a frame read back tells the cell by.
std::string ChoiceSheet(int choices) {
  std::vector<Colour> cells;
  for (int row = 0; row < 5; ++row)
    for (int choice = 0; choice < choices; ++choice) {
      const Colour plain = BorderedCell(kChoiceCellWidth, kChoiceCellHeight, ChoiceCellColour(choice, row), 0xE8E8E8u);
      const Colour written = WithText(plain, kChoiceCellWidth, std::to_string(choice + 1) + "つ目の答え",
                                      kChoiceCellWidth / 2, kChoiceCellHeight / 2, 18, row == 4 ? 0x787878u : 0xFFFFFFu);
      cells.push_back([=](int x, int y) { return x < 6 && y < 6 ? plain(x, y) : written(x, y); });
    }
  return CellSheet(cells, choices, kChoiceCellWidth, kChoiceCellHeight);
}

void AddChoiceMenu(SampleDataWriter& writer) {
  // The frame asks, above where up to three buttons sit; the event's own line or balloon says
  // what about.
  const auto frame = [](int x, int y) {
    if (x < 4 || y < 4 || x >= kChoiceFrameWidth - 4 || y >= kChoiceFrameHeight - 4) return 0xC8B070u;
    return 0x2C2438u + static_cast<uint32_t>(y / 16);
  };
  writer.AddPlain("obj\\b001_000.bmp",
                  MakeBmp24(kChoiceFrameWidth, kChoiceFrameHeight,
                            WithText(frame, kChoiceFrameWidth, "どうしますか？", kChoiceFrameWidth / 2, 52, 26, 0xFFFFFF)));
  // The village meeting's answers.
  const std::vector<std::string> answers = {"みんなで踊る", "静かに歌う", "あなたに任せる"};
  writer.AddPlain(kMeetingChoiceSheet, CaptionedButtonSheet(answers, kChoiceCellWidth, kChoiceCellHeight));
  for (int choices = 1; choices <= 5; ++choices) writer.AddPlain(ChoiceSheetPath(choices), ChoiceSheet(choices));
}

// A row of figure cells, each bordered in its own shade (fill(cell)) with its figure fitted to it.
// The cell's top-left corner stays plain, so a frame read back tells which cell was drawn.
std::string FigureRow(const std::vector<std::string>& figures, int width, int height,
                      const std::function<uint32_t(int)>& fill) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < figures.size(); ++c) {
    const Colour plain = BorderedCell(width, height, fill(static_cast<int>(c)));
    const int size = FittedTextHeight(figures[c], width - 4, height * 3 / 4);
    auto figure = WithText(plain, width, figures[c], width / 2, height / 2, size);
    cells.push_back([=](int x, int y) { return x < 4 && y < 4 ? plain(x, y) : figure(x, y); });
  }
  return CellSheet(cells, static_cast<int>(cells.size()), width, height);
}

std::vector<std::string> Counting(int from, int to) {
  std::vector<std::string> figures;
  for (int n = from; n <= to; ++n) figures.push_back(std::to_string(n));
  return figures;
}

// A bordered piece of one shade with its caption across the middle.
std::string CaptionedPiece(const std::string& caption, int width, int height, uint32_t fill, int pixelHeight) {
  auto plain = [=](int x, int y) {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xE0E0D0u;
    return fill;
  };
  return MakeBmp24(width, height, WithText(plain, width, caption, width / 2, height / 2,
                                           FittedTextHeight(caption, width - 12, pixelHeight)));
}

// The calendar's numerals and their words share one line, at y 59 of the frame: the numerals
// stand at (17, 7), (91, 7) and (149, 7) and the words' pictures at (56, 36), (128, 52) and
// (180, 48), so each numeral is written low in its tall cell and each word high or low in its
// picture. Both are the frame's own fill, the numeral's cell keeping its shade in its top-left
// corner, which a frame read back tells the cell by.
constexpr uint32_t kPanelFill = 0x3A3020u;
constexpr int kPanelLine = 59;

std::string PanelNumerals() {
  std::vector<Colour> cells;
  for (const std::string& figure : Counting(1, 12)) {
    const uint32_t shade = PanelNumeralColour(static_cast<int>(cells.size()));
    const Colour written = WithText([](int, int) { return kPanelFill; }, kPanelNumeralWidth, figure,
                                    kPanelNumeralWidth / 2, kPanelLine - 7,
                                    FittedTextHeight(figure, kPanelNumeralWidth - 2, 20));
    cells.push_back([=](int x, int y) { return x < 4 && y < 4 ? shade : written(x, y); });
  }
  return CellSheet(cells, static_cast<int>(cells.size()), kPanelNumeralWidth, kPanelNumeralHeight);
}

// A word of the calendar in a picture placed at y of the frame, on the panel's line; no wider
// than the room before the next numeral (the year's word at x 56 has the month's numeral at 91).
std::string PanelWord(const char* word, int y) {
  const int size = FittedTextHeight(word, 30, 14);
  const int width = TextWidth(word, size) + 2, height = 68 - y;
  return MakeBmp24(width, height, WithText([](int, int) { return kPanelFill; }, width, word, width / 2,
                                           kPanelLine - y, size));
}

void AddPanels(SampleDataWriter& writer) {
  // The calendar's frame: the numerals and their words are drawn over it.
  writer.AddPlain("obj\\e000_000.bmp", MakeBmp24(kPanelFrameWidth, kPanelFrameHeight, [](int x, int y) {
                    if (x < 2 || y < 2 || x >= kPanelFrameWidth - 2 || y >= kPanelFrameHeight - 2) return 0xF0E0B0u;
                    return kPanelFill;
                  }));
  writer.AddPlain("obj\\e000_001.bmp", PanelNumerals());
  writer.AddPlain("obj\\e000_002.bmp", PanelWord("年目", 36));
  writer.AddPlain("obj\\e000_003.bmp", PanelWord("月", 52));
  writer.AddPlain("obj\\e000_004.bmp", PanelWord("週目", 48));
  // The pictures of the panels that show, each naming its screen: the work hub, home, the report
  // and the food sending.
  const struct {
    int number;
    uint32_t fill;
    const char* name;
  } kPictures[] = {{6, 0x305878u, "仕事場"}, {14, 0x386830u, "わが家"}, {25, 0x704838u, "今月の報告"},
                   {27, 0x685020u, "食料を送る"}};
  for (const auto& picture : kPictures) {
    char path[32];
    std::snprintf(path, sizeof path, "obj\\e000_%03d.bmp", picture.number);
    writer.AddPlain(path, CaptionedPiece(picture.name, kPanelPictureWidth, kPanelPictureHeight, picture.fill, 22));
  }
}

// A page of a calendar: a title band over a grid of days.
std::string CalendarPage(int width, int height) {
  return MakeBmp24(width, height, [=](int x, int y) {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xE0E0D0u;
    if (y < 40) return 0x6A3040u;
    const int cellWidth = (width - 4) / 7, cellHeight = (height - 44) / 5;
    if ((x - 2) % cellWidth == 0 || (y - 40) % cellHeight == 0) return 0x8078A0u;
    return 0x48406Cu;
  });
}

void AddDateCard(SampleDataWriter& writer) {
  // The card's ground and its lower band; the digits and their captions lie on them.
  writer.AddPlain("obj\\d000_000.bmp", MakeBmp24(800, 464, [](int x, int y) {
                    return x < 2 || y < 2 || x >= 798 || y >= 462 ? 0xE0E0D0u : 0x1C2C48u;
                  }));
  writer.AddPlain("obj\\d000_001.bmp", MakeBmp24(800, 136, [](int x, int y) {
                    return x < 2 || y < 2 || x >= 798 || y >= 134 ? 0xE0E0D0u : 0x283850u;
                  }));
  writer.AddPlain("obj\\d000_002.bmp", CalendarPage(320, 232));
  // The year's and the month's captions beside their digits.
  writer.AddPlain("obj\\d000_004.bmp", CaptionedPiece("年目", 160, 96, 0x40587Cu, 56));
  writer.AddPlain("obj\\d000_005.bmp", CaptionedPiece("月", 160, 96, 0x40587Cu, 56));
  writer.AddPlain("obj\\d000_003.bmp", FigureRow(Counting(0, 9), kCardDigitWidth, kCardDigitHeight,
                                                 [](int digit) { return CardDigitColour(digit); }));
}

}  // namespace

const char kMeetingChoiceSheet[] = "obj\\selection\\sel_005_010.bmp";

std::string ChoiceSheetPath(int choices) { return "obj\\selection\\sel_00" + std::to_string(choices) + ".bmp"; }

uint32_t ChoiceCellColour(int choice, int row) {
  // The disabled row is the darkest, as on every other sheet.
  static const uint32_t kRows[5] = {0x204868, 0x2870A0, 0x986020, 0xC08030, 0x181C20};
  return kRows[row % 5] + static_cast<uint32_t>(choice % 5) * 0x0C0000u;
}

// A shade a step or a few from the panel's own in blue, which no eye tells from it.
uint32_t PanelNumeralColour(int cell) { return kPanelFill + 1u + static_cast<uint32_t>(cell % 12); }

uint32_t CardDigitColour(int digit) { return 0x102040u + static_cast<uint32_t>(digit % 10) * 0x100C04u; }

void AddWeekFlowSamples(SampleDataWriter& writer) {
  AddChoiceMenu(writer);
  AddPanels(writer);
  AddDateCard(writer);
}

}  // namespace sampledata
