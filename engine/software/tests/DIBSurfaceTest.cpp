/*
 * Tests the image that keeps its pixels in a GDI DIB section, and the registry that lists images
 * for restoring. The image tests create, lock or load one and compare its state with what GDI
 * reports, while the fixture counts GDI objects around each test, so a leaked section or context
 * fails it. The registry tests use memory images: a Create with auto-restore on enters the image,
 * Release takes it out, and RestoreAll and ReleaseAll act on the images of one owner window.
 */
#include "engine/software/DIBSurface.h"

#include <gtest/gtest.h>

#include "engine/software/SurfaceRegistry.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"

using namespace cpuimage_test;

namespace {

// Every test gives back every GDI object it made.
class DIBSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { objects_ = platform::testing::GdiObjectCount(); }
  void TearDown() override { EXPECT_EQ(platform::testing::GdiObjectCount(), objects_); }
  int objects_ = 0;
};

// Depths 15 and 16 both take 16 bits per pixel in GDI, and only the masks tell them apart. The
// kind is 16 plus 0, 4, 8 or 12 by depth, plus 1 for the key or 2 for alpha, where alpha wins if
// both are on.
TEST_F(DIBSurfaceTest, SectionsCarryTheFormatOfEachDepth) {
  struct Case {
    int bpp, bitCount;
    DWORD compression, red, green, blue;
    int kind;
  } cases[] = {{15, 16, BI_BITFIELDS, 0x7C00, 0x03E0, 0x001F, 16},
               {16, 16, BI_BITFIELDS, 0xF800, 0x07E0, 0x001F, 20},
               {24, 24, BI_RGB, 0, 0, 0, 24},
               {32, 32, BI_BITFIELDS, 0xFF0000, 0xFF00, 0xFF, 28}};
  for (const Case& c : cases) {
    CDIBSurface image;
    ASSERT_TRUE(image.Create(5, 3, c.bpp, false)) << c.bpp;
    EXPECT_EQ(image.GetBpp(), c.bpp);
    // Rows end on a multiple of four bytes: five 24-bit pixels take 15 bytes and get a pitch of
    // 16.
    EXPECT_EQ(image.GetPitch(), (5 * SurfaceBytesPerPixel(c.bpp) + 3) & ~3);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(image.GetBitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBmih.biBitCount, c.bitCount);
    EXPECT_EQ(ds.dsBmih.biCompression, c.compression);
    EXPECT_EQ(ds.dsBmih.biHeight, -3) << "top-down";
    EXPECT_EQ(ds.dsBitfields[0], c.red);
    EXPECT_EQ(ds.dsBitfields[1], c.green);
    EXPECT_EQ(ds.dsBitfields[2], c.blue);
    EXPECT_EQ(ds.dsBm.bmBits, image.GetBits());
    EXPECT_EQ(image.GetKind(), c.kind);
    image.SetColorKeyEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 1);
    image.SetAlphaEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 2);
  }
}

TEST_F(DIBSurfaceTest, ACreateThatFailsLeavesTheImageReleased) {
  CDIBSurface image;
  ASSERT_TRUE(image.Create(4, 4, 32, false));
  // A failed Create does not fall back to the 4 by 4 image made before; that one is gone too,
  // along with its registry entry.
  EXPECT_FALSE(image.Create(4, 4, 8, false)) << "no section for 8 bits";
  EXPECT_FALSE(image.IsCreated());
  EXPECT_EQ(image.GetBitmap(), nullptr);
  EXPECT_EQ(image.GetBits(), nullptr);
  EXPECT_EQ(image.GetKind(), -1);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
  EXPECT_EQ(image.GetDC(), nullptr);
  EXPECT_FALSE(image.Create(0, 4, 32, false));
}

TEST_F(DIBSurfaceTest, EachGetDCIsFreshAndTheLastOneIsGivenBack) {
  CDIBSurface image;
  ASSERT_TRUE(image.Create(4, 4, 24, false));
  const int withImage = platform::testing::GdiObjectCount();
  HDC first = image.GetDC();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform::testing::GdiObjectCount(), withImage + 1);
  // Only one context exists at a time: this call deletes the first, so that handle must not be
  // used afterwards.
  HDC second = image.GetDC();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(platform::testing::GdiObjectCount(), withImage + 1) << "the first context is deleted";
  image.ReleaseDC();
  EXPECT_EQ(platform::testing::GdiObjectCount(), withImage);
  image.GetDC();
  image.Release();  // also gives the context back and frees the section
  // One below the count taken with the image, since the section is freed as well as the context.
  EXPECT_EQ(platform::testing::GdiObjectCount(), withImage - 1);
}

TEST_F(DIBSurfaceTest, CpuAccessIsBracketedByOneFlushEachWay) {
  CDIBSurface image;
  ASSERT_TRUE(image.Create(4, 4, 32, false));
  long flushes = platform::testing::GdiFlushCount();
  image.Unlock();
  EXPECT_EQ(platform::testing::GdiFlushCount(), flushes) << "unlocking what is not locked flushes nothing";
  EXPECT_TRUE(image.Lock());
  // A repeated Lock succeeds without a second flush, and the two Unlocks add only one more, so the
  // total is 2 and not 4.
  EXPECT_TRUE(image.Lock());
  EXPECT_EQ(platform::testing::GdiFlushCount(), flushes + 1);
  image.Unlock();
  image.Unlock();
  EXPECT_EQ(platform::testing::GdiFlushCount(), flushes + 2);
}

TEST_F(DIBSurfaceTest, RestoreMakesANewSectionAtTheDesktopDepth) {
  CDIBSurface image;
  ASSERT_TRUE(image.Create(6, 2, 32, false));
  HBITMAP before = image.GetBitmap();
  platform::testing::SetDesktopBitsPerPixel(16);
  ASSERT_TRUE(image.Restore());
  // The fixture does not reset the desktop depth, so the test puts it back itself for the tests
  // that follow.
  platform::testing::SetDesktopBitsPerPixel(32);
  EXPECT_EQ(image.GetBpp(), 16);
  EXPECT_NE(image.GetBitmap(), nullptr);
  EXPECT_NE(image.GetBitmap(), before);
  EXPECT_EQ(image.GetKind(), 20);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);
}

TEST_F(DIBSurfaceTest, LoadFillsTheSection) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes(dir.File("pic.bmp"), MakeBmp24(3, 2, [](int x, int y) { return 0x010203u * (x + 3 * y + 1); }));
  CDIBSurface image;
  ASSERT_TRUE(image.Load("pic.bmp", 24, true));
  EXPECT_NE(image.GetBitmap(), nullptr);
  EXPECT_EQ(image.GetKind(), 24);
  // For x = 2 and y = 1 the factor is 2 + 3 * 1 + 1 = 6.
  EXPECT_EQ(image.GetPixel(2, 1), 0x010203u * 6);
  // A failed load does not keep the picture loaded before; its section is freed.
  EXPECT_FALSE(image.Load("missing.bmp", 24, true));
  EXPECT_EQ(image.GetBitmap(), nullptr);
}

TEST(SurfaceRegistryTest, ImagesJoinOnCreateOnceAndLeaveOnRelease) {
  CMemorySurface image;
  ASSERT_TRUE(image.Create(2, 2, 24, false));
  // Creating again on a registered image must not add a second entry.
  ASSERT_TRUE(image.Create(3, 3, 24, false));
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);
  image.Release();
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);

  CMemorySurface manual;
  manual.SetAutoRestore(false);
  ASSERT_TRUE(manual.Create(2, 2, 24, false));
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&manual), 0u);
  manual.SetAutoRestore(true);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&manual), 0u) << "only the next Create registers";
  ASSERT_TRUE(manual.Create(2, 2, 24, false));
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&manual), 1u);
}

// An image that counts its restores and can be told to fail them.
class RestoreProbe : public CMemorySurface {
 public:
  bool fail = false;
  int restores = 0;
  bool Restore() override {
    ++restores;
    // The forced failure leaves the image untouched, so finding it released afterwards is the work
    // of RestoreAll.
    return fail ? false : CMemorySurface::Restore();
  }
};

TEST(SurfaceRegistryTest, RestoreAllServesOneWindowAndDropsWhatFails) {
  // Made-up handles are enough, because the test only needs two owners that differ.
  HWND window = reinterpret_cast<HWND>(0x7001), other = reinterpret_cast<HWND>(0x7002);
  RestoreProbe kept, dropped, elsewhere;
  kept.SetOwner(window);
  dropped.SetOwner(window);
  elsewhere.SetOwner(other);
  for (RestoreProbe* p : {&kept, &dropped, &elsewhere}) ASSERT_TRUE(p->Create(4, 4, 24, false));
  dropped.fail = true;
  kept.SetColorKeyEnable(true);

  GetSurfaceRegistry().RestoreAll(window);
  EXPECT_EQ(kept.restores, 1);
  EXPECT_EQ(dropped.restores, 1);
  EXPECT_EQ(elsewhere.restores, 0);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&kept), 1u) << "a restored image keeps its place";
  EXPECT_TRUE(kept.IsCreated());
  EXPECT_TRUE(kept.IsColorKeyEnabled());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&dropped), 0u);
  EXPECT_FALSE(dropped.IsCreated()) << "a failed restore releases the image";
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&elsewhere), 1u);

  GetSurfaceRegistry().ReleaseAll(other);
  EXPECT_FALSE(elsewhere.IsCreated());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&elsewhere), 0u);
}

}  // namespace
