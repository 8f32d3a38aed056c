// The DirectDraw-backed image, and the holders that choose between it, the DIB image and the
// memory image.
#include "engine/software/DDSurface.h"

#include <gtest/gtest.h>

#include "engine/software/DirectDraw.h"
#include "engine/software/DirectDrawSurface.h"
#include "engine/software/SurfaceHolder.h"
#include "engine/software/SurfaceRegistry.h"
#include "engine/foundation/tests/LogCapture.h"
#include "engine/software/tests/SurfaceTestSupport.h"
#include "platform/ddraw/DDrawTesting.h"
#include "platform/gdi/GdiTesting.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"

namespace dt = platform::ddraw::testing;
using namespace cpuimage_test;

namespace {

// The null window (this thread has no application) owns a DirectDraw object while the fixture
// lives.
class DDSurfaceTest : public ::testing::Test {
 protected:
  // GDI objects are counted before DirectDraw is set up, so whatever that setup makes must be gone
  // again when TearDown compares.
  void SetUp() override {
    dt::ResetAll();
    EnsureBlendTables();
    objects_ = platform::testing::GdiObjectCount();
    ASSERT_TRUE(CDirectDrawManager::Initialize(nullptr));
    directDraw_ = CDirectDrawManager::Get(nullptr);
  }
  // Runs after the test's own images are destroyed. DirectDraw must be given up before the counts
  // are checked, and the desktop depth returns to 32 because a test may have changed it.
  void TearDown() override {
    CDirectDrawManager::Finalize(nullptr);
    EXPECT_EQ(dt::LiveObjectCount(), 0u);
    EXPECT_EQ(platform::testing::GdiObjectCount(), objects_);
    dt::ResetAll();
    platform::testing::SetDesktopBitsPerPixel(32);
  }

  CDirectDraw* directDraw_ = nullptr;
  int objects_ = 0;
};

// The kind is 32, plus 0, 4, 8 or 12 for depths 15, 16, 24 and 32, plus 1 with the colour key on
// or 2 with alpha on. Both switches give 2 and not 3: a 24-bit image with both is 32 + 8 + 2 = 42.
TEST_F(DDSurfaceTest, KindsFollowDepthAndSwitchesFrom32) {
  struct Case {
    int bpp, kind;
  } cases[] = {{15, 32}, {16, 36}, {24, 40}, {32, 44}};
  for (const Case& c : cases) {
    CDDSurface image(directDraw_);
    EXPECT_EQ(image.GetKind(), -1);
    ASSERT_TRUE(image.Create(6, 4, c.bpp, false));
    EXPECT_EQ(image.GetBpp(), c.bpp);
    EXPECT_EQ(image.GetKind(), c.kind);
    image.SetColorKeyEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 1);
    image.SetAlphaEnable(true);
    EXPECT_EQ(image.GetKind(), c.kind + 2);
    EXPECT_EQ(image.GetAlphaPitch(), 8);
    EXPECT_EQ(image.GetColorKey(), kDefaultColorKey);
    EXPECT_EQ(image.GetBitmap(), nullptr);
    image.Release();
    EXPECT_EQ(image.GetKind(), -1);
    EXPECT_FALSE(image.HasAlphaPlane());
  }
  // Depth 0 is the display's format: 15 for a 5-5-5 display.
  platform::testing::SetDesktopBitsPerPixel(16);
  dt::SetDisplayFormat555(true);
  CDDSurface image(directDraw_);
  ASSERT_TRUE(image.Create(4, 4, 0, false));
  EXPECT_EQ(image.GetBpp(), 15);
  EXPECT_EQ(image.GetKind(), 32);
}

// SetPixel and GetPixel need no lock from the caller, but GetBits is null and the pitch 0 until
// one is held.
TEST_F(DDSurfaceTest, PixelsAreReachableOnlyInsideALock) {
  CDDSurface image(directDraw_);
  ASSERT_TRUE(image.Create(4, 3, 32, false));
  EXPECT_EQ(image.GetBits(), nullptr);
  EXPECT_EQ(image.GetPitch(), 0);
  image.SetPixel(1, 2, 0x00123456);
  EXPECT_EQ(image.GetPixel(1, 2), 0x00123456u);
  {
    CImageLock lock(&image);
    ASSERT_TRUE(lock.IsLocked());
    EXPECT_NE(image.GetBits(), nullptr);
    EXPECT_EQ(image.GetPitch(), 16);
    // Locks do not nest on this kind of image: a second one is refused while the first is held.
    CImageLock second(&image);
    EXPECT_FALSE(second.IsLocked());
  }
  // While GDI holds the pixels the interface's pixel operations find nothing.
  ASSERT_NE(image.GetDC(), nullptr);
  EXPECT_EQ(image.GetPixel(1, 2), 0u);
  image.ReleaseDC();
  EXPECT_EQ(image.GetPixel(1, 2), 0x00123456u);
}

TEST_F(DDSurfaceTest, FillsClipAndClearInOneStep) {
  CDDSurface image(directDraw_);
  ASSERT_TRUE(image.Create(5, 4, 16, false));
  image.FillAll(RGB(255, 255, 255));
  image.Fill(0, 5, 5, 5, 5);
  // White keeps 5, 6 and 5 bits: 31 << 3 is 0xF8 and 63 << 2 is 0xFC. The empty rectangle at the
  // corner changed nothing.
  EXPECT_EQ(image.GetPixel(4, 3), 0xF8FCF8u);
  // Right and bottom are exclusive, so after clipping only the pixels (0, 0) and (1, 0) are left
  // to fill.
  image.Fill(RGB(255, 0, 0), -3, -3, 2, 1);
  EXPECT_EQ(image.GetPixel(1, 0), 0xF80000u);
  EXPECT_EQ(image.GetPixel(2, 0), 0xF8FCF8u);
  EXPECT_EQ(image.GetPixel(1, 1), 0xF8FCF8u);
  image.Fill(0, 0, 0, 5, 4);
  EXPECT_EQ(image.GetPixel(4, 3), 0u);

  LogCapture log;
  ASSERT_NE(image.GetDC(), nullptr);
  // The open device context keeps Fill from locking, so it logs the failure and leaves the pixel
  // black.
  image.Fill(RGB(255, 0, 0), 0, 0, 1, 1);
  EXPECT_TRUE(log.Has("CDDSurface::Fill() Lockに失敗しました"));
  image.ReleaseDC();
  EXPECT_EQ(image.GetPixel(0, 0), 0u);
}

TEST_F(DDSurfaceTest, CopyAlphaClipsAgainstBothPlanesAndMovesOverlappingRows) {
  CDDSurface source(directDraw_), target(directDraw_);
  ASSERT_TRUE(source.Create(20, 4, 32, false));
  ASSERT_TRUE(target.Create(16, 4, 32, false));
  source.FillAlphaAll(0);
  for (int x = 0; x < 20; ++x) source.SetAlpha(x, 0, x + 1);
  target.FillAlphaAll(0);
  // Shifted right by the source's negative left, the copy starts at 16: nothing may be written.
  target.CopyAlpha(&source, 6, 0, 26, 1, -10, 0, 10, 1);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(target.GetAlpha(x, 0), 0) << x;
  // The destination loses its first 3 columns, so reading starts at source column 3, which holds
  // 4. Column 4 gets source column 7, which holds 8, and column 5 lies past the exclusive right
  // edge.
  target.CopyAlpha(&source, -3, 0, 5, 1, 0, 0, 8, 1);
  EXPECT_EQ(target.GetAlpha(0, 0), 4);
  EXPECT_EQ(target.GetAlpha(4, 0), 8);
  EXPECT_EQ(target.GetAlpha(5, 0), 0);
  // Within one plane the bytes move as if through a buffer.
  source.CopyAlpha(&source, 1, 0, 20, 1, 0, 0, 19, 1);
  EXPECT_EQ(source.GetAlpha(0, 0), 1);
  EXPECT_EQ(source.GetAlpha(1, 0), 1);
  // This is the value source column 18 had before the call. A plain forward byte copy would have
  // carried the 1 from column 0 along the whole row.
  EXPECT_EQ(source.GetAlpha(19, 0), 19);
}

TEST_F(DDSurfaceTest, TheKeyIsKeptAsGivenAndDDBltUsesTheDestinationsSwitch) {
  CDDSurface source(directDraw_), destination(directDraw_);
  ASSERT_TRUE(source.Create(2, 1, 32, false));
  ASSERT_TRUE(destination.Create(2, 1, 32, false));
  source.SetColorKey(0x000000FF);
  EXPECT_EQ(source.GetColorKey(), 0x000000FFu) << "a memory image would answer 0x00FF0000";
  source.SetPixel(0, 0, 0x000000FF);
  source.SetPixel(1, 0, 0x00ABCDEF);
  destination.FillAll(0);
  RECT whole{0, 0, 2, 1};
  source.SetColorKeyEnable(true);
  // The destination's key switch is still off, so the first pixel is copied although it equals the
  // source's key.
  ASSERT_TRUE(destination.DDBlt(&source, whole, whole));
  EXPECT_EQ(destination.GetPixel(0, 0), 0x000000FFu) << "the source's switch does not count";
  destination.FillAll(0);
  destination.SetColorKeyEnable(true);
  // With the switch on, the key compared is still the source's 0x000000FF, as the destination was
  // never given one. Pixel 0 is skipped and stays black.
  ASSERT_TRUE(destination.DDBltFast(&source, 0, 0, whole));
  EXPECT_EQ(destination.GetPixel(0, 0), 0u);
  EXPECT_EQ(destination.GetPixel(1, 0), 0x00ABCDEFu);
  CDDSurface empty(directDraw_);
  EXPECT_FALSE(destination.DDBlt(&empty, whole, whole));
  EXPECT_EQ(empty.GetDirectDrawSurface(), nullptr);
}

TEST_F(DDSurfaceTest, LoadsSavesAndRestoresLikeTheMemoryImage) {
  testsupport::TempDir dir;
  testsupport::WriteFileBytes("pic.bmp", MakeBmp24(3, 2, [](int x, int y) { return 0x102030u * (x + 1) + y; }));
  CDDSurface image(directDraw_);
  ASSERT_TRUE(image.Load("pic.bmp", 32, false));
  EXPECT_EQ(image.GetPixel(2, 1), 0x306091u);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);
  ASSERT_TRUE(image.SaveBMP("out.bmp"));
  // The file is 24-bit although the image is 32-bit: three pixels take 9 bytes, padded to 12 in
  // each of two rows, behind 54 bytes of headers.
  EXPECT_EQ(testsupport::ReadFileBytes("out.bmp").size(), 54u + 12u * 2u);

  image.SetColorKey(0x1234);
  image.SetColorKeyEnable(true);
  // Restoring must bring back the pixels, the key and its switch, and must not enter the image in
  // the registry a second time.
  ASSERT_TRUE(image.Restore());
  EXPECT_EQ(image.GetColorKey(), 0x1234u);
  EXPECT_TRUE(image.IsColorKeyEnabled());
  EXPECT_EQ(image.GetBpp(), 32) << "restored at the desktop's depth";
  EXPECT_EQ(image.GetPixel(2, 1), 0x306091u);
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 1u);

  CDDSurface narrow(directDraw_);
  ASSERT_TRUE(narrow.Create(1, 2, 24, false));
  ASSERT_TRUE(narrow.SaveBMP("narrow.bmp"));
  EXPECT_EQ(testsupport::ReadFileBytes("narrow.bmp").size(), 54u + 4u * 2u);

  LogCapture log;
  // The forced failure hits a Load on an image that already holds a picture. The old picture is
  // not kept: the image ends up released and out of the registry.
  dt::FailStep(dt::Step::kLock);
  EXPECT_FALSE(image.Load("pic.bmp", 32, false));
  EXPECT_TRUE(log.Has("CDDSurface::Load() Lockに失敗しました"));
  EXPECT_FALSE(image.IsCreated());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(&image), 0u);
  EXPECT_FALSE(image.Load("missing.bmp", 32, false));
}

// ---------------------------------------------------------------------------------------------

TEST_F(DDSurfaceTest, HoldersMakeADirectDrawImageOnlyWhereTheWindowHasDirectDraw) {
  // A new holder prefers DirectDraw. With the preference off, the last argument of Create chooses:
  // true gives a DIB image (16 + 12 = 28), false a memory image (12).
  CSurfaceHolder holder;
  EXPECT_EQ(holder.GetKind(), -1);
  EXPECT_EQ(holder.GetSurface(), nullptr);
  ASSERT_TRUE(holder.Create(4, 4, 32, false));
  EXPECT_EQ(holder.GetKind(), 44) << "DirectDraw, system memory";
  ASSERT_NE(dynamic_cast<CDDSurface*>(holder.GetSurface()), nullptr);
  holder.SetPreferDirectDraw(false);
  ASSERT_TRUE(holder.Create(4, 4, 32, true));
  EXPECT_EQ(holder.GetKind(), 28);
  ASSERT_TRUE(holder.Create(4, 4, 32, false));
  EXPECT_EQ(holder.GetKind(), 12);

  // By now the first holder has a memory image, so no DirectDraw image is alive when the object
  // goes away.
  CDirectDrawManager::Finalize(nullptr);
  CSurfaceHolder prefers;
  ASSERT_TRUE(prefers.Create(4, 4, 32, false));
  EXPECT_EQ(prefers.GetKind(), 12) << "no DirectDraw object: a memory image";
  ASSERT_TRUE(prefers.Create(4, 4, 32, true));
  EXPECT_EQ(prefers.GetKind(), 28);
  // TearDown finalizes once more, so the object is made again for it to give back.
  ASSERT_TRUE(CDirectDrawManager::Initialize(nullptr));
}

TEST_F(DDSurfaceTest, AnEmptyHolderAnswersEveryQueryWithNothing) {
  CSurfaceHolder holder;
  // A width of zero fails and leaves the holder without an image, which is the state the queries
  // below need.
  EXPECT_FALSE(holder.Create(0, 4, 32, true));
  EXPECT_EQ(holder.GetSurface(), nullptr);
  EXPECT_FALSE(holder.IsCreated());
  EXPECT_EQ(holder.GetBpp(), 0);
  EXPECT_EQ(holder.GetSize().cx, 0);
  EXPECT_FALSE(holder.Lock());
  EXPECT_EQ(holder.GetBits(), nullptr);
  EXPECT_EQ(holder.GetDC(), nullptr);
  EXPECT_EQ(holder.GetColorKey(), 0u);
  EXPECT_FALSE(holder.Restore());
  EXPECT_FALSE(holder.SaveBMP("never.bmp"));
  holder.FillAll(0);
  holder.SetPixel(0, 0, 1);
  EXPECT_EQ(holder.GetPixel(0, 0), 0u);
  // Owner and auto-restore are the holder's own and reach each new image.
  holder.SetAutoRestore(false);
  holder.SetOwner(reinterpret_cast<HWND>(0x55));
  holder.SetPreferDirectDraw(false);
  ASSERT_TRUE(holder.Create(2, 2, 24, false));
  EXPECT_EQ(holder.GetSurface()->GetOwner(), reinterpret_cast<HWND>(0x55));
  EXPECT_FALSE(holder.GetSurface()->IsAutoRestore());
  EXPECT_EQ(GetSurfaceRegistry().CountEntries(holder.GetSurface()), 0u);
}

TEST_F(DDSurfaceTest, TheDirtyHolderRecordsEveryChange) {
  CDirtySurfaceHolder picture;
  picture.SetPreferDirectDraw(false);
  ASSERT_TRUE(picture.Create(100, 50, 32, true));
  CDirtyRectList& list = picture.GetDirtyList();
  EXPECT_FALSE(list.HasBounds()) << "the bounds wait for the next Clear";
  picture.Fill(0, -10, -10, 20, 20);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetRect(0).left, -10) << "handed on unchanged";
  list.Clear();
  picture.Fill(0, -10, -10, 20, 20);
  // Clear has taken over the 100 by 50 bounds of the image, so the same rectangle is now cut at 0.
  EXPECT_EQ(list.GetRect(0).left, 0);

  // Drawing through the front-ends reports the changed rectangle.
  list.Clear();
  CMemorySurface sprite;
  ASSERT_TRUE(sprite.Create(8, 8, 32, false));
  // Only 4 of the sprite's 8 columns fit, since 96 + 8 = 104 is cut to 100; the bottom is 10 + 8 =
  // 18. The list receives the area drawn, not the area asked for.
  picture.Draw(&sprite, 96, 10, 0, 0, 8, 8, 255);
  ASSERT_EQ(list.Count(), 1);
  RECT r = list.GetRect(0);
  EXPECT_EQ(r.left, 96);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 18);

  list.Clear();
  // Left and right are both 5, so the rectangle has no width.
  picture.OnBlt(nullptr, nullptr, nullptr, nullptr, 255, 0, 5, 5, 5, 9);
  EXPECT_EQ(list.Count(), 0) << "an empty change records nothing";
  CSurfaceHolder plain;
  EXPECT_EQ(plain.OnBlt(nullptr, nullptr, nullptr, nullptr, 255, 0, 0, 0, 5, 5), 0);
  picture.FillAll(0);
  EXPECT_TRUE(list.IsFull());
}

}  // namespace
