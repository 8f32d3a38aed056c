/*
 * Checks the mosaic and the three scatter effects: which source pixel a destination pixel may come
 * from, which sources are refused, and how far a scatter may reach. Position tags let a test read
 * a pixel's origin from its value, and a held clock makes two scatters comparable. The clip test
 * goes through the members of a recording surface, to see the notified rectangle as well, while
 * the others call the free functions. Destinations are filled with 0 beforehand to tell unwritten
 * pixels apart.
 */
#include <gtest/gtest.h>

#include "engine/software_effects/MosaicBlt.h"
#include "engine/software_effects/ScatterBlt.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class MosaicScatterTest : public SoftEffectTest {};

TEST_F(MosaicScatterTest, CellsTakeTheirTopLeftPixelFromAGridHalfACellBeforeThePoint) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(20, 20, 32, false));
  ASSERT_TRUE(destination.Create(24, 24, 32, false));
  Tagged(source, 0x1000);
  Solid(destination, 0);
  const POINT point{2, 3};
  const RECT rect{0, 0, 20, 20}, clip{0, 0, 24, 24};
  MosaicBlt(&destination, &source, &point, &rect, &clip, 255, 8);
  // Bands of rows 0-3, 4-11, 12-19 and cells of columns 0-3, 4-11, 12-19.
  auto start = [](int i) { return i < 4 ? 0 : i < 12 ? 4 : 12; };
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(Raw(destination, 2 + x, 3 + y), Tag(start(x), start(y), 0x1000)) << x << "," << y;
  EXPECT_EQ(Raw(destination, 1, 3), 0u);
}

TEST_F(MosaicScatterTest, ShortSourcesTakeEveryRowFromTheFirstAndCellOneCopies) {
  for (int depth : {15, 16, 24, 32}) {
    CMemorySurface source, destination;
    ASSERT_TRUE(source.Create(10, 6, depth, false));
    ASSERT_TRUE(destination.Create(10, 6, depth, false));
    FillRandom(source, 3);
    Solid(destination, 0);
    const POINT zero{0, 0};
    const RECT rect{0, 0, 10, 6};
    MosaicBlt(&destination, &source, &zero, &rect, &rect, 255, 8);
    // The 6 rows are fewer than the cell size of 8, and rows 4 and 5 then repeat row 0 instead of
    // starting a second band as in the test above. Columns still follow the grid.
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(Raw(destination, x, y), Raw(source, x < 4 ? 0 : 4, 0)) << depth;
    MosaicBlt(&destination, &source, &zero, &rect, &rect, 255, 1);
    EXPECT_EQ(Snap(destination), Snap(source)) << depth;
  }
}

TEST_F(MosaicScatterTest, MosaicRefusesKeyedSourcesOtherDepthsAndZeroOpacity) {
  CMemorySurface source, destination, other;
  ASSERT_TRUE(source.Create(8, 8, 16, false));
  ASSERT_TRUE(destination.Create(8, 8, 16, false));
  // Depths 15 and 16 both use two bytes a pixel and still count as different.
  ASSERT_TRUE(other.Create(8, 8, 15, false));
  FillRandom(source, 1);
  FillRandom(other, 2);
  Solid(destination, 0);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 8, 8};
  MosaicBlt(&destination, &other, &zero, &rect, &rect, 255, 3);
  MosaicBlt(&destination, &source, &zero, &rect, &rect, 0, 3);
  source.SetColorKeyEnable(true);
  MosaicBlt(&destination, &source, &zero, &rect, &rect, 255, 3);
  // The horizontal scatter refuses a keyed source as the mosaic does; ScatterBltByKind, in the
  // last test, accepts one and skips its key pixels.
  ScatterHorizontalBltByDepth(&destination, &source, &zero, &rect, &rect, 255, 3);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Raw(destination, x, y), 0u);
}

TEST_F(MosaicScatterTest, SpreadOneMovesPixelsByOneAtMost) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(12, 3, 32, false));
  ASSERT_TRUE(destination.Create(12, 3, 32, false));
  Tagged(source, 0x5000);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 12, 3};
  Solid(destination, 0);
  // Pairs: every step writes the pixels one left and one right of its source pixel.
  ScatterHorizontalBltByDepth(&destination, &source, &zero, &rect, &rect, 255, 1);
  // Column 0 has just column 1 to take from, and column 11 just column 10.
  for (int x = 0; x < 12; ++x) {
    const uint32_t v = Raw(destination, x, 1);
    EXPECT_TRUE(v == Tag(x - 1, 1, 0x5000) || v == Tag(x + 1, 1, 0x5000)) << x;
  }
  for (auto scatter : {ScatterBltByKind, ScatterVerticalBltByKind}) {
    Solid(destination, 0);
    scatter(&destination, &source, &zero, &rect, &rect, 255, 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint32_t v = Raw(destination, x, y);
        bool near = false;
        // Accepts the pixel itself and its four direct neighbours; a diagonal move, with dx and dy
        // both non-zero, fails.
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) near |= v == Tag(x + dx, y + dy, 0x5000) && (dx == 0 || dy == 0);
        EXPECT_TRUE(near) << x << "," << y;
      }
  }
}

TEST_F(MosaicScatterTest, ScattersRepeatWithinOneMillisecondAndKeepToTheClip) {
  CMemorySurface source;
  CRecordingSurface first, second;
  ASSERT_TRUE(source.Create(40, 30, 24, false));
  ASSERT_TRUE(first.Create(60, 50, 24, false));
  ASSERT_TRUE(second.Create(60, 50, 24, false));
  FillRandom(source, 8);
  const POINT point{10, 10};
  // The picture covers columns 10 to 49 and rows 10 to 39. The clip leaves 5 columns free to its
  // left and 5 rows below it, where scattered pixels can show up outside the plain copy's area.
  const RECT rect{0, 0, 40, 30}, clip{5, 5, 45, 45};
  for (int mode = 0; mode < 3; ++mode) {
    Solid(first, 0);
    Solid(second, 0);
    // Cleared after the fills, so that Kinds sees the notes of a single scatter although the
    // surface serves three modes.
    first.notes.clear();
    {
      StillClock clock(77);
      for (CRecordingSurface* d : {&first, &second}) {
        if (mode == 0) d->ScatterHorizontalBlt(&source, &point, &rect, &clip, 255, 12);
        if (mode == 1) d->ScatterBlt(&source, &point, &rect, &clip, 255, 12);
        if (mode == 2) d->ScatterVerticalBlt(&source, &point, &rect, &clip, 255, 12);
      }
    }
    EXPECT_EQ(Snap(first), Snap(second)) << mode;
    // Every change lies in the clip rectangle and in the notified rectangle, which reaches past
    // the plain copy's {10, 10, 45, 40} on the scatter axis.
    ASSERT_EQ(first.Kinds(), "b");
    const RECT notified = first.notes[0].rect;
    bool beyond = false;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        if (Raw(first, x, y) == 0u) continue;
        ASSERT_TRUE(x >= 5 && x < 45 && y >= 5 && y < 45) << mode << " " << x << "," << y;
        ASSERT_TRUE(x >= notified.left && x < notified.right && y >= notified.top && y < notified.bottom)
            << mode << " " << x << "," << y << " " << Show(notified);
        beyond |= x < 10 || y >= 40;
      }
    EXPECT_TRUE(beyond) << mode;
  }
}

TEST_F(MosaicScatterTest, KeyedAndAlphaRunsSkipTheirPixels) {
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(16, 4, 15, false));
  ASSERT_TRUE(destination.Create(16, 4, 15, false));
  Solid(source, 0x03E0 | 0x8000);  // pure green with bit 15 set: the key at full opacity only
  source.SetColorKeyEnable(true);
  Solid(destination, 0);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 16, 4};
  ScatterBltByKind(&destination, &source, &zero, &rect, &rect, 255, 4);
  for (int x = 0; x < 16; ++x) ASSERT_EQ(Raw(destination, x, 1), 0u);
  // One step below full opacity the pixels with bit 15 set no longer match the key, so they are
  // drawn. The destination still holds 0 from the skipped draw before.
  ScatterBltByKind(&destination, &source, &zero, &rect, &rect, 254, 4);
  EXPECT_NE(Raw(destination, 8, 1), 0u);

  source.SetColorKeyEnable(false);
  source.SetAlphaEnable(true);
  // Alpha 254 is one below the maximum, yet the vertical scatter is expected to leave such pixels
  // out rather than blend them.
  source.FillAlphaAll(254);
  Solid(destination, 0);
  ScatterVerticalBltByKind(&destination, &source, &zero, &rect, &rect, 255, 4);
  for (int x = 0; x < 16; ++x) ASSERT_EQ(Raw(destination, x, 1), 0u);
}

}  // namespace
