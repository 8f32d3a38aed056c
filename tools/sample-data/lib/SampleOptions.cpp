#include "tools/sample-data/lib/SampleOptions.h"

#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleHub.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

constexpr uint32_t kKeyGreen = 0x00FF00;

// Cells of columns x rows, each with its own caption; the rows take the usual button colours. With
// keyed, a two-pixel frame of pure green round each cell, which the screen keys out.
std::string CaptionSheet(int columns, int rows, int cellWidth, int cellHeight,
                         const std::function<std::string(int, int)>& caption, int pixelHeight, bool keyed = false) {
  std::vector<Colour> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const std::string text = caption(c, r);
      const Colour written = WithText(ButtonCell(r % 5, cellWidth, cellHeight), cellWidth, text, cellWidth / 2,
                                      cellHeight / 2, FittedTextHeight(text, cellWidth - 10, pixelHeight),
                                      kButtonRowInk[r % 5]);
      cells.push_back([=](int x, int y) {
        if (keyed && (x < 2 || y < 2 || x >= cellWidth - 2 || y >= cellHeight - 2)) return kKeyGreen;
        return written(x, y);
      });
    }
  return CellSheet(cells, columns, cellWidth, cellHeight);
}

// The sliders' arrows: a triangle pointing left (column 0) or right (column 1) in each button
// row's shade; a triangle, not a character, so no face can lack it.
std::string ArrowSheet(int width, int height) {
  std::vector<Colour> cells;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      const Colour plain = ButtonCell(r, width, height);
      cells.push_back([=](int x, int y) {
        const int half = height / 2 - 5, dy = y < height / 2 ? height / 2 - 1 - y : y - height / 2;
        const int reach = c == 0 ? x - 5 : width - 6 - x;  // from the point towards the base
        return reach >= 0 && reach <= width - 11 && dy <= half * reach / (width - 11) ? kButtonRowInk[r] : plain(x, y);
      });
    }
  return CellSheet(cells, 2, width, height);
}

// A help strip: one page a cell, each naming its topic and its page; 8 bits, so the five topics
// stay small, and a frame of pure green round each page.
std::string HelpStrip(const std::string& topic, const std::vector<std::string>& pages) {
  constexpr int w = 536, h = 416;
  const uint32_t background = 0x283C50;
  std::vector<std::function<uint32_t(int, int)>> written;
  for (size_t page = 0; page < pages.size(); ++page)
    written.push_back(WithCaptions([=](int, int) { return background; }, w,
                                   {{topic, w / 2, 60, 30}, {pages[page], w / 2, h / 2, 20}}, ""));
  return MakeBmp8(
      static_cast<int>(pages.size()) * w, h,
      [=](int i) { return i == 0 ? background : i == 1 ? 0xFFFFFFu : i == 3 ? kKeyGreen : 0x000000u; },
      [=](int x, int y) -> uint8_t {
        const int page = x / w, cx = x % w;
        if (cx < 3 || y < 3 || cx >= w - 3 || y >= h - 3) return 3;
        const uint32_t c = written[static_cast<size_t>(page)](cx, y);
        return c == background ? 0 : (c & 255) > 0x80 ? 1 : 2;
      });
}

// The voice page's heading and its sixteen speakers, each left of its pair of buttons (at x 184
// and 568, rows 32 apart from y 157; the page lies at (0, 88)).
std::vector<Caption> VoicePageCaptions() {
  static const char* const kSpeakers[16] = {"ミオナ", "サフィラ", "ロミカ", "ティエル", "ヨルネ", "ハノン",
                                            "村長",   "宿の主人", "郵便屋", "先生",     "牧場主", "漁師",
                                            "画家",   "楽士",     "旅人",   "その他の人"};
  std::vector<Caption> captions = {{"声の設定", 24, 30, 20, Caption::kLeft}};
  for (int i = 0; i < 16; ++i)
    captions.push_back({kSpeakers[i], i < 8 ? 176 : 560, 157 + 16 + 32 * (i % 8) - 88, 16, Caption::kRight});
  return captions;
}

void AddOptionsScreen(SampleDataWriter& writer) {
  auto heading = [](int x, int y) { return x < 2 || y < 2 || x >= 278 || y >= 38 ? 0xD0D0D0u : 0x604830u; };
  writer.AddPlain("obj\\c000_026.bmp", MakeBmp24(280, 40, WithCaptions(heading, 280, {{"設定", 140, 20, 22}}, "")));
  // The page tabs and the screen's own buttons, their states told by their shades.
  writer.AddPlain("obj\\c000_027.bmp", CaptionedButtonSheet({"画面", "文字", "音", "声", "右クリック", "リンク", "初期設定",
                                                              "決定", "取り消し"},
                                                             72, 28));
  // The pages' own buttons: the window's modes, the two depths, the shared on and off, the skip's
  // two kinds, the sound test, and the right-click page's five actions.
  writer.AddPlain("obj\\c000_034.bmp",
                  CaptionSheet(14, 3, kOptionsPageButtonWidth, kOptionsPageButtonHeight,
                               [](int c, int) {
                                 static const char* const kNames[14] = {
                                     "ウィンドウ", "全画面", "16ビット", "32ビット", "オン",     "オフ", "既読だけ",
                                     "すべて",     "試聴",   "窓を隠す", "履歴",     "スキップ", "セーブ", "ロード"};
                                 return std::string(kNames[c]);
                               },
                               16));
  // The screen page (at (0, 88)) names each of its rows left of its buttons (at x 248), down to
  // the hints' row at 405. The depth buttons choose full screen's colours and neither is lit in a
  // window, so their row says it is full screen's.
  auto screenPage = [](int x, int y) {
    return x < 2 || y < 2 || x >= 798 || y >= 358 ? 0xD0D0D0u : 0x202C3Cu;
  };
  constexpr Caption::Align kRight = Caption::kRight;
  writer.AddPlain("obj\\c000_028.bmp",
                  MakeBmp24(800, 360, WithCaptions(screenPage, 800,
                                                   {{"画面の設定", 24, 30, 20, Caption::kLeft},
                                                    {"表示", 240, 157 + 16 - 88, 16, kRight},
                                                    {"全画面の色数", 240, 205 + 16 - 88, 16, kRight},
                                                    {"画面効果", 240, 253 + 16 - 88, 16, kRight},
                                                    {"スクリプトの待ち", 240, 309 + 16 - 88, 16, kRight},
                                                    {"確認の質問", 240, 357 + 16 - 88, 16, kRight},
                                                    {"ヒント", 240, 405 + 16 - 88, 16, kRight}},
                                                   "")));
  // The other pages name themselves and their rows: the text page its bars and switches left of
  // their arrows (at x 230) or buttons (at x 248), the sound page its three volumes left of their
  // arrows (at x 207), each row's bar at y 152, 200 and 248.
  const std::vector<Caption> kPageCaptions[5] = {
      {{"文字の設定", 24, 30, 20, Caption::kLeft},
       {"文字の速さ", 222, 180 - 88, 16, kRight},
       {"スキップ", 240, 221 - 88, 16, kRight},
       {"オート", 240, 270 - 88, 16, kRight},
       {"オートの待ち", 222, 324 - 88, 16, kRight},
       {"窓の濃さ", 222, 372 - 88, 16, kRight}},
      {{"音の設定", 24, 30, 20, Caption::kLeft},
       {"音楽", 200, 157 + 16 - 88, 16, kRight},
       {"効果音", 200, 205 + 16 - 88, 16, kRight},
       {"声", 200, 253 + 16 - 88, 16, kRight}},
      VoicePageCaptions(),
      {{"右クリックの設定", 24, 30, 20, Caption::kLeft},
       {"右クリックですること", 400, 240 - 88 - 24, 16}},
      // The link page stands at (72, 88): its digits (at 486, 521 and 544, one cell of the small
      // digits each) read as the version 1.02, its point between the 1 and the 0 written as the
      // digits are, on their line.
      {{"リンク", 24, 30, 20, Caption::kLeft},
       {"バージョン", 476 - 72, 169 + kSmallDigitHeight / 2 - 88, 16, kRight},
       {".", (486 + kSmallDigitWidth + 521) / 2 - 72, 169 + kSmallDigitHeight / 2 - 88, SmallDigitTextHeight()},
       {"作り手のページ", 328, 312 - 88 - 20, 16}},
  };
  for (int i = 1; i < 6; ++i) {
    const std::string path = "obj\\c000_0" + std::to_string(28 + i) + ".bmp";
    const int width = i == 5 ? 656 : 800;
    writer.AddPlain(path, MakeBmp24(width, 328, WithCaptions(BorderedCell(width, 328, 0x202C3C + 0x040404u * i, 0xD0D0D0u),
                                                             width, kPageCaptions[i - 1], "")));
  }
  // The volume and text bars' track: the bar itself is drawn over it.
  writer.AddPlain("obj\\c000_035.bmp", MakeBmp24(266, 40, BorderedCell(266, 40, 0x303848, 0xD0D0D0u)));
  writer.AddPlain("obj\\c000_036.bmp", MakeBmp24(kOptionsBarFillWidth, kOptionsBarFillHeight, [](int x, int) {
                    return 0x40A0E0u + static_cast<uint32_t>(x / 16);
                  }));
  writer.AddPlain("obj\\c000_037.bmp", ArrowSheet(20, 24));
  writer.AddPlain("obj\\c000_039.bmp", CaptionSheet(1, 3, 304, 48, [](int, int) { return "ホームページを開く"; }, 20));
}

void AddHelpScreen(SampleDataWriter& writer) {
  // The background: the screen's name above where the page strip lies (at (232, 112)).
  writer.AddPlain("obj\\u000_000.bmp", MakeBmp24(800, 600, WithCaptions(BorderedCell(800, 600, 0x1C2838, 0xD0D0D0u),
                                                                          800, {{"ヘルプ", 24, 40, 28, Caption::kLeft}},
                                                                          "")));
  // The five topics' tabs (at x 32, left of the strip), keyed out round their cells.
  static const char* const kTopics[6] = {"ヘルプの目次", "遊び方", "仕事場", "わが家", "月の終わり", "セーブと設定"};
  writer.AddPlain("obj\\u000_001.bmp",
                  CaptionSheet(5, 3, 180, 88, [](int c, int) { return std::string(kTopics[c + 1]); }, 20, true));
  // The page numbers are drawn with the month's digit sheet (obj\p001_000.bmp, cell 13 the separator).
  static const int kPages[6] = {1, 4, 5, 4, 2, 4};
  for (int t = 0; t < 6; ++t) {
    std::vector<std::string> pages;
    for (int p = 1; p <= kPages[t]; ++p)
      pages.push_back(t == 0 ? std::string("左の札から知りたいことを選んでください")
                             : std::to_string(p) + "ページ目 / 全" + std::to_string(kPages[t]) + "ページ");
    writer.AddPlain("obj\\u001_00" + std::to_string(t) + ".bmp", HelpStrip(kTopics[t], pages));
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
