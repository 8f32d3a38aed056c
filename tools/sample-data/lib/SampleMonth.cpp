#include "tools/sample-data/lib/SampleMonth.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A row of equal cells, each in its own colour with its own caption in its lower part, so that
// the cell's middle keeps its plain colour.
std::string MonthSheet(int columns, int cellWidth, int cellHeight, const std::function<uint32_t(int)>& fill,
                       const std::function<std::string(int)>& caption) {
  std::vector<Colour> cells;
  for (int column = 0; column < columns; ++column) {
    const std::string text = caption(column);
    cells.push_back(WithText(BorderedCell(cellWidth, cellHeight, fill(column), 0xE8E8E8u), cellWidth, text,
                             cellWidth / 2, cellHeight * 3 / 4,
                             FittedTextHeight(text, cellWidth - 12, cellHeight / 5)));
  }
  return CellSheet(cells, columns, cellWidth, cellHeight);
}

uint32_t Step(uint32_t base, int i, uint32_t step) { return base + static_cast<uint32_t>(i) * step; }

// The page's row labels and its rank line stand 41 pixels apart (the rank line at y 195 below
// the points' label at 154): a little less tall, so none touches the next.
constexpr int kReportLabelHeight = 38;

// A row of bordered cells, each caption written across its middle as large as fits.
std::string FittedRow(const std::vector<std::string>& captions, int width, int height,
                      const std::function<uint32_t(int)>& fill) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < captions.size(); ++c)
    cells.push_back(WithText(BorderedCell(width, height, fill(static_cast<int>(c))), width, captions[c], width / 2,
                             height / 2, FittedTextHeight(captions[c], width - 6, height / 2)));
  return CellSheet(cells, static_cast<int>(cells.size()), width, height);
}

// A white arrow pointing right with a dark rim, on a bordered cell.
uint32_t RowArrow(int x, int y) {
  constexpr int w = kRowArrowWidth, h = kRowArrowHeight, mid = kRowArrowHeight / 2;
  if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 0xE8E8E8u;
  auto inside = [&](int px, int py, int grow) {
    const int dy = py < mid ? mid - 1 - py : py - mid;  // the rows mid - 1 and mid are the shaft's middle
    const bool shaft = px >= 3 - grow && px < w - 8 && dy <= 1 + grow;
    const bool head = px >= w - 10 - grow && px < w - 3 + grow && dy <= (w - 3 - px) + grow;
    return shaft || head;
  };
  if (inside(x, y, 0)) return 0xFFFFFFu;
  if (inside(x, y, 1)) return 0x101010u;
  return 0x806020u;
}

uint32_t ReportOffice(int x, int y) {
  if (y >= 420) return Mix(0x6A4428, 0x2A1A10, (y - 420) / 180.0);  // the desk
  if (x >= 640 && x < 790 && y >= 80 && y < 290) {
    const int wx = x - 640, wy = y - 80;
    const bool bar = (wx >= 72 && wx < 78) || (wy >= 102 && wy < 108);
    if (wx < 6 || wx >= 144 || wy < 6 || wy >= 204 || bar) return 0x4A3424u;
    return Mix(0x78A8D8, 0xD0E0EC, wy / 210.0);
  }
  if (x >= 30 && x < 200 && y >= 120 && y < 400) {
    const int sy = (y - 120) % 70;
    if (x < 36 || x >= 194 || sy < 8) return 0x4A3020u;  // the shelf's sides and boards
    static const uint32_t kBooks[5] = {0x8A3030, 0x305A8A, 0x6A7A30, 0x8A6A28, 0x5A3A6A};
    const int book = (x - 36) / 22 + (y - 120) / 70;
    return sy < 20 + 6 * (book % 3) ? Mix(0x5A4A3C, 0x3A3028, y / 420.0) : kBooks[book % 5];
  }
  return Mix(0x5A4A3C, 0x3A3028, y / 420.0);  // the wall
}

// What each cell of the digit sheet shows: the digits, the money's unit after prices and money,
// the percent after fullness, the unit after the report's first two rows, and the separator
// between a page and the page count.
const char* const kDigitCaptions[14] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "G", "%", "点", "/"};

std::string DigitSheet() {
  return CaptionRow({std::begin(kDigitCaptions), std::end(kDigitCaptions)}, kMonthDigitWidth, kMonthDigitHeight,
                    MonthDigitColour, true);
}

void AddReport(SampleDataWriter& writer) {
  // The page, at (232, 0): the report's figures and their labels are drawn over it. It words the
  // year and the month after their digits (the ones at x 296 and 392, 24 wide); it reaches past
  // the unit signs of the first two rows (at x 591 and 590). The rows drawn only with their figures
  // carry their own units in their labels, so the first page shows no unit without a number.
  constexpr int kPageLeft = 232;
  writer.AddPlain("obj\\r000_000.bmp", CaptionedPanel("", kReportPageWidth, kReportPageHeight, kReportPageColour,
                                                       {{"年目", 320 + 4 - kPageLeft, 40, 18, Caption::kLeft},
                                                        {"月の報告", 416 + 4 - kPageLeft, 40, 18, Caption::kLeft}}));
  // The year and the month of the page.
  writer.AddPlain("obj\\r000_001.bmp", CaptionRow({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 24, 32,
                                                   [](int c) { return Step(0x203050u, c, 0x040304u); }, true));
  // The page's rows: this month's work and the pay rate it earns, the evaluation's points, and
  // below the rank line the new total, the earnings and the money now at hand.
  writer.AddPlain("obj\\r000_002.bmp",
                  CaptionRow({"今月の仕事量", "仕事の単価", "評価の点", "点の合計", "今月の稼ぎ（G）", "手元のお金（G）"}, 200,
                                 kReportLabelHeight, [](int c) { return Step(0x403828u, c, 0x080C04u); }, false));
  writer.AddPlain("obj\\r000_003.bmp", CaptionRow({"位はそのまま", "位が変わった"}, 200, kReportLabelHeight,
                                                      [](int c) { return Step(0x503020u, c, 0x101008u); }, false));
  // The rank badges name the ranks; the arrows point from the old to the new. A badge ends a
  // little before the arrow beside it: on the page the badges stand at x 480 with the arrow at
  // 528, on the card at 240 with the arrow at 288, and the new badge 48 and 44 pixels below the old.
  writer.AddPlain("obj\\r000_004.bmp", FittedRow({"新入り", "見習い", "一人前", "腕利き", "熟練", "名人"},
                                                 kRankBadgeWidth, kRankBadgeHeight,
                                                 [](int c) { return Step(0x602060u, c, 0x081808u); }));
  writer.AddPlain("obj\\r000_005.bmp", CaptionRow({"↓"}, 40, 40, [](int) { return 0x806020u; }, false));
  // The rank card: its base, its title, and the labels of its three rows (the pay rate, the
  // action points a week, the points to the next rank), old and new side by side.
  writer.AddPlain("obj\\r000_006.bmp", MakeBmp24(kRankCardWidth, kRankCardHeight, [](int x, int y) {
                    return x < 2 || y < 2 || x >= kRankCardWidth - 2 || y >= kRankCardHeight - 2 ? 0xE0E0D0u : 0x204030u;
                  }));
  writer.AddPlain("obj\\r000_007.bmp", CaptionRow({"位が変わった"}, 200, 40, [](int) { return 0x305040u; }, false));
  writer.AddPlain("obj\\r000_008.bmp", CaptionRow({"仕事の単価", "週の行動力", "次の位まで"}, 180, 40,
                                                  [](int c) { return Step(0x305848u, c, 0x0C0C00u); }, false));
  // The card's row arrows at x 296, between the old figure's ones (ending at 284) and the new
  // one's tens (from 320), with room to spare on both sides.
  writer.AddPlain("obj\\r000_009.bmp", MakeBmp24(kRowArrowWidth, kRowArrowHeight, RowArrow));
  writer.AddPlain("obj\\p001_000.bmp", DigitSheet());
  writer.AddPlain("obj\\p001_001.bmp", MakeBmp24(kMonthDigitWidth, kMonthDigitHeight, [](int x, int y) {
                    // A white bar with a dark rim, clear of the corner a frame is read at.
                    if (x >= 6 && x < 15 && y >= 13 && y < 16) return 0xFFFFFFu;
                    if (x >= 5 && x < 16 && y >= 12 && y < 17) return 0x101010u;
                    return kMinusColour;
                  }));
  // The backgrounds the report, the happening and the food sending put up, and the advisor. The
  // report is read in the mansion's office: a shelf left of the page, a window right of it.
  writer.AddPlain("bg\\bg06m.bmp", MakeBmp24(800, 600, WithText(ReportOffice, 800, "屋敷の事務室", 400, 408, 16)));
  // The work place (bg\bg06mk.bmp), under the food sending too, is the hub's.
  writer.AddPlain("bg\\bg00m.bmp", Named("ミオナの住む村", 800, 600, 0x281818u, 4));
  writer.AddPlain("sc\\me010.bmp", Named("ミオナ", 320, 480, 0x604858u, 2));
}

void AddHappening(SampleDataWriter& writer) {
  static const char* const kKinds[8] = {"豊作", "不作", "流行病", "風邪", "泥棒", "貧乏神", "憑き神", "不審者"};
  writer.AddPlain("obj\\g000_001.bmp",
                  MonthSheet(8, kHappeningPictureWidth, kHappeningPictureHeight,
                             [](int c) { return Step(0x402018u, c, 0x081008u); }, [](int c) { return kKinds[c]; }));
  writer.AddPlain("obj\\g000_002.bmp", MonthSheet(8, 800, 144, [](int c) { return Step(0x182840u, c, 0x080808u); },
                                                  [](int c) { return std::string("今月の出来事：") + kKinds[c]; }));
  // The follow-up: a friend helps with each kind but the good harvest.
  writer.AddPlain("obj\\g000_003.bmp", MonthSheet(7, 800, 144, [](int c) { return Step(0x183820u, c, 0x080808u); },
                                                  [](int c) { return std::string("友達の助け：") + kKinds[c + 1]; }));
}

void AddFood(SampleDataWriter& writer) {
  // The panel names each row the figures are drawn on: the price of a unit of food, the food
  // Miona needs this month, the amount to send, the money left after it, and how full it keeps
  // her.
  writer.AddPlain("obj\\p000_000.bmp", CaptionedPanel("obj\\p000_000.bmp", 384, 400, 0x283020u,
                                                      {{"ミオナに送る食料", 192, 40, 22},
                                                       {"食料の値段", 100, 100, 18},
                                                       {"必要な量", 100, 136, 18},
                                                       {"送る量", 100, 198, 18},
                                                       {"残るお金", 100, 274, 18},
                                                       {"満腹度", 100, 316, 18}}));
  // The amount's buttons: up in the first column, down in the second; small enough to stay clear
  // of the amount's four digits between them (the first up button at (470, 163) ends where the
  // hundreds begin, at x 496, and above the thousands at y 190).
  writer.AddPlain("obj\\p000_001.bmp", CaptionedButtonSheet({"▲", "▼"}, 26, 24));
  writer.AddPlain("obj\\p000_002.bmp", CaptionedButtonSheet({"これで送る"}, 176, 40));
  // The confirmation's two kinds: enough food, and too little.
  AddQuestionBox(writer, "obj\\p000_003.bmp");
  AddQuestionBox(writer, "obj\\p000_004.bmp");
}

// Letter paper: a light edge and ruled lines on its shade.
Colour LetterPaper(uint32_t shade) {
  return [=](int x, int y) {
    if (x < 2 || y < 2 || x >= 798 || y >= 598) return 0xE0E0D0u;
    if (x >= 60 && x < 740 && y >= 120 && y < 560 && y % 40 == 0) return Mix(shade, 0x403828, 0.4);
    return shade;
  };
}

struct SampleLetter {
  const char* script;
  const char* picture;
  const char* voices;
};
constexpr SampleLetter kLetters[] = {
    {"scr\\category_023\\sc_023_000.txt", "obj\\letter\\l000_000.bmp", "lt_000"},
    {"scr\\category_023\\sc_023_001.txt", "obj\\letter\\l000_001.bmp", "lt_001a/lt_001b"},
    {"scr\\category_023\\sc_023_002.txt", "obj\\letter\\l000_002.bmp", "lt_002"},
    {"scr\\category_023\\sc_023_008.txt", "obj\\letter\\l000_008.bmp", "lt_008a/lt_008b"},
    {"scr\\category_023\\sc_023_010.txt", "obj\\letter\\l000_010.bmp", ""},
    {"scr\\category_023\\sc_023_012.txt", "", ""},
};

void AddLetters(SampleDataWriter& writer) {
  writer.AddPlain("obj\\letter\\t000_000.bmp",
                  CaptionedPanel("obj\\letter\\t000_000.bmp", 800, 600, 0x685840u, {{"手紙が届いた", 400, 300, 32}}));
  writer.AddPlain("obj\\letter\\t000_001.bmp",
                  MakeBmp24(800, 600, WithText(LetterPaper(0x787058u), 800, "手紙を開いた", 400, 300, 32)));
  AddQuestionBox(writer, "obj\\t001_000.bmp");
  double seconds = 0.6;
  for (const SampleLetter& letter : kLetters) {
    const std::string picture = letter.picture;
    // The letter's own paper shows around the question whether to read it again: no words on it.
    if (!picture.empty()) writer.AddPlain(picture, MakeBmp24(800, 600, LetterPaper(0x807860u)));
    std::string names = letter.voices;
    size_t start = 0;
    while (start < names.size()) {
      size_t end = names.find('/', start);
      if (end == std::string::npos) end = names.size();
      writer.AddPlain("voice\\" + names.substr(start, end - start) + ".ogg", OggBytes(MakeVoice(22050, seconds)));
      seconds += 0.1;
      start = end + 1;
    }
  }
  writer.AddPlain("cfg\\letter.csv", SampleLetterCsv());
}

}  // namespace

// Dark shades, each channel 4 or more apart from the next cell's, under white figures.
uint32_t MonthDigitColour(int cell) { return 0x102030u + static_cast<uint32_t>(cell % 14) * 0x060504u; }

std::string SampleLetterCsv() {
  std::string csv = "// 手紙の台本,絵,声\r\n";
  for (const SampleLetter& letter : kLetters)
    csv += std::string(letter.script) + "," + letter.picture + "," + letter.voices + "\r\n";
  return csv;
}

void AddMonthSamples(SampleDataWriter& writer) {
  AddReport(writer);
  AddHappening(writer);
  AddFood(writer);
  AddLetters(writer);
}

}  // namespace sampledata
