#include "tools/sample-data/lib/SampleSystem.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleHub.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSaves.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

std::string TextPlate(const std::string& caption, int width, int height, uint32_t colour, int pixelHeight) {
  return MakeBmp24(width, height, WithText([=](int, int) { return colour; }, width, caption, width / 2, height / 2,
                                           FittedTextHeight(caption, width - 4, pixelHeight)));
}

std::string ClearDataThumbnail() { return TextPlate("クリアデータ", 200, 150, 0x6080A0, 24); }

uint32_t SystemCellColour(int cell) {
  return static_cast<uint32_t>((0x30 + 9 * cell) & 255) << 16 | static_cast<uint32_t>((0x90 - 5 * cell) & 255) << 8 |
         0x40u;
}

namespace {

uint32_t CellColour(int c, int r) { return SystemCellColour(c + r * 2); }
std::string Digit(int c, int) { return std::to_string(c); }

// A sheet of columns x rows cells in the system colours, cell (c, r) with caption(c, r) in
// Japanese fitted to it; the top-left 4 x 4 pixels stay plain, so a frame read back tells which
// cell was drawn.
std::string SystemTextSheet(int columns, int rows, int cellWidth, int cellHeight, int pixelHeight,
                            const std::function<std::string(int, int)>& caption, int margin = 4) {
  std::vector<std::function<uint32_t(int, int)>> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const uint32_t fill = CellColour(c, r);
      auto plain = [=](int, int) { return fill; };
      const std::string text = caption(c, r);
      auto written = WithText(plain, cellWidth, text, cellWidth / 2, cellHeight / 2,
                              FittedTextHeight(text, cellWidth - margin, pixelHeight));
      cells.push_back([=](int x, int y) { return x < 4 && y < 4 ? fill : written(x, y); });
    }
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [&](int x, int y) {
    return cells[static_cast<size_t>(y / cellHeight * columns + x / cellWidth)](x % cellWidth, y % cellHeight);
  });
}

std::string Pick(const std::vector<std::string>& names, int i) {
  return i >= 0 && i < static_cast<int>(names.size()) ? names[static_cast<size_t>(i)] : std::string();
}

// A page's background: one shade with the labels of what the page draws over it.
std::string Background(uint32_t fill, const std::vector<Caption>& captions,
                       const std::function<uint32_t(int, int)>& extra = nullptr) {
  std::function<uint32_t(int, int)> plain = [=](int x, int y) {
    if (extra) {
      const uint32_t c = extra(x, y);
      if (c != 0) return c;
    }
    return fill;
  };
  return MakeBmp24(800, 600, WithCaptions(plain, 800, captions, "status"));
}

// Page 1: the player's figures in the middle column, each labelled at its left; the four
// friends on the right, each with its relationship, level, progress and rating.
std::string PlayerPage() {
  constexpr int R = Caption::kRight;
  std::vector<Caption> captions = {
      {"主人公の様子", 24, 30, 22, Caption::kLeft},
      {"仕事の位", 280, 128, 16, Caption::Align(R)},
      {"段階の進み", 318, 203, 16, Caption::Align(R)},
      {"アルバイトの給料", 318, 245, 16, Caption::Align(R)},
      {"昇給まであと", 318, 287, 16, Caption::Align(R)},
      {"次の位まであと", 294, 328, 16, Caption::Align(R)},
      {"今月の仕事量", 294, 369, 16, Caption::Align(R)},
      {"仕事の合計", 269, 408, 16, Caption::Align(R)},
      {"所持金", 222, 447, 16, Caption::Align(R)},
      {"行動力", 319, 489, 16, Caption::Align(R)},
  };
  static const char* const kFriends[4] = {"サフィラ", "ロミカ", "ティエル", "ヨルネ"};
  for (int i = 0; i < 4; ++i) {
    const int y = 110 + 96 * i;
    captions.push_back({kFriends[i], 644, y + 10, 16, Caption::Align(R)});
    captions.push_back({"関係", 644, y + 30, 13, Caption::Align(R)});
    captions.push_back({"段", 716, y + 34, 13, Caption::kLeft});
    captions.push_back({"仲の進み", 654, y + 57, 13, Caption::Align(R)});
    captions.push_back({"評判", 654, y + 82, 13, Caption::Align(R)});
  }
  return Background(0x1C2C48, captions);
}

// What page 2's right column holds, by row (the top of its digits), labelled at its left.
const std::pair<int, const char*> kHeroineRows[] = {
    {204, "家事"},   {228, "読書"}, {252, "運動"},       {276, "芸術"},     {300, "音楽"},   {324, "満腹度"},
    {348, "体力"},   {372, "調子"}, {396, "食べた割合"}, {420, "成長"},     {444, "必要な食料"},
    {492, "成熟度"}, {518, "総合点"}};

// Page 2: the heroine's column, the three sliders with their two ends each, and the tab's list
// (its heading; on tab 1 each counter's name).
std::string HeroinePage(uint32_t fill, int tab) {
  constexpr int R = Caption::kRight, L = Caption::kLeft;
  std::vector<Caption> captions = {{"ミオナの様子", 24, 30, 22, Caption::Align(L)}};
  for (const auto& [y, label] : kHeroineRows) captions.push_back({label, 596, y + 10, 14, Caption::Align(R)});
  static const char* const kEnds[3][2] = {{"活発", "大人しい"}, {"のんびり", "しっかり"}, {"ふさぎ", "ごきげん"}};
  for (int i = 0; i < 3; ++i) {
    captions.push_back({kEnds[i][0], 555, 122 + 32 * i, 13, Caption::Align(R)});
    captions.push_back({kEnds[i][1], 740, 122 + 32 * i, 13, Caption::Align(L)});
  }
  if (tab == 0) {
    captions.push_back({"持ち物", 64, 80, 16, Caption::Align(L)});
  } else {
    captions.push_back({"したことの回数", 50, 80, 16, Caption::Align(L)});
    static const char* const kCounters[27] = {
        "家事",   "川辺",   "花畑",   "温泉",     "隣町",       "雪原",       "広場", "音楽会", "画廊",
        "図書館", "芝居",   "遠出",   "祭り",     "港町",       "山",         "部屋で遊ぶ", "読書", "お絵かき",
        "笛",     "昼寝",   "共に家事", "共に遊ぶ", "共に休む", "積み木", "牧場", "湖",   "料理"};
    for (int k = 0; k < 27; ++k) {
      const bool left = k < 16;
      captions.push_back({kCounters[k], left ? 144 : 344, 110 + 24 * (left ? k : k - 16), 13, Caption::Align(R)});
    }
  }
  // The sliders' tracks, under the knobs' middles.
  auto tracks = [](int x, int y) -> uint32_t {
    if (x < 567 || x > 728) return 0;
    for (int i = 0; i < 3; ++i)
      if (y == 121 + 32 * i || y == 122 + 32 * i) return 0x8890A0u;
    return 0;
  };
  return Background(fill, captions, tracks);
}

// The five-state button sheet of both pages: columns to page 1, to page 2, tab 0, tab 1, back.
std::string StatusButtons() {
  return CaptionedButtonSheet({"主人公の様子へ", "ミオナの様子へ", "持ち物", "したことの回数", "戻る"}, 200, 40);
}

void AddStatusPages(SampleDataWriter& writer) {
  writer.AddPlain("obj\\k000_009.bmp", PlayerPage());
  writer.AddPlain("obj\\k000_000.bmp", HeroinePage(0x2C1C48, 0));
  writer.AddPlain("obj\\k000_007.bmp", HeroinePage(0x2C3C28, 1));
  // The frame of the ability's row, its caption left of the level drawn over its right end.
  writer.AddPlain("obj\\k000_011.bmp", SystemTextSheet(1, 1, 112, 32, 16, [](int, int) { return "腕前"; }));
  writer.AddPlain("obj\\k000_008.bmp", StatusButtons());
  // Digits 0-9, then the jobs' unit and the money's unit.
  writer.AddPlain("obj\\k000_010.bmp", SystemTextSheet(12, 1, 22, 28, 18, [](int c, int) {
                    return c < 10 ? std::to_string(c) : c == 10 ? std::string("回") : std::string("G");
                  }));
  writer.AddPlain("obj\\k000_003.bmp", SystemTextSheet(11, 1, 16, 20, 14, [](int c, int) {
                    return c < 10 ? std::to_string(c) : std::string("%");
                  }));
  static const std::vector<std::string> kRanks = {"新入り", "見習い", "一人前", "腕利き", "熟練", "名人"};
  writer.AddPlain("obj\\k000_012.bmp", SystemTextSheet(6, 1, 120, 32, 18, [](int c, int) { return Pick(kRanks, c); }));
  static const std::vector<std::string> kStages = {"他人", "知人", "友達", "仲間", "好意", "仲良し", "信頼", "恋人"};
  writer.AddPlain("obj\\k000_013.bmp", SystemTextSheet(8, 1, 40, 40, 14, [](int c, int) { return Pick(kStages, c); }));
  writer.AddPlain("obj\\k002_000.bmp", SystemTextSheet(5, 1, 64, 36, 16, [](int c, int) {
                    return std::to_string(5 - c) + "段";
                  }));
  // Tab 0's entries are the goods she owns: entry k is the good of shelf k.
  writer.AddPlain("obj\\k000_001.bmp", SystemTextSheet(34, 1, 180, 22, 15, [](int c, int) { return ShopGoodName(c); }));
  // The condition: cells 6 to 8 and 10 the happenings that trouble her, 11 to 15 how full she is.
  static const std::vector<std::string> kConditions = {"", "", "", "", "", "", "流行病", "風邪", "憑き神", "",
                                                       "不審者", "空腹", "少し空腹", "普通", "満足", "満腹"};
  writer.AddPlain("obj\\k000_002.bmp", SystemTextSheet(16, 1, 56, 22, 13, [](int c, int) { return Pick(kConditions, c); }));
  // The lock of a count not yet open, at x 50 and 255, clear of the count's name that ends at 144
  // and 344 (the longest four or five characters).
  writer.AddPlain("obj\\k000_015.bmp", SystemTextSheet(2, 17, 20, 20, 13, [](int, int) { return "鍵"; }));
  writer.AddPlain("obj\\k000_014.bmp", SystemTextSheet(1, 1, 12, 20, 14, [](int, int) { return "/"; }));
  // The marks of three things she has done, under her figures.
  writer.AddPlain("obj\\k000_004.bmp", SystemTextSheet(1, 1, 56, 24, 14, [](int, int) { return "皆勤"; }));
  writer.AddPlain("obj\\k000_005.bmp", SystemTextSheet(1, 1, 28, 24, 14, [](int, int) { return "星"; }));
  writer.AddPlain("obj\\k000_006.bmp", SystemTextSheet(1, 1, 28, 24, 14, [](int, int) { return "花"; }));
  // The knob: a diamond on pure green, which the page keys out.
  writer.AddPlain("obj\\k001_001.bmp", MakeBmp24(16, 24, [](int x, int y) {
                    const int dx = x < 8 ? 7 - x : x - 8, dy = y < 12 ? 11 - y : y - 12;
                    return dx * 12 + dy * 8 <= 96 ? 0xF0D040u : 0x00FF00u;
                  }));
}

void AddSaveScreens(SampleDataWriter& writer) {
  // The headings of the save and the load screens.
  writer.AddPlain("obj\\c000_000.bmp", TextPlate("セーブ", 280, 40, 0x304870, 24));
  writer.AddPlain("obj\\c000_001.bmp", TextPlate("ロード", 280, 40, 0x307048, 24));
  writer.AddPlain("obj\\c000_003.bmp", MakeBmp24(520, 40, [](int x, int y) {
                    return x < 2 || y < 2 || x >= 518 || y >= 38 ? 0xE0E0D0u : 0x283848u;
                  }));
  // The system screens' tab bar: save, load, the picture gallery, the replays, music, options.
  writer.AddPlain("obj\\c000_002.bmp", CaptionedButtonSheet({"セーブ", "ロード", "CG", "回想", "音楽", "設定"}, 48, 32));
  // The nine pages of slots, and the way back.
  writer.AddPlain("obj\\c000_004.bmp",
                  CaptionedButtonSheet({"1", "2", "3", "4", "5", "6", "7", "8", "9", "戻る"}, 72, 28));
  // The slot frame (normal, pointed at, chosen): a border and a top band round a clear middle,
  // through which the slot's thumbnail and figures show.
  const int frameW = 392, frameH = 248, band = 20, edge = 5;
  static const uint32_t kFrameColours[3] = {0x6A7AA8, 0xA8B8E8, 0xE8A860};
  writer.AddPlain("obj\\c000_005.bmp",
                  MakeBmp24(frameW, 3 * frameH, [=](int, int y) { return kFrameColours[y / frameH]; }));
  writer.AddPlain("obj\\c000_005.alp", MakeAlphaPlane(frameW, 3 * frameH, [=](int x, int y) {
                    const int cy = y % frameH;
                    const bool solid = x < edge || x >= frameW - edge || cy < edge || cy >= frameH - edge ||
                                       (cy < band && x < 120);
                    return static_cast<uint8_t>(solid ? 255 : 0);
                  }));
  writer.AddPlain("obj\\c000_013.bmp", CaptionedButtonSheet({"メモ"}, 88, 24));
  writer.AddPlain("obj\\c000_015.bmp", CaptionedButtonSheet({"はい", "いいえ"}, 256, 36));
  // The digits in the game's own face, so an 8 never reads as a 0.
  writer.AddPlain("obj\\c000_006.bmp", SystemTextSheet(10, 1, 16, 20, 18, Digit));
  // The small digits: the month's tens and ones stand 12 pixels apart (at x 287 and 299).
  writer.AddPlain("obj\\c000_009.bmp", SystemTextSheet(10, 1, 12, 16, 15, Digit));
  // The units after the year, the month, the week, the fullness and the money: no wider than the
  // room the slot leaves before the next figure (the month's unit at x 313 has the week's digit
  // at 330), each written across its whole cell as large as the figures beside it.
  static const std::vector<std::string> kUnits = {"年", "月", "週", "％", "G"};
  writer.AddPlain("obj\\c000_010.bmp", SystemTextSheet(5, 1, kSlotUnitWidth, 16, 15,
                                                       [](int c, int) { return Pick(kUnits, c); }, 0));
  // The rank badges.
  static const std::vector<std::string> kRankBadges = {"新入り", "見習い", "一人前", "腕利き", "熟練", "名人"};
  writer.AddPlain("obj\\c000_011.bmp",
                  SystemTextSheet(6, 1, 96, 24, 16, [](int c, int) { return Pick(kRankBadges, c); }));
  writer.AddPlain("obj\\c000_008.bmp", TextPlate("空き", 200, 150, 0x303038, 24));
  writer.AddPlain("obj\\c000_012.bmp", TextPlate("最新", 72, 16, 0xC08030, 13));
  writer.AddPlain("obj\\c001_001.bmp", TextPlate("引き継ぎ", 96, 20, 0x30A0C0, 14));
  AddQuestionBox(writer, "obj\\c000_014.bmp");
  AddQuestionBox(writer, "obj\\c900_000.bmp");
  writer.AddPlain("obj\\c001_000.bmp", ClearDataThumbnail());
}

// A save's file as the game writes it: the records through the serial stream, packed.
}  // namespace

void AddSystemPictures(SampleDataWriter& writer) {
  AddStatusPages(writer);
  AddSaveScreens(writer);
}

void AddSystemSamples(SampleDataWriter& writer) {
  AddSystemPictures(writer);
  AddSampleSaves(writer);
}

}  // namespace sampledata
