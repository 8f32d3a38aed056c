/*
 * Checks the smooth stretch, which blends four neighbouring source pixels, against small
 * hand-worked cases and against a slow reference. ReferenceSmooth lets ForEachStretchedPixel list
 * the drawable pixels, builds a sample for each with Widen, Mix and Pack, and passes it to
 * ApplyStretchOp, which applies opacity and alpha. The last tests run the reference and
 * StretchBltSmooth on identically filled images and compare snapshots. The blend tables have to
 * exist first, which the fixture sees to.
 */
#include "engine/software/SmoothStretch.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/software/tests/StretchReference.h"

using namespace cpuimage_test;

namespace {

// f is a fraction out of 65536. The shift floors negative products too, so 0 to 255 and 255 to 0
// both give 127 at f = 32768: 127.5 goes down to 127, and -127.5 to -128, which added to 255 is
// 127.
int Mix(int a, int b, int f) { return a + (((b - a) * f) >> 16); }

// Blue, green, red of a pixel at 8 bits, the low bits left 0.
void Widen(int depth, const uint8_t* p, int* c) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  if (depth == 15) {
    // The scale matters for rounding: mixing happens on 31 << 3 = 248, not on 31, and Pack cuts
    // the result back to the channel's width.
    c[0] = (v & 31) << 3, c[1] = ((v >> 5) & 31) << 3, c[2] = ((v >> 10) & 31) << 3;
  } else if (depth == 16) {
    c[0] = (v & 31) << 3, c[1] = ((v >> 5) & 63) << 2, c[2] = ((v >> 11) & 31) << 3;
  } else {
    c[0] = p[0], c[1] = p[1], c[2] = p[2];
  }
}

void Pack(int depth, const int* c, uint8_t* out) {
  uint16_t v;
  if (depth == 15) {
    v = static_cast<uint16_t>(((c[2] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[0] >> 3));
    std::memcpy(out, &v, 2);
  } else if (depth == 16) {
    v = static_cast<uint16_t>(((c[2] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[0] >> 3));
    std::memcpy(out, &v, 2);
  } else {
    out[0] = static_cast<uint8_t>(c[0]), out[1] = static_cast<uint8_t>(c[1]), out[2] = static_cast<uint8_t>(c[2]);
    // The sample's fourth byte is cleared, so an interior pixel copied whole at 32 bits ends with
    // 0 there.
    out[3] = 0;
  }
}

// Two cases: a pixel on the last usable row or column is taken unblended, while the others mix a 2
// x 2 block. A key in the pixels touched leaves the destination as it was.
void ReferenceSmooth(CSurface& expected, CSurface& source, RECT dr, RECT sr, RECT clip, int sourceType,
                     bool ontoAlpha, unsigned o) {
  const int depth = source.GetBpp(), bytes = SurfaceBytesPerPixel(depth);
  const SIZE ss = source.GetSize();
  // Usable columns and rows counted from the rectangle's corner, cut off at the image. Columns 2
  // to 12 on an image 6 wide leave 4.
  const int lastW = std::min<int>(sr.right, ss.cx) - sr.left, lastH = std::min<int>(sr.bottom, ss.cy) - sr.top;
  const uint32_t key = StretchKeyForTest(source, depth);
  auto keyed = [&](int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, PixelAt(source, x, y), bytes);
    // The comparison uses the raw pixel, so at 32 bits the fourth byte has to match as well.
    return sourceType == 1 && v == key;
  };
  ForEachStretchedPixel(expected, source, dr, sr, clip, [&](int x, int y, int ox, int oy, int fx, int fy) {
    // -1 marks an interior pixel. It cannot clash with a real column, because visited pixels lie
    // inside the source image.
    int edgeX = -1, edgeY = -1;
    // The last row is tested first, and its pixels are not blended sideways either. Past both
    // tests, ox + 1 and oy + 1 are inside the image, so the four reads below stay in range.
    if (oy + 1 >= lastH) {
      edgeX = sr.left + ox, edgeY = sr.top + lastH - 1;
    } else if (ox + 1 >= lastW) {
      edgeX = sr.left + lastW - 1, edgeY = sr.top + oy;
    }
    if (edgeX >= 0) {
      if (keyed(edgeX, edgeY)) return;
      ApplyStretchOp(expected, x, y, PixelAt(source, edgeX, edgeY), source.GetAlpha(edgeX, edgeY), sourceType,
                     ontoAlpha, o, depth);
      return;
    }
    const int l = sr.left + ox, t = sr.top + oy;
    if (keyed(l, t) || keyed(l + 1, t) || keyed(l, t + 1) || keyed(l + 1, t + 1)) return;
    int tl[3], tr[3], bl[3], br[3], c[3];
    Widen(depth, PixelAt(source, l, t), tl), Widen(depth, PixelAt(source, l + 1, t), tr);
    Widen(depth, PixelAt(source, l, t + 1), bl), Widen(depth, PixelAt(source, l + 1, t + 1), br);
    // Sideways first, then downwards. Each Mix floors, so another order could give a result one
    // lower or higher.
    for (int i = 0; i < 3; ++i) c[i] = Mix(Mix(tl[i], tr[i], fx), Mix(bl[i], br[i], fx), fy);
    uint8_t sample[4] = {};
    Pack(depth, c, sample);
    // Alpha is mixed at its full 8 bits with the same fractions as the colours. ApplyStretchOp
    // uses it just for source type 2.
    const int a = Mix(Mix(source.GetAlpha(l, t), source.GetAlpha(l + 1, t), fx),
                      Mix(source.GetAlpha(l, t + 1), source.GetAlpha(l + 1, t + 1), fx), fy);
    ApplyStretchOp(expected, x, y, sample, static_cast<unsigned>(a), sourceType, ontoAlpha, o, depth);
  });
}

class SmoothStretchTest : public ::testing::Test {
 protected:
  // Partial opacities go through the blend tables, so they are built before the first test runs.
  static void SetUpTestSuite() { EnsureBlendTables(); }
};

TEST_F(SmoothStretchTest, ColumnsBlendTheirTwoNeighboursByTheFraction) {
  // 3 -> 5 over a 24-bit row 0, 100, 200: s0, halfway, s1, halfway, s2.
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(3, 2, 24, false));
  ASSERT_TRUE(destination.Create(5, 2, 24, false));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, 0x010101u * static_cast<uint32_t>(100 * x));
  }
  // The step is (3 - 1) / (5 - 1) x 65536 = 32768. Column 3 lands at 98304, which is source column
  // 1 with fraction 32768, giving 150.
  RECT dr{0, 0, 5, 2}, sr{0, 0, 3, 2};
  destination.StretchBltSmooth(&source, &dr, &sr, &dr, 255, 0);
  const uint32_t expected[] = {0, 50, 100, 150, 200};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(destination.GetPixel(x, 0), 0x010101u * expected[x]) << x;

  // 2 -> 4 on 15 bits from 0 to 31: the last column gets 65535 / 65536 of the way, 30.
  CMemorySurface narrow, wide;
  ASSERT_TRUE(narrow.Create(2, 2, 15, false));
  ASSERT_TRUE(wide.Create(4, 2, 15, false));
  for (int y = 0; y < 2; ++y) SetRaw(narrow, 1, y, 31), SetRaw(narrow, 0, y, 0);
  RECT wr{0, 0, 4, 2}, nr{0, 0, 2, 2};
  wide.StretchBltSmooth(&narrow, &wr, &nr, &wr, 255, 0);
  // The step is 65536 / 3 floored, 21845, so column 3 lands at 65535, still in source column 0.
  // Then 248 x 65535 >> 16 = 247, and 247 >> 3 = 30.
  EXPECT_EQ(Raw(wide, 3, 0), 30u);
  EXPECT_EQ(Raw(wide, 0, 0), 0u);

  // Halfway between 0 and 255 is 127 in both directions.
  CMemorySurface ends, middle;
  ASSERT_TRUE(ends.Create(2, 2, 32, false));
  ASSERT_TRUE(middle.Create(3, 2, 32, false));
  for (int y = 0; y < 2; ++y) SetRaw(ends, 0, y, 0x000000FF), SetRaw(ends, 1, y, 0x0000FF00);
  RECT mr{0, 0, 3, 2}, er{0, 0, 2, 2};
  middle.StretchBltSmooth(&ends, &mr, &er, &mr, 255, 0);
  EXPECT_EQ(Raw(middle, 1, 0), 0x00007F7Fu);
}

TEST_F(SmoothStretchTest, AKeyedPixelSuppressesEverySampleThatTouchesIt) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(5, 5, 32, false));
  ASSERT_TRUE(destination.Create(9, 9, 32, false));
  source.FillAll(RGB(1, 2, 3));
  source.SetPixel(2, 2, 0x00FF00);
  // No key colour is set here; the test counts on a new image's key matching the green pixel
  // above.
  source.SetColorKeyEnable(true);
  destination.FillAll(0);
  RECT dr{0, 0, 9, 9}, sr{0, 0, 5, 5};
  destination.StretchBltSmooth(&source, &dr, &sr, &dr, 255, 0);
  // Destination x samples source column x / 2: columns 1 and 2 (x = 2..5) and rows 1 and 2 skip.
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      // Column 2 has fraction 0, so the keyed neighbour has no weight in it, yet it is still
      // skipped.
      const bool hole = x >= 2 && x <= 5 && y >= 2 && y <= 5;
      EXPECT_EQ(destination.GetPixel(x, y), hole ? 0u : 0x010203u) << x << "," << y;
    }
  }
}

TEST_F(SmoothStretchTest, SamplesDropTheSpareBitsAndEdgesAreWrittenWhole) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(3, 3, 32, false));
  ASSERT_TRUE(destination.Create(3, 3, 32, false));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) SetRaw(source, x, y, 0xAB000000u | static_cast<uint32_t>(x + 3 * y));
  }
  // At equal sizes the step is exactly 65536 and the fractions are 0, so colours pass unchanged
  // and just the fourth byte tells blended pixels from edge pixels.
  RECT r{0, 0, 3, 3};
  destination.StretchBltSmooth(&source, &r, &r, &r, 255, 0);
  EXPECT_EQ(Raw(destination, 0, 0), 0u) << "an interior sample's fourth byte is 0";
  EXPECT_EQ(Raw(destination, 1, 1), 4u);
  EXPECT_EQ(Raw(destination, 2, 1), 0xAB000005u) << "the last column is the pixel itself";
  EXPECT_EQ(Raw(destination, 1, 2), 0xAB000007u) << "the last row too";

  // Alpha 255 copies the sample whole (fourth byte 0); a partial alpha keeps the destination's.
  source.SetAlphaEnable(true);
  source.FillAlphaAll(255);
  // Pixel (1, 0) mixes these four, so its alpha is 100. Pixel (0, 0) touches two of them, but at
  // fraction 0 they have no weight and it keeps 255.
  source.SetAlpha(1, 0, 100), source.SetAlpha(1, 1, 100), source.SetAlpha(2, 0, 100), source.SetAlpha(2, 1, 100);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) SetRaw(destination, x, y, 0xCD000000u);
  }
  destination.StretchBltSmooth(&source, &r, &r, &r, 255, 0);
  EXPECT_EQ(Raw(destination, 0, 0) >> 24, 0u);
  EXPECT_EQ(Raw(destination, 1, 0) >> 24, 0xCDu);
}

TEST_F(SmoothStretchTest, ARectangleReachingPastTheImageNeverReadsOutsideIt) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(6, 6, 32, false));
  ASSERT_TRUE(destination.Create(16, 16, 32, false));
  FillRandom(source, 3);
  source.SetAlphaEnable(true);
  FillRandom(source, 3, true);
  // Rectangles past the right and bottom, past one side, and starting before the image. For the
  // first the step is 39321, so destination columns from 7 on fall on source column 6 or later and
  // stay 0.
  for (RECT sr : {RECT{2, 2, 12, 12}, RECT{4, 0, 9, 6}, RECT{0, 5, 6, 30}, RECT{-3, -3, 8, 8}}) {
    RECT dr{0, 0, 16, 16};
    CMemorySurface expected;
    ASSERT_TRUE(expected.Create(16, 16, 32, false));
    destination.FillAll(0);
    expected.FillAll(0);
    ReferenceSmooth(expected, source, dr, sr, dr, 2, false, 255);
    destination.StretchBltSmooth(&source, &dr, &sr, &dr, 255, 0);
    EXPECT_EQ(Snap(destination), Snap(expected)) << sr.left << "," << sr.top << "," << sr.right << "," << sr.bottom;
  }
}

TEST_F(SmoothStretchTest, UnusableImagesDrawNothing) {
  CMemorySurface odd, wide, narrow;
  ASSERT_TRUE(odd.Create(4, 4, 8, false));
  ASSERT_TRUE(wide.Create(4, 4, 32, false));
  ASSERT_TRUE(narrow.Create(8, 8, 24, false));
  FillRandom(narrow, 2);
  const Snapshot before = Snap(narrow);
  RECT dr{0, 0, 8, 8}, sr{0, 0, 4, 4};
  // Refused in turn: a source of another depth, a source of 8 bits, and a rectangle one pixel
  // wide, which has no second column to step towards.
  narrow.StretchBltSmooth(&wide, &dr, &sr, &dr, 255, 0);
  narrow.StretchBltSmooth(&odd, &dr, &sr, &dr, 255, 0);
  RECT thin{0, 0, 1, 4};
  narrow.StretchBltSmooth(&narrow, &dr, &thin, &dr, 255, 0);
  EXPECT_EQ(Snap(narrow), before);
}

// Every member on seeded images and rectangles, the 32-bit copy's two-pixel steps included.
TEST_F(SmoothStretchTest, EveryMemberMatchesItsRules) {
  // The fixed seed makes each run draw the same cases.
  std::mt19937 random(99);
  for (int depth : {15, 16, 24, 32}) {
    for (int sourceType : {0, 1, 2}) {
      for (bool ontoAlpha : {false, true}) {
        for (int opacity : {0, 100, 128, 254, 255}) {
          for (int round = 0; round < 4; ++round) {
            const uint32_t seed = static_cast<uint32_t>(random());
            CMemorySurface source, destination, expected;
            ASSERT_TRUE(source.Create(13, 9, depth, false));
            ASSERT_TRUE(destination.Create(25, 17, depth, false));
            ASSERT_TRUE(expected.Create(25, 17, depth, false));
            FillRandom(source, seed, true);
            FillRandom(destination, seed + 1, ontoAlpha);
            // Same seed as the destination, so both start equal and a difference can only come
            // from the stretch.
            FillRandom(expected, seed + 1, ontoAlpha);
            // Planted after the random fill, which would overwrite the keys.
            if (sourceType == 1) PlantKeys(source, seed);
            source.SetColorKeyEnable(sourceType == 1);
            source.SetAlphaEnable(sourceType == 2);
            destination.SetAlphaEnable(ontoAlpha);
            expected.SetAlphaEnable(ontoAlpha);
            // Gives lo to lo + span - 1. Widths and heights below therefore start at 2, the least
            // that can be stretched.
            auto r = [&](int lo, int span) { return lo + static_cast<int>(random() % span); };
            int dl = r(-6, 12), dt = r(-4, 8), sl = r(-3, 8), st = r(-2, 5);
            RECT dr{dl, dt, dl + r(2, 34), dt + r(2, 20)}, sr{sl, st, sl + r(2, 16), st + r(2, 11)};
            // The right edge runs from 14 to 27 on an image 25 wide, so the clip may also reach
            // past the destination.
            RECT clip{r(-2, 6), r(-2, 5), r(14, 14), r(9, 10)};
            ReferenceSmooth(expected, source, dr, sr, clip, sourceType, ontoAlpha, static_cast<unsigned>(opacity));
            destination.StretchBltSmooth(&source, &dr, &sr, &clip, opacity, 0);
            ASSERT_EQ(Snap(destination), Snap(expected)) << "depth " << depth << " kind " << sourceType
                                                         << (ontoAlpha ? " onto alpha" : "") << " opacity "
                                                         << opacity << " seed " << seed;
          }
        }
      }
    }
  }
}

}  // namespace
