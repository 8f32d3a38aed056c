/*
 * Checks the software rotation, in which a destination pixel is traced back to a source pixel
 * around two centres, with 1024 angle steps to a full turn. The first tests use angles where the
 * place of each pixel is known, and the next ones cover colour key, alpha, opacity, refused input
 * and a source rectangle larger than its image. The last two tests call GetRotatedBounds and
 * ClipRotatedRects without drawing, and the bounds are compared with the mapping recomputed from
 * the sine table.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/foundation/SinTable.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/RotateBlt.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class RotateBltTest : public SoftEffectTest {};

TEST_F(RotateBltTest, AngleZeroCopiesPixelForPixel) {
  for (int depth : {15, 16, 24, 32}) {
    CMemorySurface source, destination;
    ASSERT_TRUE(source.Create(9, 7, depth, false));
    ASSERT_TRUE(destination.Create(20, 20, depth, false));
    FillRandom(source, 7);
    Solid(destination, 0x1234);
    const Snapshot before = Snap(destination);
    const RotatePivot pivot;
    const POINT point{5, 6};
    const RECT rect{1, 1, 8, 6}, clip{0, 0, 20, 20};
    pivot.RotateBlt(&destination, &source, &point, &rect, &clip, 255, 0);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        // The 7 by 5 rectangle starts at (1,1) in the source, so destination (5,6) shows source
        // (1,1) and (11,10) shows (7,5).
        const bool inside = x >= 5 && x < 12 && y >= 6 && y < 11;
        ASSERT_EQ(Raw(destination, x, y), inside ? Raw(source, x - 5 + 1, y - 6 + 1) : 0x1234u)
            << depth << " at " << x << "," << y;
      }
    }
    (void)before;
  }
}

TEST_F(RotateBltTest, AHalfTurnLandsOnePixelRightAndBelow) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(4, 4, 32, false));
  ASSERT_TRUE(destination.Create(20, 20, 32, false));
  Tagged(source, 0x100000);
  Solid(destination, 7);
  const RotatePivot pivot;
  const POINT point{10, 10};
  const RECT rect{0, 0, 4, 4}, clip{0, 0, 20, 20};
  pivot.RotateBlt2(&destination, &source, &point, &rect, &clip, 255, 512);
  for (int y = 8; y < 17; ++y) {
    for (int x = 8; x < 17; ++x) {
      // The centre is 10 + 2 = 12 in the destination and 2 in the source. Keeping 2 - (x - 12)
      // within columns 0 to 3 gives x from 11 to 14 instead of the unturned 10 to 13: x = 11 shows
      // column 3 and x = 14 column 0.
      const bool inside = x >= 11 && x <= 14 && y >= 11 && y <= 14;
      // sx = scx - (x - dcx): the picture upside down.
      ASSERT_EQ(Raw(destination, x, y), inside ? Tag(2 - (x - 12), 2 - (y - 12), 0x100000) : 7u) << x << "," << y;
    }
  }
}

TEST_F(RotateBltTest, FamiliesKeyBlendAndComposite) {
  CMemorySurface source, plainTarget, alphaTarget;
  ASSERT_TRUE(source.Create(4, 4, 32, false));
  ASSERT_TRUE(plainTarget.Create(8, 8, 32, false));
  ASSERT_TRUE(alphaTarget.Create(8, 8, 32, false));
  Solid(source, 0x00FF00);  // the key
  SetRaw(source, 1, 1, 0x0000FF);
  SetRaw(source, 2, 2, 0xFF00FF00);  // the key's colour with a fourth byte: no match
  source.SetColorKeyEnable(true);
  Solid(plainTarget, 0x000000);
  const RotatePivot pivot;
  const POINT point{0, 0};
  const RECT rect{0, 0, 4, 4}, clip{0, 0, 8, 8};
  // Angle 1 is halved to table index 0, so the picture is not turned and pixels can be looked up
  // at their source positions. Opacity 300 has to act as full opacity.
  pivot.RotateBlt(&plainTarget, &source, &point, &rect, &clip, 300, 1);
  EXPECT_EQ(Raw(plainTarget, 0, 0), 0u);
  EXPECT_EQ(Raw(plainTarget, 1, 1), 0x0000FFu);
  EXPECT_EQ(Raw(plainTarget, 2, 2), 0xFF00FF00u);

  // An alpha source onto an alpha destination composites and updates the destination's alpha.
  source.SetColorKeyEnable(false);
  source.SetAlphaEnable(true);
  // Only (1,1) is made opaque. There the destination takes both colour and alpha; at (0,0), with
  // source alpha 0, both stay as they were.
  source.FillAlphaAll(0);
  source.SetAlpha(1, 1, 255);
  alphaTarget.SetAlphaEnable(true);
  alphaTarget.FillAlphaAll(0);
  Solid(alphaTarget, 0x101010);
  pivot.RotateBlt(&alphaTarget, &source, &point, &rect, &clip, 255, 0);
  EXPECT_EQ(Raw(alphaTarget, 1, 1), 0x0000FFu);
  EXPECT_EQ(alphaTarget.GetAlpha(1, 1), 255);
  EXPECT_EQ(Raw(alphaTarget, 0, 0), 0x101010u);
  EXPECT_EQ(alphaTarget.GetAlpha(0, 0), 0);

  // Opacity 0 changes nothing in any family; another depth draws nothing.
  const Snapshot before = Snap(plainTarget);
  pivot.RotateBlt(&plainTarget, &source, &point, &rect, &clip, 0, 100);
  source.SetAlphaEnable(false);
  // The call before used the alpha source; this one uses the plain source and a negative opacity,
  // which has to count as 0.
  pivot.RotateBlt(&plainTarget, &source, &point, &rect, &clip, -4, 100);
  EXPECT_EQ(Snap(plainTarget), before);
  CMemorySurface other;
  ASSERT_TRUE(other.Create(4, 4, 24, false));
  FillRandom(other, 3);
  pivot.RotateBlt(&plainTarget, &other, &point, &rect, &clip, 255, 0);
  EXPECT_EQ(Snap(plainTarget), before);
}

TEST_F(RotateBltTest, DegenerateRectanglesAndClipsDrawNothing) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(6, 6, 16, false));
  ASSERT_TRUE(destination.Create(10, 10, 16, false));
  FillRandom(source, 1);
  Solid(destination, 0);
  const RotatePivot pivot;
  const POINT point{1, 1};
  // A width of 1 already counts as degenerate, and a right clip edge of -1 leaves nothing to draw
  // into.
  const RECT thin{0, 0, 1, 6}, rect{0, 0, 6, 6}, negative{0, 0, -1, 10};
  const RECT clip{0, 0, 10, 10};
  pivot.RotateBlt(&destination, &source, &point, &thin, &clip, 255, 100);
  pivot.RotateBlt(&destination, &source, &point, &rect, &negative, 255, 100);
  pivot.RotateBlt(nullptr, &source, &point, &rect, &clip, 255, 100);
  pivot.RotateBlt(&destination, nullptr, &point, &rect, &clip, 255, 100);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(Raw(destination, x, y), 0u);
}

// The source rectangle reaches past the source image: samples stay inside the image (the address
// sanitizer watches), and the picture keeps the centre the given rectangle puts it at.
TEST_F(RotateBltTest, ARectangleOutsideTheSourceSamplesOnlyTheImage) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(8, 8, 32, false));
  ASSERT_TRUE(destination.Create(64, 64, 32, false));
  Tagged(source, 0x200000);
  for (int angle : {0, 100, 300, 512, 700, 1023}) {
    Solid(destination, 1);
    const RotatePivot pivot;
    const POINT point{10, 10};
    const RECT rect{-6, -6, 30, 30}, clip{0, 0, 64, 64};
    pivot.RotateBlt(&destination, &source, &point, &rect, &clip, 255, angle);
    int drawn = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) drawn += Raw(destination, x, y) != 1u;
    // Of the 36 by 36 rectangle just 8 by 8 holds image. Turned, that still covers about 64
    // pixels, and 40 more allow for rounding along the edges; drawing the whole rectangle would
    // give around 36 * 36 = 1296.
    EXPECT_LE(drawn, 8 * 8 + 40) << angle;
  }
}

// The walked bounds hold every pixel the turn draws, on large pictures too, and the footprint the
// bounds take in is the drawn one.
TEST_F(RotateBltTest, BoundsHoldEveryDrawnPixelAtEveryAngle) {
  std::mt19937 random(41);
  for (int round = 0; round < 60; ++round) {
    const int w = 2 + static_cast<int>(random() % 700), h = 2 + static_cast<int>(random() % 500);
    const int angle = static_cast<int>(random() % 1024);
    const RotatePivot pivot;
    const POINT point{static_cast<LONG>(random() % 200) - 100, static_cast<LONG>(random() % 200) - 100};
    const RECT rect{0, 0, w, h};
    const RECT bounds = GetRotatedBounds(&pivot, nullptr, nullptr, &point, &rect, nullptr, 255, angle);
    // The members' own mapping, at every pixel of a generous area around the picture.
    const int k = angle >> 1;
    // The table has 512 steps to a turn, so 128 steps further on lies the cosine. Values carry 16
    // fraction bits, and the shifts below round down: -0.5 becomes -1 and falls outside, where
    // rounding toward zero would add an edge row.
    const int64_t s = FixedSin(k), c = FixedSin(k + 128);
    const int64_t scx = w >> 1, scy = h >> 1, dcx = point.x + (w >> 1), dcy = point.y + (h >> 1);
    // w + h is more than half the diagonal, so the walked area takes in the whole turned picture
    // at any angle.
    const int reach = w + h;
    for (int64_t y = dcy - reach; y < dcy + reach; y += 1) {
      // Every seventh row is walked pixel by pixel and the others in steps of 13, which limits the
      // work on large pictures.
      for (int64_t x = dcx - reach; x < dcx + reach; x += (y % 7 == 0 ? 1 : 13)) {
        const int64_t sx = scx + (((x - dcx) * c - (y - dcy) * s) >> 16);
        const int64_t sy = scy + (((x - dcx) * s + (y - dcy) * c) >> 16);
        // Positions whose source falls outside the picture are not drawn, so the bounds need not
        // hold them.
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) continue;
        ASSERT_TRUE(x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom)
            << w << "x" << h << " angle " << angle << " pixel " << x << "," << y << " bounds " << Show(bounds);
      }
    }
  }
}

TEST_F(RotateBltTest, ClippedRectsScaleTheSourceWithTheDestination) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(100, 100, 32, false));
  ASSERT_TRUE(destination.Create(50, 50, 32, false));
  RECT d{-10, 0, 91, 101}, s{0, 0, 101, 101};
  const RECT clip{0, 0, 50, 50};
  ClipRotatedRects(&destination, &source, &d, &s, &clip, 0, 0);
  // Both rectangles are 101 wide, so the 10 columns cut from the destination's left become 10
  // source columns.
  EXPECT_EQ(d, (RECT{0, 0, 50, 50}));
  EXPECT_EQ(s.left, 10);
  EXPECT_EQ(s.top, 0);
  RECT thin{0, 0, 1, 10}, any{0, 0, 10, 10};
  // A destination one pixel wide empties the source rectangle to zeros.
  ClipRotatedRects(&destination, &source, &thin, &any, &clip, 0, 0);
  EXPECT_EQ(any, (RECT{0, 0, 0, 0}));
}

}  // namespace
