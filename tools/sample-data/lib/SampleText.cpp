/*
 * Draws text with GDI into a coverage mask and lays it over picture colours, which are functions
 * from a pixel to 0x00RRGGBB. RenderText makes the mask, WithText wraps one colour function in
 * another that blends rim and ink over it, and the sheet, row and panel builders pass such wrapped
 * functions to CellSheet or MakeBmp24. Fitting and measuring go through RenderText too, so a
 * measured width is the width drawn. An empty mask is the signal to fall back on WithLabel.
 */
#include "tools/sample-data/lib/SampleText.h"

#include <algorithm>
#include <memory>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiText.h"
#include "tools/sample-data/lib/SampleDrawing.h"
#include "tools/sample-data/lib/SampleLabel.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace sampledata {
namespace {

constexpr char kGothic[] = "ＭＳ ゴシック";

// Returns at least one line: empty text gives one empty line, and a final "\n" adds an empty line
// that still takes up height. The byte search cannot cut a Shift-JIS character in two, as no
// second byte has the value of "\n".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// A memory context over a 32-bit top-down picture, cleared to black, with a font selected.
class Canvas {
 public:
  Canvas(int width, int height, HFONT font) : m_Width(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The negative height puts the top row first in memory, which Coverage counts on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_Bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_Bits = static_cast<const uint8_t*>(bits);
    m_Dc = CreateCompatibleDC(nullptr);
    // Leaves m_PreviousBitmap null, so Ready() is false; the destructor still frees whichever
    // handle was made.
    if (m_Bitmap == nullptr || m_Dc == nullptr) return;
    std::fill_n(static_cast<uint8_t*>(bits), static_cast<size_t>(width) * height * 4, uint8_t{0});
    m_PreviousBitmap = SelectObject(m_Dc, m_Bitmap);
    m_PreviousFont = SelectObject(m_Dc, font);
    SetTextColor(m_Dc, RGB(255, 255, 255));
    SetBkMode(m_Dc, TRANSPARENT);
  }
  // The old objects go back in first, because GDI does not properly delete a bitmap still selected
  // into a context. The font is the caller's and must outlive the canvas.
  ~Canvas() {
    if (m_Dc != nullptr) {
      if (m_PreviousFont != nullptr) SelectObject(m_Dc, m_PreviousFont);
      if (m_PreviousBitmap != nullptr) SelectObject(m_Dc, m_PreviousBitmap);
      DeleteDC(m_Dc);
    }
    if (m_Bitmap != nullptr) DeleteObject(m_Bitmap);
  }
  // A copy would free the same handles twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool Ready() const { return m_Bits != nullptr && m_PreviousBitmap != nullptr; }
  HDC Dc() const { return m_Dc; }
  // White on black leaves the coverage in every channel.
  uint8_t Coverage(int x, int y) const { return m_Bits[(static_cast<size_t>(y) * m_Width + x) * 4]; }

 private:
  int m_Width;
  HBITMAP m_Bitmap = nullptr;
  HDC m_Dc = nullptr;
  HGDIOBJ m_PreviousBitmap = nullptr;
  HGDIOBJ m_PreviousFont = nullptr;
  // Memory of m_Bitmap, gone once that is deleted.
  const uint8_t* m_Bits = nullptr;
};

}  // namespace

// WithText relies on the 0 outside: it asks for neighbours beyond the edge to draw the rim there.
uint8_t TextMask::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  return coverage[static_cast<size_t>(y) * width + x];
}

TextMask RenderText(const std::string& text, int pixelHeight) {
  TextMask mask;
  // The negative height asks for character height, not cell height, so a line can measure taller
  // than pixelHeight. Plain antialiasing keeps the three channels equal; subpixel smoothing would
  // not, and Coverage reads just one.
  HFONT font = CreateFontA(-pixelHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, kGothic);
  if (font == nullptr) return mask;
  const std::vector<std::string> lines = SplitLines(text);
  {
    // Measured in a context of its own: the extents decide the canvas.
    Canvas probe(1, 1, font);
    std::vector<int> widths;
    int lineHeight = 0;
    for (const std::string& line : lines) {
      SIZE size{};
      GetTextExtentPoint32A(probe.Dc(), line.data(), static_cast<int>(line.size()), &size);
      widths.push_back(size.cx);
      mask.width = std::max(mask.width, static_cast<int>(size.cx));
      lineHeight = std::max(lineHeight, static_cast<int>(size.cy));
    }
    // Keeps room for a line even where the measured height is less than the size asked for.
    lineHeight = std::max(lineHeight, pixelHeight);
    mask.height = lineHeight * static_cast<int>(lines.size());
    if (mask.width > 0 && mask.height > 0) {
      Canvas canvas(mask.width, mask.height, font);
      if (canvas.Ready()) {
        for (size_t i = 0; i < lines.size(); ++i)
          TextOutA(canvas.Dc(), (mask.width - widths[i]) / 2, static_cast<int>(i) * lineHeight, lines[i].data(),
                   static_cast<int>(lines[i].size()));
        mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
        for (int y = 0; y < mask.height; ++y)
          for (int x = 0; x < mask.width; ++x) mask.coverage[static_cast<size_t>(y) * mask.width + x] = canvas.Coverage(x, y);
      } else {
        // Width and height are already set here; clearing them makes Empty() true, so no one
        // indexes the unfilled coverage.
        mask = TextMask();
      }
    } else {
      mask = TextMask();
    }
  }
  // Both canvases ended with the block above, so the font is no longer selected anywhere.
  DeleteObject(font);
  return mask;
}

std::function<uint32_t(int, int)> WithText(const std::function<uint32_t(int, int)>& colour, int width,
                                           const std::string& text, int cx, int cy, int pixelHeight, uint32_t ink,
                                           const std::string& fallback) {
  // Shared, because copies of the returned function would otherwise each copy the coverage.
  auto mask = std::make_shared<const TextMask>(RenderText(text, pixelHeight));
  // Empty text comes this way too, as its mask has no width.
  if (mask->Empty()) return WithLabel(colour, width, fallback.empty() ? text : fallback, cx, cy, 2, ink);
  NoteDrawnText(text);
  const int left = cx - mask->width / 2, top = cy - mask->height / 2;
  // Weighs red, green and blue 3:6:1. Grey 0x787878 gives 120 and so a dark rim; pure blue gives
  // 25 and a light one.
  const uint32_t luminance = ((ink >> 16 & 255) * 3 + (ink >> 8 & 255) * 6 + (ink & 255)) / 10;
  const uint32_t rim = luminance > 100 ? 0x101010u : 0xF0F0F0u;  // grey ink keeps a dark rim
  // Alpha 0 keeps under and 255 gives over. The channels are signed because b - a may be negative:
  // from 200 to 0 at alpha 128 gives 100.
  auto blend = [](uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>(under >> shift & 255), b = static_cast<int>(over >> shift & 255);
      out |= static_cast<uint32_t>(a + (b - a) * alpha / 255) << shift;
    }
    return out;
  };
  // Captures by value, since the function is called after the arguments are gone.
  return [=](int x, int y) {
    const int mx = x - left, my = y - top;
    // The strongest coverage among the pixel and its eight neighbours widens the glyphs by one
    // pixel; that is the rim, and the ink then goes over it by the pixel's own coverage.
    int around = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) around = std::max(around, static_cast<int>(mask->At(mx + dx, my + dy)));
    if (around == 0) return colour(x, y);
    return blend(blend(colour(x, y), rim, around), ink, mask->At(mx, my));
  };
}

// Renders the text again at each height, going down by one. An empty mask ends the search, and the
// smallest height is returned without being measured, so text may still be wider than maxWidth
// there.
int FittedTextHeight(const std::string& text, int maxWidth, int pixelHeight) {
  for (; pixelHeight > kSmallestText; --pixelHeight) {
    const TextMask mask = RenderText(text, pixelHeight);
    if (mask.Empty() || mask.width <= maxWidth) break;
  }
  return pixelHeight;
}

std::string CaptionedButtonSheet(const std::vector<std::string>& captions, int cellWidth, int cellHeight) {
  const int columns = static_cast<int>(captions.size());
  // Each cell's colour, the caption's mask made once per cell rather than once per pixel.
  std::vector<Colour> cells;
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < columns; ++column) {
      const Colour plain = ButtonCell(row, cellWidth, cellHeight);
      const std::string& caption = captions[static_cast<size_t>(column)];
      // A long caption is set smaller rather than cut at the cell's edges.
      const int pixelHeight = FittedTextHeight(caption, cellWidth - 10, std::min(20, cellHeight - 12));
      cells.push_back(WithText(plain, cellWidth, caption, cellWidth / 2, cellHeight / 2, pixelHeight,
                               kButtonRowInk[row], "button " + std::to_string(column)));
    }
  return CellSheet(cells, columns, cellWidth, cellHeight);
}

std::string CaptionRow(const std::vector<std::string>& captions, int width, int height,
                       const std::function<uint32_t(int)>& fill, bool clearCorner) {
  std::vector<Colour> cells;
  for (size_t c = 0; c < captions.size(); ++c) {
    const Colour plain = BorderedCell(width, height, fill(static_cast<int>(c)));
    // A one-byte caption such as a digit gets the larger size: at height 70 it is 50, against 30
    // for longer ones.
    const int size = captions[c].size() > 1 ? height * 3 / 7 : height * 5 / 7;
    auto figure = WithText(plain, width, captions[c], width / 2 + 1, height / 2, size, 0xFFFFFF);
    cells.push_back([=](int x, int y) {
      // The plain cell also wins along the edges, so neither writing nor rim covers the border.
      if ((clearCorner && x < 6 && y < 6) || x < 1 || y < 1 || x >= width - 2 || y >= height - 1) return plain(x, y);
      return figure(x, y);
    });
  }
  return CellSheet(cells, static_cast<int>(cells.size()), width, height);
}

int TextWidth(const std::string& text, int pixelHeight) { return RenderText(text, pixelHeight).width; }

std::function<uint32_t(int, int)> WithCaptions(std::function<uint32_t(int, int)> colour, int width,
                                               const std::vector<Caption>& captions, const std::string& fallback) {
  // Each pass wraps the colour so far, so later captions lie over earlier ones.
  for (const Caption& caption : captions) {
    const int half = caption.align == Caption::kCentre ? 0 : TextWidth(caption.text, caption.pixelHeight) / 2;
    // WithText centres, so the edge is moved by half the width: right-aligned at x 100 and 40 wide
    // gives cx 80, and the text ends at 100. With no mask the half is 0 and the fallback is
    // centred on x.
    const int cx = caption.align == Caption::kRight ? caption.x - half : caption.x + half;
    colour = WithText(colour, width, caption.text, cx, caption.y, caption.pixelHeight, 0xFFFFFF, fallback);
  }
  return colour;
}

std::string CaptionedPanel(const std::string& path, int width, int height, uint32_t fill,
                           const std::vector<Caption>& captions) {
  std::function<uint32_t(int, int)> colour = [=](int x, int y) {
    // The u suffix matters: both returns must have the same type for the lambda to compile.
    if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) return 0xE0E0D0u;
    return fill;
  };
  return MakeBmp24(width, height, WithCaptions(colour, width, captions, path));
}

}  // namespace sampledata
