/*
 * Turns a font request into an installed face at a given size and renders that face's glyphs to
 * coverage bitmaps. GlyphCache finds or makes an instance: the family name is mapped, fontconfig
 * picks a file, FreeType opens it, and the instance works out its metrics and sizes. The instance
 * then looks up characters, loads outlines, adds missing bold or italic styles, and keeps what it
 * rendered. Instances share the opened faces, and with them each face's active size and single
 * glyph slot, so every load selects its own size first and its result must be used before the next
 * load. Only the exit handler takes GdiLock here.
 */
#include "platform/gdi/GlyphCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

#include "platform/gdi/DcText.h"
#include "platform/text/Cp932.h"

namespace platform::gdi {
namespace {

// Beyond this a description is refused its size: a glyph of this height is already a megabyte.
constexpr int kMaxPixels = 1024;
// Instances no live font uses are dropped once there are more than this.
constexpr size_t kMaxIdleInstances = 64;
// A cell height for a description that leaves the height to us.
constexpr int kDefaultCellHeight = 16;
// Keys of glyphs asked for by index live beside the character codes, which are below 0x10000.
constexpr unsigned kIndexKey = 0x80000000u;

// Embedded bitmaps are refused because bold, slant and matrix all work on outlines. The target
// picks hinting that suits the later render mode.
constexpr FT_Int32 kLoadSmooth = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;
constexpr FT_Int32 kLoadMono = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;

// The four faces the system's text names, as code page 932 bytes turned to UTF-8.
const std::pair<const char*, const char*> kMappedFaces[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},
    {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u8"ＭＳ 明朝", "IPAMincho"},
    {u8"ＭＳ Ｐ明朝", "IPAPMincho"},
};

// Rounds to the nearest integer, halves away from zero: 7 / 2 gives (14 + 2) / 4 = 4, and -7 / 2
// gives -4. A denominator of zero or less gives 0.
int RoundDiv(long long numerator, long long denominator) {
  if (denominator <= 0) return 0;
  bool negative = numerator < 0;
  long long magnitude = negative ? -numerator : numerator;
  long long q = (magnitude * 2 + denominator) / (denominator * 2);
  return static_cast<int>(negative ? -q : q);
}

// Converts a rendered bitmap to one byte per pixel, 0 to 255, top row first and without row
// padding. A pixel mode other than mono or gray leaves the coverage at zero.
void CopyBitmap(const FT_Bitmap& source, int left, int top, GlyphBitmap* out) {
  out->left = left;
  out->top = top;
  out->width = static_cast<int>(source.width);
  out->height = static_cast<int>(source.rows);
  out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
  for (int y = 0; y < out->height; ++y) {
    // A negative pitch means the rows are stored bottom first: with three rows, row 0 is read from
    // stored row 2.
    int stored = source.pitch >= 0 ? y : out->height - 1 - y;
    const unsigned char* row = source.buffer + static_cast<ptrdiff_t>(stored) * std::abs(source.pitch);
    uint8_t* dst = out->coverage.data() + static_cast<size_t>(y) * out->width;
    if (source.pixel_mode == FT_PIXEL_MODE_MONO) {
      // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1.
      for (int x = 0; x < out->width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else if (source.pixel_mode == FT_PIXEL_MODE_GRAY) {
      // Coverage with fewer levels is stretched to 255; with 17 levels the top value is 16, so 8
      // becomes 127.
      int grays = source.num_grays > 1 ? source.num_grays - 1 : 255;
      for (int x = 0; x < out->width; ++x) dst[x] = static_cast<uint8_t>(grays == 255 ? row[x] : row[x] * 255 / grays);
    }
  }
}

}  // namespace

// A face the font files gave; outside the unnamed namespace, as the fonts' own classes hold them.
struct GlyphFace {
  // Shared by the instances matched to this face and kept open once the cache has accepted it.
  FT_Face face = nullptr;
  std::string family;
  std::string file;
};

// ---------------------------------------------------------------------------------------------

class FontInstance::Impl {
 public:
  // The primary face must not be null. Metrics come first because the loop below sets each
  // FreeType size from the em sizes they compute.
  Impl(GlyphFace* primary, GlyphFace* fallback, const FontRequest& request) : m_Bold(request.bold) {
    m_Faces[0] = primary;
    m_Faces[1] = fallback != nullptr && fallback->face != primary->face ? fallback : nullptr;
    ComputeMetrics(request);
    for (int i = 0; i < 2; ++i) {
      if (m_Faces[i] == nullptr) continue;
      FT_Face face = m_Faces[i]->face;
      // Without a size the fallback is dropped, so no character is sent to it. The primary stays
      // for its names and character map, but its glyphs then load as null, blank and with no
      // advance.
      if (FT_New_Size(face, &m_Sizes[i]) != 0) {
        m_Sizes[i] = nullptr;
        if (i == 1) m_Faces[1] = nullptr;
        continue;
      }
      FT_Activate_Size(m_Sizes[i]);
      // Acts on the size just activated. At 72 dots per inch a point equals a pixel, so the em
      // sizes go in directly as 26.6 fixed-point pixels.
      FT_Set_Char_Size(face, m_XPpem26, static_cast<FT_F26Dot6>(m_YPpem) * 64, 72, 72);
    }
    // A style is synthesised only if the matched face lacks it; otherwise it would be applied
    // twice.
    m_Italic = request.italic && !(primary->face->style_flags & FT_STYLE_FLAG_ITALIC);
    if (m_Bold && (primary->face->style_flags & FT_STYLE_FLAG_BOLD)) m_Bold = false;
    // One extra pixel per 24 pixels of em height, rounded, and at least one: 35 gives 1, 36 gives
    // 2.
    m_BoldPixels = m_Bold ? std::max(1, (m_YPpem + 12) / 24) : 0;
  }

  ~Impl() {
    for (FT_Size size : m_Sizes)
      if (size != nullptr) FT_Done_Size(size);
  }

  const FontMetrics& Metrics() const { return m_Metrics; }
  std::string FamilyName() const { return m_Faces[0]->family; }
  std::string FileName() const { return m_Faces[0]->file; }

  // Finds or makes the entry for a code page 932 character. A code that does not decode, or that
  // neither face has, keeps index 0, the face's missing-glyph shape. The reference stays valid as
  // more characters are added, because an unordered_map does not move its elements.
  CharGlyph& Char(unsigned code) {
    auto it = m_Glyphs.find(code);
    if (it != m_Glyphs.end()) return it->second;
    CharGlyph glyph;
    char32_t cp = DecodeCp932Character(code);
    if (cp != 0) {
      glyph.index = FT_Get_Char_Index(m_Faces[0]->face, cp);
      // The fallback is asked only about characters the primary lacks, and an index is meaningful
      // only together with the face it came from.
      if (glyph.index == 0 && m_Faces[1] != nullptr) {
        FT_UInt other = FT_Get_Char_Index(m_Faces[1]->face, cp);
        if (other != 0) glyph.index = other, glyph.face = 1;
      }
    }
    glyph.advance = Advance(glyph);
    return m_Glyphs.emplace(code, std::move(glyph)).first->second;
  }

  CharGlyph& GlyphIndex(uint32_t index) {
    // The high bit keeps the two kinds of key apart: glyph index 0x41 is stored under 0x80000041,
    // character 0x41 under 0x41.
    unsigned key = kIndexKey | std::min<uint32_t>(index, kIndexKey - 1);
    auto it = m_Glyphs.find(key);
    if (it != m_Glyphs.end()) return it->second;
    CharGlyph glyph;
    glyph.index = index;
    glyph.advance = Advance(glyph);
    return m_Glyphs.emplace(key, std::move(glyph)).first->second;
  }

  // Renders on first use and keeps the mono and smooth forms separately. A glyph that fails to
  // load or render keeps its default bitmap in the slot, so it is not tried again.
  const GlyphBitmap& Bitmap(CharGlyph& glyph, bool mono) {
    std::unique_ptr<GlyphBitmap>& slot = mono ? glyph.mono : glyph.smooth;
    if (!slot) {
      slot = std::make_unique<GlyphBitmap>();
      FT_GlyphSlot loaded = Load(glyph, mono);
      if (loaded != nullptr && FT_Render_Glyph(loaded, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0)
        CopyBitmap(loaded->bitmap, loaded->bitmap_left, loaded->bitmap_top, slot.get());
    }
    return *slot;
  }

  // Renders through a 2 x 2 matrix given as xx, xy, yx, yy. Nothing is kept, so each call loads
  // and renders anew.
  GlyphBitmap Transformed(const CharGlyph& glyph, bool mono, const double m[4], int* advanceX, int* advanceY) {
    GlyphBitmap out;
    FT_Matrix matrix;
    matrix.xx = static_cast<FT_Fixed>(std::lround(m[0] * 65536.0));
    matrix.xy = static_cast<FT_Fixed>(std::lround(m[1] * 65536.0));
    matrix.yx = static_cast<FT_Fixed>(std::lround(m[2] * 65536.0));
    matrix.yy = static_cast<FT_Fixed>(std::lround(m[3] * 65536.0));
    // The advance starts as a horizontal vector in 26.6 units and is set even if the outline fails
    // to load. An advance of 10 becomes 640; doubled by xx = 2 it is 1280, which rounds back to
    // 20.
    FT_Vector advance{static_cast<FT_Pos>(glyph.advance) * 64, 0};
    FT_Vector_Transform(&advance, &matrix);
    *advanceX = static_cast<int>((advance.x + 32) >> 6);
    *advanceY = static_cast<int>((advance.y + 32) >> 6);
    FT_GlyphSlot loaded = Load(glyph, mono);
    if (loaded == nullptr) return out;
    // Load has already applied the synthesised bold and slant, so the matrix acts on the styled
    // outline.
    FT_Outline_Transform(&loaded->outline, &matrix);
    if (FT_Render_Glyph(loaded, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0)
      CopyBitmap(loaded->bitmap, loaded->bitmap_left, loaded->bitmap_top, &out);
    return out;
  }

 private:
  // Loads the glyph's outline at the instance's size with the synthesised styles applied;
  // null when the face cannot give it.
  FT_GlyphSlot Load(const CharGlyph& glyph, bool mono) {
    GlyphFace* face = m_Faces[glyph.face];
    FT_Size size = m_Sizes[glyph.face];
    if (face == nullptr || size == nullptr) return nullptr;
    // Another instance of the same face may have left its own size active.
    FT_Activate_Size(size);
    if (FT_Load_Glyph(face->face, glyph.index, mono ? kLoadMono : kLoadSmooth) != 0) return nullptr;
    FT_GlyphSlot slot = face->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    // Thickens horizontally only, in 1/64 pixel units. The slot's advance is not changed by this,
    // which is why Advance adds the same pixels itself.
    if (m_BoldPixels > 0) FT_Outline_EmboldenXY(&slot->outline, m_BoldPixels * 64, 0);
    if (m_Italic) {
      // The slant of a synthesised oblique: about 12 degrees.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      // Points move right by about 0.21 of their height above the baseline, so one 20 pixels up
      // moves about 4 and the baseline stays put.
      FT_Outline_Transform(&slot->outline, &shear);
    }
    return slot;
  }

  // Measured with smooth hinting whichever mode is drawn later, so both modes share one spacing.
  // The 26.6 value is rounded to whole pixels: 650 gives 10, 672 gives 11. A glyph that cannot
  // load advances by 0.
  int Advance(const CharGlyph& glyph) {
    FT_GlyphSlot slot = Load(glyph, false);
    if (slot == nullptr) return 0;
    return static_cast<int>((slot->advance.x + 32) >> 6) + m_BoldPixels;
  }

  // Derives the em sizes and all line measures from the face's design units. The examples below
  // use an em of 1000 units, a Windows ascent of 1000 and a descent of 250, so a cell of 1250.
  void ComputeMetrics(const FontRequest& request) {
    FT_Face face = m_Faces[0]->face;
    long long upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    long long winAscent = face->ascender;
    long long winDescent = -face->descender;
    // The Windows ascent and descent define the cell when present; FreeType marks an absent OS/2
    // table with version 0xFFFF.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
    // Keeps the divisor positive for a face without usable extents: an em of 1000 is split into
    // 875 above and 125 below.
    if (winAscent + winDescent <= 0) winAscent = upem * 7 / 8, winDescent = upem - winAscent;
    long long cell = winAscent + winDescent;

    FontMetrics& m = m_Metrics;
    int height = std::clamp(request.height, -kMaxPixels, kMaxPixels);
    if (height == 0) height = kDefaultCellHeight;
    // A height of 20 gives an em of 20 * 1000 / 1250 = 16 and an ascent of 16. The descent is the
    // remainder, 4, so the two add up to the asked height despite rounding.
    if (height > 0) {
      // The cell is the asked height; the em is what of it the face's cell leaves.
      m_YPpem = std::max(1, RoundDiv(height * upem, cell));
      m.height = height;
      m.ascent = RoundDiv(winAscent * height, cell);
      m.descent = height - m.ascent;
    } else {
      // A height of -16 sets the em itself to 16; ascent 16 and descent 4 then make a cell of 20.
      m_YPpem = -height;
      m.ascent = RoundDiv(winAscent * m_YPpem, upem);
      m.descent = RoundDiv(winDescent * m_YPpem, upem);
      m.height = m.ascent + m.descent;
    }
    m.internalLeading = m.height - m_YPpem;
    if (hhea != nullptr) {
      // The part of the hhea line spacing that the cell does not cover. The hhea descender is
      // negative below the baseline, so subtracting it adds its depth; a negative result becomes
      // 0.
      long long gap = hhea->Ascender - hhea->Descender + hhea->Line_Gap - cell;
      m.externalLeading = std::max(0, RoundDiv(gap * m_YPpem, upem));
    }

    long long average = os2 != nullptr && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth
                                                                                             : upem / 2;
    int width = std::min(std::abs(request.width), kMaxPixels);
    if (width != 0) {
      // Scales the horizontal em so that the average character gets the asked width: width 8 with
      // an average of 500 units gives 8 * 1000 * 64 / 500 = 1024, or 16 pixels. One pixel is the
      // minimum.
      m_XPpem26 = std::max<FT_F26Dot6>(64, RoundDiv(width * upem * 64, average));
      m.aveCharWidth = width;
    } else {
      m_XPpem26 = static_cast<FT_F26Dot6>(m_YPpem) * 64;
      m.aveCharWidth = RoundDiv(average * m_YPpem, upem);
    }
    // The em size is in 1/64 pixels, so the divisor carries the same factor of 64.
    m.maxCharWidth = RoundDiv(static_cast<long long>(face->max_advance_width) * m_XPpem26, upem * 64);
    m.proportional = !FT_IS_FIXED_WIDTH(face);

    long long ulPosition = face->underline_position != 0 ? face->underline_position : -upem / 10;
    long long ulThickness = face->underline_thickness > 0 ? face->underline_thickness : upem / 20;
    m.underlineSize = std::max(1, RoundDiv(ulThickness * m_YPpem, upem));
    // FreeType gives the underline's centre, negative below the baseline. Negating it and taking
    // off half the thickness gives the top edge's distance downwards, kept at least one pixel
    // below the baseline.
    m.underlineTop = std::max(1, RoundDiv(-ulPosition * m_YPpem, upem) - m.underlineSize / 2);
    // Used when the OS/2 table gives no strikeout size: a quarter em above the baseline, as thick
    // as the underline.
    long long soPosition = upem / 4;
    long long soSize = ulThickness;
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      soPosition = os2->yStrikeoutPosition;
      soSize = os2->yStrikeoutSize;
    }
    m.strikeOutSize = std::max(1, RoundDiv(soSize * m_YPpem, upem));
    m.strikeOutTop = RoundDiv(soPosition * m_YPpem, upem);
  }

  // Primary, then fallback or null; a glyph's face number indexes this array and m_Sizes alike.
  // The faces are borrowed from the cache.
  GlyphFace* m_Faces[2] = {};
  FT_Size m_Sizes[2] = {};
  FontMetrics m_Metrics;
  int m_YPpem = 1;
  // Horizontal em in 1/64 pixels, separate from the vertical one because an asked width stretches
  // or narrows the face.
  FT_F26Dot6 m_XPpem26 = 64;
  bool m_Bold = false;
  bool m_Italic = false;
  int m_BoldPixels = 0;
  std::unordered_map<unsigned, CharGlyph> m_Glyphs;
};

FontInstance::FontInstance(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
FontInstance::~FontInstance() = default;
const FontMetrics& FontInstance::Metrics() const { return m_Impl->Metrics(); }
std::string FontInstance::FamilyName() const { return m_Impl->FamilyName(); }
std::string FontInstance::FileName() const { return m_Impl->FileName(); }
CharGlyph& FontInstance::Char(unsigned code) { return m_Impl->Char(code); }
CharGlyph& FontInstance::GlyphIndex(uint32_t index) { return m_Impl->GlyphIndex(index); }
const GlyphBitmap& FontInstance::Bitmap(CharGlyph& glyph, bool mono) { return m_Impl->Bitmap(glyph, mono); }
GlyphBitmap FontInstance::Transformed(const CharGlyph& glyph, bool mono, const double matrix[4], int* advanceX,
                                      int* advanceY) {
  return m_Impl->Transformed(glyph, mono, matrix, advanceX, advanceY);
}

// ---------------------------------------------------------------------------------------------

class GlyphCache::Impl {
 public:
  Impl() {
    // A null library makes Instance answer null.
    if (FT_Init_FreeType(&m_Library) != 0) m_Library = nullptr;
    m_Fontconfig = FcInit() == FcTrue;
    // Faces already opened stay usable; only fontconfig's configuration is given back at exit.
    if (m_Fontconfig) std::atexit([] {
        std::lock_guard<std::recursive_mutex> guard(GdiLock());
        // Cleared before FcFini so that a later Match returns null rather than calling into
        // fontconfig after it has shut down.
        GlyphCache::Get().m_Impl->m_Fontconfig = false;
        FcFini();
      });
  }

  // An equal request gets the same instance back. The cache keeps ownership, and an instance whose
  // users count is 0 can be destroyed when a later request needs a new one.
  FontInstance* Instance(const FontRequest& request) {
    for (auto& entry : m_Instances)
      if (entry.first == request) return entry.second.get();
    if (m_Library == nullptr) return nullptr;
    GlyphFace* primary = FaceFor(request);
    if (primary == nullptr) return nullptr;
    // Looked for once, even if nothing is found, and then shared by the instances made afterwards.
    if (!m_FallbackTried) {
      m_FallbackTried = true;
      m_Fallback = Match("", false, false);
    }
    // Done before the new instance joins the list, so that one cannot be dropped before its caller
    // counts itself as a user.
    DropIdle();
    auto instance = std::make_unique<FontInstance>(std::make_unique<FontInstance::Impl>(primary, m_Fallback, request));
    FontInstance* made = instance.get();
    m_Instances.emplace_back(request, std::move(instance));
    return made;
  }

  int FacesOpened() const { return m_FacesOpened; }

 private:
  GlyphFace* FaceFor(const FontRequest& request) {
    std::string family = Cp932ToUtf8(request.face);
    for (const auto& mapped : kMappedFaces)
      if (family == mapped.first) family = mapped.second;
    // The key holds the mapped name, so a Japanese system name and its IPA name share one entry. A
    // failed match is remembered as null too.
    auto key = std::make_tuple(family, request.bold, request.italic);
    auto it = m_Matches.find(key);
    if (it != m_Matches.end()) return it->second;
    GlyphFace* face = Match(family, request.bold, request.italic);
    // If the named family led to no usable face, the search is repeated without a name, leaving
    // language, weight and slant to decide.
    if (face == nullptr && !family.empty()) face = Match("", request.bold, request.italic);
    m_Matches[key] = face;
    return face;
  }

  // The installed face fontconfig finds closest to the family, Japanese preferred.
  GlyphFace* Match(const std::string& family, bool bold, bool italic) {
    if (!m_Fontconfig) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return nullptr;
    if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions to be applied before matching.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    GlyphFace* face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The file name belongs to the match pattern, so Open gets its own string copy before the
      // pattern is destroyed.
      face = Open(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(match);
    return face;
  }

  GlyphFace* Open(const std::string& file, int index) {
    // The index is part of the key because one collection file can hold several faces.
    auto key = std::make_pair(file, index);
    auto it = m_Faces.find(key);
    if (it != m_Faces.end()) return it->second.get();
    FT_Face ft = nullptr;
    if (FT_New_Face(m_Library, file.c_str(), index, &ft) != 0) return nullptr;
    ++m_FacesOpened;
    // Sizes and styles need outlines, and Char looks glyphs up by Unicode value, so a face lacking
    // either is closed. It has still been counted as opened.
    if (!FT_IS_SCALABLE(ft) || FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(ft);
      return nullptr;
    }
    auto face = std::make_unique<GlyphFace>();
    face->face = ft;
    face->family = ft->family_name != nullptr ? ft->family_name : "";
    face->file = file;
    GlyphFace* made = face.get();
    m_Faces.emplace(key, std::move(face));
    return made;
  }

  // Does nothing below 64 instances, used and idle together. From there it erases the idle ones,
  // while those in use stay even if the list grows past 64.
  void DropIdle() {
    if (m_Instances.size() < kMaxIdleInstances) return;
    std::erase_if(m_Instances, [](const auto& entry) { return entry.second->users == 0; });
  }

  FT_Library m_Library = nullptr;
  bool m_Fontconfig = false;
  int m_FacesOpened = 0;
  std::map<std::pair<std::string, int>, std::unique_ptr<GlyphFace>> m_Faces;
  // Points into m_Faces, whose entries are not removed, so the pointers stay good.
  std::map<std::tuple<std::string, bool, bool>, GlyphFace*> m_Matches;
  bool m_FallbackTried = false;
  GlyphFace* m_Fallback = nullptr;
  // The instances are held by pointer so that their addresses survive the vector growing or
  // closing gaps.
  std::vector<std::pair<FontRequest, std::unique_ptr<FontInstance>>> m_Instances;
};

GlyphCache::GlyphCache() : m_Impl(std::make_unique<Impl>()) {}
GlyphCache::~GlyphCache() = default;

GlyphCache& GlyphCache::Get() {
  // Never destroyed: fonts may still be deleted while the process ends.
  static GlyphCache* cache = new GlyphCache;
  return *cache;
}

FontInstance* GlyphCache::Instance(const FontRequest& request) { return m_Impl->Instance(request); }
int GlyphCache::FacesOpened() const { return m_Impl->FacesOpened(); }

}  // namespace platform::gdi
