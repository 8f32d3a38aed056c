// Inside the GDI area: installed faces found through fontconfig and opened once with FreeType,
// one sized instance per distinct font description, and per instance the characters' glyphs,
// advances and coverage bitmaps, each made once. Used under GdiLock only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::gdi {

struct FontRequest {
  std::string face;  // code page 932, as CreateFontA got it
  int height = 0;
  int width = 0;
  bool bold = false;
  bool italic = false;

  bool operator==(const FontRequest&) const = default;
};

// Text metrics of an instance, in pixels, by the GDI height rules.
struct FontMetrics {
  int height = 0;  // cell height: ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  bool proportional = false;
  int underlineTop = 0;  // rows below the baseline
  int underlineSize = 1;
  int strikeOutTop = 0;  // rows above the baseline of the line's top row
  int strikeOutSize = 1;
};

// A rendered glyph: coverage 0-255, rows top-down, `top` rows above the baseline and `left`
// columns right of the pen position.
struct GlyphBitmap {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

struct CharGlyph {
  uint32_t index = 0;  // glyph index in its face
  int face = 0;        // 0 the instance's own face, 1 the Japanese fall-back face
  int advance = 0;     // pixels
  std::unique_ptr<GlyphBitmap> smooth;
  std::unique_ptr<GlyphBitmap> mono;
};

class FontInstance {
 public:
  class Impl;
  explicit FontInstance(std::unique_ptr<Impl> impl);
  ~FontInstance();

  const FontMetrics& Metrics() const;
  std::string FamilyName() const;
  std::string FileName() const;
  // A character by its code page 932 code: a single byte, or (lead << 8) | trail.
  CharGlyph& Char(unsigned code);
  // A glyph of the instance's own face by index.
  CharGlyph& GlyphIndex(uint32_t index);
  const GlyphBitmap& Bitmap(CharGlyph& glyph, bool mono);
  // A glyph drawn through a 2 x 2 matrix (xx, xy, yx, yy; y up), not kept. The advance vector
  // goes through the same matrix.
  GlyphBitmap Transformed(const CharGlyph& glyph, bool mono, const double matrix[4], int* advanceX,
                          int* advanceY);

  int users = 0;  // live fonts that use the instance

 private:
  std::unique_ptr<Impl> m_Impl;
};

class GlyphCache {
 public:
  static GlyphCache& Get();
  // The instance for a description, made on first use; null when no face can be opened.
  FontInstance* Instance(const FontRequest& request);
  int FacesOpened() const;

  class Impl;

 private:
  GlyphCache();
  ~GlyphCache();
  std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform::gdi
