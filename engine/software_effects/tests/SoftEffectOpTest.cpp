/*
 * Checks the effect entry points of a surface: which pixels a mode writes, which change
 * notifications go out and which rectangles the bounds queries return. Each test starts from a
 * tagged 20 x 40 source and a black 64 x 64 destination that records its notifications. A tag
 * encodes the source position, so one raw read tells which source pixel arrived, while 0 means
 * that nothing was drawn. Notes pile up over the calls of a test until it clears them, so the
 * checks on Kinds depend on the order of calls.
 */
#include <gtest/gtest.h>

#include "engine/software/CopyBlt.h"
#include "engine/software_effects/SoftEffectOp.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class SoftEffectOpTest : public SoftEffectTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(source.Create(20, 40, 32, false));
    ASSERT_TRUE(destination.Create(64, 64, 32, false));
    Tagged(source, 0x10000);
    Solid(destination, 0);
  }
  CMemorySurface source;
  CRecordingSurface destination;
};

TEST_F(SoftEffectOpTest, BlindsShowTheFirstRowsOfEveryBandAndNotifyEachBandAndTheWhole) {
  destination.Effect(5, &source, 0, 0, 255, 0);
  EXPECT_EQ(destination.Kinds(), "bbb");  // two bands (40 rows), then the whole
  EXPECT_EQ(destination.notes[0].rect, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(destination.notes[2].rect, (RECT{0, 0, 20, 40}));
  EXPECT_EQ(Raw(destination, 3, 3), 0u);

  // 1022 x 32 / 1024 = 31 rows of each 32-row band show, so row 31 is the one still black.
  destination.Effect(5, &source, 0, 0, 255, 1022);
  EXPECT_EQ(Raw(destination, 3, 30), Tag(3, 30, 0x10000));
  EXPECT_EQ(Raw(destination, 3, 31), 0u);
  // The last band reaches past the rectangle; the source's own height cuts it.
  EXPECT_EQ(Raw(destination, 3, 39), Tag(3, 39, 0x10000));
  // Nothing is cleared between the two modes, so the loop checks what they cover together, row 31
  // included.
  destination.Effect(6, &source, 0, 0, 255, 1023);
  destination.Effect(5, &source, 0, 0, 255, 1023);
  for (int y = 0; y < 40; ++y) ASSERT_EQ(Raw(destination, 19, y), Tag(19, y, 0x10000)) << y;
}

TEST_F(SoftEffectOpTest, BoxBlurMakesNCopiesAtTheSharedOpacity) {
  CMemorySurface expected;
  ASSERT_TRUE(expected.Create(64, 64, 32, false));
  Solid(expected, 0);
  const RECT whole{0, 0, 20, 40}, clip{0, 0, 64, 64};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const POINT at{10 + dx, 10 + dy};
      // The nine copies share the opacity, 255 / 9 = 28 each. Keep the row-by-row order, as each
      // copy blends over the result of the earlier ones.
      SoftCopyBlt(&expected, &source, &at, &whole, &clip, 28, 0);
    }
  destination.Effect(10, &source, 10, 10, 255, 3);
  EXPECT_EQ(Snap(destination), Snap(expected));
  EXPECT_EQ(destination.Kinds(), "b");
  EXPECT_EQ(destination.notes[0].rect, (RECT{9, 9, 29, 49}));  // widened by n, cut to the source

  // n x n would wrap around 32 bits or divide by zero: the copies at opacity 0 are skipped.
  const Snapshot before = Snap(destination);
  // 46341 is the smallest n whose square exceeds 2147483647, and 65536 squared is 2^32, which
  // becomes 0 in 32 bits.
  for (int n : {46341, 65536, 2147483647}) destination.Effect(10, &source, 10, 10, 255, n);
  EXPECT_EQ(Snap(destination), before);
  // A kernel of 1 or less is one plain copy at p1.
  destination.Effect(10, &source, 0, 0, 255, -4);
  EXPECT_EQ(Raw(destination, 5, 5), Tag(5, 5, 0x10000));
}

TEST_F(SoftEffectOpTest, ModesOutsideTheTableDoNothingAtAll) {
  // 15 is the first number past the table, whose last mode is 14.
  for (int mode : {-1, 15, 99}) destination.Effect(mode, &source, 0, 0, 255, 512);
  EXPECT_TRUE(destination.notes.empty());
  EXPECT_EQ(Raw(destination, 0, 0), 0u);
  EXPECT_EQ(destination.GetEffectBounds(15, &source, 0, 0, 255, 0), (RECT{0, 0, 0, 0}));
}

TEST_F(SoftEffectOpTest, CopiesAndPlainCopiesAgreeAndRectanglesFollowTheModes) {
  CRecordingSurface other;
  ASSERT_TRUE(other.Create(64, 64, 32, false));
  Solid(other, 0);
  destination.Effect(0, &source, 3, 4, 200, 7);
  other.Effect(1, &source, 3, 4, 200, 7);
  EXPECT_EQ(Snap(destination), Snap(other));
  EXPECT_EQ(destination.notes[0].rect, other.notes[0].rect);

  // Size 5 starts 5 / 2 = 2 pixels before 10, and its width of 20 + 5 is cut back to the source's
  // 20. Size -5 starts 2 pixels after 10 and is 20 - 5 = 15 wide.
  EXPECT_EQ(destination.GetEffectBounds(10, &source, 10, 10, 255, 5), (RECT{8, 8, 28, 48}));
  EXPECT_EQ(destination.GetEffectBounds(10, &source, 10, 10, 255, -5), (RECT{12, 12, 27, 47}));
  // The scatters take in what they may move past the copy, inside the destination.
  const RECT scattered = destination.GetEffectBounds(13, &source, 10, 10, 255, 8);
  // The bounds of this scatter grow sideways, so the top stays where the copy was placed.
  EXPECT_EQ(scattered.top, 10);
  EXPECT_LT(scattered.left, 10);
  EXPECT_GT(scattered.right, 30);
}

TEST_F(SoftEffectOpTest, ToRectCopiesAtTheSameSizeAndStretchesOnlyInTheCopyModes) {
  // The first rectangle has the source's 20 x 40; the second is one column wider, which is enough
  // to need a stretch.
  const RECT same{5, 5, 25, 45}, wider{5, 5, 26, 45};
  destination.EffectToRect(0, &source, same, 255, 0);
  EXPECT_EQ(destination.Kinds(), "b");
  EXPECT_EQ(Raw(destination, 5, 5), Tag(0, 0, 0x10000));
  destination.notes.clear();
  destination.EffectToRect(0, &source, wider, 255, 0);
  destination.EffectToRect(1, &source, wider, 255, 0);
  EXPECT_EQ(destination.Kinds(), "ss");
  destination.notes.clear();
  for (int mode = 2; mode <= 14; ++mode) destination.EffectToRect(mode, &source, wider, 255, 512);
  EXPECT_TRUE(destination.notes.empty());
  EXPECT_EQ(destination.GetEffectToRectBounds(5, &source, wider, 255, 0), (RECT{0, 0, 0, 0}));
  EXPECT_EQ(destination.GetEffectToRectBounds(1, &source, RECT{50, 50, 90, 90}, 255, 0), (RECT{50, 50, 64, 64}));
}

TEST_F(SoftEffectOpTest, EntryPointsRefuseNullSourcesAndUnusableRectangles) {
  CMemorySurface empty;
  // Each call fails for another reason: no source, a source without an image, a part of zero
  // width, a rectangle whose bottom lies above its top, and a target wholly left of the
  // destination. A refusal must not notify either.
  destination.Effect(0, nullptr, 0, 0, 255, 0);
  destination.Effect(0, &empty, 0, 0, 255, 0);
  destination.EffectPart(0, &source, 0, 0, RECT{5, 5, 5, 9}, 255, 0);
  destination.EffectClipped(0, &source, 0, 0, RECT{0, 0, 4, 4}, RECT{0, 0, 10, -1}, 255, 0);
  destination.EffectToRect(0, &source, RECT{-9, 0, -1, 5}, 255, 0);
  EXPECT_TRUE(destination.notes.empty());
  EXPECT_EQ(destination.GetEffectBounds(0, nullptr, 0, 0, 255, 0), (RECT{0, 0, 0, 0}));
}

}  // namespace
