/*
 * Checks ConvertTextPixels on 2 x 2 text images. Make fills a source with one colour and alpha,
 * Converted runs it into a wider surface and hands back the packed pixel, and a table holds the
 * value each format must give. A second test gives each pixel its own value to check placement,
 * and the last checks the calls that must be refused.
 */
#include "engine/effects/TextTexturePixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One 2 x 2 text image: colour (red, green, blue, fourth byte) and alpha per pixel.
struct Source {
  uint8_t colour[2][8];
  uint8_t alpha[2][4];
};

Source Make(uint8_t r, uint8_t g, uint8_t b, uint8_t fourth, uint8_t a) {
  Source s{};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      uint8_t* p = s.colour[y] + x * 4;
      // Blue comes first in memory, so the four bytes read as a little-endian word give fourth,
      // red, green, blue from the top: 0x5AC86432 for the mid source.
      p[0] = b, p[1] = g, p[2] = r, p[3] = fourth;
      s.alpha[y][x] = a;
    }
  }
  return s;
}

uint32_t Converted(D3DFORMAT format, const Source& s, int bytes) {
  // Rows of a wider surface, so a wrong pitch or pixel size shows.
  std::vector<uint8_t> surface(2 * 16, 0xAB);
  EXPECT_TRUE(ConvertTextPixels(format, surface.data(), 16, &s.colour[0][0], 8, &s.alpha[0][0], 4, 2, 2));
  // Zeroed because memcpy fills only the low bytes: a three-byte pixel leaves the top byte 0.
  uint32_t first = 0, last = 0;
  std::memcpy(&first, surface.data(), bytes);
  // One 16-byte row and one pixel further on lies pixel (1, 1), the last of the image.
  std::memcpy(&last, surface.data() + 16 + bytes, bytes);
  EXPECT_EQ(first, last) << "every pixel alike";
  EXPECT_EQ(surface[16 + 2 * bytes], 0xAB) << "nothing past the width";
  return first;
}

TEST(TextTexturePixels, EachFormatPacksColourAndAlphaByItsRule) {
  const Source mid = Make(0xC8, 0x64, 0x32, 0x5A, 0x80);
  const Source clear = Make(0xC8, 0x64, 0x32, 0x5A, 0x00);
  const Source white = Make(0xFF, 0xFF, 0xFF, 0x00, 0xFF);
  struct Case {
    D3DFORMAT format;
    int bytes;
    uint32_t mid, clear, white;
  };
  // Mid in R5G6B5: 0xC8 >> 3 = 25, 0x64 >> 2 = 25, 0x32 >> 3 = 6, so 25 << 11 | 25 << 5 | 6 =
  // 0xCB26.
  const Case cases[] = {
      {D3DFMT_R8G8B8, 3, 0xC86432, 0xC86432, 0xFFFFFF},
      {D3DFMT_A8R8G8B8, 4, 0x80C86432, 0x00C86432, 0xFFFFFFFF},
      {D3DFMT_X8R8G8B8, 4, 0x5AC86432, 0x5AC86432, 0x00FFFFFF},  // the colour word as it is
      {D3DFMT_R5G6B5, 2, 0xCB26, 0xCB26, 0xFFFF},
      {D3DFMT_X1R5G5B5, 2, 0x6586, 0x6586, 0x7FFF},
      {D3DFMT_A1R5G5B5, 2, 0xE586, 0x6586, 0xFFFF},
      {D3DFMT_A4R4G4B4, 2, 0x8C63, 0x0C63, 0xFFFF},
      {D3DFMT_R3G3B2, 1, 0xCC, 0xCC, 0xFF},
      {D3DFMT_A8R3G3B2, 2, 0x80CC, 0x00CC, 0xFFFF},
      {D3DFMT_X4R4G4B4, 2, 0xFC63, 0xFC63, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(Converted(c.format, mid, c.bytes), c.mid);
    EXPECT_EQ(Converted(c.format, clear, c.bytes), c.clear);
    EXPECT_EQ(Converted(c.format, white, c.bytes), c.white);
  }
}

TEST(TextTexturePixels, RowsAndColumnsKeepTheirPlaces) {
  // The text image's planes run top row first, as the surface's rows do.
  Source s = Make(0, 0, 0, 0, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      // Blues run 0x10 to 0x40 and alphas 0x00 to 0xC0, so pixel (1, 1) must read 0xC0000040.
      s.colour[y][x * 4] = static_cast<uint8_t>(0x10 * (y * 2 + x + 1));  // blue
      s.alpha[y][x] = static_cast<uint8_t>(0x40 * (y * 2 + x));
    }
  }
  std::vector<uint8_t> surface(2 * 16, 0);
  ASSERT_TRUE(ConvertTextPixels(D3DFMT_A8R8G8B8, surface.data(), 16, &s.colour[0][0], 8, &s.alpha[0][0], 4, 2, 2));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, surface.data() + y * 16 + x * 4, 4);
      EXPECT_EQ(pixel, (0x40u * (y * 2 + x)) << 24 | 0x10u * (y * 2 + x + 1)) << x << "," << y;
    }
  }
}

TEST(TextTexturePixels, FormatsWithoutARuleWriteNothing) {
  const Source s = Make(1, 2, 3, 4, 5);
  for (D3DFORMAT format : {D3DFMT_A8, D3DFMT_UNKNOWN, D3DFMT_P8, D3DFMT_D16}) {
    std::vector<uint8_t> surface(64, 0xAB);
    EXPECT_FALSE(ConvertTextPixels(format, surface.data(), 16, &s.colour[0][0], 8, &s.alpha[0][0], 4, 2, 2));
    EXPECT_EQ(surface, std::vector<uint8_t>(64, 0xAB));
  }
  std::vector<uint8_t> surface(64, 0);
  // The format has a rule here, but a null colour plane is refused too.
  EXPECT_FALSE(ConvertTextPixels(D3DFMT_A8R8G8B8, surface.data(), 16, nullptr, 8, &s.alpha[0][0], 4, 2, 2));
}

}  // namespace
