#include "engine/effects/RuleImage.h"

#include <gtest/gtest.h>

#include "engine/software/SurfaceHolder.h"

namespace {

TEST(RuleImage, LevelIsClampedAndKeptOverFree) {
  CRuleImage rule;
  EXPECT_EQ(rule.GetLevel(), 255);
  struct {
    int given, stored;
  } cases[] = {{-5, 0}, {300, 255}, {128, 128}, {0, 0}, {255, 255}, {256, 255}};
  for (auto c : cases) {
    EXPECT_EQ(rule.SetLevel(c.given), c.stored) << c.given;
    EXPECT_EQ(rule.GetLevel(), c.stored);
  }
  rule.SetLevel(77);
  rule.Free();
  EXPECT_EQ(rule.GetLevel(), 77);
  EXPECT_EQ(rule.GetBits(), nullptr);
}

// A picture of width x height and depth whose blue at (x, y) is blue(x, y).
bool MakePicture(CSurfaceHolder& picture, int width, int height, int depth, uint32_t (*blue)(int, int)) {
  if (!picture.Create(width, height, depth, false)) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, blue(x, y));
  return true;
}

TEST(RuleImage, BuildTakesBlueAndRepeatsASmallerPictureAsTiles) {
  CSurfaceHolder picture;
  ASSERT_TRUE(MakePicture(picture, 256, 256, 24, [](int x, int y) { return static_cast<uint32_t>((x + 3 * y) & 0xFF) | 0xAB0000u; }));
  CRuleImage rule;
  ASSERT_TRUE(rule.Build(&picture, 800, 600));
  EXPECT_EQ(rule.GetSize(), (std::pair<int, int>{800, 600}));
  EXPECT_EQ(rule.GetPitch(), 800);
  const uint8_t* bits = rule.GetBits();
  for (auto [x, y] : {std::pair{0, 0}, {255, 255}, {256, 0}, {300, 257}, {799, 599}, {513, 400}})
    EXPECT_EQ(bits[y * 800 + x], ((x % 256) + 3 * (y % 256)) & 0xFF) << x << ", " << y;

  ASSERT_TRUE(rule.Build(&picture, 0, 0));
  EXPECT_EQ(rule.GetSize(), (std::pair<int, int>{256, 256})) << "0 takes the picture's size";
  ASSERT_TRUE(rule.Build(&picture, 801, 3));
  EXPECT_EQ(rule.GetPitch(), 804);
  EXPECT_EQ(rule.GetBits()[2 * 804 + 800], (32 + 6) & 0xFF);
}

TEST(RuleImage, SixteenBitPicturesGiveBlueTimesEight) {
  for (int depth : {15, 16}) {
    CSurfaceHolder picture;
    // Blue 0xF8 packs to the low five bits 31; the mask keeps the low byte moved up three bits.
    ASSERT_TRUE(MakePicture(picture, 4, 2, depth, [](int x, int) { return x == 0 ? 0xF8u : x == 1 ? 0x08u : 0x00FFF8u; }));
    CRuleImage rule;
    ASSERT_TRUE(rule.Build(&picture, 0, 0));
    EXPECT_EQ(rule.GetBits()[0], 0xF8) << depth;
    EXPECT_EQ(rule.GetBits()[1], 0x08) << depth;
    // Green's low bits share the byte with blue and are shifted out of it.
    EXPECT_EQ(rule.GetBits()[2], 0xF8) << depth;
  }
}

TEST(RuleImage, EmptyOrMissingPicturesLeaveNoMask) {
  CRuleImage rule;
  CSurfaceHolder empty;
  EXPECT_FALSE(rule.Build(nullptr, 800, 600));
  EXPECT_FALSE(rule.Build(&empty, 800, 600));
  EXPECT_EQ(rule.GetBits(), nullptr);
  EXPECT_FALSE(rule.Load("no such folder\\rule.bmp", 800, 600));
  EXPECT_EQ(rule.GetBits(), nullptr);
  EXPECT_EQ(rule.GetSize(), (std::pair<int, int>{0, 0}));
}

TEST(RuleAlphaTable, LevelAndProgressShapeTheEdge) {
  uint8_t table[256];
  // Level 0: a hard edge at T = 256 * 512 / 1024 = 128.
  BuildRuleAlphaTable(0, 512, table);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], i < 128 ? 255 : 0) << i;
  // Level 255 at 512: T = 255, a ramp over the whole mask.
  BuildRuleAlphaTable(255, 512, table);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255 - i) << i;
  // Level 128: T = 384 * 300 / 1024 = 112; 256 (112 - i) / 129, truncated toward zero.
  BuildRuleAlphaTable(128, 300, table);
  EXPECT_EQ(table[0], 222);
  EXPECT_EQ(table[111], 1);
  EXPECT_EQ(table[112], 0);
  EXPECT_EQ(table[255], 0);
  for (int level : {0, 64, 255}) {
    BuildRuleAlphaTable(level, 1024, table);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 255) << "complete at level " << level;
    BuildRuleAlphaTable(level, 0, table);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(table[i], 0) << "nothing at the start, level " << level;
  }
}

}  // namespace
