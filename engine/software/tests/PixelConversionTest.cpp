/*
 * Checks the conversion of pixel rows between colour depths and the writing of BMP files. The
 * conversion tests build byte rows by hand and compare what ConvertPixelRows writes with values
 * worked out separately, counting on the rows coming out in reverse order. The SaveBMP tests share
 * a fixture with a temporary folder: they save memory images under bare names, then read the files
 * back through that folder. StubbornSurface stands in for an image whose lock or pixel pointer
 * fails, which lets the failing paths be reached at will.
 */
#include "engine/software/PixelConversion.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/software/MemorySurface.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "tests/support/TempDir.h"

using namespace cpuimage_test;

namespace {

void Store(uint8_t* p, uint32_t v, int bytes) { std::memcpy(p, &v, bytes); }
// Bytes that are not copied stay 0, so a pixel of two or three bytes compares directly with a
// 32-bit constant. Like Store, it relies on little-endian order.
uint32_t Load(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  std::memcpy(&v, p, bytes);
  return v;
}

TEST(PixelConversionTest, EveryPairFollowsItsRuleAndTurnsTheRowsOver) {
  struct Case {
    int to, from;
    // Narrowing drops low bits and widening leaves the new low bits 0: white at 15 bits becomes
    // 0xFFDF at 16, where bit 5, the lowest of the six green bits, is clear, and 31 << 3 = 0xF8 at
    // 24.
    uint32_t in, out;
  } cases[] = {
      {15, 15, 0xFFFF, 0xFFFF},       {16, 16, 0xABCD, 0xABCD},
      {15, 16, 0xFFFF, 0x7FFF},       {15, 16, (31 << 11) | (0x3E << 5) | 1, (31 << 10) | (0x1F << 5) | 1},
      {15, 24, 0x0F1F2F, (0x0F >> 3 << 10) | (0x1F >> 3 << 5) | (0x2F >> 3)},
      {15, 32, 0xFF0F1F2F, (0x0F >> 3 << 10) | (0x1F >> 3 << 5) | (0x2F >> 3)},
      {16, 15, 0xFFFF, 0xFFDF},       {16, 24, 0xFFFFFF, 0xFFFF},
      {16, 32, 0xAA0F1F2F, (0x0F >> 3 << 11) | (0x1F >> 2 << 5) | (0x2F >> 3)},
      {24, 15, 0x7FFF, 0xF8F8F8},     {24, 16, 0xFFFF, 0xF8FCF8},
      {24, 24, 0x123456, 0x123456},   {24, 32, 0xAB123456, 0x123456},
      {32, 15, 0xFFFF, 0x00F8F8F8},   {32, 16, 0xFFFF, 0x00F8FCF8},
      {32, 24, 0x123456, 0x00123456}, {32, 32, 0xAB123456, 0xAB123456},
  };
  for (const Case& c : cases) {
    // One width below, at and above 8, so that a conversion working in blocks also has to handle
    // leftover pixels.
    for (int width : {7, 8, 9}) {
      SCOPED_TRACE(testing::Message() << c.to << " <- " << c.from << " width " << width);
      const int inBytes = SurfaceBytesPerPixel(c.from), outBytes = SurfaceBytesPerPixel(c.to);
      // Rows round up to a multiple of 4 bytes: 7 pixels of 24 bits take 21 bytes and get a pitch
      // of 24.
      const int inPitch = (width * inBytes + 3) & ~3, outPitch = (width * outBytes + 3) & ~3;
      // Source row 1 (stored second, the picture's top) holds the pixel; row 0 stays zero.
      std::vector<uint8_t> in(inPitch * 2, 0), out(outPitch * 2, 0xEE);
      // The pixel goes to both ends of the row, so the first and the last converted pixel can each
      // be checked.
      Store(&in[inPitch + (width - 1) * inBytes], c.in, inBytes);
      Store(&in[inPitch], c.in, inBytes);
      ConvertPixelRows(out.data(), in.data(), c.to, c.from, outPitch, inPitch, width, 2);
      EXPECT_EQ(Load(&out[0], outBytes), c.out);
      EXPECT_EQ(Load(&out[(width - 1) * outBytes], outBytes), c.out) << "the tail follows the same rule";
      EXPECT_EQ(Load(&out[outPitch], outBytes), 0u) << "the picture's bottom row comes last";
    }
  }
  std::vector<uint8_t> out(8, 0xEE), in(8, 0x11);
  // The 0xEE filling must survive both calls, one with an unsupported target depth and one with an
  // unsupported source depth.
  ConvertPixelRows(out.data(), in.data(), 8, 24, 8, 8, 2, 1);
  ConvertPixelRows(out.data(), in.data(), 24, 1, 8, 8, 2, 1);
  EXPECT_EQ(out[0], 0xEE) << "other depths convert nothing";
}

TEST(PixelConversionTest, WideningTwentyFourBitRowsKeepsEveryPixelAtEveryWidth) {
  // Rows are converted several pixels a step with the rest one by one: every width up to a few
  // steps, with distinct bytes everywhere, catches a pixel dropped, moved or read past the row.
  for (int width = 1; width <= 40; ++width) {
    SCOPED_TRACE(testing::Message() << "width " << width);
    const int height = 3, inPitch = (width * 3 + 3) & ~3, outPitch = width * 4;
    std::vector<uint8_t> in(static_cast<size_t>(inPitch) * height);
    // As 7 is odd, the values repeat only after 256 bytes. A row has at most 120, so no value
    // occurs twice in it and a shifted pixel shows up.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 + 1);
    std::vector<uint8_t> out(static_cast<size_t>(outPitch) * height, 0xEE);
    ConvertPixelRows(out.data(), in.data(), 32, 24, outPitch, inPitch, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Output row y comes from source row height - 1 - y, found with the padded source pitch.
        const uint8_t* from = &in[static_cast<size_t>((height - 1 - y) * inPitch + x * 3)];
        // The fourth byte is expected to be 0, not the 0xEE the output was filled with.
        const uint32_t expected = from[0] | from[1] << 8 | from[2] << 16;
        ASSERT_EQ(Load(&out[static_cast<size_t>(y * outPitch + x * 4)], 4), expected) << "pixel " << x << ", " << y;
      }
  }
}

class SaveBMPTest : public ::testing::Test {
 protected:
  // The tests save under relative names and read through dir_.File, so they count on relative
  // names landing in this folder.
  testsupport::TempDir dir_;
};

TEST_F(SaveBMPTest, RowsArePaddedToFourBytesAndStoredBottomUp) {
  for (int width : {1, 2, 3, 4}) {
    CMemorySurface image;
    ASSERT_TRUE(image.Create(width, 2, 24, false));
    image.FillAll(0);
    image.SetPixel(0, 0, 0x010203);
    ASSERT_TRUE(image.SaveBMP("out.bmp"));
    const std::string bytes = testsupport::ReadFileBytes(dir_.File("out.bmp"));
    // Three bytes a pixel, rounded up to 4: widths 1 to 4 need 3, 6, 9 and 12 bytes and take 4, 8,
    // 12 and 12.
    const int stride = width == 1 ? 4 : width == 2 ? 8 : 12;
    ASSERT_EQ(bytes.size(), 54u + stride * 2) << width;
    // The largest file here is 54 + 24 = 78 bytes, so the low byte of the size field is enough to
    // compare.
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 54 + stride * 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[34]), stride * 2);
    // Pixels are stored blue first, so 0x010203 begins with 0x03 and ends with 0x01.
    EXPECT_EQ(bytes[54 + stride], 0x03) << "the top row is the file's last";
    EXPECT_EQ(bytes[54 + stride + 2], 0x01);
  }
  struct Case {
    int bpp;
    // Files are written at 24 bits whatever the image's depth. Five-bit white widens to 31 << 3 =
    // 0xF8 and six-bit green to 63 << 2 = 0xFC.
    uint8_t b, g, r;
  } cases[] = {{15, 0xF8, 0xF8, 0xF8}, {16, 0xF8, 0xFC, 0xF8}, {32, 0xFF, 0xFF, 0xFF}};
  for (const Case& c : cases) {
    CMemorySurface image;
    ASSERT_TRUE(image.Create(1, 1, c.bpp, false));
    image.FillAll(RGB(255, 255, 255));
    ASSERT_TRUE(image.SaveBMP("white.bmp"));
    const std::string bytes = testsupport::ReadFileBytes(dir_.File("white.bmp"));
    ASSERT_EQ(bytes.size(), 58u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[54]), c.b) << c.bpp;
    EXPECT_EQ(static_cast<uint8_t>(bytes[55]), c.g) << c.bpp;
    EXPECT_EQ(static_cast<uint8_t>(bytes[56]), c.r) << c.bpp;
  }
  // An image that was never created still saves successfully, as the 54 header bytes alone.
  CMemorySurface never;
  ASSERT_TRUE(never.SaveBMP("empty.bmp"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("empty.bmp")).size(), 54u);
}

TEST_F(SaveBMPTest, SavedThenLoadedKeepsTheTopRowOnTop) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(5, 3, 32, false));
  FillRandom(image, 7);
  ASSERT_TRUE(image.SaveBMP("round.bmp"));
  CMemorySurface back;
  ASSERT_TRUE(back.Load("round.bmp", 32, false));
  for (int y = 0; y < 3; ++y) {
    // The random fill also sets the fourth byte, which a 24-bit file cannot carry, so it is masked
    // out of the expected value.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.GetPixel(x, y), image.GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
  }
}

// An image whose lock can be refused or whose pixels are missing, as a DirectDraw image can be.
class StubbornSurface : public CMemorySurface {
 public:
  bool refuseLock = false;
  bool hideBits = false;
  int unlocks = 0;
  // Lock and Unlock do not reach the base class; they only answer the flag and count.
  bool Lock() override { return !refuseLock; }
  void Unlock() override { ++unlocks; }
  uint8_t* GetBits() override { return hideBits ? nullptr : CMemorySurface::GetBits(); }
};

TEST_F(SaveBMPTest, FailuresAreAnsweredFalse) {
  StubbornSurface image;
  ASSERT_TRUE(image.Create(2, 2, 24, false));
  image.refuseLock = true;
  // Zeroed after Create, so the count covers the saves alone.
  image.unlocks = 0;
  EXPECT_FALSE(image.SaveBMP("locked.bmp"));
  EXPECT_EQ(image.unlocks, 0) << "a refused lock is not undone";
  image.refuseLock = false;
  image.hideBits = true;
  EXPECT_FALSE(image.SaveBMP("nobits.bmp"));
  // The lock had been taken before the missing pixels were noticed, so it must be released once.
  EXPECT_EQ(image.unlocks, 1);
  image.hideBits = false;
  EXPECT_FALSE(image.SaveBMP("no-such-folder/x.bmp"));
}

// A save slot's thumbnail is saved over the last one: a save that fails keeps the old picture.
TEST_F(SaveBMPTest, AFailedSaveLeavesTheFileItWouldReplace) {
  StubbornSurface image;
  ASSERT_TRUE(image.Create(2, 2, 24, false));
  FillRandom(image, 3);
  ASSERT_TRUE(image.SaveBMP("thumb.bmp"));
  const std::string good = testsupport::ReadFileBytes(dir_.File("thumb.bmp"));
  ASSERT_EQ(good.size(), 54u + 8 * 2);
  // The first pass fails at the lock, the second at the pixel pointer after a successful lock.
  // Neither may truncate or alter the earlier file.
  for (bool refuse : {true, false}) {
    image.refuseLock = refuse;
    image.hideBits = !refuse;
    EXPECT_FALSE(image.SaveBMP("thumb.bmp"));
    EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("thumb.bmp")), good) << refuse;
  }
}

}  // namespace
