/*
 * Checks CTextImage, which draws a text with a font into a colour plane and an alpha plane. A test
 * sets the font, colours and shadow offset first, then calls Render with the text, style, depth
 * and DIB flag, and reads size, margin, kind and pixels back. Shapes are judged against a second
 * image rendered in style 0 with the same font, shifted and merged as the style requires, so no
 * stored pictures are needed. Colours go in with red in the low byte, and GetPixel returns them
 * with red in the high one.
 */
#include "engine/effects/TextImage.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/software/SurfaceRegistry.h"
#include "engine/effects/tests/TextResourceTest.h"
#include "engine/effects/tests/TextSamples.h"
#include "platform/window/Window.h"

namespace {

// The images are locals of the test bodies, so they are destroyed before the base's TearDown
// compares the GDI object and font counts with those taken in SetUp.
class TextImageTest : public TextResourceTest {};

void UseFont(CTextImage& image, int height) { image.GetFont()->SetSize(height, 0); }

SIZE SizeOf(CTextImage& image) {
  // Starting at -1 keeps a GetSize that writes nothing from passing for the 0 x 0 of an empty
  // image.
  SIZE size{-1, -1};
  image.GetSize(&size.cx, &size.cy);
  return size;
}

// Needs a rendered image and a point inside it, as neither is checked. Rows are GetAlphaPitch
// bytes apart, which may be more than the width.
uint8_t AlphaAt(CTextImage& image, int x, int y) { return image.GetAlphaBits()[y * image.GetAlphaPitch() + x]; }

// The pixels whose alpha is above 0.
std::set<std::pair<int, int>> Support(CTextImage& image) {
  // Coordinates count from the picture's own corner, margins included, so the same glyphs give
  // different sets in styles that move the text.
  std::set<std::pair<int, int>> covered;
  SIZE size = SizeOf(image);
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      if (AlphaAt(image, x, y) > 0) covered.insert({x, y});
    }
  }
  return covered;
}

// Rows of the colour plane and of the alpha plane, padding left out.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Planes(CTextImage& image) {
  SIZE size = SizeOf(image);
  std::vector<uint8_t> colour, alpha;
  // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(image.Lock());
  // Leaving out the bytes between the row's end and the pitch lets images with different pitches
  // compare equal, such as a memory image and a DIB.
  const int rowBytes = size.cx * SurfaceBytesPerPixel(image.GetBpp());
  for (int y = 0; y < size.cy; ++y) {
    const uint8_t* row = image.GetBits() + y * image.GetPitch();
    colour.insert(colour.end(), row, row + rowBytes);
    const uint8_t* alphaRow = image.GetAlphaBits() + y * image.GetAlphaPitch();
    alpha.insert(alpha.end(), alphaRow, alphaRow + size.cx);
  }
  image.Unlock();
  return {colour, alpha};
}

TEST_F(TextImageTest, StylesSizeThePictureAroundTheMeasuredText) {
  CFont font;
  font.SetSize(20, 0);
  int w = 0, h = 0;
  font.GetTextExtent(kLine, &w, &h);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);

  struct Case {
    int style;
    int shadowX, shadowY;
    int width, height, marginX, marginY;
  };
  // Styles 3 to 5 grow the picture by the size of the shadow offset, whatever its sign: (-3, 1) in
  // style 4 gives w + 3 by h + 1. The outlined styles grow by 2 each way even when the offset is
  // 9, and styles 0 to 2 do not grow. The image's margin is that growth, without a sign.
  const Case cases[] = {
      {0, 2, 2, w, h, 0, 0},          {1, 2, 2, w, h, 0, 0},          {2, 2, 2, w, h, 0, 0},
      {3, 2, 2, w + 2, h + 2, 2, 2},  {4, -3, 1, w + 3, h + 1, 3, 1}, {5, 0, -4, w, h + 4, 0, 4},
      {8, 2, 2, w + 2, h + 2, 2, 2},  {6, 9, 9, w + 2, h + 2, 2, 2},  {1103, 2, 2, w + 2, h + 2, 2, 2},
      {1208, 2, 2, w + 2, h + 2, 2, 2}, {1305, 2, 2, w + 2, h + 2, 2, 2}, {1406, 2, 2, w + 2, h + 2, 2, 2},
      {1507, 2, 2, w + 2, h + 2, 2, 2}, {1604, 2, 2, w + 2, h + 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CTextImage image;
    *image.GetFont() = font;
    image.SetShadowOffset(c.shadowX, c.shadowY);
    ASSERT_TRUE(image.Render(kLine, c.style, 32, false));
    EXPECT_EQ(SizeOf(image).cx, c.width);
    EXPECT_EQ(SizeOf(image).cy, c.height);
    EXPECT_EQ(image.GetMargin(), std::make_pair(c.marginX, c.marginY));
    int mx = -1, my = -1;
    image.GetMargin(&mx, &my);
    EXPECT_EQ(std::make_pair(mx, my), std::make_pair(c.marginX, c.marginY));
    EXPECT_EQ(image.GetStyle(), c.style);
    EXPECT_TRUE(image.IsAlphaEnabled());
  }
}

TEST_F(TextImageTest, FullyCoveredPixelsAreOpaqueInEveryBaseStyle) {
  for (int style : {0, 1, 2}) {
    SCOPED_TRACE(style);
    CTextImage image;
    UseFont(image, 32);
    ASSERT_TRUE(image.Render(kSquares, style, 32, false));
    SIZE size = SizeOf(image);
    int opaque = 0;
    for (int y = 0; y < size.cy; ++y) {
      for (int x = 0; x < size.cx; ++x) opaque += AlphaAt(image, x, y) == 255;
    }
    // A loose lower bound: partly covered edges and the clear rim of each cell are not counted.
    EXPECT_GT(opaque, size.cx * size.cy / 8) << "the squares' insides";
    EXPECT_EQ(AlphaAt(image, 0, 0), 0) << "the cell's corner stays clear";
  }
}

TEST_F(TextImageTest, SamplingAveragesTheBlueOfEachBlock) {
  // Two 2 x 2 blocks side by side: the left one half white, the right one green and red only.
  const int pitch = 12;
  std::vector<uint8_t> drawing(pitch * 2, 0);
  auto set = [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    // Bytes go blue, green, red, three to a pixel, so pixel (2, 0) starts at byte 6.
    drawing[y * pitch + x * 3] = b, drawing[y * pitch + x * 3 + 1] = g, drawing[y * pitch + x * 3 + 2] = r;
  };
  set(0, 0, 255, 255, 255);
  set(1, 1, 255, 255, 255);
  set(2, 0, 0, 255, 255);
  set(3, 1, 0, 255, 255);
  uint8_t alpha[4] = {9, 9, 9, 9};
  // The last two arguments are the size of the result, not of the drawing: 4 x 2 pixels at factor
  // 2 give 2 x 1 values.
  CTextImage::SampleCoverage(drawing.data(), pitch, 2, alpha, 4, 2, 1);
  // The four samples sum to 510, and 510 / 4 is cut down to 127, not rounded up.
  EXPECT_EQ(alpha[0], 127) << "(255 + 255) / 4";
  EXPECT_EQ(alpha[1], 0) << "only blue counts";
  EXPECT_EQ(alpha[2], 9) << "nothing past the width";

  // Factor 4 over a 4 x 4 white block, factor 1 as a copy.
  std::vector<uint8_t> white(16 * 4, 255);
  // Sixteen samples of 255 sum to 4080, more than a byte holds, and must divide back to exactly
  // 255, or solid glyph parts would turn slightly transparent.
  CTextImage::SampleCoverage(white.data(), 16, 4, alpha, 4, 1, 1);
  EXPECT_EQ(alpha[0], 255);
  const uint8_t row[6] = {40, 0, 0, 200, 0, 0};
  // One row is sampled, so the pitch of 8 does not lead past the six bytes of the array.
  CTextImage::SampleCoverage(row, 8, 1, alpha, 4, 2, 1);
  EXPECT_EQ(alpha[0], 40);
  EXPECT_EQ(alpha[1], 200);
}

TEST_F(TextImageTest, ShadowLiesAtTheOffsetAndTheTextOppositeIt) {
  CTextImage plain;
  UseFont(plain, 28);
  ASSERT_TRUE(plain.Render(kSquares, 0, 32, false));
  SIZE size = SizeOf(plain);

  struct Case {
    int dx, dy;
    POINT text, shadow;
  };
  // A positive offset moves the shadow and a negative one moves the text, on each axis separately:
  // (-3, 1) puts the text at x 3 and the shadow at y 1, so neither gets a negative coordinate.
  for (const Case& c : {Case{2, 2, {0, 0}, {2, 2}}, Case{-3, 1, {3, 0}, {0, 1}}, Case{0, -2, {0, 2}, {0, 0}}}) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
    CTextImage image;
    UseFont(image, 28);
    image.SetColor(0x0000FF);        // red
    image.SetShadowColor(0xFF0000);  // blue
    image.SetShadowOffset(c.dx, c.dy);
    ASSERT_TRUE(image.Render(kSquares, 3, 32, false));
    SIZE composed = SizeOf(image);
    // Alpha of the style 0 picture, and 0 outside it, so that shifted coordinates of text and
    // shadow can be looked up without a range check at the call.
    auto plainAlpha = [&](int x, int y) {
      return x < 0 || y < 0 || x >= size.cx || y >= size.cy ? 0 : AlphaAt(plain, x, y);
    };
    int textPixels = 0, shadowPixels = 0;
    for (int y = 0; y < composed.cy; ++y) {
      for (int x = 0; x < composed.cx; ++x) {
        const int text = plainAlpha(x - c.text.x, y - c.text.y);
        const int shadow = plainAlpha(x - c.shadow.x, y - c.shadow.y);
        // Pixels are checked where the result is certain: full text hides the shadow, full shadow
        // shows where there is no text, and the picture is clear where neither reaches. Partly
        // covered pixels are blends and are skipped.
        if (text == 255) {
          ++textPixels;
          ASSERT_EQ(image.GetPixel(x, y), 0xFF0000u) << x << "," << y;
          ASSERT_EQ(AlphaAt(image, x, y), 255);
        } else if (text == 0 && shadow == 255) {
          ++shadowPixels;
          ASSERT_EQ(image.GetPixel(x, y), 0x0000FFu) << x << "," << y;
          ASSERT_EQ(AlphaAt(image, x, y), 255);
        } else if (text == 0 && shadow == 0) {
          ASSERT_EQ(AlphaAt(image, x, y), 0) << x << "," << y;
        }
      }
    }
    EXPECT_GT(textPixels, 0);
    // Without an offset the shadow would lie wholly under the text and show no pixel of its own.
    if (c.dx != 0 || c.dy != 0) {
      EXPECT_GT(shadowPixels, 0);
    }
  }
}

TEST_F(TextImageTest, OutlinesCoverTheTextAtEachOfTheirCopies) {
  CTextImage plain;
  UseFont(plain, 20);
  ASSERT_TRUE(plain.Render(kLine, 0, 32, false));
  const std::set<std::pair<int, int>> base = Support(plain);

  struct Case {
    int style;
    std::vector<POINT> copies;  // the text's own place (1, 1) added below
  };
  // Style 6 has copies left, above, below and right of (1, 1). The four-digit styles drop some:
  // 1103 the top, 1203 the bottom, 1303 the left, 1403 the right, 1503 top and bottom, 1603 left
  // and right. Pieces of a dash run join at such open sides.
  const Case cases[] = {
      {6, {{0, 1}, {1, 0}, {1, 2}, {2, 1}}}, {1103, {{0, 1}, {1, 2}, {2, 1}}}, {1203, {{0, 1}, {1, 0}, {2, 1}}},
      {1303, {{1, 0}, {1, 2}, {2, 1}}},      {1403, {{0, 1}, {1, 0}, {1, 2}}}, {1503, {{0, 1}, {2, 1}}},
      {1603, {{1, 0}, {1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    CTextImage image;
    UseFont(image, 20);
    ASSERT_TRUE(image.Render(kLine, c.style, 32, false));
    std::set<std::pair<int, int>> expected;
    std::vector<POINT> places = c.copies;
    places.push_back({1, 1});
    // A pixel is covered if at least one copy covers it, so the expected shape is the union of the
    // shifted base shapes; overlaps collapse in the set.
    for (POINT p : places) {
      for (auto [x, y] : base) expected.insert({x + p.x, y + p.y});
    }
    EXPECT_EQ(Support(image), expected);
  }
}

TEST_F(TextImageTest, TheTwoNumbersOfAComposedStyleRenderAlike) {
  // The paired numbers differ by 3 in the last digit.
  for (auto [first, second] : {std::pair{1203, 1206}, std::pair{1104, 1107}, std::pair{1605, 1608}}) {
    SCOPED_TRACE(first);
    CTextImage a, b;
    for (CTextImage* image : {&a, &b}) {
      UseFont(*image, 16);
      // Text and outline get different colours, so two images that use them the other way round
      // would not compare equal.
      image->SetColor(0x3366CC);
      image->SetShadowColor(0x102030);
    }
    ASSERT_TRUE(a.Render(kLine, first, 24, false));
    ASSERT_TRUE(b.Render(kLine, second, 24, false));
    EXPECT_EQ(Planes(a), Planes(b));
  }
}

TEST_F(TextImageTest, FailingRendersLeaveTheImageEmpty) {
  // Unknown styles, an empty text and a text that is just a line feed must all fail in the same
  // way.
  for (auto [text, style] : {std::pair<std::string, int>{"", 0}, {kLine, 9}, {kLine, 1109}, {kLine, 1102},
                             {kLine, 1700}, {kLine, -1}, {kLine, 1003}, {"\n", 0}}) {
    SCOPED_TRACE(style);
    CTextImage image;
    image.SetShadowOffset(-3, 4);
    // A good render comes first, with a margin of (3, 4) and a registry entry, so the checks below
    // show the failure clearing old state and not merely leaving initial values.
    ASSERT_TRUE(image.Render(kLine, 4, 32, false));
    EXPECT_FALSE(image.Render(text, style, 32, false));
    EXPECT_FALSE(image.IsCreated());
    EXPECT_EQ(image.GetKind(), -1);
    EXPECT_EQ(image.GetStyle(), 0);
    EXPECT_EQ(image.GetMargin(), std::make_pair(0, 0));
    EXPECT_EQ(SizeOf(image).cx, 0);
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
  }
  CTextImage image;
  EXPECT_FALSE(image.Create(10, 10, 32, false)) << "made only by rendering";
  EXPECT_FALSE(image.Load("anything.bmp", 32, false));
  EXPECT_TRUE(image.Restore()) << "nothing to restore";
}

TEST_F(TextImageTest, AShadowOffsetTooLargeForAnImageFails) {
  CTextImage image;
  // INT_MIN has no positive counterpart in an int, and INT_MAX plus the text's height does not fit
  // one, so both must be refused and not wrap round to a small size.
  image.SetShadowOffset(INT_MIN, 0);
  EXPECT_FALSE(image.Render(kLine, 3, 32, false));
  image.SetShadowOffset(0, INT_MAX);
  EXPECT_FALSE(image.Render(kLine, 3, 32, false));
  EXPECT_FALSE(image.IsCreated());
}

TEST_F(TextImageTest, SetColorRecoloursWithoutTouchingTheShape) {
  CTextImage image;
  UseFont(image, 18);
  image.SetShadowColor(0x00FF00);
  ASSERT_TRUE(image.Render(kLine, 8, 32, false));
  const std::vector<uint8_t> alpha = Planes(image).second;
  image.SetColor(0x563412);
  EXPECT_EQ(image.GetColor(), 0x563412u);
  EXPECT_EQ(image.GetFont()->GetColor(), 0x563412u);
  EXPECT_EQ(Planes(image).second, alpha);
  SIZE size = SizeOf(image);
  // The whole colour plane is painted, clear pixels and the green outline included; the alpha
  // plane alone keeps the shape.
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) ASSERT_EQ(image.GetPixel(x, y), 0x123456u) << "outline included";
  }
}

TEST_F(TextImageTest, TextSettingsAreKeptAndClamped) {
  CTextImage image;
  EXPECT_EQ(image.GetColor(), 0u);
  int x = 0, y = 0;
  image.GetShadowOffset(&x, &y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(2, 2));
  EXPECT_EQ(image.GetShadowAlpha(), 255);
  // Values outside 0 to 255 are pulled to the nearer end.
  image.SetShadowAlpha(300);
  EXPECT_EQ(image.GetShadowAlpha(), 255);
  image.SetShadowAlpha(-5);
  EXPECT_EQ(image.GetShadowAlpha(), 0);
  image.SetShadowColor(0x112233);
  EXPECT_EQ(image.GetShadowColor(), 0x112233u);
  EXPECT_TRUE(image.IsAutoRestore());
  EXPECT_EQ(image.GetKind(), -1);
}

TEST_F(TextImageTest, KindFollowsTheDepthAndTheAlphaSwitches) {
  // The kinds listed are those with alpha on, as Render leaves it. At depth 16 that is 70, then 69
  // with the colour key alone and 68 with neither.
  for (auto [depth, kind] : {std::pair{15, 66}, {16, 70}, {24, 74}, {32, 78}}) {
    SCOPED_TRACE(depth);
    CTextImage image;
    ASSERT_TRUE(image.Render(kLine, 0, depth, false));
    EXPECT_EQ(image.GetBpp(), depth);
    EXPECT_EQ(image.GetKind(), kind);
    image.SetAlphaEnable(false);
    image.SetColorKeyEnable(true);
    EXPECT_EQ(image.GetKind(), kind - 1);
    image.SetColorKeyEnable(false);
    EXPECT_EQ(image.GetKind(), kind - 2);
  }
}

TEST_F(TextImageTest, TheDibFlagGivesTheImageADeviceContext) {
  CTextImage memory, dib;
  ASSERT_TRUE(memory.Render(kLine, 0, 32, false));
  ASSERT_TRUE(dib.Render(kLine, 0, 32, true));
  EXPECT_EQ(memory.GetBitmap(), nullptr);
  EXPECT_EQ(memory.GetDC(), nullptr);
  EXPECT_NE(dib.GetBitmap(), nullptr);
  EXPECT_NE(dib.GetDC(), nullptr);
  // The device context is given back before the planes are read and before the base counts GDI
  // objects.
  dib.ReleaseDC();
  EXPECT_EQ(Planes(memory), Planes(dib));
}

TEST_F(TextImageTest, ARenderedImageIsRestoredWithItsKeyAndSwitches) {
  CTextImage image;
  UseFont(image, 18);
  image.SetColor(0x0080FF);
  // Text and outline share one colour, so a single covered pixel is enough to check the restored
  // colour, whichever of the two it belongs to.
  image.SetShadowColor(0x0080FF);
  ASSERT_TRUE(image.Render(kLine, 7, 16, false));
  // Just the alpha is kept for comparison, since the restored image may have another depth and so
  // another colour layout.
  const auto before = Planes(image).second;
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);
  image.SetColorKey(0x123456);
  image.SetColorKeyEnable(true);

  GetSurfaceRegistry().RestoreAll(image.GetOwner());
  EXPECT_TRUE(image.IsCreated());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);
  EXPECT_EQ(image.GetStyle(), 7);
  EXPECT_EQ(image.GetBpp(), platform::GetDesktopBitsPerPixel()) << "rendered again at the desktop's depth";
  // The key is set with red in the low byte and read with red in the high byte, so the outer bytes
  // trade places.
  EXPECT_EQ(image.GetColorKey(), 0x563412u) << "the key as it was set";
  EXPECT_TRUE(image.IsColorKeyEnabled());
  EXPECT_TRUE(image.IsAlphaEnabled());
  EXPECT_EQ(Planes(image).second, before);
  const std::set<std::pair<int, int>> covered = Support(image);
  ASSERT_FALSE(covered.empty());
  EXPECT_EQ(image.GetPixel(covered.begin()->first, covered.begin()->second), 0xFF8000u) << "in the colour as well";

  image.Release();
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
  EXPECT_EQ(image.GetMargin(), std::make_pair(0, 0));

  CTextImage unregistered;
  // Set before Render, which is what registers the image.
  unregistered.SetAutoRestore(false);
  ASSERT_TRUE(unregistered.Render(kLine, 0, 32, false));
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&unregistered), 0u);
}

TEST_F(TextImageTest, LinesStackWithTheFontsGap) {
  CTextImage one, three;
  for (CTextImage* image : {&one, &three}) {
    UseFont(*image, 16);
    image->GetFont()->SetLineGap(4);
  }
  ASSERT_TRUE(one.Render("字", 0, 32, false));
  // The carriage return adds neither a glyph nor a line, and one line's height already includes
  // the gap of 4, so three lines are exactly three times as high.
  ASSERT_TRUE(three.Render("字\n字\r\n字", 0, 32, false));
  EXPECT_EQ(SizeOf(three).cy, 3 * SizeOf(one).cy);
  // The second line is the first one again, line height plus gap lower.
  const int lineHeight = SizeOf(one).cy;
  for (int y = 0; y < lineHeight; ++y) {
    for (int x = 0; x < SizeOf(one).cx; ++x) {
      ASSERT_EQ(AlphaAt(three, x, y + lineHeight), AlphaAt(one, x, y)) << x << "," << y;
    }
  }
}

}  // namespace
