/*
 * Checks pictures that are cut into a grid of textures: how the tile sizes are chosen, and how
 * loads, fills, copies, draws and saves are divided at the tile edges. Most tests pick coordinates
 * on both sides of an edge and then look into the single tiles, or compare the screen pixel by
 * pixel with the function that made the picture. Loss and restore are covered for pictures from a
 * file and for empty ones, and the last test covers the view that presents one texture through the
 * same interface.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/graphics/D3DImageRef.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/picture/ImageFile.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

struct LayoutCase {
  // The length to cover and the largest tile side allowed; below them the expected tile sides in
  // order from the picture's origin.
  int size, maximum;
  std::vector<int> tiles;
};

TEST(TileLayout, PowersOfTwoWithLittleWaste) {
  // The sides add up to at least the size, and no side exceeds the maximum. Some surplus is
  // accepted: 600 becomes 512 + 128 = 640, while 800 is met exactly by 512 + 256 + 32. The order
  // is not strictly descending, as 500 with a maximum of 256 ends in 16, 32, so code must add up
  // the sides to find a tile's start.
  const LayoutCase cases[] = {
      {1, 1024, {1}},
      {100, 1024, {128}},
      {129, 1024, {128, 32}},
      {240, 1024, {128, 64, 32, 32}},
      {300, 1024, {256, 64}},
      {600, 1024, {512, 128}},
      {800, 1024, {512, 256, 32}},
      {1000, 1024, {1024}},
      {1025, 1024, {1024, 32}},
      {2000, 1024, {1024, 512, 256, 128, 64, 32}},
      {500, 256, {256, 128, 64, 32, 16, 32}},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(TileLayout(c.size, c.maximum), c.tiles) << c.size << "/" << c.maximum;
}

// Picture colour of (x, y): distinct everywhere, opaque.
uint32_t Colour(int x, int y) { return (static_cast<uint32_t>(x & 0xFF) << 16) | ((y & 0xFF) << 8) | ((x + y) / 8 & 0xFF); }

// As the device can be replaced by Restart(), images are created after that call, and device_ is
// refreshed in it.
class TiledImageTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = Start();
    ASSERT_NE(device_, nullptr);
  }
  void Restart(DWORD textureCaps) {
    D3DCAPS8 caps = seam::DefaultCaps();
    caps.TextureCaps |= textureCaps;
    seam::SetCaps(caps);
    // The running Direct3D object must be finished before Start(), since a window can have just
    // one; the new one then works under the changed capabilities.
    CDirect3D8Manager::Finalize(hwnd_);
    device_ = Start();
    ASSERT_NE(device_, nullptr);
  }
  // The BMP has 24 bits and so no alpha, which is why the expected pixels below have 0xFF added as
  // their top byte.
  void Picture(const char* name, int w, int h, const std::function<uint32_t(int, int)>& colour = Colour) {
    testsupport::WriteFileBytes(dir_.File(name), sampledata::MakeBmp24(w, h, colour));
  }
  uint32_t Screen(int x, int y) { return graphicstest::BackBufferPixel(device_, x, y); }
  // Every pixel of the back buffer's rectangle against fn; the first mismatch is reported.
  void ExpectScreen(int x0, int y0, int x1, int y1, const std::function<uint32_t(int, int)>& fn) {
    // The whole buffer is locked once for all comparisons, not once per pixel. The right and
    // bottom bounds are exclusive. The surface is a counted reference, so it is unlocked and
    // released even when a pixel was wrong.
    IDirect3DSurface8* back = device_->GetBackBuffer();
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
    int wrong = 0;
    for (int y = y0; y < y1 && wrong == 0; ++y)
      for (int x = x0; x < x1 && wrong == 0; ++x) {
        // Pitch is given in bytes and may exceed the visible row, so it is divided by 4 to index
        // 32-bit pixels. The mask drops the top byte, which carries no colour.
        uint32_t got = static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu;
        if (got != fn(x, y)) {
          ++wrong;
          ADD_FAILURE() << "(" << x << ", " << y << "): " << std::hex << got << " instead of " << fn(x, y);
        }
      }
    back->UnlockRect();
    back->Release();
  }
  // Clears to black first, so pixels from an earlier draw cannot make a later check pass.
  void DrawAt(CD3DImage& image, int x, int y) {
    device_->ClearTarget(0xFF000000u);
    ASSERT_TRUE(device_->BeginScene());
    EXPECT_TRUE(image.Draw(x, y, 0xFFFFFFFFu, nullptr, nullptr));
    device_->EndScene();
  }
  CD3DDevice* device_ = nullptr;
};

TEST_F(TiledImageTest, AScreenIsSixTiles) {
  CD3DTiledImage image;
  // 800 splits into 512 + 256 + 32 and 600 into 512 + 128, which gives three columns by two rows.
  // GetTile() takes the column first.
  ASSERT_TRUE(image.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(image.GetColumnCount(), 3);
  EXPECT_EQ(image.GetRowCount(), 2);
  EXPECT_EQ(image.GetTile(1, 0)->GetTextureSize(), std::make_pair(256, 512));
  EXPECT_EQ(image.GetTile(2, 1)->GetTextureSize(), std::make_pair(32, 128));
  EXPECT_EQ(image.GetTiledSize(), std::make_pair(800, 640));
  EXPECT_EQ(image.GetSize(), std::make_pair(800, 600));
  // In a flat array of three columns, index 3 would be tile (0, 1). The column has to be checked
  // by itself, not just the resulting index.
  EXPECT_EQ(image.GetTile(3, 0), nullptr) << "not the first tile of row 1";
  EXPECT_EQ(image.GetTile(-1, 0), nullptr);
  // Creating again replaces the whole grid: 100 x 50 fits a single tile of 128 x 64.
  ASSERT_TRUE(image.Create(100, 50, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(image.GetColumnCount() * image.GetRowCount(), 1);
  EXPECT_EQ(image.GetTiledSize(), std::make_pair(128, 64));
}

TEST_F(TiledImageTest, SquareOnlyDevicesGetSquareTiles) {
  Restart(D3DPTEXTURECAPS_SQUAREONLY | D3DPTEXTURECAPS_POW2);
  CD3DTiledImage image;
  // The usual 256 + 64 split is not used here; one square of 512 covers both sides.
  ASSERT_TRUE(image.Create(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(image.GetColumnCount() * image.GetRowCount(), 1);
  EXPECT_EQ(image.GetTiledSize(), std::make_pair(512, 512));
  // 1500 needs two squares of 1024, and the same 1024 already covers the height of 600, so there
  // is one row.
  ASSERT_TRUE(image.Create(1500, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(image.GetColumnCount(), 2);
  EXPECT_EQ(image.GetRowCount(), 1);
  EXPECT_EQ(image.GetTile(1, 0)->GetTextureSize(), std::make_pair(1024, 1024));
}

TEST_F(TiledImageTest, PicturesRepeatTheirEdgeIntoTheTiles) {
  // A white picture of the same size first, so that the tiles may reuse its texels' storage.
  Picture("white.bmp", 300, 200, [](int, int) { return 0xFFFFFFu; });
  {
    CD3DTiledImage white;
    ASSERT_TRUE(white.LoadFromFile("white.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  }
  Picture("p.bmp", 300, 200);
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("p.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(image.GetTiledSize(), std::make_pair(320, 224));
  EXPECT_EQ(image.GetPixel(299, 10), 0xFF000000u | Colour(299, 10));
  // Filtering at the picture's border can mix in the neighbouring texel. With a copy of the last
  // column there it meets the same colour and not the transparent black beyond.
  EXPECT_EQ(image.GetPixel(300, 10), 0xFF000000u | Colour(299, 10)) << "column 300 repeats column 299";
  EXPECT_EQ(image.GetPixel(300, 199), 0xFF000000u | Colour(299, 199));
  EXPECT_EQ(image.GetPixel(120, 200), 0xFF000000u | Colour(120, 199)) << "row 200 repeats row 199";
  // The corner diagonal to the picture is not filled: the right column repeats for rows 0 to 199
  // and the bottom row for columns 0 to 299.
  EXPECT_EQ(image.GetPixel(300, 200), 0u);
  EXPECT_EQ(image.GetPixel(310, 10), 0u) << "the rest is transparent black";
  EXPECT_EQ(image.GetPixel(10, 210), 0u);
  // Column 900 lies outside the grid altogether, and the read answers 0.
  EXPECT_EQ(image.GetPixel(900, 10), 0u);
}

TEST_F(TiledImageTest, APictureDrawsPixelExactFromLooseFilesAndArchivesAndAfterALoss) {
  sampledata::SampleDataWriter writer(dir_.Path());
  writer.AddToDirectoryPak("bg", "screen.bmp", sampledata::MakeBmp24(800, 600, Colour));
  ASSERT_TRUE(writer.Write());
  CD3DTiledImage image;
  // The directory part of the path leads to the archive written above and the rest to the entry in
  // it. The last argument makes the picture restorable.
  ASSERT_TRUE(image.LoadFromFile("bg\\screen.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true));
  DrawAt(image, 0, 0);
  // The comparison covers all six tiles and the edges between them, so a shifted, missing or
  // overlapping tile is caught.
  ExpectScreen(0, 0, 800, 600, Colour);
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  ASSERT_TRUE(image.IsCreated()) << "made again from its file";
  DrawAt(image, 0, 0);
  ExpectScreen(0, 0, 800, 600, Colour);
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(TiledImageTest, StretchedDrawsSplitAtTileEdgesWithoutASeam) {
  Picture("p.bmp", 800, 600);
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("p.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  device_->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device_->BeginScene());
  // The second rectangle is the source: 200 x 150 picture pixels drawn at twice their size. Its
  // columns 400 to 599 cross the tile edge at 512, at (512 - 400) * 2 = 224 on the screen; its
  // rows stay within the first tile row.
  ASSERT_TRUE(image.DrawStretch(RECT{0, 0, 400, 300}, RECT{400, 100, 600, 250}, 0xFFFFFFFFu, nullptr, nullptr));
  device_->EndScene();
  // Column 512 of the picture (the second tile) lands at 224.
  ExpectScreen(0, 0, 400, 300, [](int x, int y) { return Colour(400 + x / 2, 100 + y / 2); });
  ExpectScreen(400, 0, 800, 600, [](int, int) { return 0u; });
  ExpectScreen(0, 300, 400, 600, [](int, int) { return 0u; });
}

TEST_F(TiledImageTest, MatrixDrawsMoveThePictureAndTheIdentityDrawsPlainly) {
  Picture("p.bmp", 100, 60);
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("p.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  Matrix4 shift;
  MatrixTranslation(shift, 10, 5, 0);
  device_->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device_->BeginScene());
  ASSERT_TRUE(image.DrawWithMatrix(0, 0, shift, 0xFFFFFFFFu, nullptr, nullptr));
  device_->EndScene();
  // The draw position is (0, 0), so the whole offset of (10, 5) comes from the matrix.
  ExpectScreen(10, 5, 110, 65, [](int x, int y) { return Colour(x - 10, y - 5); });
  EXPECT_EQ(Screen(9, 5), 0u);
  // A tiled image is expected to answer false here, while a CD3DImageRef draws through the same
  // method, as the view test below shows.
  EXPECT_FALSE(image.DrawTransformed(0, 0, shift, 0xFFFFFFFFu));
}

TEST_F(TiledImageTest, FillsAndPixelsReachTheTilesTheyTouch) {
  CD3DTiledImage image;
  ASSERT_TRUE(image.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(image.Fill(0));
  // The tile edge at 512 divides this into columns 500 to 511 of tile (0, 0) and columns 0 to 7 of
  // tile (1, 0).
  EXPECT_TRUE(image.FillRect(0xFF112233u, 500, 0, 520, 10));
  EXPECT_EQ(image.GetTile(0, 0)->GetPixel(511, 9), 0xFF112233u);
  EXPECT_EQ(image.GetTile(1, 0)->GetPixel(7, 0), 0xFF112233u);
  EXPECT_EQ(image.GetTile(1, 0)->GetPixel(8, 0), 0u);
  // This differs from CD3DTexture::FillRect(), which answers false when the rectangle misses the
  // texture.
  EXPECT_TRUE(image.FillRect(0xFFFFFFFFu, 2000, 2000, 2010, 2010)) << "no tile touched";
  EXPECT_TRUE(image.FillRectColor(0x00FFFFFFu, 505, 0, 506, 1));
  EXPECT_EQ(image.GetPixel(505, 0), 0xFFFFFFFFu) << "the alpha stays";
  image.SetPixel(799, 599, 0xFFABCDEFu);
  // Column 2 starts at 512 + 256 = 768 and row 1 at 512, so (799, 599) is (31, 87) inside that
  // tile.
  EXPECT_EQ(image.GetTile(2, 1)->GetPixel(31, 87), 0xFFABCDEFu);
}

TEST_F(TiledImageTest, CopiesSplitAcrossTiles) {
  CD3DTiledImage image;
  ASSERT_TRUE(image.Create(800, 600, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  image.Fill(0);
  CD3DSurface surface;
  ASSERT_TRUE(surface.Create(10, 10, D3DFMT_A8R8G8B8));
  // Column x holds the value x + 1, so a pixel read later tells which source column it came from.
  for (int x = 0; x < 10; ++x) surface.FillRect(0xFF000000u | static_cast<uint32_t>(x + 1), x, 0, x + 1, 10);
  // Target columns 510 and 511 take source columns 0 and 1 in the first tile; the other eight land
  // in columns 0 to 7 of the second.
  ASSERT_TRUE(image.CopyFromSurface(&surface, 510, 0, 0, 0, 10, 10));
  EXPECT_EQ(image.GetTile(0, 0)->GetPixel(510, 0), 0xFF000001u);
  EXPECT_EQ(image.GetTile(0, 0)->GetPixel(511, 9), 0xFF000002u);
  EXPECT_EQ(image.GetTile(1, 0)->GetPixel(0, 0), 0xFF000003u);
  EXPECT_EQ(image.GetTile(1, 0)->GetPixel(7, 9), 0xFF00000Au);

  CD3DTiledImage copy;
  ASSERT_TRUE(copy.Create(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  copy.Fill(0);
  // Ten columns from 505 go to 250 to 259, so target column t shows source column t + 255. The
  // source edge at 512 falls at 257 and the target's own edge is at 256, so the copy has to split
  // at both.
  ASSERT_TRUE(copy.CopyFromImage(&image, 250, 100, 505, 0, 10, 10));
  // Source column 510, the first one that was coloured; column 254 still comes from the black part
  // at 509.
  EXPECT_EQ(copy.GetPixel(255, 100), 0xFF000001u);
  EXPECT_EQ(copy.GetPixel(259, 109), 0xFF000005u) << "picture column 514 crosses from tile column 1";
  EXPECT_EQ(copy.GetPixel(254, 100), 0u);
  EXPECT_EQ(copy.GetPixel(260, 100), 0u);
}

TEST_F(TiledImageTest, SavingAndLoadingWholePictures) {
  CD3DTiledImage never;
  ASSERT_TRUE(never.SaveToFile("empty.bmp"));
  // A picture without tiles is written as the bare BMP header with no pixel rows, and the save
  // still succeeds.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("empty.bmp")).size(), 54u);

  Picture("p.bmp", 300, 200);
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("p.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  ASSERT_TRUE(image.SaveToFile("saved.bmp"));
  // This needs every part of the file to match: header fields, row order, padding and the 300 x
  // 200 size without the tiles' surplus.
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("saved.bmp")), testsupport::ReadFileBytes(dir_.File("p.bmp")))
      << "the picture comes back byte for byte";
  EXPECT_FALSE(image.LoadFromFile("missing.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  // A load has to open its file before it lets go of the old tiles.
  EXPECT_TRUE(image.IsCreated()) << "a file that does not open leaves the tiles";
  EXPECT_EQ(image.GetSize(), std::make_pair(300, 200));
}

TEST_F(TiledImageTest, RefusedScreenFormatsFallBackToA4R4G4B4) {
  seam::SetFormatSupported(D3DFMT_A8R8G8B8, false);
  device_ = StartAgain();
  Picture("p.bmp", 40, 30);
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("p.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false));
  EXPECT_EQ(image.GetFormat(), D3DFMT_A4R4G4B4);
  // Colour(16, 0) is 0x100002. The low four bits of each channel are lost, which leaves 0x100000,
  // and the full 4-bit alpha reads as 0xFF.
  EXPECT_EQ(image.GetPixel(16, 0), 0xFF000000u | (Colour(16, 0) & 0xF0F0F0u)) << "converted by the real format";
}

TEST_F(TiledImageTest, AKeyedPictureComesBackFromItsFileAfterAReset) {
  // The first eight columns are the green that the key makes transparent, so columns 0 and 8 show
  // both outcomes.
  Picture("k.bmp", 64, 64, [](int x, int) { return x < 8 ? 0x00FF00u : 0x336699u; });
  CD3DTiledImage image;
  ASSERT_TRUE(image.LoadFromFile("k.bmp", true, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true));
  CD3DTiledImage scratch;
  // No file stands behind this one. With these flags the grid is made again after the reset, but
  // its pixels are not.
  ASSERT_TRUE(scratch.Create(64, 64, D3DFMT_R5G6B5, D3DPOOL_MANAGED, true, false));
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  EXPECT_EQ(image.GetPixel(0, 0) >> 24, 0u);
  EXPECT_EQ(image.GetPixel(8, 0), 0xFF336699u);
  EXPECT_EQ(image.GetFormat(), D3DFMT_A8R8G8B8);
  EXPECT_EQ(image.GetPool(), D3DPOOL_MANAGED);
  ASSERT_TRUE(scratch.IsCreated()) << "made again, empty, with its size and format";
  EXPECT_EQ(scratch.GetFormat(), D3DFMT_R5G6B5);
  // Making the tiles again must not enter the image a second time, or it would get each later
  // notice twice.
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&image), 1u);
  image.Release();
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&image), 0u);
}

TEST_F(TiledImageTest, AViewIsOneTileOfItsTarget) {
  // Without a target the view has no columns, and its draws and fills answer false.
  CD3DImageRef view;
  EXPECT_FALSE(view.IsCreated());
  EXPECT_EQ(view.GetColumnCount(), 0);
  EXPECT_FALSE(view.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
  EXPECT_FALSE(view.Fill(0));
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(256, 256, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_TRUE(view.SetTarget(&texture));
  EXPECT_EQ(view.GetColumnCount(), 1);
  EXPECT_EQ(view.GetRowCount(), 1);
  // The indices are ignored, because the target stands for the whole grid; a tiled image returns
  // null for a tile it does not have.
  EXPECT_EQ(view.GetTile(5, 7), &texture);
  EXPECT_TRUE(view.Fill(0xFF102030u));
  Matrix4 shift;
  MatrixTranslation(shift, 3, 0, 0);
  device_->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device_->BeginScene());
  ASSERT_TRUE(view.DrawTransformed(0, 0, shift, 0xFFFFFFFFu));
  device_->EndScene();
  EXPECT_EQ(Screen(3, 0), 0x102030u);
  EXPECT_EQ(Screen(2, 0), 0u);
  // Drops the link to the target. The texture is held by plain pointer, so it has to outlive its
  // use through the view.
  view.Release();
  EXPECT_FALSE(view.IsCreated());
  EXPECT_TRUE(texture.IsCreated()) << "the view does not own its target";
}

}  // namespace
