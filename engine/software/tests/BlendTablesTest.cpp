/*
 * Checks the precomputed blend tables and the pixel operators built on them. The tests first
 * compare the tables with plain integer arithmetic, then use table entries as the expected values
 * for the blend, composite and thresholded operators. The tables are global and must be filled
 * once before the first test reads them.
 */
#include "engine/software/BlendTables.h"

#include <gtest/gtest.h>

namespace {

class BlendTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBlendTables(); }
  // The 8-bit table is one flat array with 256 entries per row, so the first factor selects the
  // row.
  static uint8_t T888(unsigned x, unsigned y) { return g_blendTable888[x * 256 + y]; }
};

TEST_F(BlendTest, SampleEntriesOfTheThreeTables) {
  // Level 16 of 31 turns a full 5-bit channel into 31 * 16 / 31 = 16, and 16 in all three channels
  // packs to 0x4210.
  EXPECT_EQ(g_blendTable555[16][0x7FFF], 0x4210);
  EXPECT_EQ(g_blendTable555[30][0x7FFF], 0x7BDE);
  EXPECT_EQ(g_blendTable555[1][0x7FFF], 0x0421);
  // Green has 6 bits here: 63 * 16 / 31 = 32 after truncation, which gives 0x8410 with red and
  // blue at 16.
  EXPECT_EQ(g_blendTable565[16][0xFFFF], 0x8410);
  EXPECT_EQ(g_blendTable565[30][0xFFFF], 0xF79E);
  EXPECT_EQ(g_blendTable565[1][0xFFFF], 0x0841);
  EXPECT_EQ(T888(100, 200), 78);
  // Division by 255 truncates: 254 * 254 / 255 is just above 253.
  EXPECT_EQ(T888(254, 254), 253);
  EXPECT_EQ(T888(128, 255), 128);
}

TEST_F(BlendTest, EveryEntryIsItsChannelsScaledByTheLevel) {
  for (unsigned level = 0; level < 32; ++level) {
    for (unsigned p = 0; p < 0x10000; ++p) {
      // Masking red with 31 drops bit 15 of a 555 pixel, so the expected value never contains that
      // bit. The 565 red needs no mask because p has 16 bits.
      const unsigned r5 = (p >> 10) & 31, g5 = (p >> 5) & 31, r6 = p >> 11, g6 = (p >> 5) & 63, b = p & 31;
      const unsigned want555 = ((r5 * level / 31) << 10) | ((g5 * level / 31) << 5) | (b * level / 31);
      const unsigned want565 = ((r6 * level / 31) << 11) | ((g6 * level / 31) << 5) | (b * level / 31);
      ASSERT_EQ(g_blendTable555[level][p], want555) << level << " " << p;
      ASSERT_EQ(g_blendTable565[level][p], want565) << level << " " << p;
    }
  }
  for (unsigned x = 0; x < 256; ++x)
    for (unsigned y = 0; y < 256; ++y) ASSERT_EQ(T888(x, y), x * y / 255) << x << " " << y;
}

TEST_F(BlendTest, LevelsZeroAndFullAndTheUnusedBitOf555) {
  for (unsigned p = 0; p < 0x10000; p += 97) {
    EXPECT_EQ(g_blendTable555[0][p], 0) << p;
    EXPECT_EQ(g_blendTable565[0][p], 0) << p;
    // Full level returns the pixel itself except for bit 15, which 555 entries always hold as 0.
    EXPECT_EQ(g_blendTable555[31][p], p & 0x7FFF) << p;
    EXPECT_EQ(g_blendTable565[31][p], p) << p;
    for (unsigned level = 1; level < 31; level += 7) {
      EXPECT_EQ(g_blendTable555[level][p], g_blendTable555[level][p | 0x8000]);
      EXPECT_EQ(g_blendTable555[level][p] & 0x8000, 0);
    }
  }
  for (unsigned x = 0; x < 256; x += 5) {
    for (unsigned y = 0; y < 256; y += 3) EXPECT_EQ(T888(x, y), T888(y, x));
  }
}

// Both products round down, so a channel's sum cannot exceed its maximum: at level 16 two full
// 5-bit channels give 15 + 16 = 31. This is what lets a packed pixel be blended with one integer
// addition.
TEST_F(BlendTest, ComplementaryEntriesNeverCarryIntoTheNextChannel) {
  // Adding two entries whose levels sum to 31 must add channel by channel.
  for (unsigned level = 0; level < 32; ++level) {
    for (unsigned p = 0; p < 0x10000; p += 251) {
      for (unsigned q = 0; q < 0x10000; q += 257) {
        unsigned a = g_blendTable555[31 - level][p], b = g_blendTable555[level][q], sum = a + b;
        // Nothing may spill above the top channel either: bit 15 stays clear in 555, and a 565 sum
        // fits in 16 bits.
        ASSERT_EQ(sum >> 15, 0u);
        ASSERT_EQ((sum >> 10) & 31, ((a >> 10) & 31) + ((b >> 10) & 31));
        ASSERT_EQ((sum >> 5) & 31, ((a >> 5) & 31) + ((b >> 5) & 31));
        ASSERT_EQ(sum & 31, (a & 31) + (b & 31));
        a = g_blendTable565[31 - level][p], b = g_blendTable565[level][q], sum = a + b;
        ASSERT_EQ(sum >> 16, 0u);
        ASSERT_EQ(sum >> 11, (a >> 11) + (b >> 11));
        ASSERT_EQ((sum >> 5) & 63, ((a >> 5) & 63) + ((b >> 5) & 63));
        ASSERT_EQ(sum & 31, (a & 31) + (b & 31));
      }
    }
  }
}

TEST_F(BlendTest, BlendPixel16UsesLevelsOfTheOpacity) {
  uint16_t white = 0x7FFF;
  uint16_t black = 0x0000;
  uint16_t d = black;
  // Opacity 128 is level 128 >> 3 = 16; black adds nothing, so the result is the table entry for
  // white.
  BlendPixel555(&d, &white, 128);
  EXPECT_EQ(d, 0x4210);
  d = 0x8000;  // black with the unused bit set
  BlendPixel555(&d, &white, 128);
  EXPECT_EQ(d, 0x4210);
  // Opacities 1 to 7 shift down to level 0, so the source adds nothing and the destination keeps
  // its full level.
  for (int o = 1; o <= 7; ++o) {
    d = 0x1234;
    uint16_t s = 0x7FFF;
    BlendPixel555(&d, &s, static_cast<uint8_t>(o));
    EXPECT_EQ(d, 0x1234) << o;
  }
  // These opacities all shift to level 31, which leaves no weight for the destination. The source
  // still passes through the table, so 0xFC1F loses bit 15 in 555 but stays whole in 565.
  for (int o = 248; o <= 254; ++o) {
    d = 0x1234;
    uint16_t s = 0xFC1F;  // bit 15 set: only opacity 255 carries it over
    BlendPixel555(&d, &s, static_cast<uint8_t>(o));
    EXPECT_EQ(d, 0x7C1F) << o;
    uint16_t d565 = 0x1234;
    BlendPixel565(&d565, &s, static_cast<uint8_t>(o));
    EXPECT_EQ(d565, 0xFC1F) << o;
  }
  d = 0x1234;
  uint16_t s = 0xFC1F;
  BlendPixel555(&d, &s, 255);
  EXPECT_EQ(d, 0xFC1F);
  d = 0x1234;
  BlendPixel555(&d, &s, 0);
  EXPECT_EQ(d, 0x1234);
  uint16_t grey = 0x4210;
  BlendPixel565(&grey, &white, 128);
  // The destination level comes from 255 - 128 = 127, and 127 >> 3 = 15, which complements the
  // source level of 16.
  EXPECT_EQ(grey, g_blendTable565[15][0x4210] + g_blendTable565[16][0x7FFF]);
}

TEST_F(BlendTest, BlendPixel24And32) {
  uint8_t d[4] = {10, 20, 30, 40};
  const uint8_t same[4] = {10, 20, 30, 99};
  BlendPixel24(d, same, 255);
  EXPECT_EQ(d[3], 40) << "equal 24-bit pixels are not written";
  const uint8_t s[4] = {200, 100, 250, 7};
  uint8_t b[3] = {10, 20, 30};
  BlendPixel24(b, s, 100);
  // Each product is truncated before the addition: 10 * 155 / 255 = 6 and 200 * 100 / 255 = 78, so
  // the byte becomes 84.
  EXPECT_EQ(b[0], 10 * 155 / 255 + 200 * 100 / 255);
  EXPECT_EQ(b[1], 20 * 155 / 255 + 100 * 100 / 255);
  EXPECT_EQ(b[2], 30 * 155 / 255 + 250 * 100 / 255);

  uint8_t p[4] = {1, 2, 3, 4};
  BlendPixel32(p, s, 255);
  EXPECT_EQ(p[3], 7);
  uint8_t q[4] = {1, 2, 3, 4};
  // One step below full opacity the three colours are blended and the fourth byte is kept, whereas
  // 255 copies all four.
  BlendPixel32(q, s, 254);
  EXPECT_EQ(q[3], 4);
  EXPECT_EQ(q[0], T888(1, 1) + T888(254, 200));
  uint8_t r[4] = {10, 20, 30, 40};
  BlendPixel32(r, same, 128);  // colours equal but the fourth byte differs: blended, fourth kept
  EXPECT_EQ(r[3], 40);
  // Truncation shows that a blend took place: 127 * 10 / 255 = 4 and 128 * 10 / 255 = 5 give 9,
  // although both inputs were 10.
  EXPECT_EQ(r[0], T888(127, 10) + T888(128, 10));
}

TEST_F(BlendTest, CompositeOverTheDestinationAlpha) {
  uint8_t d[3] = {0, 0, 0};
  const uint8_t s[3] = {255, 128, 64};
  uint8_t alpha = 0;
  // Over a destination alpha of 0 the source colour is taken unweighted, and the coverage of 90
  // becomes the new alpha.
  CompositePixel24(d, s, &alpha, 90);
  EXPECT_EQ(alpha, 90);
  EXPECT_EQ(d[0], 255);
  EXPECT_EQ(d[2], 64);

  uint8_t e[3] = {0, 100, 200};
  alpha = 255;
  // An opaque destination reduces the operator to a plain blend: the middle byte is 64 + 49 = 113,
  // and alpha stays 255.
  CompositePixel24(e, s, &alpha, 128);
  EXPECT_EQ(alpha, 255);
  EXPECT_EQ(e[0], T888(128, 255) + T888(127, 0));
  EXPECT_EQ(e[1], T888(128, 128) + T888(127, 100));
  EXPECT_EQ(e[2], T888(128, 64) + T888(127, 200));

  uint8_t f[4] = {1, 2, 3, 4};
  const uint8_t s32[4] = {9, 8, 7, 6};
  alpha = 200;
  CompositePixel32(f, s32, &alpha, 255);
  EXPECT_EQ(alpha, 255);
  EXPECT_EQ(f[0], 9);
  EXPECT_EQ(f[2], 7);
  EXPECT_EQ(f[3], 4) << "the fourth byte stays unless copied whole";
  alpha = 0;
  // With destination alpha 0 even a coverage of 1 copies the whole pixel, fourth byte included.
  CompositePixel32(f, s32, &alpha, 1);
  EXPECT_EQ(f[3], 6);

  uint16_t g = 0x1234;
  const uint16_t white = 0x7FFF;
  alpha = 100;
  CompositePixel555(&g, &white, &alpha, 0);
  EXPECT_EQ(g, 0x1234);
  EXPECT_EQ(alpha, 100);
  CompositePixel555(&g, &white, &alpha, 255);
  EXPECT_EQ(g, 0x7FFF);
  EXPECT_EQ(alpha, 255);
  uint16_t h = 0x0000;
  alpha = 255;
  CompositePixel565(&h, &white, &alpha, 128);
  EXPECT_EQ(h, g_blendTable565[127 >> 3][0] + g_blendTable565[128 >> 3][0x7FFF]);
}

TEST_F(BlendTest, ThresholdedCompositeTakesTheOpacityOffTheSourceAlpha) {
  uint8_t d[4] = {10, 20, 30, 40};
  const uint8_t s[4] = {250, 250, 250, 250};
  uint8_t alpha = 0;
  // Coverage is alpha + opacity - 255, floored at 0: 100 + 155 just reaches 255 and draws nothing,
  // while 100 + 156 leaves 1.
  CompositePixel32Thresholded(d, s, &alpha, 100, 155);
  EXPECT_EQ(alpha, 0);
  EXPECT_EQ(d[0], 10);
  CompositePixel32Thresholded(d, s, &alpha, 100, 156);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(d[0], 250);
  uint8_t e[3] = {0, 0, 0};
  alpha = 0;
  CompositePixel24Thresholded(e, s, &alpha, 77, 255);
  EXPECT_EQ(alpha, 77) << "at opacity 255 the coverage is the source alpha";
  uint16_t g = 0;
  const uint16_t white = 0xFFFF;
  alpha = 0;
  // Opacity 0 cancels even a full source alpha, so alpha is still 0 for the next call, which then
  // stores 255 + 10 - 255 = 10.
  CompositePixel565Thresholded(&g, &white, &alpha, 255, 0);
  EXPECT_EQ(g, 0);
  CompositePixel555Thresholded(&g, &white, &alpha, 255, 10);
  EXPECT_EQ(alpha, 10);
}

}  // namespace
