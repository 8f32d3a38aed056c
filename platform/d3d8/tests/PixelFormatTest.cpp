/*
 * Checks the conversion between 32-bit ARGB and each colour format of a shared table. Single
 * pixels are held to fixed values first; the row converters are then held to the single-pixel
 * functions, so a wrong pixel value shows up in the first test. Depth and compressed formats are
 * checked for having no colour conversion.
 */
#include "platform/d3d8/PixelFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::d3d8::BytesPerPixel;
using platform::d3d8::GetRowPacker;
using platform::d3d8::GetRowUnpacker;
using platform::d3d8::IsColorFormat;
using platform::d3d8::IsDepthFormat;
using platform::d3d8::PackColor;
using platform::d3d8::ReadRaw;
using platform::d3d8::UnpackColor;

struct FormatCase {
  D3DFORMAT format;
  int bytes;
  // For R5G6B5 the channels become 31, 32 and 8, packed as 0xFC08, and widen again to FF, 82 and
  // 42. Unused bits differ by format: X8R8G8B8 keeps 0x80, X1R5G5B5 stores 0 and X4R4G4B4 stores
  // 0xF. All of them unpack with alpha 0xFF.
  uint32_t packed;    // of 0x80FF8040
  uint32_t unpacked;  // of packed
};

// Alpha 0x80, red 0xFF, green 0x80, blue 0x40 in every format.
const FormatCase kCases[] = {
    {D3DFMT_R8G8B8, 3, 0xFF8040u, 0xFFFF8040u},     {D3DFMT_A8R8G8B8, 4, 0x80FF8040u, 0x80FF8040u},
    {D3DFMT_X8R8G8B8, 4, 0x80FF8040u, 0xFFFF8040u}, {D3DFMT_R5G6B5, 2, 0xFC08u, 0xFFFF8242u},
    {D3DFMT_X1R5G5B5, 2, 0x7E08u, 0xFFFF8442u},     {D3DFMT_A1R5G5B5, 2, 0xFE08u, 0xFFFF8442u},
    {D3DFMT_A4R4G4B4, 2, 0x8F84u, 0x88FF8844u},     {D3DFMT_R3G3B2, 1, 0xF1u, 0xFFFF9255u},
    {D3DFMT_A8, 1, 0x80u, 0x80000000u},             {D3DFMT_A8R3G3B2, 2, 0x80F1u, 0x80FF9255u},
    {D3DFMT_X4R4G4B4, 2, 0xFF84u, 0xFFFF8844u},
};

TEST(PixelFormat, PacksAndUnpacksEveryColourFormat) {
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_TRUE(IsColorFormat(c.format));
    EXPECT_EQ(BytesPerPixel(c.format), c.bytes);
    EXPECT_EQ(PackColor(c.format, 0x80FF8040u), c.packed);
    EXPECT_EQ(UnpackColor(c.format, c.packed), c.unpacked);
  }
}

TEST(PixelFormat, WhiteAndBlackSurviveEveryFormat) {
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.format);
    uint32_t white = UnpackColor(c.format, PackColor(c.format, 0xFFFFFFFFu));
    uint32_t black = UnpackColor(c.format, PackColor(c.format, 0xFF000000u));
    // A8 stores no colour, so white comes back as opaque black.
    if (c.format == D3DFMT_A8) {
      EXPECT_EQ(white, 0xFF000000u);
    } else {
      EXPECT_EQ(white, 0xFFFFFFFFu);
      EXPECT_EQ(black & 0x00FFFFFFu, 0u);
    }
  }
}

// The first trip may lose low bits; a second must lose nothing more, or repeated lock and copy
// cycles would drift.
TEST(PixelFormat, PackingIsStableAfterOneRoundTrip) {
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.format);
    for (uint32_t v = 0; v < 0x1000000u; v += 0x0F1E2Du) {
      // Seventeen values, each spread over all four bytes.
      uint32_t color = (v << 8) ^ v;
      uint32_t once = UnpackColor(c.format, PackColor(c.format, color));
      EXPECT_EQ(UnpackColor(c.format, PackColor(c.format, once)), once);
    }
  }
}

TEST(PixelFormat, RowConvertersAgreeWithSinglePixels) {
  std::vector<uint32_t> colors;
  for (uint32_t i = 0; i < 37; ++i) colors.push_back(i * 0x07152B3Du);
  for (const FormatCase& c : kCases) {
    SCOPED_TRACE(c.format);
    // Rows are tightly packed, so pixel i starts at i * bytes, also for the 3-byte format.
    std::vector<uint8_t> row(colors.size() * c.bytes);
    GetRowPacker(c.format)(colors.data(), row.data(), static_cast<int>(colors.size()));
    std::vector<uint32_t> back(colors.size());
    GetRowUnpacker(c.format)(row.data(), back.data(), static_cast<int>(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i) {
      EXPECT_EQ(ReadRaw(&row[i * c.bytes], c.bytes), PackColor(c.format, colors[i]));
      EXPECT_EQ(back[i], UnpackColor(c.format, PackColor(c.format, colors[i])));
    }
  }
}

TEST(PixelFormat, DepthAndOtherFormatsHaveNoColourLayout) {
  EXPECT_TRUE(IsDepthFormat(D3DFMT_D16));
  EXPECT_EQ(BytesPerPixel(D3DFMT_D24S8), 4);
  EXPECT_FALSE(IsColorFormat(D3DFMT_D16));
  // Callers must test the converter for null before they use it.
  EXPECT_EQ(GetRowPacker(D3DFMT_DXT1), nullptr);
  EXPECT_EQ(BytesPerPixel(D3DFMT_DXT1), 0);
}

}  // namespace
