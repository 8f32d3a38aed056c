/*
 * Checks stretched drawing from one surface to another, first on tiny pictures with results worked
 * out by hand, then on seeded random cases against a per-pixel reference. Tests call DrawStretched
 * for plain rectangles and StretchBltNearest where they supply their own clip. The hand-made cases
 * mostly rely on a destination cleared to 0 beforehand, so that skipped pixels can be told from
 * drawn ones. The random test instead starts two identical destinations, draws one with the real
 * code and the other by the rules, and compares them whole.
 */
#include "engine/software/NearestStretch.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/software/tests/StretchReference.h"

using namespace cpuimage_test;

namespace {

class NearestStretchTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the tables are in place for every draw below.
  static void SetUpTestSuite() { EnsureBlendTables(); }

  // A 32-bit source whose pixel (x, y) is x + 1 + 0x100 y.
  static void Counting(CMemorySurface& image, int width, int height) {
    // ASSERT_TRUE needs a void function and leaves only this helper when it fails, not the calling
    // test.
    ASSERT_TRUE(image.Create(width, height, 32, false));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) SetRaw(image, x, y, static_cast<uint32_t>(x + 1 + 0x100 * y));
    }
  }

  // The source columns row 0 of the destination shows (0 where nothing was drawn), counted from 0.
  static std::vector<int> Columns(CMemorySurface& destination) {
    std::vector<int> columns;
    // Only the low byte is read, so sources must stay below 256 columns. Subtracting 1 turns an
    // untouched 0 into -1, provided the destination was cleared first.
    for (int x = 0; x < destination.GetSize().cx; ++x) columns.push_back(static_cast<int>(Raw(destination, x, 0) & 0xFF) - 1);
    return columns;
  }
};

TEST_F(NearestStretchTest, ColumnsSampleFromTheFirstToNearlyTheLast) {
  struct Case {
    int from, to;
    std::vector<int> columns;
  } cases[] = {{3, 4, {0, 0, 1, 1}}, {10, 3, {0, 4, 9}}, {5, 5, {0, 1, 2, 3, 4}}, {2, 5, {0, 0, 0, 0, 1}}};
  for (const Case& c : cases) {
    CMemorySurface source, destination;
    Counting(source, c.from, 2);
    ASSERT_TRUE(destination.Create(c.to, 2, 32, false));
    destination.FillAll(0);
    destination.DrawStretched(&source, 0, 0, c.to, 2, 0, 0, c.from, 2, 255);
    EXPECT_EQ(Columns(destination), c.columns) << c.from << " -> " << c.to;
    EXPECT_EQ(Raw(destination, 0, 1), 0x101u) << "the last row samples the last source row";
  }
}

TEST_F(NearestStretchTest, ClippingCutsThePictureWithoutSqueezingIt) {
  CMemorySurface source, whole, cut;
  Counting(source, 3, 2);
  ASSERT_TRUE(whole.Create(8, 2, 32, false));
  ASSERT_TRUE(cut.Create(6, 2, 32, false));
  whole.FillAll(0);
  cut.FillAll(0);
  whole.DrawStretched(&source, 0, 0, 8, 2, 0, 0, 3, 2, 255);
  // The same 8-wide rectangle moved 2 to the left. The step must still come from the full width of
  // 8; taking it from the 6 visible columns would squeeze the picture. The result therefore equals
  // the whole picture from column 2 on.
  cut.DrawStretched(&source, -2, 0, 6, 2, 0, 0, 3, 2, 255);
  std::vector<int> all = Columns(whole), visible = Columns(cut);
  EXPECT_EQ(visible, std::vector<int>(all.begin() + 2, all.end()));

  // A source rectangle past the source's right edge: the columns that would sample outside go.
  CMemorySurface past;
  ASSERT_TRUE(past.Create(6, 2, 32, false));
  past.FillAll(0);
  // Source and destination are both 6 wide, so the step is 1, but the image has only 3 columns.
  // Columns 3 to 5 would read past it and stay undrawn, which Columns reports as -1.
  RECT dr{0, 0, 6, 2}, sr{0, 0, 6, 2}, clip{0, 0, 6, 2};
  past.StretchBltNearest(&source, &dr, &sr, &clip, 255, 0);
  EXPECT_EQ(Columns(past), (std::vector<int>{0, 1, 2, -1, -1, -1}));
}

TEST_F(NearestStretchTest, OpacityAndAlphaCombineBySubtraction) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(2, 2, 32, false));
  ASSERT_TRUE(destination.Create(3, 3, 32, false));
  source.FillAll(RGB(255, 255, 255));
  destination.FillAll(0);
  destination.DrawStretched(&source, 0, 0, 3, 3, 0, 0, 2, 2, 0);
  EXPECT_EQ(destination.GetPixel(1, 1), 0u) << "opacity 0 on a plain source changes nothing";
  source.SetAlphaEnable(true);
  source.FillAlphaAll(127);
  source.SetAlpha(1, 1, 255);
  // The level is alpha - (255 - opacity), stopping at 0. Here 127 - 127 gives 0 and 255 - 127
  // gives 128, so white over black becomes 0x80. Multiplying the two instead would leave alpha 127
  // faintly visible.
  destination.DrawStretched(&source, 0, 0, 3, 3, 0, 0, 2, 2, 128);
  EXPECT_EQ(destination.GetPixel(0, 0), 0u) << "alpha 127 vanishes at opacity 128";
  // Going from 2 to 3 the step is one half, so only the last row and column reach source pixel (1,
  // 1), the one with alpha 255.
  EXPECT_EQ(destination.GetPixel(2, 2), 0x808080u) << "alpha 255 draws at level 128";
  destination.FillAll(0);
  destination.DrawStretched(&source, 0, 0, 3, 3, 0, 0, 2, 2, 0);
  EXPECT_EQ(destination.GetPixel(2, 2), 0u);
}

TEST_F(NearestStretchTest, AKeyMatchesWholePixels) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(2, 2, 32, false));
  ASSERT_TRUE(destination.Create(3, 3, 32, false));
  // Both pixels of this row are the default green key in their low three bytes and differ only in
  // the fourth.
  SetRaw(source, 0, 0, 0x0000FF00);
  SetRaw(source, 1, 0, 0xFF00FF00);
  SetRaw(source, 0, 1, 0x00123456);
  SetRaw(source, 1, 1, 0x00123456);
  source.SetColorKeyEnable(true);
  destination.FillAll(0);
  destination.DrawStretched(&source, 0, 0, 3, 3, 0, 0, 2, 2, 255);
  EXPECT_EQ(Raw(destination, 0, 0), 0u);
  EXPECT_EQ(Raw(destination, 2, 0), 0xFF00FF00u) << "a fourth byte never matches";
}

TEST_F(NearestStretchTest, UnusableImagesDrawNothing) {
  CMemorySurface odd, wide, narrow;
  ASSERT_TRUE(odd.Create(4, 4, 8, false));
  ASSERT_TRUE(wide.Create(4, 4, 32, false));
  ASSERT_TRUE(narrow.Create(8, 8, 16, false));
  // Random contents make any stray write show up in the snapshot.
  FillRandom(wide, 1);
  FillRandom(narrow, 2);
  const Snapshot before = Snap(narrow);
  // A 32-bit source is not converted for a 16-bit destination; the call leaves it alone.
  narrow.DrawStretched(&wide, 0, 0, 8, 8, 0, 0, 4, 4, 255);
  narrow.DrawStretched(&odd, 0, 0, 8, 8, 0, 0, 4, 4, 255);
  narrow.DrawStretched(&wide, 0, 0, 8, 8, 0, 0, 1, 4, 255);
  EXPECT_EQ(Snap(narrow), before);
}

// Every member on seeded images and rectangles (hanging off either image, cut by the clip).
TEST_F(NearestStretchTest, EveryMemberMatchesItsRules) {
  // The fixed seed makes each run draw the same 480 cases, so a failure can be repeated.
  std::mt19937 random(77);
  for (int depth : {15, 16, 24, 32}) {
    for (int sourceType : {0, 1, 2}) {
      for (bool ontoAlpha : {false, true}) {
        for (int opacity : {0, 100, 128, 254, 255}) {
          for (int round = 0; round < 4; ++round) {
            const uint32_t seed = static_cast<uint32_t>(random());
            CMemorySurface source, destination, expected;
            ASSERT_TRUE(source.Create(13, 9, depth, false));
            ASSERT_TRUE(destination.Create(21, 17, depth, false));
            ASSERT_TRUE(expected.Create(21, 17, depth, false));
            FillRandom(source, seed, true);
            // The same seed goes to both destinations, so any later difference comes from drawing
            // alone.
            FillRandom(destination, seed + 1, ontoAlpha);
            FillRandom(expected, seed + 1, ontoAlpha);
            // Random pixels would hardly ever equal the key, so some are planted to exercise the
            // skip.
            if (sourceType == 1) PlantKeys(source, seed);
            source.SetColorKeyEnable(sourceType == 1);
            source.SetAlphaEnable(sourceType == 2);
            destination.SetAlphaEnable(ontoAlpha);
            expected.SetAlphaEnable(ontoAlpha);
            // Gives lo up to lo + span - 1. Rectangles are thus at least 2 in each direction, and
            // their left can lie at -6 to 5.
            auto r = [&](int lo, int span) { return lo + static_cast<int>(random() % span); };
            int dl = r(-6, 12), dt = r(-4, 8), sl = r(-3, 8), st = r(-2, 5);
            RECT dr{dl, dt, dl + r(2, 30), dt + r(2, 20)}, sr{sl, st, sl + r(2, 16), st + r(2, 11)};
            // The clip may itself reach outside the 21 by 17 destination, with a left from -2 and
            // a right up to 23, so the code has to cut to the image too.
            RECT clip{r(-2, 6), r(-2, 5), r(12, 12), r(9, 10)};

            const unsigned o = static_cast<unsigned>(opacity);
            const uint32_t key = StretchKeyForTest(source, depth);
            ForEachStretchedPixel(expected, source, dr, sr, clip, [&](int x, int y, int ox, int oy, int, int) {
              const int sx = sr.left + ox, sy = sr.top + oy;
              const uint8_t* pixel = PixelAt(source, sx, sy);
              // Zeroed first because fewer than 4 bytes are copied at the lower depths; leftover
              // high bytes would spoil the comparison with the key.
              uint32_t v = 0;
              std::memcpy(&v, pixel, SurfaceBytesPerPixel(depth));
              // Leaves the lambda for this pixel only; the walk goes on with the next one.
              if (sourceType == 1 && v == key) return;
              ApplyStretchOp(expected, x, y, pixel, source.GetAlpha(sx, sy), sourceType, ontoAlpha, o, depth);
            });
            destination.StretchBltNearest(&source, &dr, &sr, &clip, opacity, 0);
            // Comparing whole snapshots also catches pixels written outside the clip.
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
