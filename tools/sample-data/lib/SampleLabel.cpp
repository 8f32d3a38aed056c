#include "tools/sample-data/lib/SampleLabel.h"

#include <set>

#include "platform/window/PixelFont.h"

namespace sampledata {
namespace {

struct DrawnTexts {
  std::vector<std::string> inOrder;
  std::set<std::string> seen;
  // A label asks for its ink pixel by pixel: the same text again is not looked up again.
  std::string last;
};

DrawnTexts& Drawn() {
  static DrawnTexts drawn;
  return drawn;
}

}  // namespace

void NoteDrawnText(const std::string& text) {
  DrawnTexts& drawn = Drawn();
  if (text.empty() || (!drawn.inOrder.empty() && text == drawn.last)) return;
  drawn.last = text;
  if (drawn.seen.insert(text).second) drawn.inOrder.push_back(text);
}

std::vector<std::string> TakeDrawnTexts() {
  DrawnTexts& drawn = Drawn();
  std::vector<std::string> texts = std::move(drawn.inOrder);
  drawn = DrawnTexts();
  return texts;
}

int LabelWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

int LabelHeight(int scale) { return 7 * scale; }

bool LabelInk(const std::string& text, int scale, int x, int y) {
  if (scale <= 0 || x < 0 || y < 0 || y >= 7 * scale) return false;
  size_t index = static_cast<size_t>(x / (6 * scale));
  if (index >= text.size()) return false;
  int column = (x % (6 * scale)) / scale;
  if (column >= 5) return false;
  const uint8_t* glyph = platform::PixelFontGlyph(static_cast<unsigned char>(text[index]));
  if (!glyph) return column == 0 || column == 4 || y / scale == 0 || y / scale == 6;  // a box
  return (glyph[y / scale] >> (4 - column)) & 1;
}

std::function<uint32_t(int, int)> WithLabel(const std::function<uint32_t(int, int)>& colour, int width,
                                            const std::string& text, int cx, int cy, int scale, uint32_t ink) {
  while (scale > 1 && LabelWidth(text, scale) + 4 > width) --scale;
  const int left = cx - LabelWidth(text, scale) / 2;
  const int top = cy - LabelHeight(scale) / 2;
  const uint32_t luminance = ((ink >> 16 & 255) * 3 + (ink >> 8 & 255) * 6 + (ink & 255)) / 10;
  const uint32_t outline = luminance > 100 ? 0x101010u : 0xF0F0F0u;  // grey ink keeps a dark rim
  const int right = left + LabelWidth(text, scale), bottom = top + LabelHeight(scale);
  return [=](int x, int y) {
    // Outside the text and its outline: most of a picture.
    if (x < left - 1 || x > right || y < top - 1 || y > bottom) return colour(x, y);
    // Noted once the picture draws the text's area: a label made but drawn nowhere says nothing.
    NoteDrawnText(text);
    if (LabelInk(text, scale, x - left, y - top)) return ink;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (LabelInk(text, scale, x - left + dx, y - top + dy)) return outline;
    return colour(x, y);
  };
}

}  // namespace sampledata
