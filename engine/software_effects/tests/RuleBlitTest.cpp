/*
 * Pins down how a rule mask turns level, opacity and progress into a weight per pixel, and how
 * CRuleBlit applies those weights. The first test reads the 256-entry ramp directly; the others
 * build a mask whose values rise from column to column, blit solid or seeded images through it and
 * read raw pixels back. Because the column within the mask gives the mask value, each expected
 * pixel can be worked out from its position.
 */
#include <gtest/gtest.h>

#include "engine/effects/RuleImage.h"
#include "engine/software_effects/RuleBlit.h"
#include "engine/software_effects/tests/SoftEffectTestSupport.h"

using namespace softfx_test;

namespace {

class RuleBlitTest : public SoftEffectTest {
 protected:
  // A mask whose value at (x, y) is x (0..255), as many rows as asked.
  static void MaskOfColumns(CRuleImage& rule, int width, int rows, int level) {
    CMemorySurface ramp;
    // A failed ASSERT leaves this helper but not the calling test, which then goes on with
    // whatever the rule holds.
    ASSERT_TRUE(ramp.Create(width, rows, 24, false));
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) SetRaw(ramp, x, y, static_cast<uint32_t>(x & 255));
    ASSERT_TRUE(rule.Build(&ramp, 0, 0));
    rule.SetLevel(level);
  }
};

TEST_F(RuleBlitTest, RampsFollowLevelOpacityAndProgress) {
  uint8_t ramp[256];
  // At level 255 the expected entries fit T = (256 + level) x progress / 1024 + opacity - 255 and
  // ramp[v] = T - v, held between 0 and 255. Here T = 511 x 512 / 1024 = 255, so ramp[128] = 127.
  BuildRuleRamp(255, 512, 255, ramp);
  EXPECT_EQ(ramp[0], 255);
  EXPECT_EQ(ramp[128], 127);
  EXPECT_EQ(ramp[255], 0);
  // Level 0 leaves no soft edge: T = 128, and the entry changes from 255 to 0 between 127 and 128.
  BuildRuleRamp(0, 512, 255, ramp);
  EXPECT_EQ(ramp[127], 255);
  EXPECT_EQ(ramp[128], 0);
  // Opacity moves the threshold instead of scaling the ramp: T = 511 + 200 - 255 = 456, so 201 is
  // the last value with full weight.
  BuildRuleRamp(255, 1024, 200, ramp);
  EXPECT_EQ(ramp[201], 255);
  EXPECT_EQ(ramp[202], 254);
  EXPECT_EQ(ramp[255], 201);
  BuildRuleRamp(255, 512, 128, ramp);
  EXPECT_EQ(ramp[0], 128);
  EXPECT_EQ(ramp[128], 0);
  BuildRuleRamp(17, 0, 255, ramp);
  for (int v = 0; v < 256; ++v) ASSERT_EQ(ramp[v], 0);
}

TEST_F(RuleBlitTest, MaskValuesDecideWhereTheSourceShows) {
  CRuleImage rule;
  MaskOfColumns(rule, 256, 2, 255);
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(256, 2, 24, false));
  ASSERT_TRUE(destination.Create(256, 2, 24, false));
  Solid(source, 0xFFFFFF);
  Solid(destination, 0);
  const CRuleBlit blit(&rule);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 256, 2};
  blit.RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 512);
  EXPECT_EQ(Raw(destination, 0, 1), 0xFFFFFFu);
  // Weight 127 puts white over black at 255 x 127 / 255 = 127, which is 0x7F in each channel.
  EXPECT_EQ(Raw(destination, 128, 1), 0x7F7F7Fu);
  EXPECT_EQ(Raw(destination, 255, 1), 0u);
  // A hard edge at level 0; 1023 counts as complete.
  rule.SetLevel(0);
  Solid(destination, 0);
  blit.RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 512);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(Raw(destination, x, 0), x < 128 ? 0xFFFFFFu : 0u) << x;
  // Plain arithmetic gives 256 x 1023 / 1024 = 255 and would hide mask value 255, so the last
  // column shows that 1023 is taken as the end.
  blit.RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 1023);
  EXPECT_EQ(Raw(destination, 255, 0), 0xFFFFFFu);
}

TEST_F(RuleBlitTest, TheMaskStaysAtTheRequestedPointAndCutsTheRectangle) {
  CRuleImage rule;
  MaskOfColumns(rule, 8, 3, 0);
  CMemorySurface source, destination;
  ASSERT_TRUE(source.Create(16, 6, 32, false));
  ASSERT_TRUE(destination.Create(16, 6, 32, false));
  Solid(source, 0x00ABCDEF);
  Solid(destination, 0);
  const CRuleBlit blit(&rule);
  const POINT point{2, 1};
  const RECT rect{0, 0, 16, 6}, clip{4, 0, 16, 6};
  // T = 256 x 24 / 1024 = 6 at level 0: mask values 0 to 5 show, from the requested point on; the
  // rectangle is cut to the mask's 8 x 3 and the clip takes off its first two columns.
  blit.RuleMaskBlt(&destination, &source, &point, &rect, &clip, 255, 24);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 16; ++x) {
      // The mask value here is x - 2, so x < 8 selects values below 6. Columns 8 and 9 lie under
      // the mask too, but hold 6 and 7 and stay black.
      const bool inside = x >= 4 && x < 2 + 6 && y >= 1 && y < 1 + 3;
      ASSERT_EQ(Raw(destination, x, y), inside ? 0x00ABCDEFu : 0u) << x << "," << y;
    }
}

TEST_F(RuleBlitTest, KeysAlphaPlanesAndRefusals) {
  CRuleImage rule;
  MaskOfColumns(rule, 4, 1, 255);
  CMemorySurface source, destination, other;
  ASSERT_TRUE(source.Create(4, 1, 32, false));
  ASSERT_TRUE(destination.Create(4, 1, 32, false));
  ASSERT_TRUE(other.Create(4, 1, 24, false));
  Solid(source, 0xFF00FF00);  // the key's colour with a fourth byte: never the key
  // This pixel matches the key in all 32 bits and must be skipped, which leaves the destination's
  // 0 in place.
  SetRaw(source, 1, 0, 0x0000FF00);
  source.SetColorKeyEnable(true);
  Solid(destination, 0);
  const CRuleBlit blit(&rule);
  const POINT zero{0, 0};
  const RECT rect{0, 0, 4, 1};
  blit.RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 1024);
  EXPECT_EQ(Raw(destination, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Raw(destination, 1, 0), 0u);

  source.SetColorKeyEnable(false);
  source.SetAlphaEnable(true);
  source.FillAlphaAll(100);
  Solid(destination, 0);
  blit.RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 1024);  // level 255 + 100 - 255
  EXPECT_EQ(Raw(destination, 0, 0) & 0xFF00, static_cast<uint32_t>(255 * 100 / 255) << 8);

  // No mask, another depth: nothing.
  source.SetAlphaEnable(false);
  // One read after both calls covers both refusals, since neither may write over this 0.
  Solid(destination, 0);
  blit.RuleMaskBlt(&destination, &other, &zero, &rect, &rect, 255, 1024);
  CRuleImage empty;
  CRuleBlit(&empty).RuleMaskBlt(&destination, &source, &zero, &rect, &rect, 255, 1024);
  EXPECT_EQ(Raw(destination, 0, 0), 0u);
}

TEST_F(RuleBlitTest, TheTransitionWritesEveryPixelAsACrossfade) {
  CRuleImage rule;
  MaskOfColumns(rule, 256, 1, 255);
  for (int depth : {15, 16, 24, 32}) {
    CMemorySurface oldImage, newImage, destination;
    ASSERT_TRUE(oldImage.Create(256, 1, depth, false));
    ASSERT_TRUE(newImage.Create(256, 1, depth, false));
    ASSERT_TRUE(destination.Create(256, 1, depth, false));
    FillRandom(oldImage, 1);
    FillRandom(newImage, 2);
    // Random contents expose a pixel that the blit fails to write, even at progress 0.
    FillRandom(destination, 3);
    const CRuleBlit blit(&rule);
    const POINT zero{0, 0};
    const SIZE size{256, 1};
    blit.RuleTransitionBlit(&destination, &oldImage, &newImage, &zero, &zero, &zero, &zero, &size, 0);
    // Drops the bits that hold no colour: the top bit at depth 15 and the fourth byte at 32. The
    // old image is compared without it and must arrive bit for bit.
    const uint32_t mask = depth == 15 ? 0x7FFF : depth == 16 ? 0xFFFF : 0xFFFFFF;
    for (int x = 0; x < 256; ++x) ASSERT_EQ(Raw(destination, x, 0), Raw(oldImage, x, 0)) << depth;
    blit.RuleTransitionBlit(&destination, &oldImage, &newImage, &zero, &zero, &zero, &zero, &size, 1024);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(Raw(destination, x, 0) & mask, Raw(newImage, x, 0) & mask) << depth;
  }
}

}  // namespace
