/*
 * Checks the font description and the text measuring and drawing built on it, against real GDI
 * calls. A font object holds plain settings, and handles are made from them in two ways: one
 * cached in the object and released by it, the other handed to the caller to delete. The fixture
 * compares the number of live GDI fonts before and after each test, so a handle left behind by
 * either side fails the test. Drawing goes to a memory bitmap whose bytes are then compared, and
 * the last test covers the font smoothing setting.
 */
#include "engine/effects/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/effects/FontSmoothing.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTextTesting.h"

namespace {

// A memory context with a top-down 24-bit DIB selected, cleared to black.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // Points into the bitmap's own memory, so it is valid only until the destructor deletes the
  // bitmap.
  uint8_t* bits = nullptr;
  int width;
  int height;
  int stride;

  // DIB rows are padded to a multiple of 4 bytes: a width of 50 needs 150 bytes and takes 152.
  Canvas(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, which is what lets Pixel use y *
    // stride directly.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    // GDI does not delete a bitmap while it is selected into a context, so the old one goes back
    // first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  const uint8_t* Pixel(int x, int y) const { return bits + y * stride + x * 3; }
  std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(bits, bits + stride * height); }
};

// The size GDI gives a string for a font made from the description, measured directly.
SIZE Measured(const CFont& font, const std::string& text) {
  HDC dc = GetDC(nullptr);
  // This handle belongs to the caller. It is selected out and deleted below, so that measuring
  // does not upset the live font count.
  HFONT handle = font.CreateFontHandle();
  HGDIOBJ old = SelectObject(dc, handle);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  DeleteObject(handle);
  ReleaseDC(nullptr, dc);
  return size;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { fonts_ = platform::testing::LiveFontCount(); }
  // Fonts local to a test body are destroyed before this runs, so their cached handles must be
  // gone by now.
  void TearDown() override { EXPECT_EQ(platform::testing::LiveFontCount(), fonts_) << "GDI fonts leaked"; }
  int fonts_ = 0;
};

TEST_F(FontTest, NewFontHasTheDefaults) {
  CFont font;
  EXPECT_EQ(font.GetFaceName(), "ＭＳ ゴシック");
  int height = 0, width = -1;
  font.GetSize(&height, &width);
  EXPECT_EQ(height, 12);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(font.GetSizePair(), std::make_pair(0, 12));  // width first
  EXPECT_EQ(font.GetWeight(), 0);
  EXPECT_EQ(font.GetEscapement(), 0);
  EXPECT_EQ(font.GetQuality(), 4);
  EXPECT_FALSE(font.GetItalic());
  EXPECT_FALSE(font.GetUnderline());
  EXPECT_FALSE(font.GetStrikeOut());
  EXPECT_EQ(font.GetLineGap(), 0);
  EXPECT_EQ(font.GetColor(), 0u);
  EXPECT_EQ(font.GetBackColor(), 0xFFFFFFu);
  EXPECT_FALSE(font.IsTransparent());
}

TEST_F(FontTest, SettersStoreExactlyWhatTheyGet) {
  CFont font;
  // SetSize takes the height first, while GetSizePair gives the width first. A negative height is
  // stored with its sign.
  font.SetSize(-30, 7);
  int height = 0, width = 0;
  font.GetSize(&height, &width);
  EXPECT_EQ(height, -30);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(font.GetSizePair(), std::make_pair(7, -30));
  // The setter returns the colour just set, not the one it replaced, which was 0.
  EXPECT_EQ(font.SetColor(0x123456), 0x123456u);
  EXPECT_EQ(font.GetColor(), 0x123456u);
  font.SetWeight(-5);
  EXPECT_EQ(font.GetWeight(), -5);  // no clamping
  font.SetLineGap(-2);
  EXPECT_EQ(font.GetLineGap(), -2);
}

TEST_F(FontTest, FaceByTypeSetsTheFourFacesAndIgnoresOtherNumbers) {
  const char* faces[] = {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};
  CFont font;
  for (int type = 0; type < 4; ++type) {
    font.FontFaceByType(type);
    EXPECT_EQ(font.GetFaceName(), faces[type]);
    HFONT handle = font.CreateFontHandle();
    EXPECT_FALSE(platform::testing::FontFamilyOf(handle).empty());
    DeleteObject(handle);
  }
  // Numbers outside 0 to 3 leave the face as it was, here the one set last by type 3.
  for (int type : {7, 4, -1}) {
    font.FontFaceByType(type);
    EXPECT_EQ(font.GetFaceName(), faces[3]) << type;
  }
}

TEST_F(FontTest, CopiesTakeTheDescriptionButNotTheHandle) {
  CFont original;
  original.SetFaceName("ＭＳ 明朝");
  original.SetSize(20, 9);
  original.SetWeight(FW_BOLD);
  original.SetEscapement(900);
  original.SetItalic(true);
  original.SetUnderline(true);
  original.SetStrikeOut(true);
  original.SetQuality(NONANTIALIASED_QUALITY);
  original.SetLineGap(3);
  original.SetColor(0x112233);
  original.SetBackColor(0x445566);
  original.SetTransparent(true);
  // The original now caches a handle, which neither the copy nor the assignment may take over;
  // sharing it would have two objects delete the same font.
  HFONT handle = original.CreateHandle();
  ASSERT_NE(handle, nullptr);

  CFont copy(original);
  CFont assigned;
  assigned = original;
  for (const CFont* font : {&copy, &assigned}) {
    EXPECT_EQ(font->GetFaceName(), "ＭＳ 明朝");
    EXPECT_EQ(font->GetSizePair(), std::make_pair(9, 20));
    EXPECT_EQ(font->GetWeight(), FW_BOLD);
    EXPECT_EQ(font->GetEscapement(), 900);
    EXPECT_TRUE(font->GetItalic() && font->GetUnderline() && font->GetStrikeOut());
    EXPECT_EQ(font->GetQuality(), NONANTIALIASED_QUALITY);
    EXPECT_EQ(font->GetLineGap(), 3);
    EXPECT_EQ(font->GetColor(), 0x112233u);
    EXPECT_EQ(font->GetBackColor(), 0x445566u);
    EXPECT_TRUE(font->IsTransparent());
  }
  // Each keeps and deletes its own handle.
  EXPECT_NE(copy.CreateHandle(), handle);
  // Two handles are alive, the original's and the copy's. The assigned font was never asked for
  // one.
  EXPECT_EQ(platform::testing::LiveFontCount(), fonts_ + 2);
}

TEST_F(FontTest, CachedHandleIsReplacedAndReleased) {
  CFont font;
  font.CreateHandle();
  font.CreateHandle();
  // The second CreateHandle replaced the first handle and deleted it, so the count rises by one
  // and not by two.
  EXPECT_EQ(platform::testing::LiveFontCount(), fonts_ + 1);
  font.ReleaseHandle();
  EXPECT_EQ(platform::testing::LiveFontCount(), fonts_);
  // Releasing with nothing cached is allowed and changes nothing.
  font.ReleaseHandle();
  HFONT made = font.CreateFontHandle();
  EXPECT_EQ(platform::testing::LiveFontCount(), fonts_ + 1);
  // CreateFontHandle does not cache its result, so the font would not free it; without this call
  // the fixture would report a leak.
  EXPECT_TRUE(DeleteObject(made));
}

TEST_F(FontTest, ExtentCountsLinesBySpaceHeightAndGap) {
  CFont font;
  font.SetLineGap(4);
  int lineHeight = Measured(font, " ").cy;
  ASSERT_EQ(lineHeight, 12);  // a positive height is the cell height
  int width = -1, height = -1;
  font.GetTextExtent("", &width, &height);
  // An empty string has no lines at all, so not even one line height is counted.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);

  struct Case {
    std::string text;
    int lines;
  } cases[] = {
      {"abc", 1},
      {"a\nbb\nccc", 3},
      {"wide line\nx", 2},
      {"a\nbb\nccc\n", 4},  // a trailing line feed adds an empty line
      {"\n", 2},
      {"ab\r\ncd\r", 2},    // carriage returns count for nothing
      {"漢字\n表ソ", 2},
  };
  for (const Case& c : cases) {
    font.GetTextExtent(c.text, &width, &height);
    // The gap is added for the last line too: three lines give 3 * (12 + 4) = 48.
    EXPECT_EQ(height, c.lines * (lineHeight + 4)) << c.text;
    int widest = 0;
    size_t start = 0;
    std::string plain;
    for (char ch : c.text)
      if (ch != '\r') plain += ch;
    // The extra line feed closes the last line, so that the loop below measures it like the
    // others. Carriage returns are dropped first because they must add no width.
    plain += '\n';
    for (size_t i = 0; i < plain.size(); ++i) {
      if (plain[i] == '\n') {
        widest = std::max<int>(widest, Measured(font, plain.substr(start, i - start)).cx);
        start = i + 1;
      }
    }
    EXPECT_EQ(width, widest) << c.text;
    EXPECT_EQ(font.GetTextSize(c.text), std::make_pair(width, height));
  }
  // The three lines of the gap-4 example: 48 high.
  font.GetTextExtent("a\nb\nc", &width, &height);
  EXPECT_EQ(height, 48);
}

TEST_F(FontTest, DoubleByteCharactersNeverEndOrSplitALine) {
  CFont font;
  // Trail bytes 0x5C and 0x7C look like '\' and '|' but belong to their characters.
  for (const char* text : {"表", "ソ", "ポ"}) {
    int width = 0, height = 0;
    font.GetTextExtent(text, &width, &height);
    GLYPHMETRICS gm{};
    // The lead byte goes high and the trail byte low: 0x95 and 0x5C make 0x955C. The casts matter
    // because a plain char may be signed, and a lead byte would then extend into the upper bits.
    unsigned code = (static_cast<unsigned char>(text[0]) << 8) | static_cast<unsigned char>(text[1]);
    ASSERT_NE(font.GetGlyphOutline(code, GGO_METRICS, &gm, 0, nullptr), GDI_ERROR);
    // A width of one glyph's advance shows that the two bytes were measured as a single character.
    EXPECT_EQ(width, gm.gmCellIncX) << text;
    EXPECT_EQ(height, Measured(font, " ").cy);
  }
}

TEST_F(FontTest, DrawTextPutsLinesOneLineHeightAndGapApart) {
  CFont font;
  font.SetLineGap(4);
  font.SetColor(0xFFFFFF);
  font.SetTransparent(true);
  Canvas lines(120, 80), single(120, 80);
  ASSERT_TRUE(font.DrawText(lines.dc, 3, 5, "あA\r\nあA\nあA"));
  // The same text is drawn line by line at steps of 12 + 4 = 16: 5, 21 and 37. The two canvases
  // must match byte for byte, so the carriage return may leave no mark either.
  for (int y : {5, 21, 37}) ASSERT_TRUE(font.DrawText(single.dc, 3, y, "あA"));
  EXPECT_EQ(lines.Bytes(), single.Bytes());
  // Two blank canvases would also be equal, so at least one byte must have been lit.
  bool lit = false;
  for (uint8_t b : lines.Bytes()) lit |= b != 0;
  EXPECT_TRUE(lit);
}

TEST_F(FontTest, DrawTextRestoresTheContextAndFillsTheBackgroundWhenOpaque) {
  CFont font;
  font.SetColor(0xFFFFFF);
  font.SetBackColor(0xFF0000);  // blue, red in the low byte
  Canvas canvas(120, 40);
  SetTextColor(canvas.dc, 0x010203);
  SetBkColor(canvas.dc, 0x040506);
  SetBkMode(canvas.dc, TRANSPARENT);
  // The height of the selected font stands in for its identity: if DrawText left its own font
  // selected, the metrics would be likely to differ afterwards.
  TEXTMETRICA before{};
  GetTextMetricsA(canvas.dc, &before);

  EXPECT_TRUE(font.DrawText(canvas.dc, 0, 0, "ab"));
  EXPECT_EQ(GetTextColor(canvas.dc), 0x010203u);
  EXPECT_EQ(GetBkColor(canvas.dc), 0x040506u);
  EXPECT_EQ(GetBkMode(canvas.dc), TRANSPARENT);
  TEXTMETRICA after{};
  GetTextMetricsA(canvas.dc, &after);
  EXPECT_EQ(after.tmHeight, before.tmHeight);

  SIZE size = Measured(font, "ab");
  // Blue is the first byte of a pixel in the bitmap. It is 255 in both the white text and the blue
  // background, so the check holds wherever the glyphs fall.
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) ASSERT_EQ(canvas.Pixel(x, y)[0], 255) << x << "," << y;
  // The fill ends with the text: the first pixel to its right is still black.
  EXPECT_EQ(canvas.Pixel(size.cx, 0)[0], 0);

  Canvas untouched(40, 20);
  EXPECT_TRUE(font.DrawText(untouched.dc, 0, 0, ""));
  for (uint8_t b : untouched.Bytes()) ASSERT_EQ(b, 0);
}

TEST_F(FontTest, MetricsAndGlyphsComeFromAFreshFont) {
  CFont font;
  font.SetSize(-20, 0);
  TEXTMETRICA tm{};
  ASSERT_TRUE(font.GetTextMetrics(&tm));
  // A negative height asks for the character height, which is the cell height without the internal
  // leading.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
  EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
  GLYPHMETRICS gm{};
  // With no buffer the call only reports the bytes needed; the second call, given that many, fills
  // them and returns the same size.
  DWORD size = font.GetGlyphOutline(0x82A0, GGO_GRAY8_BITMAP, &gm, 0, nullptr);
  ASSERT_NE(size, GDI_ERROR);
  std::vector<uint8_t> buffer(size);
  EXPECT_EQ(font.GetGlyphOutline(0x82A0, GGO_GRAY8_BITMAP, &gm, size, buffer.data()), size);
  EXPECT_EQ(gm.gmCellIncX, Measured(font, "あ").cx);
  // Outline data in the native format is refused, even as a size query.
  EXPECT_EQ(font.GetGlyphOutline(0x82A0, GGO_NATIVE, &gm, 0, nullptr), GDI_ERROR);
}

TEST_F(FontTest, SmoothingIsOnWhileASwitchLivesAndRestoredAfter) {
  CFont font;  // the process-wide switch exists from the first font on
  BOOL on = FALSE;
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(&CFontSmoothing::GetFontSmoothing(), &CFontSmoothing::GetFontSmoothing());

  // Smoothing is turned off by hand, so that the local switch has a state to change and, at the
  // end of its scope, to restore.
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
  {
    CFontSmoothing local;
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
    EXPECT_TRUE(on);
  }
  SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &on, 0);
  EXPECT_FALSE(on);
  // The setting outlives the test, so it is put back on, as it was found at the start.
  SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0);
}

}  // namespace
