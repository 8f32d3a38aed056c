// Small drawing helpers several screens' sample pictures share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"
#include "tools/sample-data/lib/SampleText.h"

namespace sampledata {

// The colour of a picture's pixel (x, y).
using Colour = std::function<uint32_t(int, int)>;

// The fill of a button sheet's rows: normal, pointer over, on, on with pointer over, disabled.
// A disabled button is the darkest and greyest of the five, so it reads as out of reach.
inline constexpr uint32_t kButtonRowColours[5] = {0x30406A, 0x4A6AA8, 0xA86A30, 0xD08A40, 0x202428};
// The ink of each row's caption: white, but grey on a disabled button.
inline constexpr uint32_t kButtonRowInk[5] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x787878};

// A cell's plain fill inside a one-pixel border.
inline Colour BorderedCell(int width, int height, uint32_t fill, uint32_t border = 0xE8E8E8) {
  return [=](int x, int y) { return x == 0 || y == 0 || x == width - 1 || y == height - 1 ? border : fill; };
}

// A sheet of equal cells, `columns` to a row: cells[row * columns + column] gives each its colour
// inside it. Each cell's colour, captions and all, is made once, not once per pixel.
inline std::string CellSheet(const std::vector<Colour>& cells, int columns, int width, int height) {
  const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
  return MakeBmp24(columns * width, rows * height, [&](int x, int y) {
    return cells[static_cast<size_t>(y / height * columns + x / width)](x % width, y % height);
  });
}

// A button sheet's cell in the row's state (see kButtonRowColours): a disabled one has a dark edge.
inline Colour ButtonCell(int row, int width, int height) {
  return BorderedCell(width, height, kButtonRowColours[row], row == 4 ? 0x585858u : 0xF0F0F0u);
}

// a and b blended channel by channel, t (clamped to 0..1) of the way to b.
inline uint32_t Mix(uint32_t a, uint32_t b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  auto channel = [&](int shift) {
    return static_cast<uint32_t>(((a >> shift) & 255) * (1.0 - t) + ((b >> shift) & 255) * t) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// Words across a picture's middle: Japanese in the game's face, set smaller when too wide, the
// larger the scale; figures and marks alone in the small label font.
inline Colour WithWords(const Colour& plain, const std::string& words, int width, int height, int scale) {
  const bool ascii = std::all_of(words.begin(), words.end(), [](char c) { return (c & 0x80) == 0; });
  if (ascii) return WithLabel(plain, width, words, width / 2, height / 2, scale);
  return WithText(plain, width, words, width / 2, height / 2, FittedTextHeight(words, width - 8, 10 + 8 * scale));
}

// A plain picture with a light edge and the words saying what it is across its middle.
inline std::string Named(const std::string& words, int width, int height, uint32_t fill, int scale = 1) {
  auto plain = [=](int x, int y) {
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xE0E0D0u;
    return fill;
  };
  return MakeBmp24(width, height, WithWords(plain, words, width, height, scale));
}

// A flat picture with its words across it.
inline std::string Plate(const std::string& label, int width, int height, uint32_t colour, int scale = 1) {
  return MakeBmp24(width, height, WithWords([=](int, int) { return colour; }, label, width, height, scale));
}

}  // namespace sampledata
