/*
 * Drives CD3DSurface and CD3DTexture through creation, locking, pixel access, fills, file input
 * and output, drawing and device loss, and compares exact pixel values and log lines. The fixture
 * starts a device before each test body runs. Tests bend the Direct3D layer through the seam
 * namespace, and a change to capabilities, formats or pools is followed by a new start so that the
 * next device works under it. Refusals are judged in two ways: by the returned false and by
 * whether log_ gained a line.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>

#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/D3DTexturePool.h"
#include "engine/graphics/picture/ImageFile.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "platform/kernel/File.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

// Files of the test's folder that end in ".tmp": what a save left behind.
int TemporariesLeft(const std::string& folder) {
  // The iterator does not descend into subfolders, and extension() looks at the last suffix, so
  // "shot.bmp.tmp" counts although it also contains ".bmp".
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".tmp") ++count;
  return count;
}

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// Shared state is the raw device_ pointer. A test that starts the device again has to store the
// new pointer before it calls Screen() or device_, because the old one belongs to the finished
// device.
class TextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = Start();
    // A fatal failure inside SetUp makes GoogleTest skip the test body, so the tests can use
    // device_ without a null check.
    ASSERT_NE(device_, nullptr);
  }
  // The back buffer's pixel (x, y) as 0x00RRGGBB.
  uint32_t Screen(int x, int y) { return graphicstest::BackBufferPixel(device_, x, y); }
  // Writes into the test's own folder; the tests then open the picture by its bare name.
  void WritePicture(const char* name, const std::string& bytes) { testsupport::WriteFileBytes(dir_.File(name), bytes); }
  CD3DDevice* device_ = nullptr;
};

// ---- Surfaces ----

TEST_F(TextureTest, SurfaceLocksOnceAndReadsBackByItsFormat) {
  // Runs a surface through its lock rules first and its pixel rules second. Lock and Unlock have
  // to alternate: a second call of the same kind answers false and changes nothing. The pixel
  // calls come after the Unlock, so they are made on a surface the caller has not locked.
  CD3DSurface surface;
  ASSERT_TRUE(surface.Create(4, 4, D3DFMT_R5G6B5));
  ASSERT_TRUE(surface.Lock());
  void* bits = surface.GetBits();
  EXPECT_FALSE(surface.Lock());
  EXPECT_EQ(surface.GetBits(), bits) << "the first lock stays";
  EXPECT_TRUE(surface.Unlock());
  EXPECT_FALSE(surface.Unlock());
  EXPECT_TRUE(surface.Fill(0x80FF8040u));
  // R5G6B5 keeps 5, 6 and 5 bits and no alpha. Red 0xFF becomes 31 and reads back shifted as 0xF8,
  // not widened to 0xFF; 0x80 and 0x40 fit exactly. The missing alpha reads as 0xFF, whatever was
  // written.
  EXPECT_EQ(surface.GetPixel(3, 3), 0xFFF88040u);
  EXPECT_FALSE(surface.SetPixel(4, 0, 0xFFFFFFFFu)) << "outside";
  EXPECT_FALSE(surface.SetPixel(-1, 0, 0xFFFFFFFFu));
  EXPECT_EQ(surface.GetPixel(0, 4), 0u);
  // Right and bottom are exclusive. The rectangle 2,2,9,9 is cut to 2,2,4,4, which still holds
  // pixel (3, 3).
  EXPECT_TRUE(surface.FillRect(0xFF000000u, 2, 2, 9, 9)) << "clipped to the surface";
  EXPECT_EQ(surface.GetPixel(3, 3), 0xFF000000u);
  // Column 4 is already past a surface of width 4, so nothing is left after clipping and the fill
  // answers false.
  EXPECT_FALSE(surface.FillRect(0xFF000000u, 4, 0, 8, 4));
  // The streamed text is evaluated on failure alone, so front() is not called on an empty list.
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(TextureTest, SurfaceFallsBackToA4R4G4B4AndConvertsByItsRealFormat) {
  platform::testing::SetDesktopBitsPerPixel(16);
  seam::SetFormatSupported(D3DFMT_X8R8G8B8, false);
  device_ = StartAgain();
  ASSERT_NE(device_, nullptr);
  CD3DSurface surface;
  ASSERT_TRUE(surface.Create(2, 2, D3DFMT_X8R8G8B8));
  // The creation succeeds with another format than the one asked for, so callers have to ask
  // GetFormat() before they interpret the bits.
  EXPECT_EQ(surface.GetFormat(), D3DFMT_A4R4G4B4);
  WritePicture("p.bmp", sampledata::MakeBmp24(2, 2, [](int x, int y) { return x == 0 && y == 0 ? 0xFF8040u : 0u; }));
  CImageFile image;
  ASSERT_TRUE(image.Open("p.bmp"));
  ASSERT_TRUE(surface.LoadFromImage(&image, false));
  // Each channel keeps its upper four bits: 0xFF8040 is stored as F, 8, 4 and reads back as F0,
  // 80, 40. Alpha is treated differently: its 15 reads back as 0xFF, so an opaque picture stays
  // fully opaque.
  EXPECT_EQ(surface.GetPixel(0, 0), 0xFFF08040u) << "packed as A4R4G4B4, opaque";
}

TEST_F(TextureTest, SurfaceSavesA24BitBmpThroughATemporaryFile) {
  CD3DSurface surface;
  ASSERT_TRUE(surface.Create(5, 2, D3DFMT_A8R8G8B8));
  surface.Fill(0xFF102030u);
  surface.SetPixel(0, 0, 0xFFAABBCCu);
  ASSERT_TRUE(surface.SaveToFile("shot.bmp"));
  std::string file = testsupport::ReadFileBytes(dir_.File("shot.bmp"));
  // A row of 5 pixels takes 15 bytes and is padded to a multiple of four, hence 16; 54 + 2 * 16 =
  // 86.
  ASSERT_EQ(file.size(), 86u) << "54 header bytes and two rows of 16";
  EXPECT_EQ(file.substr(0, 2), "BM");
  // BMP rows run from bottom to top and pixels are stored blue first. Offset 70 is therefore pixel
  // (0, 0) with blue 0xCC, and offset 54 is pixel (0, 1) with blue 0x30.
  EXPECT_EQ(static_cast<uint8_t>(file[54 + 16]), 0xCC) << "the top row is the file's last";
  EXPECT_EQ(static_cast<uint8_t>(file[54]), 0x30);
  EXPECT_EQ(TemporariesLeft(dir_.Path()), 0) << "the temporary was renamed over the picture";
  // A link planted where a fixed temporary name would be is never written through.
  testsupport::WriteFileBytes(dir_.File("victim"), "untouched");
  std::filesystem::create_symlink(dir_.File("victim"), dir_.File("shot.bmp.tmp"));
  ASSERT_TRUE(surface.SaveToFile("shot.bmp"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("victim")), "untouched");
  // The link's own name ends in ".tmp", so it has to go before the next TemporariesLeft() or it
  // would be counted as a leftover.
  std::filesystem::remove(dir_.File("shot.bmp.tmp"));
  // A write that fails: false, and the file it was to replace is untouched.
  testsupport::WriteFileBytes(dir_.File("old.bmp"), "old");
  platform::testing::FailFileWrites(true);
  EXPECT_FALSE(surface.SaveToFile("old.bmp"));
  // The failure setting stays on until it is taken back, and the later save in this test needs
  // working writes.
  platform::testing::FailFileWrites(false);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("old.bmp")), "old");
  EXPECT_EQ(TemporariesLeft(dir_.Path()), 0) << "failed saves remove their temporaries";
  // A picture is a thumbnail's scratch copy, read back at once: it is not waited onto the disc,
  // so a flush that would fail is never asked for.
  platform::testing::FailFileFlushes(true);
  EXPECT_TRUE(surface.SaveToFile("old.bmp"));
  platform::testing::FailFileFlushes(false);
  // The surface has not changed since the first save, so the same 86 bytes are expected in place
  // of "old".
  EXPECT_EQ(testsupport::ReadFileBytes(dir_.File("old.bmp")), file);
}

// ---- Creation ----

struct SizeCase {
  // Flags added to the default capabilities. Below them come the picture size asked for and the
  // texture size expected from it.
  DWORD textureCaps;
  int width, height;
  int textureWidth, textureHeight;
};

TEST_F(TextureTest, SizesFollowThePowerOfTwoAndSquareRules) {
  // With POW2 each side grows to the next power of two, 300 to 512 and 200 to 256. SQUAREONLY then
  // takes the larger side for both, giving 512 x 512, or 300 x 300 when powers of two are not
  // required. A side that is already a power of two, such as 1, stays as it is.
  const SizeCase cases[] = {
      {0, 300, 200, 300, 200},
      {D3DPTEXTURECAPS_POW2, 300, 200, 512, 256},
      {D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY, 300, 200, 512, 512},
      {D3DPTEXTURECAPS_SQUAREONLY, 300, 200, 300, 300},
      {D3DPTEXTURECAPS_POW2, 1, 1, 1, 1},
  };
  for (const SizeCase& c : cases) {
    // Starts from the defaults on every turn, so the flags of one case do not leak into the next.
    D3DCAPS8 caps = seam::DefaultCaps();
    caps.TextureCaps |= c.textureCaps;
    seam::SetCaps(caps);
    // The old Direct3D object has to go first, because a second start-up for the same window is
    // refused.
    CDirect3D8Manager::Finalize(hwnd_);
    ASSERT_NE(Start(), nullptr);
    CD3DTexture texture;
    ASSERT_TRUE(texture.Create(c.width, c.height, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
    // GetSize() keeps the size asked for, while GetTextureSize() reports what was allocated. Code
    // that computes texture coordinates needs the second.
    EXPECT_EQ(texture.GetSize(), std::make_pair(c.width, c.height));
    EXPECT_EQ(texture.GetTextureSize(), std::make_pair(c.textureWidth, c.textureHeight)) << c.textureCaps;
  }
}

TEST_F(TextureTest, OversizedTexturesAreRefusedWithBothSizes) {
  CD3DTexture texture;
  // One side over the limit is enough: 2000 exceeds 1024 although 16 is far below it.
  EXPECT_FALSE(texture.Create(2000, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0], "CD3DTexture::Create() テクスチャサイズオーバー [作成サイズ:2000,16][最大サイズ:1024,1024]");
  // The limit itself is allowed, so the check has to be "greater than" and not "at least".
  EXPECT_TRUE(texture.Create(1024, 1024, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
}

TEST_F(TextureTest, RefusedFormatsAndPoolsFallBack) {
  // Settings reach Direct3D objects made afterwards; a 16-bit desktop keeps the screen's own
  // format usable while 32-bit textures are refused.
  platform::testing::SetDesktopBitsPerPixel(16);
  seam::SetFormatSupported(D3DFMT_X8R8G8B8, false);
  device_ = StartAgain();
  ASSERT_NE(device_, nullptr);
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(texture.GetFormat(), D3DFMT_A4R4G4B4);
  ASSERT_EQ(log_.lines.size(), 1u) << "only the capability check's line";
  EXPECT_EQ(log_.lines[0], "CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:D3DERR_NOTAVAILABLE]");

  // The texture belongs to the device that StartAgain() is about to replace, so it is let go
  // first.
  texture.Release();
  platform::testing::SetDesktopBitsPerPixel(32);
  seam::SetFormatSupported(D3DFMT_X8R8G8B8, true);
  seam::SetFormatSupported(D3DFMT_R5G6B5, false);
  device_ = StartAgain();
  ASSERT_NE(device_, nullptr);
  // R5G6B5 has no substitute here, unlike X8R8G8B8 above: the creation fails and logs one line.
  EXPECT_FALSE(texture.Create(64, 64, D3DFMT_R5G6B5, D3DPOOL_MANAGED, false, false));
  ASSERT_EQ(log_.lines.size(), 2u);
  // The log carries on across StartAgain(), so entry 0 is still the earlier line. 23 is the
  // numeric value of D3DFMT_R5G6B5.
  EXPECT_EQ(log_.lines[1], "CD3DTexture::Create() 対応しないテクスチャフォーマット[23]");

  seam::SetPoolRefused(D3DPOOL_DEFAULT, true);
  device_ = StartAgain();
  ASSERT_NE(device_, nullptr);
  ASSERT_TRUE(texture.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false, false));
  // A refused default pool turns into the managed pool and the creation still succeeds, so
  // GetPool() can differ from the pool passed in.
  EXPECT_EQ(texture.GetPool(), D3DPOOL_MANAGED);
}

TEST_F(TextureTest, LockAndUnlockAnswerOnce) {
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  // Unlock without a lock, and a second Lock, answer false and write no log line. After the real
  // Unlock the bits pointer is null again, so it must not be kept across the call.
  EXPECT_FALSE(texture.Unlock());
  ASSERT_TRUE(texture.Lock());
  EXPECT_TRUE(texture.IsLocked());
  EXPECT_FALSE(texture.Lock());
  EXPECT_TRUE(texture.Unlock());
  EXPECT_EQ(texture.GetBits(), nullptr);
  EXPECT_TRUE(log_.lines.empty());
}

// ---- Pixels and fills ----

TEST_F(TextureTest, FillsSetExactlyTheirRectangle) {
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  texture.Fill(0x20000000u);
  // Covers columns 2 to 4 and rows 3 to 6, since right and bottom are exclusive. (4, 6) is the
  // last pixel inside; (5, 6) and (4, 7) are the first ones outside.
  ASSERT_TRUE(texture.FillRect(0x80FF0000u, 2, 3, 5, 7));
  EXPECT_EQ(texture.GetPixel(2, 3), 0x80FF0000u);
  EXPECT_EQ(texture.GetPixel(4, 6), 0x80FF0000u);
  EXPECT_EQ(texture.GetPixel(5, 6), 0x20000000u);
  EXPECT_EQ(texture.GetPixel(4, 7), 0x20000000u);
  // Replaces red, green and blue and leaves the alpha of each pixel: 0x80 inside the earlier
  // rectangle, 0x20 around it. The alpha 0x00 in the argument has no effect.
  ASSERT_TRUE(texture.FillRectColor(0x00FF0000u, 0, 0, 16, 16));
  EXPECT_EQ(texture.GetPixel(2, 3), 0x80FF0000u) << "the colour-only fill keeps alpha";
  EXPECT_EQ(texture.GetPixel(0, 0), 0x20FF0000u);
  EXPECT_TRUE(texture.SetPixel(15, 15, 0x12345678u));
  EXPECT_EQ(texture.GetPixel(15, 15), 0x12345678u);
  EXPECT_FALSE(texture.SetPixel(16, 0, 0xFFFFFFFFu));
  EXPECT_EQ(texture.GetPixel(16, 0), 0u);
  EXPECT_FALSE(texture.FillRect(0xFFFFFFFFu, 20, 20, 30, 30)) << "entirely outside";

  CD3DTexture rgb;
  ASSERT_TRUE(rgb.Create(4, 4, D3DFMT_R5G6B5, D3DPOOL_MANAGED, false, false));
  // The 0x80 alpha is lost because R5G6B5 cannot hold it, so the pixel reads back opaque, with red
  // cut to 0xF8 as on a surface.
  rgb.SetPixel(1, 1, 0x80FF8040u);
  EXPECT_EQ(rgb.GetPixel(1, 1), 0xFFF88040u);
}

TEST_F(TextureTest, FillOfThePictureLeavesTheRestOfTheTexture) {
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
  seam::SetCaps(caps);
  CDirect3D8Manager::Finalize(hwnd_);
  ASSERT_NE(Start(), nullptr);
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(300, 200, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  // Under POW2 the 300 x 200 picture lies in a 512 x 256 texture. FillRect() may reach all of it,
  // so it marks the whole texture before Fill() is checked to stop at the picture's size.
  ASSERT_TRUE(texture.FillRect(0x11111111u, 0, 0, 512, 256));
  ASSERT_TRUE(texture.Fill(0xFF00FF00u));
  EXPECT_EQ(texture.GetPixel(299, 199), 0xFF00FF00u);
  EXPECT_EQ(texture.GetPixel(300, 0), 0x11111111u);
  EXPECT_EQ(texture.GetPixel(0, 200), 0x11111111u);
  EXPECT_EQ(texture.GetPixel(511, 255), 0x11111111u);
}

TEST_F(TextureTest, RenderTargetFillDrawsAndPutsTheTargetBack) {
  CD3DTexture target;
  ASSERT_TRUE(target.Create(64, 64, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, true, false));
  ASSERT_TRUE(target.Fill(0));  // a new texture's pixels are undefined
  // Filling a target means drawing into it, which moves the device's target and viewport. The
  // width is kept to show that the screen's viewport returns instead of one made for 64 pixels.
  CD3DViewport before = device_->GetViewport();
  ASSERT_TRUE(target.FillRect(0x80FF0000u, 4, 4, 8, 8));
  EXPECT_EQ(target.GetPixel(4, 4), 0x80FF0000u) << "drawn without blending";
  EXPECT_EQ(target.GetPixel(3, 4), 0u);
  CD3DViewport after = device_->GetViewport();
  EXPECT_EQ(after.GetWidth(), before.GetWidth());
  // Both getters hand over a counted reference, which is why both surfaces are released after the
  // comparison, even though they are the same object.
  IDirect3DSurface8* current = device_->GetRenderTargetSurface();
  IDirect3DSurface8* back = device_->GetBackBuffer();
  EXPECT_EQ(current, back) << "the back buffer is the target again";
  current->Release();
  back->Release();

  CD3DTexture video;  // default pool, not a target: filled through a copy
  ASSERT_TRUE(video.Create(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, false, false));
  ASSERT_TRUE(video.FillRect(0xFF123456u, 0, 0, 32, 32));
  EXPECT_EQ(video.GetPixel(31, 31), 0xFF123456u);
  // The pixel had alpha 0xFF from the fill before. Reading 0x80 shows that this path overwrites
  // alpha, whereas a managed texture keeps it in the same call.
  ASSERT_TRUE(video.FillRectColor(0x80FFFFFFu, 0, 0, 1, 1));
  EXPECT_EQ(video.GetPixel(0, 0), 0x80FFFFFFu) << "the copy brings the colour's alpha along";
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(TextureTest, AlphaFilesAreClippedToTheTexture) {
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(4, 2, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  texture.Fill(0x00102030u);
  testsupport::WriteFileBytes(dir_.File("a.raw"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12));
  EXPECT_FALSE(texture.LoadAlphaFile("a.raw", 4, 4)) << "the file holds fewer than 16 bytes";
  // 6 x 2 uses all 12 bytes with a stride of 6. Row 0 takes bytes 0 to 3 and skips two; row 1
  // starts at byte 6, so (3, 1) gets byte 9, which is 0x0A. The colour of each pixel stays.
  ASSERT_TRUE(texture.LoadAlphaFile("a.raw", 6, 2)) << "wider than the texture: the rest is not written";
  EXPECT_EQ(texture.GetPixel(0, 0), 0x01102030u);
  EXPECT_EQ(texture.GetPixel(3, 1), 0x0A102030u) << "row 1 starts at byte 6";
  EXPECT_FALSE(texture.LoadAlphaFile("missing.raw", 1, 1));
}

// ---- Draws ----

TEST_F(TextureTest, DrawReproducesTheTexelsOneToOne) {
  // Red reaches 36 * 7 = 252 and green 22 * 11 = 242, so both stay within a byte. The odd size
  // shows up any scaling to a rounded texture size.
  WritePicture("p.bmp", sampledata::MakeBmp24(37, 23, [](int x, int y) { return (x * 7u << 16) | (y * 11u << 8) | 5u; }));
  CD3DTexture texture;
  ASSERT_TRUE(texture.CreateFromFile("p.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  device_->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device_->BeginScene());
  ASSERT_TRUE(texture.Draw(10, 20, 0xFFFFFFFFu, nullptr, nullptr));
  device_->EndScene();
  EXPECT_EQ(device_->GetTexture(0), nullptr) << "stage 0 is unbound after the draw";
  // The steps of 11 and 9 end exactly on row 22 and column 36, so the picture's last row and
  // column are among the samples.
  for (int y = 0; y < 23; y += 11)
    for (int x = 0; x < 37; x += 9) EXPECT_EQ(Screen(10 + x, 20 + y), (x * 7u << 16) | (y * 11u << 8) | 5u) << x << "," << y;
  EXPECT_EQ(Screen(9, 20), 0u);
  // Column 47 is 10 + 37, the first one to the right of the picture; column 9 is the last one to
  // its left.
  EXPECT_EQ(Screen(47, 20), 0u);
}

TEST_F(TextureTest, AdditiveDrawLeavesItsBlendModeForTheNextDraw) {
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  texture.Fill(0xFF202020u);
  device_->ClearTarget(0xFF101010u);
  ASSERT_TRUE(device_->BeginScene());
  ASSERT_TRUE(texture.DrawAdd(0, 0, 0xFFFFFFFFu));
  EXPECT_EQ(device_->GetSrcBlend(), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(device_->GetDestBlend(), static_cast<DWORD>(D3DBLEND_ONE));
  // DrawAdd() does not put the blend mode back, so a plain Draw() has to set its own. If it relied
  // on the current mode, this second draw would be added to the background too.
  ASSERT_TRUE(texture.Draw(8, 0, 0xFFFFFFFFu, nullptr, nullptr));
  EXPECT_EQ(device_->GetSrcBlend(), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  device_->EndScene();
  // 32 * 32 / 255 is about 4, and 0x10 + 4 = 0x14.
  EXPECT_EQ(Screen(0, 0), 0x141414u) << "0x20 weighted by itself, added to 0x10";
  EXPECT_EQ(Screen(8, 0), 0x202020u);
}

// ---- Device loss ----

TEST_F(TextureTest, RestorableTexturesComeBackAfterALoss) {
  // Column 0 is pure green, the part that the colour key turns transparent; the other columns stay
  // opaque.
  WritePicture("key.bmp", sampledata::MakeBmp24(4, 4, [](int x, int) { return x == 0 ? 0x00FF00u : 0x804020u; }));
  CD3DTexture fromFile, empty, plain;
  ASSERT_TRUE(fromFile.CreateFromFile("key.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, true, true));
  ASSERT_TRUE(empty.Create(32, 16, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, true, true));
  ASSERT_TRUE(plain.Create(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false));
  EXPECT_EQ(fromFile.GetPixel(0, 0) >> 24, 0u);
  seam::ForceDeviceLost(hwnd_, true);
  // The picture is read from its file again during this call, so the file has to stay where it was
  // for as long as a restorable texture lives.
  ASSERT_TRUE(device_->RestoreDevice());
  ASSERT_TRUE(fromFile.IsCreated());
  EXPECT_EQ(fromFile.GetPixel(0, 0) >> 24, 0u) << "the same file with the same colour key";
  EXPECT_EQ(fromFile.GetPixel(1, 0), 0xFF804020u);
  ASSERT_TRUE(empty.IsCreated());
  // This texture has no file behind it, so what returns is its size, format and use, not its
  // pixels.
  EXPECT_EQ(empty.GetTextureSize(), std::make_pair(32, 16));
  EXPECT_EQ(empty.GetFormat(), D3DFMT_R5G6B5);
  EXPECT_TRUE(empty.FillRect(0xFFFFFFFFu, 0, 0, 1, 1)) << "still a render target";
  // A texture that is not restorable went with the old device and says so.
  EXPECT_FALSE(plain.IsCreated());
  EXPECT_EQ(plain.GetD3DTexture(), nullptr);
  EXPECT_FALSE(plain.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));

  CD3DTexture never;
  // The notices can also reach a texture that was never created; it has to take them without
  // making anything.
  never.OnLostDevice();
  never.OnResetDevice();
  EXPECT_FALSE(never.IsCreated());
}

}  // namespace
