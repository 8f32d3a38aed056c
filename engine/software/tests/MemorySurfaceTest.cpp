/*
 * Checks a surface through its whole life: creation and row sizes, pixel and alpha access, fills
 * and copies, release, loading and restoring. Tests build their own surfaces, so what can leak
 * from one to the next is process-wide state such as the desktop depth, which the tests that
 * change it set back to 32 at their end. GetPixel shows the colour rebuilt from a pixel, while Raw
 * shows the stored bits; the expected values depend on which of the two is read. The tests that
 * need files share a fixture with a temporary directory.
 */
#include "engine/software/MemorySurface.h"

#include <gtest/gtest.h>

#include "engine/software/SurfaceRegistry.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"

using namespace cpuimage_test;

namespace {

TEST(MemorySurfaceTest, CreateSizesRowsAndStartsPlainWithTheGreenKey) {
  struct Case {
    int width, bpp, pitch, kind;
  } cases[] = {{101, 24, 304, 8}, {3, 15, 8, 0}, {3, 16, 8, 4}, {5, 32, 20, 12}, {1, 24, 4, 8}};
  for (const Case& c : cases) {
    CMemorySurface image;
    ASSERT_TRUE(image.Create(c.width, 2, c.bpp, false)) << c.bpp;
    EXPECT_EQ(image.GetPitch(), c.pitch) << c.width << "x" << c.bpp;
    EXPECT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.GetKind(), c.kind);
    EXPECT_EQ(image.GetColorKey(), 0x00FF00u);
    EXPECT_FALSE(image.IsColorKeyEnabled());
    EXPECT_FALSE(image.IsAlphaEnabled());
    EXPECT_FALSE(image.HasAlphaPlane());
    image.SetColorKeyEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 1);
    // The key is still on here, yet the kind goes up by 2 and not by 3: the two modes exclude each
    // other. Switching alpha on also creates the plane, whose rows are padded to 4 bytes as well,
    // 101 becoming 104.
    image.SetAlphaEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 2) << "the alpha plane outranks the key";
    EXPECT_TRUE(image.HasAlphaPlane());
    EXPECT_EQ(image.GetAlphaPitch(), (c.width + 3) & ~3);
  }
  CMemorySurface odd;
  ASSERT_TRUE(odd.Create(4, 4, 8, false)) << "any depth is accepted";
  // Creation succeeds at 8 bits, but -1 marks the surface as having no drawing kind.
  EXPECT_EQ(odd.GetKind(), -1);
}

TEST(MemorySurfaceTest, DepthZeroIsTheDesktops) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(4, 4, 0, false));
  EXPECT_EQ(image.GetBpp(), 32);
  // The depth is looked up at each Create, so the same object follows the change. Setting it back
  // at the end matters because later tests run in the same process.
  platform::testing::SetDesktopBitsPerPixel(16);
  ASSERT_TRUE(image.Create(4, 4, 0, false));
  EXPECT_EQ(image.GetBpp(), 16);
  platform::testing::SetDesktopBitsPerPixel(32);
}

TEST(MemorySurfaceTest, CreateRefusesSizesItCannotHold) {
  struct Case {
    int width, height, bpp;
  } cases[] = {{0, 4, 32}, {4, 0, 32}, {-3, 4, 32}, {4, -1, 24}, {30000, 30000, 32}, {0x7FFFFFFF, 2, 16}, {4, 4, -8}};
  for (const Case& c : cases) {
    CMemorySurface image;
    // Starting from a valid image shows that a refused Create also drops the old one, together
    // with its registry entry, rather than leaving it in place.
    ASSERT_TRUE(image.Create(2, 2, 32, false));
    EXPECT_FALSE(image.Create(c.width, c.height, c.bpp, false)) << c.width << "x" << c.height << "x" << c.bpp;
    EXPECT_FALSE(image.IsCreated());
    EXPECT_EQ(image.GetKind(), -1);
    EXPECT_EQ(image.GetBits(), nullptr);
    EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
  }
}

TEST(MemorySurfaceTest, PixelsReadBackThroughEachLayout) {
  struct Case {
    int bpp;
    // Bits lost in packing come back as zeros, not as copies of the high bits. At 16 bits 0x123456
    // keeps 5, 6 and 5 bits: 0x12 becomes 0x10, 0x34 stays and 0x56 becomes 0x50. Only 32 bits
    // preserves the top byte.
    uint32_t written, read;
  } cases[] = {{15, 0xFFFFFF, 0xF8F8F8},
               {16, 0xFFFFFF, 0xF8FCF8},
               {16, 0x123456, 0x103450},
               {24, 0x123456, 0x123456},
               {24, 0xAB123456, 0x123456},
               {32, 0xAB123456, 0xAB123456}};
  for (const Case& c : cases) {
    CMemorySurface image;
    ASSERT_TRUE(image.Create(3, 2, c.bpp, false));
    image.SetPixel(1, 1, c.written);
    EXPECT_EQ(image.GetPixel(1, 1), c.read) << c.bpp;
    EXPECT_EQ(image.GetPixel(0, 1), 0u);
  }
  CMemorySurface image;
  ASSERT_TRUE(image.Create(3, 2, 15, false));
  image.SetPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(Raw(image, 0, 0), 0x7FFFu) << "bit 15 is written 0";
  // Each pair is one step outside a 3 by 2 image. Writes there are dropped and reads give 0, so
  // callers need not clip single pixels.
  for (auto [x, y] : {std::pair{3, 0}, {0, 2}, {-1, 0}, {0, -1}}) {
    image.SetPixel(x, y, 0xFFFFFF);
    EXPECT_EQ(image.GetPixel(x, y), 0u);
  }
  EXPECT_EQ(image.GetAlpha(0, 0), 0) << "no plane reads 0";
  image.SetAlpha(0, 0, 7);
  EXPECT_EQ(image.GetAlpha(0, 0), 0);
  // Unlike SetAlpha, which did nothing just above, this creates the missing plane.
  image.FillAlphaAll(9);
  image.SetAlpha(2, 1, 0x1FF);
  EXPECT_EQ(image.GetAlpha(2, 1), 0xFF);
  EXPECT_EQ(image.GetAlpha(1, 1), 9);
  // Column 3 is bounded by the width, not by the 4-byte alpha row it would still fit into.
  EXPECT_EQ(image.GetAlpha(3, 1), 0);
}

TEST(MemorySurfaceTest, ColourKeyIsGivenAsColorrefAndReadAsRgb) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(2, 2, 24, false));
  // A COLORREF holds red in its low byte, so 0xFF is pure red and reads back as 0xFF0000. If
  // Restore passed the stored RGB value through the setter again, red and blue would swap.
  image.SetColorKey(0x000000FF);
  EXPECT_EQ(image.GetColorKey(), 0x00FF0000u);
  image.SetColorKeyEnable(true);
  ASSERT_TRUE(image.Restore());
  EXPECT_EQ(image.GetColorKey(), 0x00FF0000u) << "Restore keeps the key as it was";
  EXPECT_TRUE(image.IsColorKeyEnabled());
}

TEST(MemorySurfaceTest, FillsClipAndClearWholeRowsOnlyForBlackEverywhere) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(3, 2, 24, false));  // 9 bytes of pixels, 3 of padding a row
  std::memset(image.GetBits(), 0xEE, 12 * 2);
  // Starts at column 1, so bytes 0 to 2 keep 0xEE and byte 3 is the first one cleared.
  image.Fill(0, 1, 0, 3, 2);
  EXPECT_EQ(image.GetBits()[0], 0xEE);
  EXPECT_EQ(image.GetBits()[3], 0);
  EXPECT_EQ(image.GetBits()[9], 0xEE) << "a partial fill leaves the padding";
  image.Fill(0, 0, 0, 3, 2);
  EXPECT_EQ(image.GetBits()[9], 0) << "black over everything clears the padding too";

  image.FillAll(RGB(0x12, 0x34, 0x56));
  EXPECT_EQ(image.GetPixel(2, 1), 0x123456u);
  image.Fill(RGB(1, 2, 3), 2, 0, 1, 2);  // right < left
  image.Fill(RGB(1, 2, 3), 5, 0, 9, 2);  // left past the width
  EXPECT_EQ(image.GetPixel(2, 0), 0x123456u);
  // Clipped to the image, this leaves the single pixel (0, 0), as right and bottom are exclusive.
  image.Fill(RGB(1, 2, 3), -5, -5, 1, 1);
  EXPECT_EQ(image.GetPixel(0, 0), 0x010203u);
  EXPECT_EQ(image.GetPixel(1, 0), 0x123456u);

  struct Case {
    int bpp;
    uint32_t raw;
  } cases[] = {{15, (0x12 >> 3 << 10) | (0x34 >> 3 << 5) | (0x56 >> 3)},
               {16, (0x12 >> 3 << 11) | (0x34 >> 2 << 5) | (0x56 >> 3)},
               {32, 0x00123456}};
  for (const Case& c : cases) {
    CMemorySurface deep;
    ASSERT_TRUE(deep.Create(9, 1, c.bpp, false));  // one group of eight and a tail
    // The top byte is set on purpose: it must not reach the stored pixel, not even at 32 bits.
    deep.FillAll(0xFF000000u | RGB(0x12, 0x34, 0x56));
    for (int x = 0; x < 9; ++x) EXPECT_EQ(Raw(deep, x, 0), c.raw) << c.bpp << " at " << x;
  }
}

TEST(MemorySurfaceTest, AlphaPlanesAreMadeOnDemandAndClipped) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(5, 3, 32, false));
  // The right and bottom edges are cut to the image, and the part of the new plane outside the
  // rectangle starts at 0.
  image.FillAlpha(200, 1, 1, 99, 99);
  ASSERT_TRUE(image.HasAlphaPlane());
  EXPECT_EQ(image.GetAlphaPitch(), 8);
  EXPECT_EQ(image.GetAlpha(0, 0), 0);
  EXPECT_EQ(image.GetAlpha(4, 2), 200);
  EXPECT_FALSE(image.IsAlphaEnabled()) << "filling does not switch alpha on";
  EXPECT_EQ(image.GetKind(), 12);
  CMemorySurface empty;
  // Without an image there is no size to make a plane for, so the call does nothing.
  empty.FillAlphaAll(1);
  EXPECT_FALSE(empty.HasAlphaPlane());
}

TEST(MemorySurfaceTest, CopyAlphaClipsAgainstBothPlanesFromWhereTheCopyStarts) {
  CMemorySurface source, target;
  ASSERT_TRUE(source.Create(20, 4, 32, false));
  ASSERT_TRUE(target.Create(16, 4, 32, false));
  source.FillAlphaAll(0);
  // Column x holds x + 1, so a copied value names its source column and 0 means untouched.
  for (int x = 0; x < 20; ++x) source.SetAlpha(x, 0, x + 1);
  target.FillAlphaAll(0);
  // Shifted right by the source's negative left, the copy starts at 16: nothing may be written.
  target.CopyAlpha(&source, 6, 0, 26, 1, -10, 0, 10, 1);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(target.GetAlpha(x, 0), 0) << x;
  // Starting at 12 with the source cut at its own left: 4 bytes fit.
  target.CopyAlpha(&source, 10, 0, 30, 1, -2, 0, 18, 1);
  EXPECT_EQ(target.GetAlpha(11, 0), 0);
  EXPECT_EQ(target.GetAlpha(12, 0), 1);
  EXPECT_EQ(target.GetAlpha(15, 0), 4);
  // A destination left of the image moves the source start along.
  target.FillAlphaAll(0);
  // Three columns are cut on the left, so target column 0 gets source column 3, value 4. The
  // remaining 5 of 8 columns end at target column 4.
  target.CopyAlpha(&source, -3, 0, 5, 1, 0, 0, 8, 1);
  EXPECT_EQ(target.GetAlpha(0, 0), 4);
  EXPECT_EQ(target.GetAlpha(4, 0), 8);
  EXPECT_EQ(target.GetAlpha(5, 0), 0);
  // The extent comes from the source rectangle; the destination's right only clips.
  target.FillAlphaAll(0);
  // The source rectangle is 20 wide and the target 16, so source column 15, value 16, lands in the
  // last column.
  target.CopyAlpha(&source, 0, 1, 2, 2, 0, 0, 20, 1);
  EXPECT_EQ(target.GetAlpha(15, 1), 16);
  CMemorySurface plain;
  ASSERT_TRUE(plain.Create(4, 4, 32, false));
  target.CopyAlpha(&plain, 0, 0, 4, 4, 0, 0, 4, 4);
  EXPECT_EQ(target.GetAlpha(0, 1), 1) << "a source without a plane copies nothing";
}

TEST(MemorySurfaceTest, ReleaseKeepsOwnerAndAutoRestore) {
  CMemorySurface image;
  // A made-up handle is enough, since the test only compares it.
  HWND owner = reinterpret_cast<HWND>(0x4321);
  image.SetOwner(owner);
  image.SetAutoRestore(false);
  ASSERT_TRUE(image.Create(4, 4, 24, false));
  image.SetAlphaEnable(true);
  image.Release();
  // A second Release must be harmless. The key is then 0, not the green that Create sets.
  image.Release();
  EXPECT_FALSE(image.IsCreated());
  EXPECT_EQ(image.GetKind(), -1);
  EXPECT_EQ(image.GetBpp(), 0);
  EXPECT_EQ(image.GetColorKey(), 0u);
  EXPECT_FALSE(image.IsAlphaEnabled());
  EXPECT_FALSE(image.HasAlphaPlane());
  EXPECT_EQ(image.GetSize().cx, 0);
  EXPECT_EQ(image.GetOwner(), owner);
  EXPECT_FALSE(image.IsAutoRestore());
}

class MemorySurfaceFileTest : public ::testing::Test {
 protected:
  // Files are written through this directory but loaded by bare name, so relative names have to
  // resolve here.
  testsupport::TempDir dir_;
};

TEST_F(MemorySurfaceFileTest, LoadConvertsAndTakesTheAlphaPlane) {
  auto colour = [](int x, int y) { return static_cast<uint32_t>(0x102030 + x * 0x010000 + y * 0x000001); };
  testsupport::WriteFileBytes(dir_.File("pic.bmp"), MakeBmp24(5, 3, colour));
  // One byte per pixel, 5 by 3, without header or row padding. The surface finds it through the
  // picture's base name; pixel (4, 2) is byte 2 * 5 + 4 = 14, which holds 15.
  testsupport::WriteFileBytes(dir_.File("pic.alp"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 15));
  for (int bpp : {15, 16, 24, 32}) {
    CMemorySurface image;
    ASSERT_TRUE(image.Load("pic.bmp", bpp, false)) << bpp;
    EXPECT_EQ(image.GetBpp(), bpp);
    EXPECT_EQ(image.GetSize().cx, 5);
    EXPECT_TRUE(image.IsAlphaEnabled());
    EXPECT_EQ(image.GetAlphaPitch(), 5) << "a loaded plane keeps the file's pitch";
    EXPECT_EQ(image.GetAlpha(0, 0), 1) << "the plane's first row is the top row";
    EXPECT_EQ(image.GetAlpha(4, 2), 15);
    EXPECT_EQ(image.GetKind(), 4 * SurfaceDepthIndex(bpp) + 2);
    EXPECT_EQ(image.GetColorKey(), 0x00FF00u);
    // Exact colours are checked only at these depths, because 15 and 16 bits drop low bits.
    if (bpp == 24 || bpp == 32) {
      EXPECT_EQ(image.GetPixel(4, 2), colour(4, 2)) << bpp;
    }
    if (bpp == 32) {
      EXPECT_EQ(Raw(image, 4, 2) >> 24, 0u);
    }
  }
  CMemorySurface image;
  ASSERT_TRUE(image.Create(2, 2, 24, false));
  EXPECT_FALSE(image.Load("missing.bmp", 24, false));
  EXPECT_FALSE(image.IsCreated());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
}

TEST_F(MemorySurfaceFileTest, RestoreReloadsTheFileOrRecreatesAtTheDesktopDepth) {
  testsupport::WriteFileBytes(dir_.File("pic.bmp"), MakeBmp24(2, 2, [](int, int) { return 0x808080u; }));
  CMemorySurface loaded;
  ASSERT_TRUE(loaded.Load("pic.bmp", 32, false));
  loaded.SetColorKeyEnable(true);
  platform::testing::SetDesktopBitsPerPixel(16);
  // The file is converted to the current desktop depth, not the 32 bits first asked for. Grey 0x80
  // has its low three bits clear, so it survives 16 bits unchanged.
  ASSERT_TRUE(loaded.Restore());
  EXPECT_EQ(loaded.GetBpp(), 16);
  EXPECT_EQ(loaded.GetPixel(1, 1), 0x808080u);
  EXPECT_TRUE(loaded.IsColorKeyEnabled());

  CMemorySurface made;
  ASSERT_TRUE(made.Create(3, 3, 32, false));
  made.SetAlphaEnable(true);
  made.FillAlphaAll(7);
  // No file stands behind this surface, so only its size and settings return; the alpha value 7 is
  // lost.
  ASSERT_TRUE(made.Restore());
  EXPECT_EQ(made.GetBpp(), 16);
  EXPECT_TRUE(made.IsAlphaEnabled());
  EXPECT_EQ(made.GetAlpha(2, 2), 255) << "a re-created plane comes back opaque";
  platform::testing::SetDesktopBitsPerPixel(32);

  std::remove(dir_.File("pic.bmp").c_str());
  EXPECT_FALSE(loaded.Restore()) << "the file has gone";
  CMemorySurface never;
  EXPECT_FALSE(never.Restore());
}

}  // namespace
