// Fonts and text through the GDI-shaped calls. Sizes are always taken from the font's own
// metrics and extents, never from pixel counts of a particular font file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiText.h"
#include "platform/gdi/GdiTextTesting.h"

namespace {

// These literals must reach the font calls as Shift_JIS bytes. A test below asserts that one kanji
// literal is two bytes long, so the file has to be compiled with that execution character set.
const char kGothic[] = "ＭＳ ゴシック";
const char kPGothic[] = "ＭＳ Ｐゴシック";
const char kMincho[] = "ＭＳ 明朝";
const char kPMincho[] = "ＭＳ Ｐ明朝";

// The defaults describe a plain 24-pixel Gothic font, so a test sets just the field it is about. A
// positive height is the cell height, a negative one the character height.
struct FontSpec {
  int height = 24;
  int width = 0;
  const char* face = kGothic;
  // Asked for explicitly so that pixel comparisons do not depend on the system's smoothing
  // setting, which DEFAULT_QUALITY follows.
  DWORD quality = ANTIALIASED_QUALITY;
  int weight = FW_DONTCARE;
  DWORD italic = 0;
  DWORD underline = 0;
  DWORD strikeOut = 0;
};

// The caller owns the font and must take it out of each context before deleting it. A selected
// font refuses deletion, and the fixture then reports it as leaked.
HFONT MakeFont(const FontSpec& s) {
  return CreateFontA(s.height, s.width, 0, 0, s.weight, s.italic, s.underline, s.strikeOut, SHIFTJIS_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, s.quality, 0, s.face);
}

// A memory context with a DIB of the given depth selected, cleared to black.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  // Null means there is no font for the destructor to put back. Tests that put the font back
  // themselves set this to null again.
  HGDIOBJ previousFont = nullptr;
  // Points into the bitmap's own memory, so it is valid only as long as the bitmap is.
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int bitCount = 0;
  int stride = 0;
  bool topDown = true;

  Canvas(int w, int h, int depth = 24, bool rowsTopDown = true, DWORD compression = BI_RGB, DWORD redMask = 0)
      : width(w), height(h), bitCount(depth), topDown(rowsTopDown) {
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = w;
    // A negative height asks for top-down rows and a positive one for bottom-up rows; Pixel() has
    // to mirror this choice.
    info.header.biHeight = rowsTopDown ? -h : h;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(depth);
    info.header.biCompression = compression;
    // The masks are read only with BI_BITFIELDS. With BI_RGB they are ignored, and 16 bits then
    // mean five bits for each channel.
    info.masks[0] = redMask;
    // A red mask of 0xF800 means the 5-6-5 layout, so green gets six bits; any other red mask is
    // treated as 5-5-5.
    info.masks[1] = redMask == 0xF800 ? 0x07E0 : 0x03E0;
    info.masks[2] = 0x001F;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    // DIB rows are padded to a multiple of four bytes. Five pixels of 24 bits are 120 bits, and
    // (120 + 31) / 32 * 4 gives 16 bytes for 15 bytes of colour.
    stride = (w * depth + 31) / 32 * 4;
    dc = CreateCompatibleDC(nullptr);
    previousBitmap = SelectObject(dc, bitmap);
  }
  // The order matters: font and bitmap are taken out of the context first, then the context goes,
  // and the bitmap last, because a bitmap that is still selected cannot be deleted.
  ~Canvas() {
    if (previousFont != nullptr) SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  void Use(HFONT font) {
    HGDIOBJ old = SelectObject(dc, font);
    // Only the first replaced font is kept. On a second call the replaced font would be the test's
    // own, and restoring that one would keep it selected.
    if (previousFont == nullptr) previousFont = old;
  }
  // Takes y counted from the top for both row orders. In a bottom-up canvas 40 rows high, y 0 is
  // stored as row 39. The caller keeps x and y in range, and the depth must be a whole number of
  // bytes.
  const uint8_t* Pixel(int x, int y) const {
    int row = topDown ? y : height - 1 - y;
    return bits + static_cast<ptrdiff_t>(row) * stride + x * (bitCount / 8);
  }
  // Blue of a 24- or 32-bit pixel, which white-on-black text leaves as its coverage.
  int Blue(int x, int y) const { return Pixel(x, y)[0]; }
  // Takes in the row padding too, so comparing two results also compares the bytes between rows.
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bits, bits + static_cast<size_t>(stride) * height); }
};

// Leaves the font selected in the canvas, so the caller has to put the old one back, or let the
// canvas go, before deleting the font.
void DrawWhiteOnBlack(Canvas& canvas, HFONT font, int x, int y, const std::string& text) {
  canvas.Use(font);
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  // Needed because a new context is opaque with a white back colour, which would fill the text's
  // box with white and hide the glyphs.
  SetBkMode(canvas.dc, TRANSPARENT);
  TextOutA(canvas.dc, x, y, text.data(), static_cast<int>(text.size()));
}

// The length passed is in bytes, not characters. A failing call is recorded as a test failure, and
// the test carries on with the size as it stands.
SIZE Extent(HDC dc, const std::string& text) {
  SIZE size{};
  EXPECT_TRUE(GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size));
  return size;
}

TEXTMETRICA Metrics(HDC dc) {
  TEXTMETRICA tm{};
  EXPECT_TRUE(GetTextMetricsA(dc, &tm));
  return tm;
}

// Every test leaves as many fonts alive as it found.
class GdiTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before the test makes anything, so TearDown compares against this test's own starting
    // point and not against zero.
    before_ = platform::testing::LiveFontCount();
    BOOL on = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0));
    smoothing_ = on;
  }
  void TearDown() override {
    // The setting outlives a test. Without this, a test that switches smoothing off would change
    // how DEFAULT_QUALITY fonts look in the tests after it.
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, smoothing_, nullptr, 0);
    EXPECT_EQ(platform::testing::LiveFontCount(), before_) << "fonts leaked";
  }
  int before_ = 0;
  BOOL smoothing_ = TRUE;
};

TEST_F(GdiTextTest, JapaneseFaceNamesMapToTheIpaFaces) {
  struct Case {
    const char* face;
    const char* family;
  } cases[] = {
      {kGothic, "IPAGothic"}, {kPGothic, "IPAPGothic"}, {kMincho, "IPAMincho"}, {kPMincho, "IPAPMincho"}};
  for (const Case& c : cases) {
    FontSpec spec;
    spec.face = c.face;
    HFONT font = MakeFont(spec);
    ASSERT_NE(font, nullptr) << c.family;
    EXPECT_EQ(platform::testing::FontFamilyOf(font), c.family);
    EXPECT_TRUE(DeleteObject(font));
  }
}

TEST_F(GdiTextTest, AnyOtherFaceStillDrawsJapanese) {
  // The three cases are a name that matches nothing, an empty name, and a real name that is not
  // one of the Japanese faces.
  for (const char* face : {"NoSuchFaceAtAll", "", "Arial"}) {
    FontSpec spec;
    spec.face = face;
    HFONT font = MakeFont(spec);
    ASSERT_NE(font, nullptr) << face;
    EXPECT_FALSE(platform::testing::FontFamilyOf(font).empty());
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    GLYPHMETRICS gm{};
    // A FIXED holds its fraction first and its whole part second, so {0, 1} is 1.0 and this is the
    // identity matrix.
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    // With no buffer the call answers the bytes the bitmap would need. A size above zero shows
    // that the glyph has pixels, which a missing or blank character would not guarantee.
    DWORD size = GetGlyphOutlineA(dc, 0x82A0 /* あ */, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
    EXPECT_NE(size, GDI_ERROR) << face;
    EXPECT_GT(size, 0u) << face;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
  }
}

TEST_F(GdiTextTest, FacesAreOpenedOnceWhateverTheNumberOfFonts) {
  // One round makes 16 fonts, four faces at four heights, and draws with each, so that anything
  // opened lazily on first drawing is counted as well.
  auto round = [] {
    for (const char* face : {kGothic, kPGothic, kMincho, kPMincho}) {
      for (int height : {-12, 12, 24, 48}) {
        FontSpec spec;
        spec.face = face;
        spec.height = height;
        HFONT font = MakeFont(spec);
        Canvas canvas(64, 64);
        DrawWhiteOnBlack(canvas, font, 0, 0, "漢字abc");
        // The canvas outlives the font here, so the font has to leave the context before it can be
        // deleted. The null then tells the destructor that nothing is left to put back.
        SelectObject(canvas.dc, canvas.previousFont);
        canvas.previousFont = nullptr;
        DeleteObject(font);
      }
    }
  };
  round();
  // Read after one full round, so it does not matter which faces earlier tests had opened. The
  // five further rounds make 80 more fonts and must not move the count.
  int opened = platform::testing::FontFacesOpened();
  for (int i = 0; i < 5; ++i) round();
  EXPECT_EQ(platform::testing::FontFacesOpened(), opened);
}

// With h = 24, the first font must report tmHeight 24. The second, made with -24, must report 24
// for tmHeight less tmInternalLeading, so its whole cell is taller by the leading.
TEST_F(GdiTextTest, PositiveHeightIsTheCellNegativeTheCharacter) {
  HDC dc = GetDC(nullptr);
  for (const char* face : {kGothic, kMincho}) {
    for (int h : {8, 12, 16, 24, 33, 64}) {
      FontSpec spec;
      spec.face = face;
      spec.height = h;
      HFONT cell = MakeFont(spec);
      spec.height = -h;
      HFONT character = MakeFont(spec);

      HGDIOBJ old = SelectObject(dc, cell);
      TEXTMETRICA tmCell = Metrics(dc);
      EXPECT_EQ(tmCell.tmHeight, h) << h;
      EXPECT_EQ(tmCell.tmAscent + tmCell.tmDescent, tmCell.tmHeight);
      EXPECT_EQ(Extent(dc, " ").cy, tmCell.tmHeight);

      SelectObject(dc, character);
      TEXTMETRICA tmChar = Metrics(dc);
      EXPECT_EQ(tmChar.tmHeight - tmChar.tmInternalLeading, h) << -h;
      EXPECT_EQ(tmChar.tmAscent + tmChar.tmDescent, tmChar.tmHeight);
      EXPECT_EQ(Extent(dc, "あ").cy, tmChar.tmHeight);
      // The IPA faces' cells are taller than their em, so the character height makes a taller cell.
      if (h >= 24) {
        // Metrics are whole pixels, so in the smaller sizes a proportional difference can round
        // away; the strict comparison starts at 24.
        EXPECT_GT(tmChar.tmHeight, tmCell.tmHeight) << h;
      }

      SelectObject(dc, old);
      DeleteObject(cell);
      DeleteObject(character);
    }
  }
  FontSpec spec;
  // Height 0 leaves the size to the font mapper, so the test asks for no particular value, only
  // for a usable one.
  spec.height = 0;
  HFONT defaulted = MakeFont(spec);
  HGDIOBJ old = SelectObject(dc, defaulted);
  EXPECT_GT(Metrics(dc).tmHeight, 0);
  SelectObject(dc, old);
  DeleteObject(defaulted);
  ReleaseDC(nullptr, dc);
}

// Each width is twice the one before, so the extent of the same eight characters should double
// too. If width 5 measured 40, width 10 should measure 80, give or take one pixel per character.
TEST_F(GdiTextTest, WidthIsTheAverageCharacterWidth) {
  HDC dc = GetDC(nullptr);
  // Zero marks the first pass, which has nothing to be compared with.
  int previous = 0;
  for (int w : {5, 10, 20}) {
    FontSpec spec;
    spec.width = w;
    HFONT font = MakeFont(spec);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_EQ(Metrics(dc).tmAveCharWidth, w);
    int extent = Extent(dc, "ABCDabcd").cx;
    if (previous != 0) {
      EXPECT_NEAR(extent, previous * 2, 8) << w;
    }
    previous = extent;
    SelectObject(dc, old);
    DeleteObject(font);
  }
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTextTest, SameTextGivesSamePixels) {
  const std::string text = "日本語のテキスト、ABC xyz！";
  std::vector<uint8_t> first;
  for (int i = 0; i < 2; ++i) {
    // Font and canvas are made anew in each pass, so equal bytes mean the result does not depend
    // on a particular handle or on what was drawn before.
    HFONT font = MakeFont(FontSpec{});
    Canvas canvas(400, 40);
    DrawWhiteOnBlack(canvas, font, 2, 3, text);
    std::vector<uint8_t> bytes = canvas.Bytes();
    // Two blank canvases would also be equal, so the test first makes sure that something was
    // drawn.
    EXPECT_TRUE(std::any_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }));
    if (i == 0) first = bytes;
    else EXPECT_EQ(bytes, first);
    SelectObject(canvas.dc, canvas.previousFont);
    canvas.previousFont = nullptr;
    DeleteObject(font);
  }
}

TEST_F(GdiTextTest, TextStaysInsideItsCellBoxInTheTextColour) {
  struct Case {
    COLORREF color;
  } cases[] = {{RGB(255, 255, 255)}, {RGB(255, 0, 0)}, {RGB(0, 128, 255)}};
  HFONT font = MakeFont(FontSpec{});
  const std::string text = "あいう漢字Agjy";
  for (const Case& c : cases) {
    Canvas canvas(300, 50);
    canvas.Use(font);
    SIZE size = Extent(canvas.dc, text);
    // Drawing starts at x 5, so this leaves room to the right of the box. Text running past its
    // extent then shows up as lit pixels instead of being clipped unseen.
    ASSERT_LT(size.cx + 8, canvas.width);
    SetTextColor(canvas.dc, c.color);
    SetBkMode(canvas.dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(canvas.dc, 5, 3, text.data(), static_cast<int>(text.size())));
    int lit = 0;
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        const uint8_t* p = canvas.Pixel(x, y);
        // The 24-bit pixel stores blue first, while a COLORREF keeps red in its low byte.
        int b = p[0], g = p[1], r = p[2];
        if (b == 0 && g == 0 && r == 0) continue;
        ++lit;
        EXPECT_TRUE(x >= 5 && x < 5 + size.cx && y >= 3 && y < 3 + size.cy) << x << "," << y;
        // Over black each channel is the colour's channel scaled by the same coverage.
        int coverage = std::max({r * 255 / std::max(1, int(c.color & 0xFF)), g * 255 / std::max(1, int((c.color >> 8) & 0xFF)),
                                 b * 255 / std::max(1, int((c.color >> 16) & 0xFF))});
        // The largest of the three recovered values is used, since integer division rounds down
        // and a channel the colour lacks gives 0. For RGB(0, 128, 255) at coverage 100 the pixel
        // is about g 50, b 100. Green gives back 99 and blue 100, and from 100 the expected green
        // is 128 * 100 / 255 = 50.
        EXPECT_NEAR(r, (c.color & 0xFF) * coverage / 255, 2);
        EXPECT_NEAR(g, ((c.color >> 8) & 0xFF) * coverage / 255, 2);
        EXPECT_NEAR(b, ((c.color >> 16) & 0xFF) * coverage / 255, 2);
      }
    }
    // Black pixels are skipped above, so a blank canvas would pass all those checks without this
    // one.
    EXPECT_GT(lit, 0);
  }
  // The font is free by now: each canvas put its old font back when it went out of scope.
  DeleteObject(font);
}

TEST_F(GdiTextTest, OpaqueModeFillsTheCellBoxWithTheBackColour) {
  HFONT font = MakeFont(FontSpec{});
  const std::string text = "背景Ab";
  // Both modes run with the same blue back colour, so the transparent pass shows that the colour
  // is ignored and not merely unset.
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas canvas(200, 50);
    canvas.Use(font);
    SIZE size = Extent(canvas.dc, text);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    SetBkMode(canvas.dc, mode);
    TextOutA(canvas.dc, 4, 6, text.data(), static_cast<int>(text.size()));
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        // The box is half open: with a width of 50 it covers x 4 to 53, and column 54 must already
        // be untouched.
        bool inside = x >= 4 && x < 4 + size.cx && y >= 6 && y < 6 + size.cy;
        const uint8_t* p = canvas.Pixel(x, y);
        if (mode == OPAQUE && inside) {
          ASSERT_EQ(p[0], 255) << x << "," << y;  // white over blue keeps blue full
        } else if (mode == OPAQUE) {
          // Or-ing the channels is zero only if all three are, so this checks that the fill stops
          // exactly at the box.
          ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
        } else {
          ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;  // no blue box, only white text
        }
      }
    }
  }
  DeleteObject(font);
}

TEST_F(GdiTextTest, QualityAndSmoothingChooseAntiAliasing) {
  // An explicit quality wins over the system setting, and only DEFAULT_QUALITY follows it.
  // CLEARTYPE_QUALITY counts as smooth even with the setting off.
  struct Case {
    DWORD quality;
    BOOL smoothing;
    bool smooth;
  } cases[] = {
      {ANTIALIASED_QUALITY, FALSE, true},  {ANTIALIASED_QUALITY, TRUE, true}, {NONANTIALIASED_QUALITY, TRUE, false},
      {DEFAULT_QUALITY, TRUE, true},       {DEFAULT_QUALITY, FALSE, false},   {CLEARTYPE_QUALITY, FALSE, true},
  };
  for (const Case& c : cases) {
    // Set before the font is made and before the text is drawn, so the outcome does not hang on
    // which of the two steps reads the setting.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, c.smoothing, nullptr, 0));
    FontSpec spec;
    spec.quality = c.quality;
    HFONT font = MakeFont(spec);
    Canvas canvas(300, 40);
    DrawWhiteOnBlack(canvas, font, 0, 0, "滑らかな文字です");
    bool partial = false, full = false;
    for (int y = 0; y < canvas.height; ++y)
      for (int x = 0; x < canvas.width; ++x) {
        int b = canvas.Blue(x, y);
        // A value strictly between 0 and 255 is a partly covered pixel, which can only come from
        // anti-aliasing.
        partial |= b > 0 && b < 255;
        full |= b == 255;
      }
    EXPECT_EQ(partial, c.smooth) << c.quality << "/" << c.smoothing;
    // Without a fully lit pixel the non-smooth cases would pass on an empty canvas, since nothing
    // partial is found there either.
    EXPECT_TRUE(full);
    SelectObject(canvas.dc, canvas.previousFont);
    canvas.previousFont = nullptr;
    DeleteObject(font);
  }
}

TEST_F(GdiTextTest, FontSmoothingSettingIsReadAndWritten) {
  // Starts as neither TRUE nor FALSE, so a read that succeeds without writing the value is
  // noticed.
  BOOL value = -1;
  // Writing passes the new value in the second argument, while reading stores it through the
  // pointer in the third.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, SPIF_UPDATEINIFILE));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &value, 0));
  EXPECT_EQ(value, FALSE);
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &value, 0));
  EXPECT_EQ(value, TRUE);
  // A read with nowhere to store the answer must fail, as must an action that is not supported.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(0x0014 /* not offered */, 0, nullptr, 0));
}

// The trail bytes of the first three characters, 0x5C and 0x7C, are also the ASCII codes of the
// backslash and the bar. Code that walks the string byte by byte would take them for characters of
// their own.
TEST_F(GdiTextTest, DoubleByteCharactersAreOneCharacterWhateverTheirTrailByte) {
  HFONT font = MakeFont(FontSpec{});
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  struct Case {
    const char* text;
    UINT code;
  } cases[] = {{"表", 0x955C}, {"ソ", 0x835C}, {"ポ", 0x837C}, {"あ", 0x82A0}};
  for (const Case& c : cases) {
    // Guards the test itself: in any other encoding of the source literals the character codes in
    // the table would not match the text.
    ASSERT_EQ(std::strlen(c.text), 2u);
    GLYPHMETRICS gm{};
    // GGO_METRICS fills in the metrics and answers 0 on success, so here zero is not a sign of an
    // empty glyph.
    ASSERT_EQ(GetGlyphOutlineA(dc, c.code, GGO_METRICS, &gm, 0, nullptr, &identity), 0u);
    int one = Extent(dc, c.text).cx;
    EXPECT_EQ(one, gm.gmCellIncX) << c.text;
    // Its trail byte is never measured as a character of its own.
    EXPECT_EQ(Extent(dc, std::string("a") + c.text + "b").cx, Extent(dc, "a").cx + one + Extent(dc, "b").cx);
  }
  {
    // The count is in bytes: a count that stops after a double-byte character draws only it.
    Canvas only(80, 40), longer(80, 40);
    DrawWhiteOnBlack(only, font, 0, 0, "表");
    longer.Use(font);
    SetTextColor(longer.dc, RGB(255, 255, 255));
    SetBkMode(longer.dc, TRANSPARENT);
    // The literal is three bytes long and the count is two, so the X must not be drawn.
    TextOutA(longer.dc, 0, 0, "表X", 2);
    EXPECT_EQ(only.Bytes(), longer.Bytes());
    // A lead byte at the end of the count stands alone: nothing past the count is read.
    std::vector<char> cut = {'a', '\x95'};
    // The vector holds exactly two bytes and no terminator, so looking for a trail byte after 0x95
    // would read past its end.
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, cut.data(), 2, &size));
    EXPECT_GT(size.cx, Extent(dc, "a").cx);
    // Drawn after the two canvases were compared, so the extra text cannot disturb that result.
    EXPECT_TRUE(TextOutA(longer.dc, 0, 0, cut.data(), 2));
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // Both canvases went out of scope with their block and the screen context was given its old font
  // back, so nothing holds the font any more.
  DeleteObject(font);
}

TEST_F(GdiTextTest, GlyphBitmapsMatchDrawnTextAndTheirSizes) {
  FontSpec spec;
  spec.height = 32;
  HFONT font = MakeFont(spec);
  Canvas canvas(80, 60);
  DrawWhiteOnBlack(canvas, font, 0, 0, "あ");
  TEXTMETRICA tm = Metrics(canvas.dc);
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

  GLYPHMETRICS gm{};
  // Asks for the size first, with no buffer, and the same call is then repeated with a buffer of
  // that size. Both calls fill in the metrics.
  DWORD need = GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
  ASSERT_NE(need, GDI_ERROR);
  // Rows of the gray formats use one byte per pixel and are padded to four bytes: a box 29 pixels
  // wide has rows of 32 bytes.
  size_t pitch = (gm.gmBlackBoxX + 3) & ~3u;
  ASSERT_EQ(need, pitch * gm.gmBlackBoxY);
  EXPECT_EQ(gm.gmCellIncX, Extent(canvas.dc, "あ").cx);
  EXPECT_EQ(gm.gmCellIncY, 0);
  std::vector<uint8_t> gray(need);
  ASSERT_EQ(GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_GRAY8_BITMAP, &gm, need, gray.data(), &identity), need);
  // The glyph's pixels are the drawn pixels, placed by the origin against the baseline.
  for (UINT y = 0; y < gm.gmBlackBoxY; ++y) {
    for (UINT x = 0; x < gm.gmBlackBoxX; ++x) {
      int level = gray[y * pitch + x];
      // GGO_GRAY8_BITMAP has 65 levels, from 0 to 64, and not 256.
      ASSERT_LE(level, 64);
      int cx = gm.gmptGlyphOrigin.x + static_cast<int>(x);
      // The glyph origin counts upwards from the baseline, while rows count downwards from the
      // cell's top, where the text was drawn at 0. With an ascent of 28 and an origin of 26, the
      // glyph's first row is row 2.
      int cy = tm.tmAscent - gm.gmptGlyphOrigin.y + static_cast<int>(y);
      ASSERT_TRUE(cx >= 0 && cy >= 0 && cx < canvas.width && cy < canvas.height);
      // Level 32 becomes 32 * 255 / 64 = 127. One level is worth nearly 4 steps of the 255, which
      // is what the tolerance allows for.
      EXPECT_NEAR(canvas.Blue(cx, cy), level * 255 / 64, 4) << x << "," << y;
    }
  }

  // Other formats: the sizes their rows need, their value ranges, and the failures.
  struct Format {
    UINT format;
    // The highest level of the format. The glyph has to reach it, which shows that levels are
    // scaled to the format and not merely cut off.
    int top;
  } formats[] = {{GGO_GRAY2_BITMAP, 4}, {GGO_GRAY4_BITMAP, 16}};
  for (const Format& f : formats) {
    DWORD size = GetGlyphOutlineA(canvas.dc, 0x82A0, f.format, &gm, 0, nullptr, &identity);
    ASSERT_EQ(size, pitch * gm.gmBlackBoxY);
    std::vector<uint8_t> levels(size);
    GetGlyphOutlineA(canvas.dc, 0x82A0, f.format, &gm, size, levels.data(), &identity);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), f.top);
  }
  DWORD monoSize = GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_BITMAP, &gm, 0, nullptr, &identity);
  // One bit per pixel, with rows padded to 32 bits: a box 29 wide needs (29 + 31) / 32 * 4 = 4
  // bytes a row.
  EXPECT_EQ(monoSize, (gm.gmBlackBoxX + 31) / 32 * 4 * gm.gmBlackBoxY);
  // The three refusals are a buffer one byte too short, an outline format that is not offered, and
  // a missing matrix. All answer GDI_ERROR and not 0, since 0 is a valid answer for a glyph
  // without pixels.
  std::vector<uint8_t> small(need - 1);
  EXPECT_EQ(GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_GRAY8_BITMAP, &gm, need - 1, small.data(), &identity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_NATIVE, &gm, 0, nullptr, &identity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_GRAY8_BITMAP, &gm, 0, nullptr, nullptr), GDI_ERROR);
  // A space has no pixels but an advance.
  EXPECT_EQ(GetGlyphOutlineA(canvas.dc, ' ', GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity), 0u);
  // The metrics were refilled by the call for the space, so a size of 0 still comes with a valid
  // advance.
  EXPECT_EQ(gm.gmCellIncX, Extent(canvas.dc, " ").cx);
  // A matrix that doubles the glyph doubles its box and advance.
  GLYPHMETRICS plain{}, doubled{};
  GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_METRICS, &plain, 0, nullptr, &identity);
  const MAT2 twice{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
  GetGlyphOutlineA(canvas.dc, 0x82A0, GGO_METRICS, &doubled, 0, nullptr, &twice);
  // Boxes are whole pixels around the scaled shape, so they are double only to within a few
  // pixels. The advance is expected to double exactly.
  EXPECT_NEAR(doubled.gmBlackBoxX, 2.0 * plain.gmBlackBoxX, 3.0);
  EXPECT_NEAR(doubled.gmBlackBoxY, 2.0 * plain.gmBlackBoxY, 3.0);
  EXPECT_EQ(doubled.gmCellIncX, 2 * plain.gmCellIncX);
  SelectObject(canvas.dc, canvas.previousFont);
  canvas.previousFont = nullptr;
  DeleteObject(font);
}

// Follows two fonts through one context. The order of the calls is the test: each selection frees
// the font it replaces, and the deletions show which font is held at that moment.
TEST_F(GdiTextTest, FontsAreSelectedAndDeletedLikeOtherObjects) {
  HFONT a = MakeFont(FontSpec{});
  FontSpec other;
  other.height = 40;
  HFONT b = MakeFont(other);
  HDC dc = CreateCompatibleDC(nullptr);
  // A new context starts with black text on an opaque white background, before anything is set.
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);

  // The first selection answers the font the context was born with, which is needed again to
  // release the test's own.
  HGDIOBJ stock = SelectObject(dc, a);
  ASSERT_NE(stock, nullptr);
  EXPECT_GT(Metrics(dc).tmHeight, 0);
  EXPECT_EQ(SelectObject(dc, b), static_cast<HGDIOBJ>(a));
  EXPECT_EQ(Metrics(dc).tmHeight, 40);
  EXPECT_FALSE(DeleteObject(b)) << "a selected font stays";
  // Selecting the stock font lets go of b, which is why the same deletion succeeds on the next
  // line after failing just before.
  EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(b));
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b)) << "a deleted handle is dead";
  // A refused selection answers null and must leave the present font alone; the context is
  // measured again below.
  EXPECT_EQ(SelectObject(dc, b), nullptr);
  // The stock font is selected at this point, yet deleting it answers TRUE: the call does nothing,
  // and the context can still measure with it.
  EXPECT_TRUE(DeleteObject(stock)) << "stock fonts are never freed";
  EXPECT_GT(Metrics(dc).tmHeight, 0);

  // A context that goes away lets go of its font, whether it was made or lent.
  SelectObject(dc, a);
  // The font is still selected when the context is deleted. If the context kept its hold, the
  // deletion of the font further down would fail.
  EXPECT_TRUE(DeleteDC(dc));
  HDC screen = GetDC(nullptr);
  SelectObject(screen, a);
  EXPECT_FALSE(DeleteObject(a));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  EXPECT_TRUE(DeleteObject(a));

  // Each call has its own failure value for a null context: CLR_INVALID for colours, 0 for the
  // mode, FALSE for the rest.
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
  TEXTMETRICA tm{};
  EXPECT_FALSE(GetTextMetricsA(nullptr, &tm));
  EXPECT_FALSE(TextOutA(nullptr, 0, 0, "a", 1));
}

TEST_F(GdiTextTest, FontAndBitmapSelectionsDoNotReplaceEachOther) {
  Canvas canvas(32, 32, 32, true);
  HFONT font = MakeFont(FontSpec{});
  canvas.Use(font);
  // Selecting a bitmap answers the bitmap it replaces, so this shows which one was still selected
  // after the font was.
  HGDIOBJ stockBitmap = SelectObject(canvas.dc, canvas.previousBitmap);
  EXPECT_EQ(stockBitmap, static_cast<HGDIOBJ>(canvas.bitmap)) << "the font left the bitmap selected";
  // The DIB goes back in before drawing, since the text has to land in its pixels for the check
  // below.
  SelectObject(canvas.dc, canvas.bitmap);
  EXPECT_FALSE(DeleteObject(canvas.bitmap));
  SetTextColor(canvas.dc, RGB(255, 255, 255));
  SetBkMode(canvas.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutA(canvas.dc, 2, 2, "W", 1));
  std::vector<uint8_t> bytes = canvas.Bytes();
  // If all bytes were still zero, the count would equal the size, so a difference means that some
  // pixel was written.
  EXPECT_NE(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size())) << "the DIB got the text";
  SelectObject(canvas.dc, canvas.previousFont);
  canvas.previousFont = nullptr;
  EXPECT_TRUE(DeleteObject(font));
}

TEST_F(GdiTextTest, AttributeSettersAnswerThePreviousValue) {
  HDC dc = GetDC(nullptr);
  // A context fresh from GetDC starts with the defaults, whatever earlier tests set on theirs.
  EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
  EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
  EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  // 7 is not a background mode: the call answers 0 and the mode set before it stays.
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
  // The screen's context measures, and drawing on it has nowhere to go.
  EXPECT_GT(Extent(dc, "abc").cx, 0);
  EXPECT_TRUE(TextOutA(dc, 0, 0, "abc", 3));
  ReleaseDC(nullptr, dc);
}

TEST_F(GdiTextTest, SynthesisedStylesWidenOrMarkTheText) {
  const std::string text = "ABC漢字";
  // Draws the text once and reports its extent, the number of lit pixels, and, if asked, the rows
  // that are fully white. fullRows may be null, and rows are added to what it already holds.
  auto draw = [&](const FontSpec& spec, int* width, int* lit, std::vector<int>* fullRows) {
    HFONT font = MakeFont(spec);
    Canvas canvas(300, 50);
    DrawWhiteOnBlack(canvas, font, 0, 0, text);
    SIZE size = Extent(canvas.dc, text);
    TEXTMETRICA tm = Metrics(canvas.dc);
    *width = size.cx;
    *lit = 0;
    for (int y = 0; y < canvas.height; ++y) {
      bool full = true;
      for (int x = 0; x < canvas.width; ++x) {
        *lit += canvas.Blue(x, y) > 0;
        // Only columns inside the extent count, so a row is full when a line runs unbroken under
        // or through the whole text, gaps between letters included.
        if (x < size.cx && canvas.Blue(x, y) != 255) full = false;
      }
      // Row 22 with an ascent of 20 is stored as 2, below the baseline, and row 12 as -8, above
      // it.
      if (full && fullRows != nullptr) fullRows->push_back(y - tm.tmAscent);  // row against the baseline
    }
    SelectObject(canvas.dc, canvas.previousFont);
    canvas.previousFont = nullptr;
    DeleteObject(font);
  };
  int normalWidth = 0, normalLit = 0;
  draw(FontSpec{}, &normalWidth, &normalLit, nullptr);
  FontSpec bold;
  bold.weight = FW_BOLD;
  int boldWidth = 0, boldLit = 0;
  draw(bold, &boldWidth, &boldLit, nullptr);
  // Bold has to show in the measured width as well as in the pixels, or callers laying out text by
  // its extent would overlap it.
  EXPECT_GT(boldWidth, normalWidth);
  EXPECT_GT(boldLit, normalLit);

  FontSpec underline;
  underline.underline = 1;
  int w = 0, lit = 0;
  std::vector<int> rows;
  draw(underline, &w, &lit, &rows);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int r) { return r >= 0; })) << "a full row below the baseline";
  FontSpec strike;
  strike.strikeOut = 1;
  // The rows found for the underline have to go first, because draw() appends.
  rows.clear();
  draw(strike, &w, &lit, &rows);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](int r) { return r < 0; })) << "a full row above the baseline";

  FontSpec italic;
  italic.italic = 1;
  HFONT upright = MakeFont(FontSpec{});
  HFONT slanted = MakeFont(italic);
  Canvas a(300, 50), b(300, 50);
  DrawWhiteOnBlack(a, upright, 0, 0, text);
  DrawWhiteOnBlack(b, slanted, 0, 0, text);
  EXPECT_NE(a.Bytes(), b.Bytes());
  // Slanting changes the pixels but not the advances, so both texts measure the same.
  EXPECT_EQ(Extent(a.dc, text).cx, Extent(b.dc, text).cx);
  SelectObject(a.dc, a.previousFont);
  SelectObject(b.dc, b.previousFont);
  a.previousFont = b.previousFont = nullptr;
  DeleteObject(upright);
  DeleteObject(slanted);
}

// The 24-bit top-down canvas gives the coverage for each pixel, and the other layouts must hold
// that value, exactly in 24 and 32 bits and cut to five bits per channel in 16.
TEST_F(GdiTextTest, EveryPixelFormatGetsTheSameCoverage) {
  HFONT font = MakeFont(FontSpec{});
  const std::string text = "色のテスト";
  Canvas reference(200, 40, 24);
  DrawWhiteOnBlack(reference, font, 1, 1, text);
  struct Case {
    int depth;
    bool topDown;
    DWORD compression;
    DWORD redMask;
  } cases[] = {{32, true, BI_RGB, 0},          {24, false, BI_RGB, 0}, {16, true, BI_RGB, 0},
               {16, false, BI_BITFIELDS, 0xF800}, {16, true, BI_BITFIELDS, 0x7C00}};
  for (const Case& c : cases) {
    Canvas canvas(200, 40, c.depth, c.topDown, c.compression, c.redMask);
    DrawWhiteOnBlack(canvas, font, 1, 1, text);
    for (int y = 0; y < canvas.height; ++y) {
      for (int x = 0; x < canvas.width; ++x) {
        int coverage = reference.Blue(x, y);
        const uint8_t* p = canvas.Pixel(x, y);
        if (c.depth >= 24) {
          ASSERT_EQ(p[0], coverage) << c.depth << " " << x << "," << y;
        } else {
          // 16-bit pixels are stored low byte first.
          uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
          // Five bits keep the upper part of the coverage without rounding: 200 >> 3 = 25.
          ASSERT_EQ(v & 0x1F, coverage >> 3) << c.redMask << " " << x << "," << y;
          // Red sits in the top five bits in 5-6-5, while in 5-5-5 it starts at bit 10 and the
          // unused top bit has to be masked off.
          int red = c.redMask == 0xF800 ? v >> 11 : (v >> 10) & 0x1F;
          ASSERT_EQ(red, coverage >> 3);
        }
      }
    }
  }
  SelectObject(reference.dc, reference.previousFont);
  reference.previousFont = nullptr;
  DeleteObject(font);
}

TEST_F(GdiTextTest, TextPastTheEdgesIsClipped) {
  HFONT font = MakeFont(FontSpec{});
  const std::string text = "端の文字Wg";
  Canvas whole(200, 50);
  DrawWhiteOnBlack(whole, font, 0, 0, text);
  SIZE size = Extent(whole.dc, text);
  // Smaller than the text in both directions, and the text starts at -7, -4. It is therefore cut
  // on all four sides: 7 columns left, 13 right, 4 rows above and 6 below.
  Canvas cut(size.cx - 20, size.cy - 10);
  DrawWhiteOnBlack(cut, font, -7, -4, text);
  for (int y = 0; y < cut.height; ++y)
    for (int x = 0; x < cut.width; ++x) ASSERT_EQ(cut.Blue(x, y), whole.Blue(x + 7, y + 4)) << x << "," << y;
  // Entirely outside: nothing drawn, nothing touched.
  EXPECT_TRUE(TextOutA(cut.dc, -1000, 5, text.data(), static_cast<int>(text.size())));
  // Text that misses the canvas altogether is still a success, not an error.
  EXPECT_TRUE(TextOutA(cut.dc, 5, 1000, text.data(), static_cast<int>(text.size())));
  SelectObject(whole.dc, whole.previousFont);
  SelectObject(cut.dc, cut.previousFont);
  whole.previousFont = cut.previousFont = nullptr;
  DeleteObject(font);
}

TEST_F(GdiTextTest, ThreadsDrawingAtOnceGetTheSamePixels) {
  // Each thread makes its own fonts of sizes the others make too, so they share faces and glyphs.
  auto draw = [](int height, std::vector<uint8_t>* out) {
    FontSpec spec;
    spec.height = height;
    HFONT font = MakeFont(spec);
    Canvas canvas(400, 60);
    DrawWhiteOnBlack(canvas, font, 0, 0, "同時に描く文字列、その" + std::to_string(height));
    *out = canvas.Bytes();
    SelectObject(canvas.dc, canvas.previousFont);
    canvas.previousFont = nullptr;
    DeleteObject(font);
  };
  // The negative height mixes a font sized by its character into those sized by their cell.
  const int heights[] = {14, 22, 30, -18};
  std::vector<std::vector<uint8_t>> alone(std::size(heights));
  // The expected pixels are drawn one after another before any thread starts, so they cannot be
  // affected by concurrent drawing.
  for (size_t i = 0; i < std::size(heights); ++i) draw(heights[i], &alone[i]);
  std::vector<std::thread> threads;
  // One counter per thread, each written by its own thread alone, so no lock is needed. They are
  // read after the threads have been joined.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it; the rest is captured by reference and
    // lives until the join.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        // Threads start one height apart, so in round 0 they draw 14, 22, 30 and -18 side by side,
        // and in round 1 thread 0 moves on to 22. In 20 rounds each thread draws each height five
        // times.
        size_t i = static_cast<size_t>(t + round) % std::size(heights);
        std::vector<uint8_t> pixels;
        draw(heights[i], &pixels);
        if (pixels != alone[i]) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
