#include "tools/sample-data/lib/SampleOptions.h"

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

constexpr uint32_t kKeyGreen = 0x00FF00;

std::string EdgedPlate(const std::string& path, int width, int height, uint32_t colour, int scale = 1) {
  return MakeBmp24(width, height, WithLabel([=](int x, int y) {
                     return x < 2 || y < 2 || x >= width - 2 || y >= height - 2 ? 0xD0D0D0u : colour;
                   }, width, path, width / 2, height / 2, scale));
}

// Cells of columns x rows, each with its own label; the rows take the usual button colours. With
// keyed, a two-pixel frame of pure green round each cell, which the screen keys out.
std::string LabelledSheet(int columns, int rows, int cellWidth, int cellHeight,
                          const std::function<std::string(int, int)>& label, bool keyed = false) {
  return MakeBmp24(columns * cellWidth, rows * cellHeight, [=](int x, int y) {
    const int c = x / cellWidth, r = y / cellHeight, cx = x % cellWidth, cy = y % cellHeight;
    if (keyed && (cx < 2 || cy < 2 || cx >= cellWidth - 2 || cy >= cellHeight - 2)) return kKeyGreen;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xF0F0F0u;
    const uint32_t colour = kButtonRowColours[r % 5];
    return WithLabel([=](int, int) { return colour; }, cellWidth, label(c, r), cellWidth / 2, cellHeight / 2,
                     1, kButtonRowInk[r % 5])(cx, cy);
  });
}

std::string CellCaption(const std::string& path, int c, int r) {
  return path.substr(4, 8) + " " + std::to_string(c) + "," + std::to_string(r);
}

// A help strip: one cell per page, labelled with the file and the page; 8 bits, so the five
// topics stay small, and a frame of pure green round each page.
std::string HelpStrip(const std::string& path, int pages) {
  constexpr int w = 536, h = 416;
  const uint32_t background = 0x283C50;
  return MakeBmp8(
      pages * w, h,
      [=](int i) { return i == 0 ? background : i == 1 ? 0xFFFFFFu : i == 3 ? kKeyGreen : 0x000000u; },
      [=](int x, int y) -> uint8_t {
        const int page = x / w, cx = x % w;
        if (cx < 3 || y < 3 || cx >= w - 3 || y >= h - 3) return 3;
        const std::string text = path + " page " + std::to_string(page + 1) + "/" + std::to_string(pages);
        const uint32_t c = WithLabel([=](int, int) { return background; }, w, text, w / 2, h / 2, 2)(cx, y);
        return c == background ? 0 : c == 0xFFFFFFu ? 1 : 2;
      });
}

void AddOptionsScreen(SampleDataWriter& writer) {
  auto heading = [](int x, int y) { return x < 2 || y < 2 || x >= 278 || y >= 38 ? 0xD0D0D0u : 0x604830u; };
  writer.AddPlain("obj\\c000_026.bmp", MakeBmp24(280, 40, WithCaptions(heading, 280, {{"設定", 140, 20, 22}}, "options")));
  // The page tabs and the screen's own buttons, their states told by their shades.
  writer.AddPlain("obj\\c000_027.bmp", CaptionedButtonSheet({"画面", "文字", "音", "声", "右クリック", "リンク", "初期設定",
                                                              "OK", "取り消し"},
                                                             72, 28));
  writer.AddPlain("obj\\c000_034.bmp",
                  LabelledSheet(14, 3, kOptionsPageButtonWidth, kOptionsPageButtonHeight,
                                [](int c, int) {
                                  static const char* const kNames[14] = {"window", "full",  "16bit", "32bit", "ON",
                                                                         "OFF",    "read",  "all",   "test",  "hide",
                                                                         "log",    "skip",  "save",  "load"};
                                  return std::string(kNames[c]);
                                }));
  // The screen page (at (0, 88)) names each of its rows left of its buttons (at x 248), down to
  // the hints' row at 405.
  auto screenPage = [](int x, int y) {
    return x < 2 || y < 2 || x >= 798 || y >= 358 ? 0xD0D0D0u : 0x202C3Cu;
  };
  constexpr Caption::Align kRight = Caption::kRight;
  writer.AddPlain("obj\\c000_028.bmp",
                  MakeBmp24(800, 360, WithCaptions(screenPage, 800,
                                                   {{"画面の設定", 24, 30, 20, Caption::kLeft},
                                                    {"表示", 240, 157 + 16 - 88, 16, kRight},
                                                    {"色の数", 240, 205 + 16 - 88, 16, kRight},
                                                    {"画面効果", 240, 253 + 16 - 88, 16, kRight},
                                                    {"スクリプトの待ち", 240, 309 + 16 - 88, 16, kRight},
                                                    {"確認の質問", 240, 357 + 16 - 88, 16, kRight},
                                                    {"ヒント", 240, 405 + 16 - 88, 16, kRight}},
                                                   "obj\\c000_028.bmp")));
  // The other pages name themselves; the sound page also names its three volumes left of their
  // arrows (at x 207), each row's bar at y 152, 200 and 248.
  const std::vector<Caption> kPageCaptions[5] = {
      {{"文字の設定", 24, 30, 20, Caption::kLeft}},
      {{"音の設定", 24, 30, 20, Caption::kLeft},
       {"音楽", 200, 157 + 16 - 88, 16, kRight},
       {"効果音", 200, 205 + 16 - 88, 16, kRight},
       {"声", 200, 253 + 16 - 88, 16, kRight}},
      {{"声の設定", 24, 30, 20, Caption::kLeft}},
      {{"右クリックの設定", 24, 30, 20, Caption::kLeft}},
      {{"リンク", 24, 30, 20, Caption::kLeft}},
  };
  for (int i = 1; i < 6; ++i) {
    const std::string path = "obj\\c000_0" + std::to_string(28 + i) + ".bmp";
    const int width = i == 5 ? 656 : 800;
    writer.AddPlain(path, MakeBmp24(width, 328, WithCaptions(BorderedCell(width, 328, 0x202C3C + 0x040404u * i, 0xD0D0D0u),
                                                             width, kPageCaptions[i - 1], path)));
  }
  // The volume and text bars' track: the bar itself is drawn over it.
  writer.AddPlain("obj\\c000_035.bmp", MakeBmp24(266, 40, BorderedCell(266, 40, 0x303848, 0xD0D0D0u)));
  writer.AddPlain("obj\\c000_036.bmp", MakeBmp24(kOptionsBarFillWidth, kOptionsBarFillHeight, [](int x, int) {
                    return 0x40A0E0u + static_cast<uint32_t>(x / 16);
                  }));
  writer.AddPlain("obj\\c000_037.bmp", LabelledSheet(2, 3, 20, 24, [](int c, int) {
                    return std::string(c == 0 ? "<" : ">");
                  }));
  writer.AddPlain("obj\\c000_038.bmp", LabelledSheet(11, 1, 24, 32, [](int c, int) {
                    return c < 10 ? std::to_string(c) : std::string(".");
                  }));
  writer.AddPlain("obj\\c000_039.bmp", LabelledSheet(1, 3, 304, 48, [](int, int r) {
                    return "obj\\c000_039.bmp " + std::to_string(r);
                  }));
}

void AddHelpScreen(SampleDataWriter& writer) {
  writer.AddPlain("obj\\u000_000.bmp", EdgedPlate("obj\\u000_000.bmp help", 800, 600, 0x1C2838, 4));
  writer.AddPlain("obj\\u000_001.bmp", LabelledSheet(5, 3, 180, 88,
                                           [](int c, int r) { return CellCaption("obj\\u000_001.bmp", c, r); }, true));
  // The page numbers are drawn with the month's digit sheet (obj\p001_000.bmp, cell 13 the separator).
  static const int kPages[6] = {1, 4, 5, 4, 2, 4};
  for (int t = 0; t < 6; ++t) {
    const std::string path = "obj\\u001_00" + std::to_string(t) + ".bmp";
    writer.AddPlain(path, HelpStrip(path, kPages[t]));
  }
}

}  // namespace

void AddOptionsPictures(SampleDataWriter& writer) {
  AddOptionsScreen(writer);
  AddHelpScreen(writer);
}

void AddOptionsSamples(SampleDataWriter& writer) {
  AddOptionsPictures(writer);
  // The sound page's tests: a piece of music and an effect, each repeated while its test runs.
  writer.AddPlain("bgm\\bgm_002.ogg", OggBytes(MakeMusic(44100, 6.0), 0.3f));
  writer.AddPlain("se\\se_264.ogg", OggBytes(MakeTone(44100, 1, 0.4, 784.0)));
}

}  // namespace sampledata
