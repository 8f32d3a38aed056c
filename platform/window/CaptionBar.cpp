// The caption pop-up of a full-screen window. It is a window of the layer without an SDL window
// of its own (the full-screen window covers the display), so it is drawn over the top of the
// frames its owner presents, and a click on its buttons becomes its system command.
#include <algorithm>

#include "platform/window/PixelFont.h"
#include "platform/window/WindowInternal.h"

namespace platform::windowing {
namespace {

constexpr uint32_t kCaption = 0x0A246A;
constexpr uint32_t kCaptionEdge = 0x3A6EA5;
constexpr uint32_t kFace = 0xD4D0C8;
constexpr uint32_t kShadow = 0x404040;
constexpr uint32_t kGlyph = 0x000000;
constexpr uint32_t kTitle = 0xFFFFFF;

void Fill(uint32_t* pixels, int width, int height, RECT r, uint32_t colour) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, width);
  r.bottom = std::min<LONG>(r.bottom, height);
  for (LONG y = r.top; y < r.bottom; ++y)
    std::fill(pixels + static_cast<size_t>(y) * width + r.left, pixels + static_cast<size_t>(y) * width + r.right,
              colour);
}

// The title in the layer's own pixel font, as large as the bar holds, stopping short of the
// buttons; a byte the font lacks is a box.
void DrawTitle(const CaptionBar& caption, uint32_t* pixels, int width, int height) {
  const RECT& bar = caption.bar;
  const LONG scale = std::max<LONG>((bar.bottom - bar.top - 4) / (kPixelFontHeight + 1), 1);
  const LONG top = bar.top + (bar.bottom - bar.top - kPixelFontHeight * scale) / 2;
  const LONG end = caption.buttons[0].left - 4 * scale;
  LONG left = bar.left + 4 * scale;
  for (char byte : caption.title) {
    if (left + kPixelFontWidth * scale > end) break;
    const uint8_t* glyph = PixelFontGlyph(static_cast<unsigned char>(byte));
    for (int row = 0; row < kPixelFontHeight; ++row)
      for (int column = 0; column < kPixelFontWidth; ++column) {
        const bool ink = glyph != nullptr ? (glyph[row] >> (kPixelFontWidth - 1 - column)) & 1
                                          : column == 0 || column == kPixelFontWidth - 1 || row == 0 ||
                                                row == kPixelFontHeight - 1;
        if (ink)
          Fill(pixels, width, height,
               RECT{left + column * scale, top + row * scale, left + (column + 1) * scale, top + (row + 1) * scale},
               kTitle);
      }
    left += (kPixelFontWidth + 1) * scale;
  }
}

}  // namespace

std::shared_ptr<Wnd> CaptionPopupOf(const Wnd& owner) {
  if (!owner.fullScreen) return nullptr;
  for (auto& [handle, w] : S().windows)
    if (w->parent == owner.handle && w->visible && (w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_CHILD))
      return w;
  return nullptr;
}

CaptionBar CaptionBarOf(const Wnd& owner, const Wnd& popup) {
  int ox, oy, cw, ch;
  ClientOf(owner, &ox, &oy, &cw, &ch);
  CaptionBar caption;
  caption.bar = RECT{popup.rect.left - ox, popup.rect.top - oy, popup.rect.right - ox, popup.rect.bottom - oy};
  caption.title = popup.title.empty() ? owner.title : popup.title;
  // Minimise, restore and close at the right end, as a maximised window's caption has them.
  const LONG height = std::max<LONG>(caption.bar.bottom - caption.bar.top - 6, 8);
  const LONG width = height + 2;
  LONG right = caption.bar.right - 3;
  const LONG top = caption.bar.top + (caption.bar.bottom - caption.bar.top - height) / 2;
  for (int i = 2; i >= 0; --i) {
    caption.buttons[i] = RECT{right - width, top, right, top + height};
    right -= width + (i == 2 ? 4 : 0);
  }
  return caption;
}

UINT CaptionCommandAt(const CaptionBar& caption, POINT point) {
  static const UINT kCommands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  for (int i = 0; i < 3; ++i) {
    const RECT& r = caption.buttons[i];
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return kCommands[i];
  }
  return 0;
}

void DrawCaptionBar(const CaptionBar& caption, uint32_t* pixels, int width, int height) {
  RECT bar = caption.bar;
  Fill(pixels, width, height, bar, kCaption);
  Fill(pixels, width, height, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, kCaptionEdge);
  DrawTitle(caption, pixels, width, height);
  for (int i = 0; i < 3; ++i) {
    const RECT& r = caption.buttons[i];
    Fill(pixels, width, height, r, kFace);
    Fill(pixels, width, height, RECT{r.left, r.bottom - 1, r.right, r.bottom}, kShadow);
    Fill(pixels, width, height, RECT{r.right - 1, r.top, r.right, r.bottom}, kShadow);
    const LONG cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, half = (r.bottom - r.top) / 4;
    switch (i) {
      case 0:  // a bar at the foot
        Fill(pixels, width, height, RECT{cx - half, cy + half - 1, cx + half, cy + half + 1}, kGlyph);
        break;
      case 1:  // a window
        Fill(pixels, width, height, RECT{cx - half, cy - half, cx + half, cy - half + 2}, kGlyph);
        Fill(pixels, width, height, RECT{cx - half, cy + half - 1, cx + half, cy + half}, kGlyph);
        Fill(pixels, width, height, RECT{cx - half, cy - half, cx - half + 1, cy + half}, kGlyph);
        Fill(pixels, width, height, RECT{cx + half - 1, cy - half, cx + half, cy + half}, kGlyph);
        break;
      default:  // a cross
        for (LONG d = -half; d < half; ++d) {
          Fill(pixels, width, height, RECT{cx + d, cy + d, cx + d + 2, cy + d + 1}, kGlyph);
          Fill(pixels, width, height, RECT{cx - d - 2, cy + d, cx - d, cy + d + 1}, kGlyph);
        }
        break;
    }
  }
}

}  // namespace platform::windowing
