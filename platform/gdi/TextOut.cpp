// Drawing and measuring text, and the text attributes of a device context.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gdi/DcText.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextWalk.h"

namespace platform::gdi {
namespace {

struct Rgb {
  int r, g, b;
};

// A COLORREF holds red in its lowest byte, so 0x0000FF is pure red; pixels in the bitmap have blue
// first.
Rgb Channels(COLORREF color) {
  return {static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF)};
}

// Weighted mean, rounded by the 127. Coverage 0 returns the destination and 255 the source
// exactly; source 255 over 0 at coverage 128 gives 32767 / 255 = 128.
inline int Mix(int destination, int source, int coverage) {
  return (destination * (255 - coverage) + source * coverage + 127) / 255;
}

// Repeating the top bits at the bottom maps the full range: 31 becomes 248 | 7 = 255, where a
// plain shift would stop at 248.
inline int Expand5(int v) { return (v << 3) | (v >> 2); }
inline int Expand6(int v) { return (v << 2) | (v >> 4); }

// Blends one row of coverage over the target's pixels: x0 is the first pixel, length the count.
void BlendRow(const TextTarget& target, int x0, int y, const uint8_t* coverage, int length, const Rgb& color) {
  // Nothing is checked here: the callers clip x0, y and length to the target first.
  uint8_t* row = target.top + static_cast<ptrdiff_t>(y) * target.pitch;
  switch (target.format) {
    case DibFormat::k32:
    case DibFormat::k24: {
      // Both formats store blue, green, red; the fourth byte of a 32-bit pixel is left as it was.
      int step = target.format == DibFormat::k32 ? 4 : 3;
      uint8_t* p = row + static_cast<ptrdiff_t>(x0) * step;
      for (int i = 0; i < length; ++i, p += step) {
        int a = coverage[i];
        if (a == 0) continue;
        if (a == 255) {
          p[0] = static_cast<uint8_t>(color.b), p[1] = static_cast<uint8_t>(color.g), p[2] = static_cast<uint8_t>(color.r);
        } else {
          p[0] = static_cast<uint8_t>(Mix(p[0], color.b, a));
          p[1] = static_cast<uint8_t>(Mix(p[1], color.g, a));
          p[2] = static_cast<uint8_t>(Mix(p[2], color.r, a));
        }
      }
      break;
    }
    case DibFormat::k555:
    case DibFormat::k565: {
      bool is565 = target.format == DibFormat::k565;
      uint16_t* p = reinterpret_cast<uint16_t*>(row) + x0;
      for (int i = 0; i < length; ++i, ++p) {
        int a = coverage[i];
        if (a == 0) continue;
        int v = *p;
        // Channels are widened to 8 bits, mixed there and cut back when packed: black under source
        // 255 at coverage 128 mixes to 128 and is stored as 16 of 31. A 555 pixel is written with
        // its top bit clear.
        int r, g, b = Expand5(v & 0x1F);
        if (is565) {
          g = Expand6((v >> 5) & 0x3F), r = Expand5((v >> 11) & 0x1F);
        } else {
          g = Expand5((v >> 5) & 0x1F), r = Expand5((v >> 10) & 0x1F);
        }
        r = Mix(r, color.r, a), g = Mix(g, color.g, a), b = Mix(b, color.b, a);
        *p = static_cast<uint16_t>(is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                                         : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
      }
      break;
    }
  }
}

// Draws the part of a glyph that lies inside the target; left and top are the bitmap's corner in
// target pixels and may be negative.
void BlendGlyph(const TextTarget& target, int left, int top, const GlyphBitmap& glyph, const Rgb& color) {
  int x0 = std::max(left, 0);
  int x1 = std::min(left + glyph.width, target.width);
  int y0 = std::max(top, 0);
  int y1 = std::min(top + glyph.height, target.height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) {
    // Skips the clipped rows and columns: with left = -3, x0 is 0 and each row starts at its
    // coverage column 3.
    const uint8_t* coverage = glyph.coverage.data() + static_cast<size_t>(y - top) * glyph.width + (x0 - left);
    BlendRow(target, x0, y, coverage, x1 - x0, color);
  }
}

// Fills by blending at full coverage, so BlendRow remains the one place that knows the pixel
// formats. Right and bottom are exclusive.
void FillBox(const TextTarget& target, int left, int top, int right, int bottom, const Rgb& color) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, target.width), bottom = std::min(bottom, target.height);
  if (left >= right) return;
  // One shared run of full coverage. Wider boxes take several runs: 5000 pixels are drawn as 4096
  // and then 904.
  static const std::vector<uint8_t> kFull(4096, 255);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; x += static_cast<int>(kFull.size()))
      BlendRow(target, x, y, kFull.data(), std::min<int>(right - x, static_cast<int>(kFull.size())), color);
}

// Sums advances over the same character walk that TextOutA draws with, so the background is as
// wide as the pen's travel. Parts of a glyph that reach beyond its advance are not counted. With
// count 0 the text is never read and may be null.
int Extent(FontInstance& instance, LPCSTR text, int count) {
  int width = 0;
  ForEachCharacter(text, count, [&](unsigned code) { width += instance.Char(code).advance; });
  return width;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

COLORREF SetTextColor(HDC dc, COLORREF color) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  if (state == nullptr) return CLR_INVALID;
  // Drops the top byte, so a stored colour can never equal CLR_INVALID, which reports failure here
  // and in GetTextColor.
  return std::exchange(state->textColor, color & 0xFFFFFF);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  if (state == nullptr) return CLR_INVALID;
  return std::exchange(state->backColor, color & 0xFFFFFF);
}

int SetBkMode(HDC dc, int mode) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  // 0 is free to mean failure, as neither valid mode has that value. A refused mode leaves the old
  // one in force.
  if (state == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(state->backMode, mode);
}

COLORREF GetTextColor(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  return state != nullptr ? state->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  return state != nullptr ? state->backColor : CLR_INVALID;
}

int GetBkMode(HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  return state != nullptr ? state->backMode : 0;
}

// Takes x, y as the top-left corner of the text cell. The background is painted first, then the
// glyphs, then the lines; any later and the opaque box would cover the glyphs.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  if (state == nullptr || count < 0 || (count > 0 && text == nullptr)) return FALSE;
  FontObject* font = CurrentFont(*state);
  if (font == nullptr) return FALSE;
  TextTarget target;
  // Having nothing to draw on counts as success, once the arguments and the font have proved
  // valid.
  if (!SelectedTarget(dc, &target)) return TRUE;
  FontInstance& instance = *font->instance;
  const FontMetrics& m = instance.Metrics();
  // Only the background needs the width before the glyphs; the lines take it from the pen.
  if (state->backMode == OPAQUE)
    FillBox(target, x, y, x + Extent(instance, text, count), y + m.height, Channels(state->backColor));
  Rgb color = Channels(state->textColor);
  bool mono = !IsSmooth(*font);
  int baseline = y + m.ascent;
  int pen = x;
  ForEachCharacter(text, count, [&](unsigned code) {
    CharGlyph& glyph = instance.Char(code);
    const GlyphBitmap& bitmap = instance.Bitmap(glyph, mono);
    // The bitmap's top counts rows upward from the baseline, hence the subtraction: y = 10 with
    // ascent 12 puts the baseline at 22, and top = 9 starts the glyph at row 13.
    BlendGlyph(target, pen + bitmap.left, baseline - bitmap.top, bitmap, color);
    pen += glyph.advance;
  });
  // The pen has passed each character by now, so its travel is the length of the lines.
  int width = pen - x;
  if (font->underline) {
    int top = baseline + m.underlineTop;
    FillBox(target, x, top, x + width, top + m.underlineSize, color);
  }
  if (font->strikeOut) {
    int top = baseline - m.strikeOutTop;
    FillBox(target, x, top, x + width, top + m.strikeOutSize, color);
  }
  return TRUE;
}

// Needs a font but no bitmap to draw on. Empty text yields width 0 with the full cell height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  if (state == nullptr || size == nullptr || count < 0 || (count > 0 && text == nullptr)) return FALSE;
  FontObject* font = CurrentFont(*state);
  if (font == nullptr) return FALSE;
  size->cx = Extent(*font->instance, text, count);
  size->cy = font->instance->Metrics().height;
  return TRUE;
}
