/*
 * Checks the pixels CrossfadeBlt writes for 15, 16, 24 and 32-bit surfaces under different forced
 * CPU levels. A test fills the three surfaces, forces a level where the path matters, calls Run
 * and reads raw pixels back. Run takes its area from the old image, so the surfaces must be
 * created first. Expected values differ between levels because the block and table formulas round
 * differently.
 */
#include <gtest/gtest.h>

#include "engine/software_effects/Crossfade.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class CrossfadeTest : public SoftEffectTest {
 protected:
  // old, new and destination of one depth and size, filled with raw values.
  void Make(int depth, int width, int height, uint32_t oldValue, uint32_t newValue) {
    // ASSERT_TRUE returns from the function it stands in, so Make has to stay void.
    ASSERT_TRUE(oldImage.Create(width, height, depth, false));
    ASSERT_TRUE(newImage.Create(width, height, depth, false));
    ASSERT_TRUE(destination.Create(width, height, depth, false));
    Solid(oldImage, oldValue);
    Solid(newImage, newValue);
    // Zero marks pixels nobody drew; the test of refused calls relies on it.
    Solid(destination, 0);
  }
  void Run(int progress) {
    const POINT zero{0, 0};
    const SIZE size = oldImage.GetSize();
    const RECT clip{0, 0, size.cx, size.cy};
    CrossfadeBlt(&destination, &oldImage, &newImage, &zero, &zero, &zero, &size, &clip, progress);
  }
  CMemorySurface oldImage, newImage, destination;
};

TEST_F(CrossfadeTest, HalfwayRoundsAsEachLevelDoes) {
  struct Row {
    int depth;
    uint32_t oldValue, newValue;
    long level;
    uint32_t expected;
  } rows[] = {
      {24, 0x000000, 0xFFFFFF, 0, 0x808080},  // table: 127 * 0 / 255 + 128 * 255 / 255
      {24, 0x000000, 0xFFFFFF, 1, 0x7F7F7F},  // out of 256: floor(255 * 128 / 256)
      {24, 0x000000, 0xFFFFFF, 3, 0x7F7F7F},
      {15, 31u << 10, 0, 0, 15u << 10},
      {15, 31u << 10, 0, 1, 15u << 10},
      {15, 31u << 10, 0, 3, 15u << 10},
  };
  // Progress 512 is level 128 of 256. Half of 31 is 15.5 and comes out as 15 on all three levels,
  // whereas the 24-bit rows tell the table from the blocks.
  for (const Row& r : rows) {
    Make(r.depth, 8, 2, r.oldValue, r.newValue);
    CpuLevel forced(r.level);
    Run(512);
    EXPECT_EQ(Raw(destination, 0, 0), r.expected) << r.depth << " level " << r.level;
  }
}

TEST_F(CrossfadeTest, TheEndsAreExactOnEveryPathTailsIncluded) {
  for (int depth : {15, 16, 24, 32}) {
    for (long level : kLevelBits) {
      CpuLevel forced(level);
      // With the four-pixel blocks of the 15-bit MMX path, 1 is all tail, 5, 6 and 7 are a block
      // with tails of 1, 2 and 3, and 13 is three blocks and one pixel.
      for (int width : {1, 5, 6, 7, 13}) {
        ASSERT_TRUE(oldImage.Create(width, 3, depth, false));
        ASSERT_TRUE(newImage.Create(width, 3, depth, false));
        ASSERT_TRUE(destination.Create(width, 3, depth, false));
        FillRandom(oldImage, 1 + width);
        FillRandom(newImage, 2 + width);
        const uint32_t mask = depth == 15 ? 0x7FFF : depth == 24 ? 0xFFFFFF : depth == 16 ? 0xFFFF : 0xFFFFFFFF;
        // Four progress units make one level, so 3 is still level 0 and 1020 is already 255.
        // Values out of range count as the nearer end.
        for (int progress : {-50, 0, 3, 1020, 1023, 5000}) {
          Run(progress);
          CMemorySurface& expected = progress <= 3 ? oldImage : newImage;
          for (int x = 0; x < width; ++x) {
            // The 32-bit plain path keeps the destination's fourth byte where it mixes; none mixes at the ends.
            ASSERT_EQ(Raw(destination, x, 1) & mask, Raw(expected, x, 1) & mask)
                << depth << " level " << level << " width " << width << " progress " << progress << " x " << x;
          }
        }
      }
    }
  }
}

TEST_F(CrossfadeTest, MMXRowsMixBlocksAndLeaveTheTailToTheTables) {
  Make(15, 6, 1, 0x7FFF, 0x0000);
  CpuLevel forced(1);
  Run(301);  // level 75: the block formula and the tables disagree
  const uint16_t oldPixel = 0x7FFF, newPixel = 0;
  uint16_t tail = 0;
  CrossfadePixel555(&tail, &oldPixel, &newPixel, 75);
  // Adding 255 rounds the division up, as the floor of a negative number requires: 2325 / 256 is
  // 9.08, taken as 10, which leaves 21.
  const unsigned block = 31 - (31 * 75 + 255) / 256;  // 31 + floor(-31 * 75 / 256)
  EXPECT_EQ(Raw(destination, 0, 0), (block << 10) | (block << 5) | block);
  EXPECT_EQ(Raw(destination, 3, 0), (block << 10) | (block << 5) | block);
  EXPECT_EQ(Raw(destination, 4, 0), tail);
  EXPECT_EQ(Raw(destination, 5, 0), tail);
  // Without this, a tail drawn by the block formula could go unnoticed if both gave the same
  // value.
  EXPECT_NE(Raw(destination, 4, 0), Raw(destination, 3, 0));
}

TEST_F(CrossfadeTest, FourthBytesAndEqualPixels) {
  Make(32, 3, 1, 0xAA000000, 0xBBFFFFFF);
  Solid(destination, 0xCC000000);
  {
    CpuLevel forced(0);
    Run(512);
    EXPECT_EQ(Raw(destination, 0, 0) >> 24, 0xCCu);  // the mix keeps the destination's
  }
  {
    CpuLevel forced(1);
    Run(512);
    // (170 + 187) * 128 / 256 is 178.5, cut to 178.
    EXPECT_EQ(Raw(destination, 0, 0) >> 24, (0xAAu * 128 + 0xBBu * 128) >> 8);  // blocks mix it
  }
  // Both pixels are black, so only the fourth byte shows whether the pixel was copied or mixed.
  SetRaw(newImage, 2, 0, 0xAA000000);
  CpuLevel forced(0);
  Run(512);
  EXPECT_EQ(Raw(destination, 2, 0), 0xAA000000u);  // equal pixels copied whole
}

TEST_F(CrossfadeTest, KeyedOldImagesAndMixedDepthsDrawNothing) {
  Make(16, 4, 4, 0x1234, 0x4321);
  oldImage.SetColorKeyEnable(true);
  Run(512);
  EXPECT_EQ(Raw(destination, 1, 1), 0u);
  // The key is switched off so that it can't be the reason the next calls draw nothing.
  oldImage.SetColorKeyEnable(false);
  CMemorySurface other;
  ASSERT_TRUE(other.Create(4, 4, 15, false));
  const POINT zero{0, 0};
  const SIZE size{4, 4};
  const RECT clip{0, 0, 4, 4};
  CrossfadeBlt(&destination, &oldImage, &other, &zero, &zero, &zero, &size, &clip, 512);
  CrossfadeBlt(&destination, nullptr, &newImage, &zero, &zero, &zero, &size, &clip, 512);
  EXPECT_EQ(Raw(destination, 1, 1), 0u);
}

}  // namespace
