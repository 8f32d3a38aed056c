/*
 * Checks the pixel routines on small buffers in plain memory, with no window or device. Fills are
 * compared with the exact bits each format stores and with the colour read back. Picture
 * conversion is checked for its row order, its source of alpha, its colour key and its handling of
 * row ends. Buffers are filled beforehand with a known pattern where a test must tell an unwritten
 * pixel from a written one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/PixelConvert.h"

namespace {

// The index counts pixels, not bytes. Up to four bytes are copied into the low end of a zeroed
// value, little-endian, so a 3-byte pixel compares as 0x00RRGGBB.
uint32_t Stored(const std::vector<uint8_t>& bytes, int at, int size) {
  uint32_t v = 0;
  std::memcpy(&v, bytes.data() + at * size, static_cast<size_t>(size));
  return v;
}

struct FillCase {
  D3DFORMAT format;
  uint32_t fill;       // what FillPixels stores for 0x80FF8040
  uint32_t colorOnly;  // what FillPixelColors stores over a pixel holding all ones
  uint32_t read;       // ReadPixelColor of the filled pixel
};

TEST(PixelConvert, FillsStoreEachFormatsFields) {
  const D3DCOLOR color = 0x80FF8040u;
  // The fill colour has alpha 0x80, red 0xFF, green 0x80 and blue 0x40. In R5G6B5 that is 31, 0x80
  // >> 2 = 32 and 0x40 >> 3 = 8, which read back as 0xF8, 0x80 and 0x40 with the lost bits 0.
  // Where the two stored values differ, the colour-only fill has kept the alpha bits that were
  // there.
  const FillCase cases[] = {
      {D3DFMT_R8G8B8, 0xFF8040, 0xFF8040, 0xFFFF8040},
      {D3DFMT_A8R8G8B8, 0x80FF8040, 0xFFFF8040, 0x80FF8040},
      {D3DFMT_X8R8G8B8, 0x80FF8040, 0x80FF8040, 0xFFFF8040},
      {D3DFMT_R5G6B5, (31u << 11) | (32u << 5) | 8u, (31u << 11) | (32u << 5) | 8u, 0xFFF88040},
      {D3DFMT_X1R5G5B5, (31u << 10) | (16u << 5) | 8u, (31u << 10) | (16u << 5) | 8u, 0xFFF88040},
      {D3DFMT_A1R5G5B5, 0x8000u | (31u << 10) | (16u << 5) | 8u, 0x8000u | (31u << 10) | (16u << 5) | 8u, 0xFFF88040},
      {D3DFMT_A4R4G4B4, 0x8F84u, 0xFF84u, 0x8FF08040},
      {D3DFMT_R3G3B2, 0xE0u | 0x10u | 0x01u, 0xF1u, 0xFFE08040},
      {D3DFMT_A8R3G3B2, 0x80F1u, 0xFFF1u, 0x80E08040},
      {D3DFMT_X4R4G4B4, 0xFF84u, 0xFF84u, 0xFFF08040},
  };
  for (const FillCase& c : cases) {
    int size = PixelFormatBytes(c.format);
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * 4, 0xEE);
    // The buffer is 2 x 2 pixels and the rectangle is its right column, so pixels 1 and 3 are
    // written and pixel 0 must keep its 0xEE bytes.
    FillPixels(pixels.data(), size * 2, RECT{1, 0, 2, 2}, color, c.format);
    EXPECT_EQ(Stored(pixels, 1, size), c.fill) << c.format;
    EXPECT_EQ(Stored(pixels, 3, size), c.fill) << c.format;
    EXPECT_EQ(Stored(pixels, 0, size), Stored(std::vector<uint8_t>(4, 0xEE), 0, size)) << "outside the rectangle";
    EXPECT_EQ(ReadPixelColor(pixels.data() + size, c.format), c.read) << c.format;
    // Starting from all ones makes kept alpha bits visible: A4R4G4B4 ends as 0xFF84, where the
    // full fill gives 0x8F84.
    std::vector<uint8_t> ones(static_cast<size_t>(size), 0xFF);
    FillPixelColors(ones.data(), size, RECT{0, 0, 1, 1}, color, c.format);
    EXPECT_EQ(Stored(ones, 0, size), c.colorOnly) << c.format;
  }
  // The alpha-only format is never written; it reads back as black with its alpha.
  uint8_t a8 = 0x44;
  FillPixels(&a8, 1, RECT{0, 0, 1, 1}, color, D3DFMT_A8);
  EXPECT_EQ(a8, 0x44);
  EXPECT_EQ(ReadPixelColor(&a8, D3DFMT_A8), 0x44000000u);
}

// The single alpha bit is set even by alpha 0x01, so it means not fully transparent rather than at
// least half. A 4-bit alpha field reads back with its low half filled with ones, 1 as 0x1F, except
// that 0 stays 0.
TEST(PixelConvert, A1R5G5B5BitFollowsAlphaAndA4R4G4B4ReadsBackFilled) {
  uint16_t pixel = 0;
  FillPixels(&pixel, 2, RECT{0, 0, 1, 1}, 0x00123456u, D3DFMT_A1R5G5B5);
  EXPECT_EQ(pixel & 0x8000, 0);
  FillPixels(&pixel, 2, RECT{0, 0, 1, 1}, 0x01123456u, D3DFMT_A1R5G5B5);
  EXPECT_EQ(pixel & 0x8000, 0x8000);
  pixel = 0x0ABC;
  EXPECT_EQ(ReadPixelColor(&pixel, D3DFMT_A4R4G4B4) >> 24, 0u) << "a zero field reads 0";
  pixel = 0x1ABC;
  EXPECT_EQ(ReadPixelColor(&pixel, D3DFMT_A4R4G4B4) >> 24, 0x1Fu);
}

// A 2 x 3 picture, rows bottom-up in the buffer: row y of the picture is (y * 16 + x) for blue.
std::vector<uint8_t> Picture2x3(int bits) {
  // Rows are padded to a multiple of four bytes. Two 24-bit pixels take 6 bytes and round up to 8,
  // and two 32-bit ones take exactly 8, so the callers can pass a source pitch of 8 for both.
  int step = bits / 8, pitch = (2 * step + 3) & ~3;
  std::vector<uint8_t> rows(static_cast<size_t>(pitch) * 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      // Picture row y goes to buffer row 2 - y, and the bytes of a pixel are blue, green, red.
      uint8_t* p = rows.data() + (2 - y) * pitch + x * step;
      p[0] = static_cast<uint8_t>(y * 16 + x);
      p[1] = 0x40;
      p[2] = 0x80;
      if (step == 4) p[3] = 0x5A;
    }
  return rows;
}

TEST(PixelConvert, PicturesAreTurnedTopRowFirstWithTheirPlane) {
  std::vector<uint8_t> rows = Picture2x3(24);
  // Unlike the colour rows, the plane is stored top row first, so it must not be flipped with
  // them: output row 2 starts with alpha 30, 0x1E, beside blue 0x20.
  const uint8_t plane[6] = {10, 11, 20, 21, 30, 31};
  uint32_t out[6] = {};
  // After the three pointers come the pitches of the output, the picture and the plane, then
  // width, height, the colour key flag, the picture's bit depth and the output format.
  ASSERT_TRUE(ConvertImagePixels(out, rows.data(), plane, 8, 8, 2, 2, 3, false, 24, D3DFMT_A8R8G8B8));
  EXPECT_EQ(out[0], 0x0A804000u) << "row 0 is the file's last row, alpha row 0";
  EXPECT_EQ(out[1], 0x0B804001u);
  EXPECT_EQ(out[4], 0x1E804020u);
  ASSERT_TRUE(ConvertImagePixels(out, rows.data(), nullptr, 8, 8, 0, 2, 3, false, 24, D3DFMT_A8R8G8B8));
  EXPECT_EQ(out[0] >> 24, 0xFFu) << "opaque without a plane";

  std::vector<uint8_t> deep = Picture2x3(32);
  ASSERT_TRUE(ConvertImagePixels(out, deep.data(), nullptr, 8, 8, 0, 2, 3, false, 32, D3DFMT_X8R8G8B8));
  EXPECT_EQ(out[0] >> 24, 0x5Au) << "X8R8G8B8 keeps a 32-bit picture's fourth byte";
  ASSERT_TRUE(ConvertImagePixels(out, rows.data(), nullptr, 8, 8, 0, 2, 3, false, 24, D3DFMT_X8R8G8B8));
  EXPECT_EQ(out[0] >> 24, 0u) << "and writes 0 from a 24-bit one";

  // Two 16-bit pixels make a row of 4 bytes, hence the output pitch of 4 in the calls below.
  uint16_t small[6] = {};
  ASSERT_TRUE(ConvertImagePixels(small, rows.data(), plane, 4, 8, 2, 2, 3, false, 24, D3DFMT_A4R4G4B4));
  EXPECT_EQ(small[0] >> 12, 0u) << "10 >> 4";
  EXPECT_EQ(small[4] >> 12, 1u) << "30 >> 4";
  ASSERT_TRUE(ConvertImagePixels(small, rows.data(), nullptr, 4, 8, 0, 2, 3, false, 24, D3DFMT_A1R5G5B5));
  EXPECT_EQ(small[0] & 0x8000, 0x8000);
  // A null destination is refused with false, whereas the 16-bit picture below returns true and
  // writes nothing, so true alone does not prove that pixels were converted.
  EXPECT_FALSE(ConvertImagePixels(nullptr, rows.data(), nullptr, 4, 8, 0, 2, 3, false, 24, D3DFMT_A1R5G5B5));
  uint32_t untouched = 0x12345678u;
  EXPECT_TRUE(ConvertImagePixels(&untouched, rows.data(), nullptr, 4, 8, 0, 1, 1, false, 16, D3DFMT_A8R8G8B8));
  EXPECT_EQ(untouched, 0x12345678u) << "a 16-bit picture converts nothing";
}

TEST(PixelConvert, PureGreenIsTheColourKey) {
  // One row: pure green, almost green, pure green.
  const uint8_t row[12] = {0, 0xFF, 0, 0, 0xFF, 1, 0, 0xFF, 0, 0, 0, 0};
  const uint8_t plane[3] = {0x80, 0x80, 0x80};
  // Preset to a recognisable colour, because the key clears only the alpha and leaves the colour
  // bytes that were in the destination.
  uint32_t argb[3] = {0xFF112233u, 0xFF112233u, 0xFF112233u};
  ASSERT_TRUE(ConvertImagePixels(argb, row, plane, 12, 12, 3, 3, 1, true, 24, D3DFMT_A8R8G8B8));
  EXPECT_EQ(argb[0], 0x00112233u) << "alpha 0, colour bytes kept";
  EXPECT_EQ(argb[1], 0x8001FF00u) << "0x01FF00 is an ordinary colour";
  uint16_t rgb565[3] = {0xABCD, 0xABCD, 0xABCD};
  ASSERT_TRUE(ConvertImagePixels(rgb565, row, nullptr, 6, 12, 0, 3, 1, true, 24, D3DFMT_R5G6B5));
  EXPECT_EQ(rgb565[0], 0xABCD) << "formats without alpha leave the key unwritten";
  EXPECT_NE(rgb565[1], 0xABCD);
  uint16_t a1[1] = {0xFFFF};
  // Here the key clears just the alpha bit: 0xFFFF becomes 0x7FFF, with the fifteen colour bits
  // kept.
  ASSERT_TRUE(ConvertImagePixels(a1, row, nullptr, 2, 12, 0, 1, 1, true, 24, D3DFMT_A1R5G5B5));
  EXPECT_EQ(a1[0], 0x7FFF);
  ASSERT_TRUE(ConvertImagePixels(argb, row, nullptr, 12, 12, 0, 1, 1, false, 24, D3DFMT_A8R8G8B8));
  EXPECT_EQ(argb[0], 0xFF00FF00u) << "without the flag pure green is a colour";
}

// Every pixel of 24-bit pictures of each width up to 9, rows packed as the file has them (the
// buffer ends with the last pixel, so a read past it is caught), against the per-pixel rule.
TEST(PixelConvert, EveryWidthOf24BitRowsConvertsEachPixel) {
  for (int width = 1; width <= 9; ++width) {
    // At widths 4 and 8 the pitch is exactly 12 and 24, with no padding, so nothing follows the
    // last pixel of the last row. At width 5, 15 bytes round up to 16.
    const int height = 3, pitch = (width * 3 + 3) & ~3;
    std::vector<uint8_t> rows(static_cast<size_t>(pitch) * height);
    // The multiplier is odd, so no byte value repeats within 256 bytes and the largest buffer here
    // has 84. A byte taken from the wrong place therefore shows in the result.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 53 + 7);
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
      for (bool withPlane : {false, true}) {
        SCOPED_TRACE(testing::Message() << "width " << width << ", format " << format << (withPlane ? ", plane" : ""));
        std::vector<uint32_t> out(static_cast<size_t>(width) * height, 0xDEADBEEFu);
        ASSERT_TRUE(ConvertImagePixels(out.data(), rows.data(), withPlane ? plane.data() : nullptr, width * 4, pitch,
                                       width, width, height, false, 24, format));
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x) {
            const uint8_t* p = rows.data() + (height - 1 - y) * pitch + x * 3;
            // X8R8G8B8 gets 0 in the top byte even when a plane is passed; the plane, or 0xFF
            // without one, counts only for A8R8G8B8.
            uint32_t alpha = format == D3DFMT_X8R8G8B8 ? 0u : withPlane ? plane[static_cast<size_t>(y * width + x)] : 0xFFu;
            uint32_t expected = alpha << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            ASSERT_EQ(out[static_cast<size_t>(y * width + x)], expected) << x << ", " << y;
          }
      }
    }
  }
}

}  // namespace
