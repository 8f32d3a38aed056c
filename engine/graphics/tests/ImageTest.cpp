/*
 * Checks the CImage facade and the two implementations behind it, one drawn through Direct3D and
 * one drawn by the CPU onto the GDI screen, by reading back the pixels they leave. The usual order
 * is UseGraphics, then an image, then draws, then a read of the device's back buffer or of the
 * software screen. The image takes its kind from the renderer it finds when it is made, so the
 * handle has to come first. The handle also has to go before the base fixture tears down, which
 * counts the Direct3D objects still alive. The last part draws one frame through both renderers
 * and compares them within a tolerance set per draw.
 */
#include "engine/graphics/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ImageD3D.h"
#include "engine/graphics/ImageSoft.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// Must match the client size GraphicsTest::SetUp gives the window, because the full-frame reads
// and the right-edge checks index pixels by these numbers.
constexpr int kWidth = 800, kHeight = 600;

// Adds a graphics handle the test can choose, and helpers that write picture files into the test's
// folder.
class ImageTest : public GraphicsTest {
 protected:
  // Runs once per suite before its first SetUp. The derived fixtures inherit it, so their suites
  // build the tables too and none depends on another having run.
  static void SetUpTestSuite() { InitBlendTables(); }
  void TearDown() override {
    // The handle goes first: the base TearDown finalizes Direct3D, expects no live Direct3D object
    // and then unregisters the application.
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  // The thread's graphics handle, replacing any earlier one.
  CScreenRenderer* UseGraphics(bool direct3D) {
    // make_unique would build the new handle before the assignment destroyed the old one, so
    // without this reset two handles would exist at once on the thread.
    graphics_.reset();
    graphics_ = std::make_unique<CGraphicsHandle>(direct3D);
    return graphics_->GetRenderer();
  }
  // Needs a handle whose renderer is the software one; the chain of calls checks no pointer on the
  // way.
  CSurface* SoftScreen() { return graphics_->GetRenderer()->AsSoftware()->GetScreen()->GetSurface(); }
  // The software back buffer's pixel, 0x00RRGGBB.
  uint32_t SoftPixel(int x, int y) { return SoftScreen()->GetPixel(x, y) & 0xFFFFFFu; }

  // The colour function gets (x, y) with y = 0 as the top row and returns 0x00RRGGBB. Tests then
  // load the file by its bare name.
  void Picture(const char* name, int w, int h, const std::function<uint32_t(int, int)>& colour) {
    testsupport::WriteFileBytes(dir_.File(name), sampledata::MakeBmp24(w, h, colour));
  }
  // Writes one alpha byte per pixel. No test passes this file's name to LoadFile; it sits beside
  // the bitmap that shares its base name.
  void AlphaPlane(const char* name, int w, int h, const std::function<uint8_t(int, int)>& alpha) {
    testsupport::WriteFileBytes(dir_.File(name), sampledata::MakeAlphaPlane(w, h, alpha));
  }

  // Null until UseGraphics is called, which is itself a case under test: images made then have no
  // renderer.
  std::unique_ptr<CGraphicsHandle> graphics_;
};

// The downcasts are unchecked, but a null from AsDirect3D or AsSoftware stays null, so asking for
// the wrong kind gives a null pointer.
CImageD3D* Direct3DOf(IImage& image) { return static_cast<CImageD3D*>(image.AsDirect3D()); }
CImageSoft* SoftwareOf(IImage& image) { return static_cast<CImageSoft*>(image.AsSoftware()); }

// ---------------------------------------------------------------------------------------------
// The choice of implementation.

TEST_F(ImageTest, TheRendererInUsePicksTheImplementationAndTheFacadeAnswersKindOne) {
  // Kind 1 is the facade itself, 2 the Direct3D image and 3 the software image. Asking for
  // Direct3D is not enough for 2: the second row asks for it without a device and gets 3.
  struct Case {
    bool direct3D;
    bool deviceAvailable;
    int kind;
  } const cases[] = {
      {true, true, 2},
      {true, false, 3},  // no device: the GDI screen draws, so software images it can draw
      {false, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "direct3D " << c.direct3D << " device " << c.deviceAvailable);
    // Set before the handle is made, so that the handle starts up with or without a device as the
    // case asks.
    seam::SetDirect3DAvailable(c.deviceAvailable);
    UseGraphics(c.direct3D);
    {
      // The inner scope destroys the image before the handle is reset below; the opposite order
      // has its own test.
      CImage image;
      EXPECT_EQ(image.GetKind(), 1);
      EXPECT_FALSE(image.IsCreated());
      IImage* inner = image.GetImplementation();
      ASSERT_NE(inner, nullptr);
      EXPECT_EQ(inner->GetKind(), c.kind);
      // Both branches are cast to IImageCreator so that the same base pointer is compared, since a
      // class with several bases may hold them at different addresses.
      EXPECT_EQ(image.GetCreationInterface(), c.kind == 2 ? static_cast<IImageCreator*>(Direct3DOf(image))
                                                          : static_cast<IImageCreator*>(SoftwareOf(image)));
      if (c.kind == 2) {
        ASSERT_EQ(image.AsDirect3D(), inner);
        EXPECT_EQ(image.AsSoftware(), nullptr);
        EXPECT_EQ(image.AsDirect3D()->GetKind(), 2);
        EXPECT_EQ(Direct3DOf(image)->GetRenderer(), graphics_->GetRenderer()->AsDirect3D());
      } else {
        ASSERT_EQ(image.AsSoftware(), inner);
        EXPECT_EQ(image.AsDirect3D(), nullptr);
        EXPECT_EQ(image.AsSoftware()->GetKind(), 3);
        EXPECT_EQ(SoftwareOf(image)->GetRenderer(), graphics_->GetRenderer()->AsSoftware());
      }
    }
    // Dropped before Direct3D is made available again, so no handle made under one setting lives
    // on into the next case.
    graphics_.reset();
    seam::SetDirect3DAvailable(true);
  }
}

// Creating, filling and reading need only the image's own memory, so they work without a renderer.
// All six draw calls need a screen and must return false rather than dereference the null
// renderer.
TEST_F(ImageTest, WithoutAGraphicsHandleTheSoftwareImageIsMadeButEveryDrawFails) {
  ASSERT_EQ(CAppManager::GetGraphics(0), nullptr);
  CImage image;
  ASSERT_NE(image.AsSoftware(), nullptr);
  EXPECT_EQ(SoftwareOf(image)->GetRenderer(), nullptr);
  ASSERT_TRUE(image.Create(8, 8, false));
  EXPECT_TRUE(image.Fill(0xFF102030));
  // The top byte is masked off because an image without an alpha plane reads it as 0, whatever
  // alpha the fill carried.
  EXPECT_EQ(image.GetPixel(3, 3) & 0xFFFFFFu, 0x102030u);
  Matrix4 identity;
  MatrixIdentity(identity);
  const RECT all{0, 0, 8, 8};
  EXPECT_FALSE(image.Draw(0, 0, 0xFFFFFFFF));
  EXPECT_FALSE(image.DrawStretch(all, all, 0xFFFFFFFF));
  const FRECT whole{0, 0, 8, 8};
  EXPECT_FALSE(image.DrawStretchF(whole, whole, 0xFFFFFFFF));
  EXPECT_FALSE(image.DrawWithMatrix(0, 0, identity, 0xFFFFFFFF));
  EXPECT_FALSE(image.DrawStretchWithMatrix(all, all, identity, 0xFFFFFFFF));
  EXPECT_FALSE(image.DrawStretchFWithMatrix(whole, whole, identity, 0xFFFFFFFF));
}

// CopyFrom must refuse an image of the other kind, in both directions, and a null source. The
// pixel checks that follow show that a refused copy wrote nothing.
TEST_F(ImageTest, CopyFromAnImageOfTheOtherKindFailsAndChangesNothing) {
  UseGraphics(true);
  CImage direct3D;
  ASSERT_TRUE(direct3D.Create(16, 16, false));
  ASSERT_TRUE(direct3D.Fill(0xFF112233));
  // A software image beside it, as a thread without Direct3D would make.
  CImageSoft software(nullptr);
  ASSERT_TRUE(software.Create(16, 16, false));
  // Without a plane the software image would read back 0x00445566; the plane filled with 0xFF
  // makes the whole value 0xFF445566 comparable.
  software.SetUseAlpha(true);
  software.GetInnerImage()->FillAlphaAll(0xFF);
  ASSERT_TRUE(software.Fill(0xFF445566));

  EXPECT_FALSE(direct3D.CopyFrom(&software, 0, 0, 0, 0, 16, 16));
  EXPECT_FALSE(software.CopyFrom(&direct3D, 0, 0, 0, 0, 16, 16));
  EXPECT_FALSE(direct3D.CopyFrom(nullptr, 0, 0, 0, 0, 16, 16));
  EXPECT_FALSE(software.CopyFrom(nullptr, 0, 0, 0, 0, 16, 16));
  EXPECT_EQ(direct3D.GetPixel(5, 5), 0xFF112233u);
  EXPECT_EQ(software.GetPixel(5, 5), 0xFF445566u);

  // The same kind copies.
  CImage other;
  ASSERT_TRUE(other.Create(16, 16, false));
  ASSERT_TRUE(other.Fill(0xFF778899));
  // The first pair is the destination, so the 2 x 2 copy covers x and y from 4 to 5, and (6, 6)
  // must still hold the old colour.
  EXPECT_TRUE(direct3D.CopyFrom(&other, 4, 4, 0, 0, 2, 2));
  EXPECT_EQ(direct3D.GetPixel(4, 4), 0xFF778899u);
  EXPECT_EQ(direct3D.GetPixel(6, 6), 0xFF112233u);
}

// ---------------------------------------------------------------------------------------------
// Direct3D implementation.

TEST_F(ImageTest, Direct3DCreatePutsTheTilesInThePoolTheFlagAsks) {
  // The handle must be a Direct3D one, or the Direct3DOf call below would give null.
  UseGraphics(true);
  ASSERT_NE(graphics_->GetRenderer()->AsDirect3D(), nullptr);
  for (bool systemMemory : {true, false}) {
    CImage image;
    ASSERT_TRUE(image.Create(300, 200, systemMemory));
    CD3DTiledImage* tiles = Direct3DOf(image)->GetInnerImage();
    EXPECT_EQ(tiles->GetPool(), systemMemory ? D3DPOOL_SYSTEMMEM : D3DPOOL_MANAGED);
    // The pool is asked of each tile as well as of the whole, since the tiles are separate objects
    // that could disagree with it.
    for (int row = 0; row < tiles->GetRowCount(); ++row)
      for (int column = 0; column < tiles->GetColumnCount(); ++column)
        EXPECT_EQ(tiles->GetTile(column, row)->GetPool(), tiles->GetPool());
    EXPECT_EQ(image.GetFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(image.GetSize(), std::make_pair(300, 200));
  }
}

TEST_F(ImageTest, Direct3DPixelsFillsAndMatrixDrawsGoThroughTheTiledImage) {
  UseGraphics(true);
  CImage image;
  ASSERT_TRUE(image.Create(40, 30, false));
  EXPECT_TRUE(image.Fill(0xFF000000));
  // Right and bottom are exclusive: the fill covers x 2 to 4 and y 3 to 5, so (4, 5) is its last
  // pixel and (5, 5) lies outside.
  EXPECT_TRUE(image.FillRect(0x80FF0000, RECT{2, 3, 5, 6}));
  // (39, 29) is the last pixel of the 40 x 30 image, which exercises the far end of the tile
  // lookup.
  image.SetPixel(39, 29, 0x12345678);
  EXPECT_EQ(image.GetPixel(2, 3), 0x80FF0000u);
  EXPECT_EQ(image.GetPixel(4, 5), 0x80FF0000u);
  EXPECT_EQ(image.GetPixel(5, 5), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(39, 29), 0x12345678u);
  EXPECT_TRUE(image.GetUseAlpha());
  image.SetUseAlpha(false);
  EXPECT_FALSE(image.GetUseAlpha());

  // Unlike the software image, the device puts the picture where the matrix says.
  ASSERT_TRUE(image.Fill(0xFFFFFFFF));
  CScreenRenderer* renderer = graphics_->GetRenderer();
  Matrix4 moved;
  MatrixIdentity(moved);
  // Elements 12 and 13 are the x and y translation. The picture asked for at (10, 20) lands at
  // (110, 70), and its 40 x 30 pixels end at (149, 99).
  moved.m[12] = 100.0f;
  moved.m[13] = 50.0f;
  ASSERT_TRUE(renderer->Clear(0xFF000000));
  ASSERT_TRUE(renderer->BeginScene());
  EXPECT_TRUE(image.DrawWithMatrix(10, 20, moved, 0xFFFFFFFF));
  ASSERT_TRUE(renderer->EndScene());
  IDirect3DSurface8* back = renderer->AsDirect3D()->GetDevice()->GetBackBuffer();
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // Pitch counts bytes, so a quarter of it is the row length in 32-bit pixels. The lambda is valid
  // only between LockRect and UnlockRect.
  auto at = [&](int x, int y) {
    return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
  };
  EXPECT_EQ(at(110, 70), 0xFFFFFFu);
  EXPECT_EQ(at(149, 99), 0xFFFFFFu);
  EXPECT_EQ(at(10, 20), 0u);
  back->UnlockRect();
  // GetBackBuffer hands out a reference that the caller gives back; keeping it would leave a live
  // object for TearDown to report.
  back->Release();
}

// The image is destroyed at the end of each pass, after the handle has gone, so its destructor
// must manage without the renderer it was made with.
TEST_F(ImageTest, AnImageMayOutliveItsGraphicsHandle) {
  for (bool direct3D : {true, false}) {
    UseGraphics(direct3D);
    CImage image;
    ASSERT_TRUE(image.Create(64, 64, false));
    graphics_.reset();
    EXPECT_EQ(image.GetKind(), 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Software implementation.

class SoftImageTest : public ImageTest {
 protected:
  // The base SetUp has to run first, as it makes the window the handle draws to. The screen is
  // cleared to black, so a blend with white gives the opacity itself. A failed ASSERT here keeps
  // the test body from running.
  void SetUp() override {
    ImageTest::SetUp();
    UseGraphics(false);
    ASSERT_NE(graphics_->GetRenderer()->AsSoftware(), nullptr);
    SoftScreen()->FillAll(0);
  }
};

// White over black at opacity 0x80 gives 0x808080 whether the colour's low bytes are white, black
// or 0x123456; a tint would make the three differ.
TEST_F(SoftImageTest, DrawOpacityIsTheColoursAlphaAndItsColourIsIgnored) {
  CImage image;
  ASSERT_TRUE(image.Create(8, 8, false));
  ASSERT_TRUE(image.Fill(0xFFFFFFFF));
  struct Case {
    D3DCOLOR color;
    uint32_t expected;
  } const cases[] = {
      {0x80FFFFFF, 0x808080}, {0x80000000, 0x808080}, {0x80123456, 0x808080},
      {0x00FFFFFF, 0x000000}, {0xFF000000, 0xFFFFFF},
  };
  int x = 0;
  for (const Case& c : cases) {
    EXPECT_TRUE(image.Draw(x, 0, c.color));
    EXPECT_EQ(SoftPixel(x, 0), c.expected) << std::hex << c.color;
    EXPECT_EQ(SoftPixel(x + 7, 7), c.expected) << std::hex << c.color;
    EXPECT_EQ(SoftPixel(x + 8, 0), 0u) << "drawn only over its own rectangle";
    // A step of 16 for an 8-pixel image leaves an 8-pixel gap, so the pixel at x + 8 is still
    // black when it is checked.
    x += 16;
  }
}

TEST_F(SoftImageTest, FillWritesExactChannelsAndGetPixelTakesItsAlphaFromThePlane) {
  for (int depth : {24, 32}) {
    SCOPED_TRACE(depth);
    // Set before Create, because the image takes its pixel format from the desktop depth at that
    // moment.
    platform::testing::SetDesktopBitsPerPixel(depth);
    CImage image;
    ASSERT_TRUE(image.Create(6, 4, false));
    EXPECT_TRUE(image.Fill(0xFF102030));
    // No alpha plane yet: the top byte is 0, not the fill's.
    EXPECT_EQ(image.GetPixel(0, 0), 0x00102030u);
    // From here the top byte of GetPixel comes from the plane. It is filled with 0x40, a value
    // unlike the fill's 0xFF, so the two cannot be confused.
    image.SetUseAlpha(true);
    SoftwareOf(image)->GetInnerImage()->FillAlphaAll(0x40);
    EXPECT_TRUE(image.Fill(0xFF102030));
    EXPECT_EQ(image.GetPixel(5, 3), 0x40102030u) << "the fill leaves the alpha plane alone";
    // The rectangle is 2 x 1 pixels, (1, 1) and (2, 1). The pixels right of it and below it keep
    // the first colour.
    EXPECT_TRUE(image.FillRect(0xFFA0B0C0, RECT{1, 1, 3, 2}));
    EXPECT_EQ(image.GetPixel(1, 1), 0x40A0B0C0u);
    EXPECT_EQ(image.GetPixel(2, 1), 0x40A0B0C0u);
    EXPECT_EQ(image.GetPixel(3, 1), 0x40102030u);
    EXPECT_EQ(image.GetPixel(1, 2), 0x40102030u);
  }
}

TEST_F(SoftImageTest, SetPixelRoundTripsAtTheDepthsPrecisionAndFormatFollowsTheDepth) {
  // The narrow depths drop low bits and read them back as 0. At 16 bits 0x345678 becomes 0x305478:
  // red 0x34 keeps five bits, 0x30, and green 0x56 keeps six, 0x54. At 15 bits green keeps five,
  // 0x50. The alpha stays exact because the plane holds it. Only at 32 bits does the plane change
  // the reported format.
  struct Case {
    int depth;
    D3DCOLOR written, read;
    D3DFORMAT format, formatWithPlane;
  } const cases[] = {
      {32, 0x12345678, 0x12345678, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8},
      {24, 0xC0345678, 0xC0345678, D3DFMT_R8G8B8, D3DFMT_R8G8B8},
      {16, 0xC0345678, 0xC0305478, D3DFMT_R5G6B5, D3DFMT_R5G6B5},
      {15, 0xC0345678, 0xC0305078, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    platform::testing::SetDesktopBitsPerPixel(c.depth);
    CImage image;
    ASSERT_TRUE(image.Create(4, 4, false));
    EXPECT_EQ(image.GetFormat(), c.format);
    image.SetUseAlpha(true);
    EXPECT_TRUE(image.GetUseAlpha());
    EXPECT_EQ(image.GetFormat(), c.formatWithPlane);
    image.SetPixel(2, 1, c.written);
    EXPECT_EQ(image.GetPixel(2, 1), c.read);
    // The coordinates are swapped from the pixel written, so mixing up x and y would show here.
    EXPECT_EQ(image.GetPixel(1, 2), 0u);
  }
}

// This matrix scales as well as moves, and then the software image ignores all of it, the move
// included. A matrix that only moves is honoured, as the next test shows.
TEST_F(SoftImageTest, TransformedDrawsIgnoreTheMatrix) {
  CImage image;
  ASSERT_TRUE(image.Create(8, 8, false));
  ASSERT_TRUE(image.Fill(0xFFFFFFFF));
  Matrix4 moved;
  MatrixIdentity(moved);
  moved.m[0] = 2.0f;
  moved.m[5] = 2.0f;
  moved.m[12] = 100.0f;
  moved.m[13] = 100.0f;
  const RECT destination{20, 30, 28, 38}, source{0, 0, 8, 8};
  // The three calls ask for the same place. The float one uses 20.9 to 28.9 and 30.9 to 38.9 to
  // show that fractions are cut off, not rounded: it still covers 20 to 27 and 30 to 37.
  const std::function<bool()> draws[] = {
      [&] { return image.DrawWithMatrix(20, 30, moved, 0xFFFFFFFF); },
      [&] { return image.DrawStretchWithMatrix(destination, source, moved, 0xFFFFFFFF); },
      [&] { return image.DrawStretchFWithMatrix({20.9f, 30.9f, 28.9f, 38.9f}, {0, 0, 8, 8}, moved, 0xFFFFFFFF); },
  };
  for (const auto& draw : draws) {
    // Cleared before every draw, so pixels left by the previous call cannot satisfy the checks.
    SoftScreen()->FillAll(0);
    EXPECT_TRUE(draw());
    EXPECT_EQ(SoftPixel(20, 30), 0xFFFFFFu);
    EXPECT_EQ(SoftPixel(27, 37), 0xFFFFFFu);
    EXPECT_EQ(SoftPixel(28, 38), 0u);
    EXPECT_EQ(SoftPixel(19, 29), 0u);
    // Where the matrix would send the corner: 20 * 2 + 100 = 140 and 30 * 2 + 100 = 160.
    EXPECT_EQ(SoftPixel(140, 160), 0u) << "nothing where the matrix would have put it";
  }
}

// With no scale in the matrix its translation is added to the destination: (20 + 100, 30 + 50) =
// (120, 80), and the 8 x 8 picture ends at (127, 87).
TEST_F(SoftImageTest, AMatrixThatOnlyMovesMovesThePicture) {
  CImage image;
  ASSERT_TRUE(image.Create(8, 8, false));
  ASSERT_TRUE(image.Fill(0xFFFFFFFF));
  Matrix4 moved;
  MatrixIdentity(moved);
  moved.m[12] = 100.0f;
  moved.m[13] = 50.0f;
  const RECT destination{20, 30, 28, 38}, source{0, 0, 8, 8};
  const std::function<bool()> draws[] = {
      [&] { return image.DrawWithMatrix(20, 30, moved, 0xFFFFFFFF); },
      [&] { return image.DrawStretchWithMatrix(destination, source, moved, 0xFFFFFFFF); },
      [&] { return image.DrawStretchFWithMatrix({20.0f, 30.0f, 28.0f, 38.0f}, {0, 0, 8, 8}, moved, 0xFFFFFFFF); },
  };
  for (const auto& draw : draws) {
    SoftScreen()->FillAll(0);
    EXPECT_TRUE(draw());
    EXPECT_EQ(SoftPixel(120, 80), 0xFFFFFFu);
    EXPECT_EQ(SoftPixel(127, 87), 0xFFFFFFu);
    EXPECT_EQ(SoftPixel(128, 88), 0u);
    EXPECT_EQ(SoftPixel(119, 79), 0u);
    EXPECT_EQ(SoftPixel(20, 30), 0u) << "nothing at the rectangle's own place";
  }
}

TEST_F(SoftImageTest, LoadFileSetsTheColourKeyByTheFlagEvenWhenTheLoadFails) {
  Picture("p.bmp", 4, 4, [](int, int) { return 0x00FF00u; });
  CImage image;
  // Fetched once and used after both loads, so the image must keep the same inner holder while its
  // picture is replaced.
  CSurfaceHolder* inner = SoftwareOf(image)->GetInnerImage();
  EXPECT_TRUE(image.LoadFile("p.bmp", true, false));
  EXPECT_TRUE(inner->IsColorKeyEnabled());
  EXPECT_TRUE(image.LoadFile("p.bmp", false, true));
  EXPECT_FALSE(inner->IsColorKeyEnabled());
  // The image holds a picture from the load before, so this also shows that a failed load leaves
  // it empty and does not keep the old one.
  EXPECT_FALSE(image.LoadFile("missing.bmp", true, false));
  EXPECT_FALSE(image.IsCreated());
}

// A band of the menu backdrop: one pixel column copied out of a picture and stretched across.
TEST_F(SoftImageTest, AOnePixelColumnStretchedAcrossFillsTheRows) {
  // Column 0 holds 0x102030 times the row number plus one, so row 2 is 0x306090 and row 3 is
  // 0x4080C0. The other columns are magenta, which would show at once if the copy took more than
  // that column.
  Picture("band.bmp", 5, 4, [](int x, int y) { return x == 0 ? 0x102030u * static_cast<uint32_t>(y + 1) : 0xFF00FFu; });
  CImage picture, band;
  ASSERT_TRUE(picture.LoadFile("band.bmp", false, true));
  ASSERT_TRUE(band.Create(1, 4, false));
  ASSERT_TRUE(band.CopyFrom(&picture, 0, 0, 0, 0, 1, 4));
  EXPECT_EQ(band.GetPixel(0, 2) & 0xFFFFFFu, 0x306090u);
  // Only the width is stretched, from 1 to 800. The four rows map one to one onto screen rows 10
  // to 13, so rows 9 and 14 must stay black.
  ASSERT_TRUE(band.DrawStretch(RECT{0, 10, kWidth, 14}, RECT{0, 0, 1, 4}, 0xFFFFFFFFu));
  for (int x : {0, 1, 400, kWidth - 1}) {
    EXPECT_EQ(SoftPixel(x, 10), 0x102030u) << x;
    EXPECT_EQ(SoftPixel(x, 13), 0x4080C0u) << x;
  }
  EXPECT_EQ(SoftPixel(400, 9), 0u);
  EXPECT_EQ(SoftPixel(400, 14), 0u);
}

TEST_F(SoftImageTest, CopyFromCopiesARectangleOfAnotherSoftwareImage) {
  CImage from, to;
  ASSERT_TRUE(from.Create(8, 8, false));
  ASSERT_TRUE(to.Create(8, 8, false));
  from.Fill(0xFF0000FF);
  to.Fill(0xFF00FF00);
  // Three wide and two high at (2, 3) covers x 2 to 4 and y 3 to 4. (4, 4) is the last copied
  // pixel; (5, 4) and (4, 5) are its untouched neighbours.
  EXPECT_TRUE(to.CopyFrom(&from, 2, 3, 0, 0, 3, 2));
  EXPECT_EQ(to.GetPixel(2, 3) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(to.GetPixel(4, 4) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(to.GetPixel(5, 4) & 0xFFFFFFu, 0x00FF00u);
  EXPECT_EQ(to.GetPixel(4, 5) & 0xFFFFFFu, 0x00FF00u);
}

// ---------------------------------------------------------------------------------------------
// The same picture through both renderers.

uint32_t Background(int x, int y) {
  // Red and green grow slowly across the screen while the exclusive or in blue changes from pixel
  // to pixel, so a picture shifted by one pixel does not match. At (200, 40) this gives 0x3F11E0.
  return (static_cast<uint32_t>(x * 255 / kWidth) << 16) | (static_cast<uint32_t>(y * 255 / kHeight) << 8) |
         static_cast<uint32_t>((x ^ y) & 0xFF);
}
uint32_t Sprite(int x, int y) {
  // Blue runs from 40 to 247 over the sprite's 70 columns and is never 0, so no sprite pixel can
  // be the key 0x00FF00 by accident. A wider sprite would lose this at x = 72.
  return (static_cast<uint32_t>((x * 7 + y) & 0xFF) << 16) | (static_cast<uint32_t>((y * 5) & 0xFF) << 8) |
         static_cast<uint32_t>((x * 3 + 40) & 0xFF);
}
// Pure green every few pixels: the colour key.
uint32_t Keyed(int x, int y) { return ((x / 3 + y / 2) % 3 == 0) ? 0x00FF00u : Sprite(x, y); }

constexpr int kSpriteWidth = 70, kSpriteHeight = 50;

// The values index the pictures array in Frame, so their order and number must match it.
enum SpritePicture { kOpaque, kKeyed, kAlpha };

// One draw of the frame and how far the two renderers may part over its rectangle: a copy is
// exact; a blend may come out up to two steps lower on the CPU, which weighs by 256ths and
// rounds down where the device rounds to nearest. (Opacity on an alpha-plane picture is left
// out: the CPU subtracts it from the alpha where the device multiplies.)
struct FrameDraw {
  SpritePicture sprite;
  int x, y;
  D3DCOLOR color;
  int tolerance;
};
// The rectangles do not overlap. A draw on top of a blended one would add its own difference to
// the one below, while Tolerance only takes the largest single value.
constexpr FrameDraw kDraws[] = {
    {kOpaque, 13, 17, 0xFFFFFFFF, 0},
    {kKeyed, 200, 40, 0xFFFFFFFF, 0},
    {kAlpha, 400, 300, 0xFFFFFFFF, 2},
    {kOpaque, 600, 100, 0x80FFFFFF, 2},
    {kKeyed, 300, 200, 0x60FFFFFF, 2},
    {kKeyed, 760, 570, 0xFFFFFFFF, 0},  // clipped by the right and bottom edges
};

// The files are written once per test and loaded by both renderers, so any difference comes from
// loading or drawing, not from the input.
class CrossRendererTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    Picture("bg.bmp", kWidth, kHeight, Background);
    Picture("opaque.bmp", kSpriteWidth, kSpriteHeight, Sprite);
    Picture("keyed.bmp", kSpriteWidth, kSpriteHeight, Keyed);
    // Same colours as opaque.bmp; only the plane written next makes this picture translucent.
    Picture("alpha.bmp", kSpriteWidth, kSpriteHeight, Sprite);
    AlphaPlane("alpha.alp", kSpriteWidth, kSpriteHeight,
               [](int x, int y) { return static_cast<uint8_t>((x * 11 + y * 3) & 0xFF); });
  }

  // One frame through the facade on the chosen renderer, read back as 0x00RRGGBB.
  std::vector<uint32_t> Frame(bool direct3D) {
    CScreenRenderer* renderer = UseGraphics(direct3D);
    // Guards the comparison itself: if Direct3D fell back to the GDI screen, the test would
    // compare the software renderer with itself and pass.
    EXPECT_EQ(renderer->AsDirect3D() != nullptr, direct3D);
    {
      // The scope ends after EndScene, so the images are released while their handle still exists.
      CImage background, pictures[3];
      EXPECT_TRUE(background.LoadFile("bg.bmp", false, false));
      EXPECT_TRUE(pictures[kOpaque].LoadFile("opaque.bmp", false, false));
      EXPECT_TRUE(pictures[kKeyed].LoadFile("keyed.bmp", true, false));
      EXPECT_TRUE(pictures[kAlpha].LoadFile("alpha.bmp", false, false));
      EXPECT_TRUE(renderer->Clear(0xFF000000));
      EXPECT_TRUE(renderer->BeginScene());
      // The background is as large as the screen and goes first, so the blends and the keyed holes
      // have known pixels under them.
      EXPECT_TRUE(renderer->DrawImage(&background, 0, 0, 0xFFFFFFFF));
      for (const FrameDraw& draw : kDraws) EXPECT_TRUE(pictures[draw.sprite].Draw(draw.x, draw.y, draw.color));
      EXPECT_TRUE(renderer->EndScene());
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    if (direct3D) {
      IDirect3DSurface8* back = renderer->AsDirect3D()->GetDevice()->GetBackBuffer();
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          pixels[y * kWidth + x] = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
      back->UnlockRect();
      back->Release();
    } else {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[y * kWidth + x] = SoftPixel(x, y);
    }
    // The pixels are already copied out, so the handle can go, and the next Frame call starts
    // without one.
    graphics_.reset();
    return pixels;
  }
};

// The difference allowed at a pixel, 0 outside all the sprites. For example (650, 120) lies in the
// draw at (600, 100), which spans 600 to 669 and 100 to 149, so 2 is allowed.
int Tolerance(int x, int y) {
  int tolerance = 0;
  for (const FrameDraw& draw : kDraws) {
    if (x >= draw.x && y >= draw.y && x < draw.x + kSpriteWidth && y < draw.y + kSpriteHeight)
      tolerance = std::max(tolerance, draw.tolerance);
  }
  return tolerance;
}

TEST_F(CrossRendererTest, BothRenderersGiveTheSamePixels) {
  const std::vector<uint32_t> direct3D = Frame(true);
  const std::vector<uint32_t> software = Frame(false);
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = direct3D[y * kWidth + x], b = software[y * kWidth + x];
      int worst = 0;
      for (int shift : {0, 8, 16}) {
        // Each channel becomes int before the subtraction, because an unsigned difference would
        // wrap when the software value is the larger.
        const int step = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        worst = std::max(worst, std::abs(step));
      }
      // The count goes up only for a pixel beyond its tolerance, and just the first five are
      // printed, so a broken frame does not flood the log with up to 480000 lines.
      if (worst > Tolerance(x, y) && ++wrong <= 5)
        ADD_FAILURE() << "(" << x << ", " << y << "): Direct3D " << std::hex << a << ", software " << b;
    }
  }
  EXPECT_EQ(wrong, 0);
  // The frame really holds the pictures: a sprite pixel, and the background through a keyed one.
  EXPECT_EQ(direct3D[17 * kWidth + 13], Sprite(0, 0));
  // Sprite pixel (0, 0) is the key, so the background shows; three pixels on, 3 / 3 = 1 is not a
  // multiple of 3 and the sprite's own 0x150031 is drawn. Two equally empty frames would fail
  // here.
  EXPECT_EQ(direct3D[40 * kWidth + 200], Background(200, 40));
  EXPECT_EQ(direct3D[40 * kWidth + 203], Sprite(3, 0));
}

}  // namespace
