/*
 * Checks the dither, spiral and random dissolves in two forms: a Dissolve draws one source over
 * what the destination holds, a Transition chooses between an old and a new image at each pixel.
 * The tests fill local surfaces with position tags or seeded noise, draw, and compare with a
 * result worked out here. Dither and spiral are judged by a repeating 4 by 4 cell pattern, while
 * the random form is replayed with a generator seeded like the held clock.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/foundation/RandomMT.h"
#include "engine/software_effects/DissolveBlt.h"
#include "engine/software_effects/DissolveTransition.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

using Cells = std::set<std::pair<int, int>>;  // (row, column)
using Dissolve = void (*)(CSurface*, CSurface*, const POINT*, const RECT*, const RECT*, int, int);
using Transition = void (*)(CSurface*, CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const SIZE*,
                            const RECT*, int);

Cells All() {
  Cells all;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) all.insert({r, c});
  return all;
}

// The dither rows fit a pair of cells opening at 64 and another every 128 after it, up to 64 + 7 *
// 128 = 960. The spiral rows fit one cell at 32 and another every 64, up to 32 + 15 * 64 = 992.
// Rows 959 and 991 sit one below the last step and store the full set, from which the test removes
// the cells still closed.
struct PatternRow {
  bool spiral;
  int progress;
  Cells on;
} const kPatternRows[] = {
    {false, 0, {}},
    {false, 63, {}},
    {false, 64, {{0, 2}, {2, 0}}},
    {false, 192, {{0, 2}, {2, 0}, {0, 0}, {2, 2}}},
    {false, 959, All()},
    {true, 31, {}},
    {true, 32, {{0, 0}}},
    {true, 96, {{0, 0}, {0, 1}}},
    {true, 991, All()},
};

class DissolveTest : public SoftEffectTest {};

TEST_F(DissolveTest, PatternsLetThroughTheCellsOfTheProgress) {
  for (const PatternRow& row : kPatternRows) {
    Cells on = row.on;
    if (row.progress == 959) on.erase({1, 2}), on.erase({3, 0});
    if (row.progress == 991) on.erase({2, 1});
    for (int depth : {15, 16, 24, 32}) {
      CMemorySurface source, destination, oldImage;
      ASSERT_TRUE(source.Create(8, 8, depth, false));
      ASSERT_TRUE(destination.Create(8, 8, depth, false));
      ASSERT_TRUE(oldImage.Create(8, 8, depth, false));
      // Different bases make a pixel taken from the wrong image show up as a wrong value.
      Tagged(source, 0x100);
      Tagged(oldImage, 0x2000);
      Solid(destination, 0);
      const POINT zero{0, 0};
      const RECT rect{0, 0, 8, 8};
      const SIZE size{8, 8};
      (row.spiral ? SpiralDissolveBlt : DitherDissolveBlt)(&destination, &source, &zero, &rect, &rect, 255,
                                                           row.progress);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(Raw(destination, x, y), on.count({y % 4, x % 4}) ? Tag(x, y, 0x100) : 0u)
              << depth << " progress " << row.progress << " at " << x << "," << y;
      // The three-image form shows the new image exactly there, the old one elsewhere.
      (row.spiral ? SpiralTransitionBlt : DitherTransitionBlt)(&destination, &oldImage, &source, &zero, &zero, &zero,
                                                               &size, &rect, row.progress);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(Raw(destination, x, y), on.count({y % 4, x % 4}) ? Tag(x, y, 0x100) : Tag(x, y, 0x2000))
              << depth << " progress " << row.progress << " at " << x << "," << y;
    }
  }
}

TEST_F(DissolveTest, EveryPatternIsCompleteFromItsLastStepAnd1023CountsAs1024) {
  struct Row {
    Dissolve two;
    Transition three;
    int full;
  } rows[] = {{DitherDissolveBlt, DitherTransitionBlt, 960},
              {SpiralDissolveBlt, SpiralTransitionBlt, 992},
              {RandomDissolveBlt, RandomTransitionBlt, 1023}};
  for (const Row& r : rows) {
    // The last step, the end of the range and a value far past it must all give the full image.
    // For the random form 1023 is enough, because a block passes when its draw from 0 to 1023 is
    // at most the progress.
    for (int progress : {r.full, 1024, 4000}) {
      CMemorySurface source, destination, oldImage;
      ASSERT_TRUE(source.Create(9, 7, 24, false));
      ASSERT_TRUE(destination.Create(9, 7, 24, false));
      ASSERT_TRUE(oldImage.Create(9, 7, 24, false));
      FillRandom(source, 5);
      FillRandom(oldImage, 6);
      const POINT zero{0, 0};
      const RECT rect{0, 0, 9, 7};
      const SIZE size{9, 7};
      r.two(&destination, &source, &zero, &rect, &rect, 255, progress);
      EXPECT_EQ(Snap(destination), Snap(source)) << progress;
      // Without this the transition could pass on pixels the dissolve left behind.
      Solid(destination, 0);
      r.three(&destination, &oldImage, &source, &zero, &zero, &zero, &size, &rect, progress);
      EXPECT_EQ(Snap(destination), Snap(source)) << progress;
    }
  }
}

TEST_F(DissolveTest, ClippingNeverShiftsThePattern) {
  CMemorySurface source, whole, clipped;
  ASSERT_TRUE(source.Create(13, 11, 16, false));
  ASSERT_TRUE(whole.Create(20, 20, 16, false));
  ASSERT_TRUE(clipped.Create(20, 20, 16, false));
  FillRandom(source, 9);
  Solid(whole, 0);
  Solid(clipped, 0);
  const POINT point{2, 3};
  const RECT rect{0, 0, 13, 11}, all{0, 0, 20, 20}, clip{5, 6, 12, 20};
  // The unclipped draw is the reference for the clipped one, whose clip starts 3 columns and 3
  // rows inside the picture placed at (2,3).
  DitherDissolveBlt(&whole, &source, &point, &rect, &all, 200, 448);
  DitherDissolveBlt(&clipped, &source, &point, &rect, &clip, 200, 448);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // y needs no upper bound: the clip reaches the surface's end at 20, and below the picture,
      // from row 14 on, both surfaces still hold 0.
      const bool inside = x >= 5 && x < 12 && y >= 6;
      ASSERT_EQ(Raw(clipped, x, y), inside ? Raw(whole, x, y) : 0u) << x << "," << y;
    }
}

TEST_F(DissolveTest, RandomBlocksRepeatWithinOneMillisecondAndCoverOddEdges) {
  CMemorySurface source, first, second;
  ASSERT_TRUE(source.Create(7, 5, 32, false));
  ASSERT_TRUE(first.Create(7, 5, 32, false));
  ASSERT_TRUE(second.Create(7, 5, 32, false));
  Tagged(source, 0x300);
  Solid(first, 0);
  Solid(second, 0);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 7, 5};
  {
    // Both calls have to run while the clock is held, since the generator is seeded with the
    // millisecond; the replay below starts from the same 1234.
    StillClock clock(1234);
    RandomDissolveBlt(&first, &source, &zero, &rect, &rect, 255, 500);
    RandomDissolveBlt(&second, &source, &zero, &rect, &rect, 255, 500);
  }
  EXPECT_EQ(Snap(first), Snap(second));
  // The blocks as the generator drew them: 2x2, the odd column 1x2, the odd row 2x1, the corner.
  CRandomMT random(1234);
  Solid(second, 0);
  ForEachDissolveBlock(7, 5, [&](int x, int y, int w, int h) {
    // One draw per block, in visiting order, keeps the replay in step; an extra or missing draw
    // would shift the results of the blocks after it.
    const bool through = random.NextBelow(1024) <= 500;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) SetRaw(second, i, j, through ? Tag(i, j, 0x300) : 0u);
  });
  EXPECT_EQ(Snap(first), Snap(second));
  int blocks = 0;
  ForEachDissolveBlock(7, 5, [&](int, int, int, int) { ++blocks; });
  EXPECT_EQ(blocks, 3 * 2 + 2 + 3 + 1);
}

TEST_F(DissolveTest, UnplainSourcesOtherDepthsAndZeroOpacityDrawNothing) {
  CMemorySurface source, destination, wrongDepth;
  ASSERT_TRUE(source.Create(8, 8, 32, false));
  ASSERT_TRUE(destination.Create(8, 8, 32, false));
  ASSERT_TRUE(wrongDepth.Create(8, 8, 24, false));
  FillRandom(source, 1);
  FillRandom(wrongDepth, 2);
  Solid(destination, 0);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 8, 8};
  const SIZE size{8, 8};
  for (Dissolve d : {DitherDissolveBlt, SpiralDissolveBlt, RandomDissolveBlt}) {
    // Progress 1024 would show the whole source, so an untouched destination can come only from a
    // refusal. The key is switched off again after its call so that the next function's first two
    // calls each test a single reason.
    d(&destination, &source, &zero, &rect, &rect, 0, 1024);
    d(&destination, &wrongDepth, &zero, &rect, &rect, 255, 1024);
    source.SetColorKeyEnable(true);
    d(&destination, &source, &zero, &rect, &rect, 255, 1024);
    source.SetColorKeyEnable(false);
  }
  for (Transition t : {DitherTransitionBlt, SpiralTransitionBlt, RandomTransitionBlt}) {
    t(&destination, &source, &wrongDepth, &zero, &zero, &zero, &size, &rect, 1024);
    source.SetColorKeyEnable(true);
    t(&destination, &source, &source, &zero, &zero, &zero, &size, &rect, 1024);
    source.SetColorKeyEnable(false);
  }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(Raw(destination, x, y), 0u);
}

}  // namespace
