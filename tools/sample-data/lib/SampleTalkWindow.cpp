#include "tools/sample-data/lib/SampleTalkWindow.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A sheet of the talk's buttons: a column per button, each named for what it does; rows normal,
// pointer over, on, on with pointer over and disabled, told apart by their shades alone (the
// disabled one darkest, its writing grey).
struct TalkButton {
  const char* caption;   // Shift-JIS
  const char* fallback;  // without an installed face
};
std::string TalkStateSheet(const std::vector<TalkButton>& columns, int rows, int cellWidth, int cellHeight) {
  static const uint32_t kRowColours[5] = {0x2A4A3A, 0x3C7A5A, 0x8A5A2A, 0xB07A3A, 0x202624};
  std::vector<Colour> cells;
  for (int row = 0; row < rows; ++row)
    for (const TalkButton& button : columns) {
      const Colour plain = BorderedCell(cellWidth, cellHeight, kRowColours[row % 5]);
      const int pixelHeight = FittedTextHeight(button.caption, cellWidth - 6, std::min(20, cellHeight - 12));
      cells.push_back(WithText(plain, cellWidth, button.caption, cellWidth / 2, cellHeight / 2, pixelHeight,
                               kButtonRowInk[row % 5], button.fallback));
    }
  return CellSheet(cells, static_cast<int>(columns.size()), cellWidth, cellHeight);
}

// Nine balloons of one size side by side, each its own colour, with a tail pointing down; the
// alpha plane cuts each out of its cell.
bool InBalloon(int frame, int x, int y) {
  const double cx = kBalloonFrameWidth / 2.0, cy = kBalloonFrameHeight * 0.45;
  const double rx = kBalloonFrameWidth / 2.0 - 4, ry = kBalloonFrameHeight * 0.45 - 4;
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  if (dx * dx + dy * dy <= 1.0) return true;
  // The tail moves along the bottom with the frame number.
  const int tailX = 40 + frame * 36;
  const int depth = y - static_cast<int>(cy + ry * 0.8);
  return depth >= 0 && y < kBalloonFrameHeight - 2 && x >= tailX && x < tailX + 30 - depth * 30 / 40;
}

void AddBalloonStrip(SampleDataWriter& writer) {
  static const uint32_t kFill[kBalloonFrames] = {0xF8F8F0, 0xF0E0E8, 0xE0F0F8, 0xE8F8E0, 0xF8F0D8,
                                                 0xE0E0F8, 0xF8E0D0, 0xD8F0F0, 0xF0F0F0};
  const int width = kBalloonFrameWidth * kBalloonFrames, height = kBalloonFrameHeight;
  std::vector<std::function<uint32_t(int, int)>> frames;
  for (int frame = 0; frame < kBalloonFrames; ++frame) {
    frames.push_back([frame](int px, int py) {
      if (!InBalloon(frame, px, py)) return 0x000000u;
      const bool edge = !InBalloon(frame, px - 3, py) || !InBalloon(frame, px + 3, py) ||
                        !InBalloon(frame, px, py - 3) || !InBalloon(frame, px, py + 3);
      return edge ? 0x304060u : kFill[frame];
    });
  }
  writer.AddPlain("obj\\f000_000.bmp", MakeBmp24(width, height, [&](int x, int y) {
                    return frames[static_cast<size_t>(x / kBalloonFrameWidth)](x % kBalloonFrameWidth, y);
                  }));
  writer.AddPlain("obj\\f000_000.alp", MakeAlphaPlane(width, height, [](int x, int y) {
                    return static_cast<uint8_t>(InBalloon(x / kBalloonFrameWidth, x % kBalloonFrameWidth, y) ? 255 : 0);
                  }));
}

void AddMessageWindow(SampleDataWriter& writer) {
  // The band under the text, 800 x 184 from y 416 to the bottom of the screen.
  writer.AddPlain("obj\\f000_001.bmp", MakeBmp24(800, 184, [](int x, int y) {
                    if (y < 3 || x < 3 || x >= 797) return 0xA0B0D0u;
                    return 0x182440u + static_cast<uint32_t>(y / 8);
                  }));
  // Six 32 x 32 cells of the wait icon, a dot that drops and bounces.
  writer.AddPlain("obj\\f000_002.bmp", MakeBmp24(192, 32, [](int x, int y) {
                    static const int kDrop[6] = {8, 12, 16, 20, 16, 12};
                    const int cell = x / 32, cx = x % 32 - 16, cy = y - kDrop[cell];
                    if (cx * cx + cy * cy <= 36) return 0xF0E080u;
                    return x % 32 == 0 || y == 0 ? 0x606060u : 0x101820u;
                  }));
  // The bar's buttons in the window's order: its own seven, then the menu mode's five.
  writer.AddPlain("obj\\f000_003.bmp",
                  TalkStateSheet({{"セーブ", "save"}, {"ロード", "load"}, {"スキップ", "skip"}, {"オート", "auto"},
                                  {"隠す", "hide"}, {"ボイス", "voice"}, {"メニュー", "menu"}, {"回想終了", "end"},
                                  {"設定", "options"}, {"タイトル", "title"}, {"終了", "quit"}, {"戻る", "back"}},
                                 5, 80, 40));
  // The log's paging: one line back, one line on.
  writer.AddPlain("obj\\f000_004.bmp", TalkStateSheet({{"前へ", "older"}, {"次へ", "newer"}}, 5, 62, 31));
  // Help, hints and the hint panel sit over the bar, clear of the log's buttons 33 pixels below.
  writer.AddPlain("obj\\f000_005.bmp",
                  TalkStateSheet({{"ヘルプ", "help"}, {"ヒント", "hints"}, {"ヒント欄", "panel"}}, 5, 78, 32));
}

void AddHintPanel(SampleDataWriter& writer) {
  // The marks: a hint not yet seen, one seen, and one read in an earlier play-through.
  writer.AddPlain("obj\\u000_004.bmp", TalkStateSheet({{"新しい", "new"}, {"見た", "seen"}}, 1, 96, 32));
  writer.AddPlain("obj\\u003_000.bmp", TalkStateSheet({{"前に読んだ", "read"}}, 1, 96, 32));
  // The hint window's row buttons, and the hint panel's close button.
  writer.AddPlain("obj\\u000_005.bmp", TalkStateSheet({{"見る", "view"}, {"閉じる", "close"}}, 5, 96, 32));
}

}  // namespace

void AddTalkWindowSamples(SampleDataWriter& writer) {
  AddBalloonStrip(writer);
  AddMessageWindow(writer);
  AddHintPanel(writer);
}

}  // namespace sampledata
