#include "tools/sample-data/lib/SampleTalkWindow.h"

#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace sampledata {
namespace {

// Cells of one sheet: a column per button, rows normal, pointer over, on, on with pointer over
// and disabled; each cell names its button, its state and the sheet.
std::string TalkStateSheet(const std::string& path, const std::vector<std::string>& columns, int rows, int cellWidth,
                           int cellHeight) {
  static const uint32_t kRowColours[5] = {0x2A4A3A, 0x3C7A5A, 0x8A5A2A, 0xB07A3A, 0x202624};  // disabled darkest
  static const char* const kRowNames[5] = {"normal", "over", "on", "on over", "off"};
  const int width = static_cast<int>(columns.size()) * cellWidth, height = rows * cellHeight;
  return MakeBmp24(width, height, [=](int x, int y) {
    const int column = x / cellWidth, row = y / cellHeight;
    const int cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xE8E8E8u;
    auto plain = [&](int, int) { return kRowColours[row % 5]; };
    const std::string name = columns[static_cast<size_t>(column)];
    const std::string below = rows > 1 ? path + " " + kRowNames[row % 5] : path;
    auto named = WithLabel(plain, cellWidth, name, cellWidth / 2, cellHeight / 3, cellHeight >= 40 ? 2 : 1,
                           kButtonRowInk[row % 5]);
    return WithLabel(named, cellWidth, below, cellWidth / 2, cellHeight * 3 / 4, 1,
                     row % 5 == 4 ? 0x707050u : 0xFFFF80u)(cx, cy);
  });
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
    auto fill = [frame](int px, int py) {
      if (!InBalloon(frame, px, py)) return 0x000000u;
      const bool edge = !InBalloon(frame, px - 3, py) || !InBalloon(frame, px + 3, py) ||
                        !InBalloon(frame, px, py - 3) || !InBalloon(frame, px, py + 3);
      return edge ? 0x304060u : kFill[frame];
    };
    // The label sits above the text box, so a line written in the balloon stays readable.
    frames.push_back(WithLabel(fill, kBalloonFrameWidth, "obj\\f000_000.bmp frame " + std::to_string(frame),
                               kBalloonFrameWidth / 2, 34, 1, 0x203040));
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
  writer.AddPlain("obj\\f000_001.bmp", MakeBmp24(800, 184, WithLabel(
                                                               [](int x, int y) {
                                                                 if (y < 3 || x < 3 || x >= 797) return 0xA0B0D0u;
                                                                 return 0x182440u + static_cast<uint32_t>(y / 8);
                                                               },
                                                               800, "obj\\f000_001.bmp", 640, 12, 1, 0x8090B0)));
  // Six 32 x 32 cells of the wait icon, a dot that drops and bounces.
  writer.AddPlain("obj\\f000_002.bmp", MakeBmp24(192, 32, [](int x, int y) {
                    static const int kDrop[6] = {8, 12, 16, 20, 16, 12};
                    const int cell = x / 32, cx = x % 32 - 16, cy = y - kDrop[cell];
                    if (cx * cx + cy * cy <= 36) return 0xF0E080u;
                    return x % 32 == 0 || y == 0 ? 0x606060u : 0x101820u;
                  }));
  writer.AddPlain("obj\\f000_003.bmp",
                  TalkStateSheet("f000_003",
                                 {"save", "load", "skip", "auto", "hide", "voice", "menu", "replay end", "options",
                                  "title", "quit", "back"},
                                 5, 80, 40));
  writer.AddPlain("obj\\f000_004.bmp", TalkStateSheet("f000_004", {"older", "newer"}, 5, 62, 31));
  writer.AddPlain("obj\\f000_005.bmp", TalkStateSheet("f000_005", {"help", "hints", "hint panel"}, 5, 78, 64));
}

void AddHintPanel(SampleDataWriter& writer) {
  writer.AddPlain("obj\\u000_004.bmp", TalkStateSheet("u000_004", {"new", "seen"}, 1, 96, 32));
  writer.AddPlain("obj\\u000_005.bmp", TalkStateSheet("u000_005", {"(unused)", "close"}, 5, 96, 32));
  writer.AddPlain("obj\\u003_000.bmp", TalkStateSheet("u003_000", {"read before"}, 1, 96, 32));
}

}  // namespace

void AddTalkWindowSamples(SampleDataWriter& writer) {
  AddBalloonStrip(writer);
  AddMessageWindow(writer);
  AddHintPanel(writer);
}

}  // namespace sampledata
