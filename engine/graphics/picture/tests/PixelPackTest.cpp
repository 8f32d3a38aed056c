/*
 * Checks the conversion between 8-bit channels and packed 16-bit pixels in both directions.
 * Packing reads three bytes in blue, green, red order and returns its destination; unpacking
 * writes blue, green, red, alpha and returns its buffer. Low bits are cut on packing and colour
 * fields come back with zeros below them, so a round trip can darken a channel.
 */
#include "engine/graphics/picture/PixelPack.h"

#include <gtest/gtest.h>

namespace {

TEST(PixelPackTest, PackingKeepsTheTopBitsOfEachChannel) {
  const uint8_t white[3] = {0xFF, 0xFF, 0xFF};
  const uint8_t mixed[3] = {0x40, 0x80, 0xFF};  // blue, green, red
  const uint8_t low[3] = {0x07, 0x07, 0x07};
  uint16_t v = 0xFFFF;
  EXPECT_EQ(&PackPixel555(v, white), &v);
  EXPECT_EQ(v, 0x7FFF) << "bit 15 is clear";
  EXPECT_EQ(PackPixel565(v, white), 0xFFFF);
  // Five-bit fields are the byte shifted right by 3: 0x40 gives 8, 0x80 gives 16. Green in 565
  // shifts by 2, so 0x80 gives 32.
  EXPECT_EQ(PackPixel555(v, mixed), (31 << 10) | (16 << 5) | 8);
  EXPECT_EQ(PackPixel565(v, mixed), (31 << 11) | (32 << 5) | 8);
  EXPECT_EQ(PackPixel555(v, low), 0) << "low bits are dropped, not rounded";
  const uint8_t green3[3] = {0, 0x03, 0};
  EXPECT_EQ(PackPixel565(v, green3), 0);
}

TEST(PixelPackTest, UnpackingFillsTheTopBitsAndReadsTheAlphaField) {
  struct Case {
    const char* name;
    uint8_t* (*unpack)(uint8_t*, uint16_t);
    uint16_t pixel;
    uint8_t b, g, r, a;
  } cases[] = {
      {"R5G6B5 all ones", UnpackR5G6B5, 0xFFFF, 0xF8, 0xFC, 0xF8, 0xFF},
      {"R5G6B5 fields 31 32 8", UnpackR5G6B5, (31 << 11) | (32 << 5) | 8, 0x40, 0x80, 0xF8, 0xFF},
      {"X1R5G5B5 ignores bit 15", UnpackX1R5G5B5, 0x7FFF, 0xF8, 0xF8, 0xF8, 0xFF},
      {"A1R5G5B5 bit set", UnpackA1R5G5B5, 0x8000 | (1 << 10), 0, 0, 0x08, 0xFF},
      {"A1R5G5B5 bit clear", UnpackA1R5G5B5, 0x001F, 0xF8, 0, 0, 0},
      {"A4R4G4B4 field 8", UnpackA4R4G4B4, 0x8F84, 0x40, 0x80, 0xF0, 0x8F},
      {"A4R4G4B4 field 0", UnpackA4R4G4B4, 0x0FFF, 0xF0, 0xF0, 0xF0, 0},
      {"A4R4G4B4 field 15", UnpackA4R4G4B4, 0xF000, 0, 0, 0, 0xFF},
      {"X4R4G4B4", UnpackX4R4G4B4, 0x0123, 0x30, 0x20, 0x10, 0xFF},
      {"A8R3G3B2", UnpackA8R3G3B2, 0x80FF, 0xC0, 0xE0, 0xE0, 0x80},
  };
  // Four-bit alpha 8 is expected as 0x8F, but colour 8 as 0x80; alpha 0 stays 0, so a transparent
  // pixel stays transparent.
  for (const Case& c : cases) {
    uint8_t out[4];
    EXPECT_EQ(c.unpack(out, c.pixel), out);
    EXPECT_EQ(out[0], c.b) << c.name;
    EXPECT_EQ(out[1], c.g) << c.name;
    EXPECT_EQ(out[2], c.r) << c.name;
    EXPECT_EQ(out[3], c.a) << c.name;
  }
  uint8_t out[4];
  UnpackR3G3B2(out, 0b101'011'10);
  EXPECT_EQ(out[2], 0b10100000);
  EXPECT_EQ(out[1], 0b01100000);
  EXPECT_EQ(out[0], 0b10000000);
  EXPECT_EQ(out[3], 0xFF);
}

}  // namespace
