#include "tools/sample-data/lib/SampleScreens.h"

#include <cmath>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleDialogs.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleSounds.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {
namespace {

// A vertical gradient between two colours.
std::function<uint32_t(int, int)> Gradient(uint32_t top, uint32_t bottom, int height) {
  return [=](int, int y) { return Mix(top, bottom, height > 1 ? static_cast<double>(y) / (height - 1) : 0.0); };
}

// A picture of one colour scheme with its own name across its middle.
std::string NamedPicture(const std::string& path, int width, int height, uint32_t top, uint32_t bottom,
                         int scale = 4, bool edged = true) {
  auto colour = Gradient(top, bottom, height);
  auto framed = [=](int x, int y) {
    if (edged && (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)) return 0xE0E0E0u;  // the edges show
    return colour(x, y);
  };
  const uint32_t middle = Mix(top, bottom, 0.5);
  const bool light = ((middle >> 16 & 255) + (middle >> 8 & 255) + (middle & 255)) > 3 * 150;
  return MakeBmp24(width, height,
                   WithLabel(framed, width, path, width / 2, height / 2, scale, light ? 0x202040u : 0xFFFFFFu));
}

// A button sheet: columns x rows of cells, one column per button, rows normal, pointer over,
// on, on with pointer over and disabled; each cell names its button and state, and the sheet.
std::string ButtonSheet(const std::string& path, const std::vector<std::string>& buttons, int cellWidth,
                        int cellHeight) {
  static const char* const kRowNames[5] = {"normal", "over", "on", "on over", "disabled"};
  const int columns = static_cast<int>(buttons.size());
  const int width = columns * cellWidth, height = 5 * cellHeight;
  return MakeBmp24(width, height, [=](int x, int y) {
    const int column = x / cellWidth, row = y / cellHeight;
    const int cx = x % cellWidth, cy = y % cellHeight;
    if (cx == 0 || cy == 0 || cx == cellWidth - 1 || cy == cellHeight - 1) return 0xF0F0F0u;
    const std::string& name = buttons[static_cast<size_t>(column)];
    const std::string small = path + " " + kRowNames[row];
    auto plain = [&](int, int) { return kButtonRowColours[row]; };
    const int nameScale = cellHeight >= 40 ? 2 : 1;
    auto named = WithLabel(plain, cellWidth, name, cellWidth / 2, cellHeight / 3, nameScale, kButtonRowInk[row]);
    auto both = WithLabel(named, cellWidth, small, cellWidth / 2, cellHeight * 3 / 4, 1, row == 4 ? 0x707050u : 0xFFFF80u);
    return both(cx, cy);
  });
}

void AddBackdrop(SampleDataWriter& writer) {
  // The bands are drawn from their first pixel column stretched across the screen, so they have
  // no edge: their gradient is what shows.
  writer.AddPlain("obj\\b000_000.bmp", NamedPicture("obj\\b000_000.bmp", 800, 80, 0x1A2A5A, 0x3A5A9A, 3, false));
  writer.AddPlain("obj\\b000_001.bmp", NamedPicture("obj\\b000_001.bmp", 800, 160, 0x3A5A9A, 0x1A2A5A, 3, false));
  // The scroller is scaled into its texture, so its name is large.
  writer.AddPlain("obj\\b000_002.bmp", MakeBmp24(640, 480, WithLabel(
                                                               [](int x, int y) {
                                                                 double wave = std::sin(x * 0.02) * std::cos(y * 0.03);
                                                                 return Mix(0x203060, 0x6080C0, 0.5 + wave * 0.5);
                                                               },
                                                               640, "obj\\b000_002.bmp", 320, 240, 5)));
  // Three 800 x 432 strips side by side; pure green is transparent and lets the scroller show.
  writer.AddPlain("obj\\b000_003.bmp", MakeBmp24(2400, 432, [](int x, int y) {
                    const int strip = x / 800, sx = x % 800;
                    const std::string label = "obj\\b000_003.bmp strip " + std::to_string(strip);
                    auto solid = [&](int px, int py) {
                      bool window = (px / 100 + py / 108) % 2 == 0 && px % 100 > 10 && py % 108 > 10;
                      return window ? 0x00FF00u : Mix(0x402850, 0x806090, static_cast<double>(py) / 431);
                    };
                    return WithLabel(solid, 800, label, 400, 216, 3)(sx, y);
                  }));
}

void AddTitle(SampleDataWriter& writer) {
  writer.AddPlain("obj\\b000_004.bmp", NamedPicture("b000_004", 128, 128, 0xC08030, 0x804010, 2));
  writer.AddPlain("obj\\b000_005.bmp", NamedPicture("obj\\b000_005.bmp", 256, 40, 0x305070, 0x203040, 2));
  writer.AddPlain("obj\\b000_006.bmp", NamedPicture("obj\\b000_006.bmp", 272, 64, 0x70A040, 0x406020, 2));
  writer.AddPlain("obj\\b000_007.bmp", NamedPicture("obj\\b000_007.bmp", 800, 200, 0x202838, 0x101418, 3));
  writer.AddPlain("obj\\b000_008.bmp", ButtonSheet("b000_008",
                                                   {"new game", "clear load", "load", "continue", "options", "help",
                                                    "cg gallery", "replays", "music room", "quit"},
                                                   176, 40));
  // The quit question and its yes / no sheet.
  AddQuestionBox(writer, "obj\\b000_010.bmp");
  writer.AddPlain("obj\\b000_011.bmp", CaptionedButtonSheet({"はい", "いいえ"}, 256, 40));
}

void AddStartupAndEnd(SampleDataWriter& writer) {
  writer.AddPlain("obj\\a000_000.bmp", NamedPicture("obj\\a000_000.bmp logo", 800, 600, 0xF0F0F0, 0xA0A8C0, 5));
  writer.AddPlain("obj\\a000_001.bmp", NamedPicture("obj\\a000_001.bmp notice", 800, 600, 0x102030, 0x304060, 5));
  writer.AddPlain("obj\\v_000_000.bmp", NamedPicture("obj\\v_000_000.bmp end", 800, 600, 0x301020, 0x100810, 5));
  writer.AddPlain("obj\\v_000_001.bmp", ButtonSheet("v_000_001", {"save", "finish"}, 256, 40));
}

}  // namespace

void AddScreenPictures(SampleDataWriter& writer) {
  AddStartupAndEnd(writer);
  AddBackdrop(writer);
  AddTitle(writer);
}

void AddScreenSamples(SampleDataWriter& writer) {
  AddScreenPictures(writer);
  // The logo's seven character voices.
  const char* const codes[] = {"lu", "ta", "py", "me", "cu", "pa", "ma"};
  for (int i = 0; i < 7; ++i)
    writer.AddPlain(std::string("voice\\") + codes[i] + "5_0000.ogg", OggBytes(MakeVoice(22050, 0.8 + i * 0.1)));
  // The title's two looping ambiences (se_476 already sits in se.pak).
  writer.AddPlain("se\\se_263.ogg", OggBytes(MakeMusic(44100, 3.0), 0.2f));
}

}  // namespace sampledata
