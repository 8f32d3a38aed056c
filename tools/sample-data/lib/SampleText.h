// Japanese text in the sample pictures: questions, captions and digits drawn in the gothic face
// the game's own text uses, so a person reads what a picture asks or counts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sampledata {

// A block of text as coverage 0..255 per pixel, lines ("\n" between them) centred on each other.
// Empty (0 x 0) when no face is installed.
struct TextMask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;

  bool Empty() const { return width == 0 || height == 0; }
  // 0 outside the block.
  uint8_t At(int x, int y) const;
};

// text is Shift-JIS; pixelHeight the character height of each line.
TextMask RenderText(const std::string& text, int pixelHeight);

// A picture colour with the text over it, centred at (cx, cy), in ink with a dark or light rim of
// the opposite brightness so it reads on any background. Without an installed face the small
// built-in label font stands in (it writes only ASCII, so the fallback is the text given).
std::function<uint32_t(int, int)> WithText(const std::function<uint32_t(int, int)>& colour, int width,
                                           const std::string& text, int cx, int cy, int pixelHeight,
                                           uint32_t ink = 0xFFFFFF, const std::string& fallback = "");

// A button sheet whose buttons carry Japanese captions: one column per caption, rows normal,
// pointer over, on, on with the pointer over, disabled (each in its own shade).
std::string CaptionedButtonSheet(const std::vector<std::string>& captions, int cellWidth, int cellHeight);

// A row of cells, each caption written white on its cell's own shade (fill(cell)) inside a light
// border; captions of more than one character smaller. With clearCorner the writing keeps off
// the cell's top-left corner (up to (5, 5)), whose plain colour then tells a frame read back
// which cell was drawn.
std::string CaptionRow(const std::vector<std::string>& captions, int width, int height,
                       const std::function<uint32_t(int)>& fill, bool clearCorner);

// One caption of a picture: Shift-JIS text centred at (x, y), pixelHeight high.
struct Caption {
  std::string text;
  int x, y, pixelHeight;
};
// A bordered panel of one shade with its captions, and its file name small at the bottom edge.
std::string CaptionedPanel(const std::string& path, int width, int height, uint32_t fill,
                           const std::vector<Caption>& captions);

}  // namespace sampledata
