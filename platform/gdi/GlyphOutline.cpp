// Single glyphs as bitmaps with their metrics.
#include <cstring>

#include "platform/gdi/DcText.h"
#include "platform/gdi/Font.h"

namespace platform::gdi {
namespace {

// The integer part is signed and the fraction always adds upward, so value -1 with fract 0x8000 is
// -0.5, not -1.5.
double ToDouble(const FIXED& f) { return f.value + f.fract / 65536.0; }

// Exact comparison is enough, because 16.16 numbers convert to double without rounding. A match
// lets the caller use the bitmap kept with the glyph instead of rendering anew.
bool IsIdentity(const MAT2& m) {
  return ToDouble(m.eM11) == 1.0 && ToDouble(m.eM12) == 0.0 && ToDouble(m.eM21) == 0.0 && ToDouble(m.eM22) == 1.0;
}

// The highest value of a gray format, 0 for the one-bit format.
int GrayLevels(UINT kind) {
  // A result above 0 also serves the caller as the test for a supported gray format.
  switch (kind) {
    case GGO_GRAY2_BITMAP:
      return 4;
    case GGO_GRAY4_BITMAP:
      return 16;
    case GGO_GRAY8_BITMAP:
      return 64;
    default:
      return 0;
  }
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

// Fills the metrics, then returns 0 for GGO_METRICS or an empty glyph, the needed byte count when
// no buffer is given, or the bytes written. Refusals give GDI_ERROR; a buffer that is too small
// does so after the metrics are filled.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics, DWORD bufferSize,
                       LPVOID buffer, const MAT2* matrix) {
  std::lock_guard<std::recursive_mutex> guard(GdiLock());
  DcTextState* state = TextStateOf(dc);
  FontObject* font = state != nullptr ? CurrentFont(*state) : nullptr;
  // The modifier flags can accompany each format, so they come off before the comparison.
  UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  bool known = kind == GGO_METRICS || kind == GGO_BITMAP || GrayLevels(kind) > 0;
  if (font == nullptr || metrics == nullptr || matrix == nullptr || !known) return GDI_ERROR;
  bool byIndex = (format & GGO_GLYPH_INDEX) != 0;
  if (!byIndex && character > 0xFFFF) return GDI_ERROR;

  FontInstance& instance = *font->instance;
  CharGlyph& glyph = byIndex ? instance.GlyphIndex(character) : instance.Char(character);
  bool mono = kind == GGO_BITMAP;
  GlyphBitmap transformed;
  const GlyphBitmap* bitmap = nullptr;
  int incX = glyph.advance, incY = 0;
  if (IsIdentity(*matrix)) {
    bitmap = &instance.Bitmap(glyph, mono);
  } else {
    // MAT2 declares eM12 before eM21, while Transformed takes xy before yx. Passing them in
    // declaration order would turn a rotation the other way.
    double m[4] = {ToDouble(matrix->eM11), ToDouble(matrix->eM21), ToDouble(matrix->eM12), ToDouble(matrix->eM22)};
    transformed = instance.Transformed(glyph, mono, m, &incX, &incY);
    bitmap = &transformed;
  }

  // A glyph without pixels still reports a 1 x 1 box, and the call returns 0 without touching the
  // buffer.
  bool empty = bitmap->width == 0 || bitmap->height == 0;
  *metrics = GLYPHMETRICS{};
  metrics->gmBlackBoxX = empty ? 1 : static_cast<UINT>(bitmap->width);
  metrics->gmBlackBoxY = empty ? 1 : static_cast<UINT>(bitmap->height);
  metrics->gmptGlyphOrigin.x = bitmap->left;
  metrics->gmptGlyphOrigin.y = bitmap->top;
  metrics->gmCellIncX = static_cast<short>(incX);
  metrics->gmCellIncY = static_cast<short>(incY);
  if (kind == GGO_METRICS || empty) return 0;

  int levels = GrayLevels(kind);
  // Rows are padded to four bytes: 33 mono pixels take 8 bytes, and so do 5 gray ones.
  size_t pitch = mono ? (static_cast<size_t>(bitmap->width) + 31) / 32 * 4 : (static_cast<size_t>(bitmap->width) + 3) & ~size_t{3};
  size_t size = pitch * bitmap->height;
  if (buffer == nullptr || bufferSize == 0) return static_cast<DWORD>(size);
  if (bufferSize < size) return GDI_ERROR;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // The mono branch ORs single bits in, so the bytes must start at zero; this clears the padding
  // too.
  std::memset(out, 0, size);
  for (int y = 0; y < bitmap->height; ++y) {
    const uint8_t* coverage = bitmap->coverage.data() + static_cast<size_t>(y) * bitmap->width;
    uint8_t* row = out + y * pitch;
    for (int x = 0; x < bitmap->width; ++x) {
      if (mono) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        if (coverage[x] >= 128) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      } else {
        // Scales 0-255 to 0-levels with rounding: coverage 128 at 64 levels gives 8319 / 255 = 32,
        // and 255 gives 64.
        row[x] = static_cast<uint8_t>((coverage[x] * levels + 127) / 255);
      }
    }
  }
  return static_cast<DWORD>(size);
}
