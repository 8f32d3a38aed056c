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

// The smallest text the pictures write, and the largest height up to pixelHeight at which text
// fits maxWidth (never below the smallest).
constexpr int kSmallestText = 11;
int FittedTextHeight(const std::string& text, int maxWidth, int pixelHeight);

// A button sheet whose buttons carry Japanese captions: one column per caption, rows normal,
// pointer over, on, on with the pointer over, disabled (each in its own shade, the disabled one
// darkest with grey writing); a caption too wide for its cell is set smaller.
std::string CaptionedButtonSheet(const std::vector<std::string>& captions, int cellWidth, int cellHeight);

// A row of cells, each caption written white on its cell's own shade (fill(cell)) inside a light
// border; captions of more than one character smaller. With clearCorner the writing keeps off
// the cell's top-left corner (up to (5, 5)), whose plain colour then tells a frame read back
// which cell was drawn.
std::string CaptionRow(const std::vector<std::string>& captions, int width, int height,
                       const std::function<uint32_t(int)>& fill, bool clearCorner);

// The width in pixels of text written pixelHeight high (0 without an installed face).
int TextWidth(const std::string& text, int pixelHeight);

// One caption of a picture: Shift-JIS text pixelHeight high, centred on line y; x is its
// centre, or with align its right edge (kRight) or left edge (kLeft).
struct Caption {
  enum Align { kCentre, kRight, kLeft };
  std::string text;
  int x, y, pixelHeight;
  Align align = kCentre;
};
// A picture colour with the captions written over it (the fallback is the built-in small font).
std::function<uint32_t(int, int)> WithCaptions(std::function<uint32_t(int, int)> colour, int width,
                                               const std::vector<Caption>& captions, const std::string& fallback);
// A bordered panel of one shade with its captions (its path is the fallback's writing when no
// face is installed).
std::string CaptionedPanel(const std::string& path, int width, int height, uint32_t fill,
                           const std::vector<Caption>& captions);

}  // namespace sampledata
