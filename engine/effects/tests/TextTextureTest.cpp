/*
 * Checks CTextTexture against a reference. Expected renders the same text through a CTextImage
 * with the texture's own settings and packs it, ReadStored copies the texture's raw pixels out,
 * and the tests compare the two. The fixture gives each test a device and can start it again
 * without A8R8G8B8 textures, which leads to the A4R4G4B4 fallback. The remaining tests cover size
 * and margin, registration for device loss, failed creation, recolouring, restoration and drawing.
 */
#include "engine/effects/TextTexture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/effects/TextImage.h"
#include "engine/effects/tests/TextSamples.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/PixelConvert.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// The stored pixels of a picture, read back raw through a surface of its own format.
struct Stored {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Compares both sizes as well as the pixels, so pictures of equal pixel count but different
  // shape do not match.
  bool operator==(const Stored&) const = default;
};

Stored ReadStored(CD3DImage& image) {
  Stored raw;
  std::tie(raw.width, raw.height) = image.GetSize();
  CD3DSurface surface;
  // The surface's format is checked again after creation, because a surface in another format
  // would not show the packed values as the texture stores them.
  if (!surface.Create(raw.width, raw.height, image.GetFormat()) || surface.GetFormat() != image.GetFormat() ||
      !CopyTiledImageToSurface(&surface, &image, 0, 0, 0, 0, raw.width, raw.height) || !surface.Lock()) {
    ADD_FAILURE() << "the picture cannot be read back";
    return raw;
  }
  const int bytes = PixelFormatBytes(image.GetFormat());
  for (int y = 0; y < raw.height; ++y) {
    for (int x = 0; x < raw.width; ++x) {
      uint32_t value = 0;
      // Rows are found by the pitch, which may be larger than width times bytes. A 16-bit pixel
      // fills the low half of value and the rest stays zero.
      std::memcpy(&value, static_cast<const uint8_t*>(surface.GetBits()) + y * surface.GetPitch() + x * bytes, bytes);
      raw.pixels.push_back(value);
    }
  }
  surface.Unlock();
  return raw;
}

// What the texture must hold: the text image rendered with the same settings, each pixel packed
// by the format's rule.
Stored Expected(CTextTexture& texture, const std::string& text, int style, D3DFORMAT format) {
  CTextImage image;
  image.SetAutoRestore(false);
  *image.GetFont() = *texture.GetFont();
  // The font keeps its colour red-low, and it goes to the image in that order without a swap.
  image.SetColor(texture.GetFont()->GetColor());
  auto [sx, sy] = texture.GetShadowOffset();
  image.SetShadowOffset(sx, sy);
  const D3DCOLOR shadow = texture.GetShadowColor();
  // The texture holds the shadow colour red-high and the image takes it red-low, so red and blue
  // change places and the top byte is dropped: blue 0xFF0000FF becomes 0xFF0000.
  image.SetShadowColor(((shadow & 0xFF) << 16) | (shadow & 0xFF00) | ((shadow >> 16) & 0xFF));
  image.SetShadowAlpha(texture.GetShadowAlpha());
  Stored raw;
  if (!image.Render(text, style, 32, false)) {
    ADD_FAILURE() << "the reference did not render";
    return raw;
  }
  image.GetSize(&raw.width, &raw.height);
  image.Lock();
  for (int y = 0; y < raw.height; ++y) {
    for (int x = 0; x < raw.width; ++x) {
      const uint8_t* p = image.GetBits() + y * image.GetPitch() + x * 4;
      const uint32_t a = image.GetAlphaBits()[y * image.GetAlphaPitch() + x];
      const uint32_t r = p[2], g = p[1], b = p[0];
      // Any format other than A8R8G8B8 is packed here as A4R4G4B4 by keeping the upper four bits
      // of each channel: 0x33, 0x66, 0x99 with alpha 0xFF gives 0xF369. A test that uses a third
      // format needs a branch of its own.
      raw.pixels.push_back(format == D3DFMT_A8R8G8B8
                               ? (a << 24 | r << 16 | g << 8 | b)
                               : ((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4));
    }
  }
  image.Unlock();
  return raw;
}

class TextTextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // Static, so the tables are built by the first test's SetUp and serve the later tests of the
    // same process.
    static bool tables = false;
    if (!tables) {
      InitBlendTables();
      tables = true;
    }
    device_ = Start();
    ASSERT_NE(device_, nullptr);
  }
  // The adapter without A8R8G8B8 textures (X8R8G8B8 stays: the back buffer needs it).
  void WithoutThirtyTwoBit() {
    seam::SetFormatSupported(D3DFMT_A8R8G8B8, false);
    // The device pointer is replaced here, so a pointer taken before the call must not be used
    // after it. The tests create their textures after this call, and none has to live through the
    // restart.
    device_ = StartAgain();
    ASSERT_NE(device_, nullptr);
  }
  static void Font(CTextTexture& texture) { texture.GetFont()->SetSize(16, 0); }

  CD3DDevice* device_ = nullptr;
};

TEST_F(TextTextureTest, OpaqueWhiteIsEveryBitSetAndTransparentKeepsAlphaZero) {
  struct Case {
    bool thirtyTwoBit;
    D3DFORMAT asked, made;
    uint32_t white;
  };
  // The 16-bit row has to come last: nothing in this test turns A8R8G8B8 support on again once it
  // has been withdrawn.
  const Case cases[] = {
      {true, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 0xFFFFFFFFu},
      {false, D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, 0xFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    if (!c.thirtyTwoBit) WithoutThirtyTwoBit();
    CTextTexture texture;
    Font(texture);
    ASSERT_TRUE(texture.Create(kSquares, 8, c.asked, false));
    EXPECT_EQ(texture.GetFormat(), c.made);
    EXPECT_EQ(texture.GetPool(), D3DPOOL_DEFAULT);
    Stored raw = ReadStored(texture);
    ASSERT_GT(raw.width, 8);
    EXPECT_EQ(raw.At(raw.width / 4, raw.height / 2), c.white) << "inside the first square";
    // Only the alpha bits are looked at, the top eight in 32-bit and the top four in 16-bit; the
    // colour of a transparent pixel does not matter here.
    EXPECT_EQ(raw.At(0, 0) & (c.made == D3DFMT_A8R8G8B8 ? 0xFF000000u : 0xF000u), 0u) << "the outline's corner";
  }
}

TEST_F(TextTextureTest, PixelsAreTheTextImagesPackedByTheFormatTheTexturesReallyHave) {
  struct Case {
    int style;
    D3DCOLOR colour, shadow;
    int shadowX, shadowY, shadowAlpha;
  };
  const Case cases[] = {
      {0, 0xFFFFFFFFu, 0, 0, 0, 255},
      {1, 0xFF336699u, 0, 0, 0, 255},
      {3, 0xFFFFFF00u, 0xFF0000FFu, -3, 1, 128},  // the shadow's blue stays blue: red and blue swap twice
      {8, 0xFF102030u, 0xFFC08040u, 0, 0, 255},
      {1206, 0xFFFFFFFFu, 0xFF00FF00u, 0, 0, 200},
  };
  // 32-bit runs first, because the restart without A8R8G8B8 is not undone inside the test.
  for (bool thirtyTwoBit : {true, false}) {
    if (!thirtyTwoBit) WithoutThirtyTwoBit();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "style " << c.style << (thirtyTwoBit ? " 32-bit" : " 16-bit"));
      CTextTexture texture;
      Font(texture);
      // The settings go in before Create so that the rendering uses them. Expected later reads
      // them back from the texture, so the reference follows what the setters stored.
      texture.SetColor(c.colour);
      texture.SetShadowColor(c.shadow);
      texture.SetShadowOffset(c.shadowX, c.shadowY);
      texture.SetShadowAlpha(c.shadowAlpha);
      ASSERT_TRUE(texture.Create(kLine, c.style, D3DFMT_A8R8G8B8, false));
      // Create is asked for A8R8G8B8 in both rounds; on the limited adapter the texture must
      // settle for A4R4G4B4, and the reference is packed to match.
      const D3DFORMAT format = thirtyTwoBit ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4;
      ASSERT_EQ(texture.GetFormat(), format);
      Stored expected = Expected(texture, kLine, c.style, format);
      EXPECT_TRUE(ReadStored(texture) == expected);
      EXPECT_EQ(texture.GetStyle(), c.style);
    }
  }
}

TEST_F(TextTextureTest, SizeAndMarginFollowTheStyleAndReleaseClearsThem) {
  CTextTexture plain, outlined, shadowed;
  for (CTextTexture* t : {&plain, &outlined, &shadowed}) Font(*t);
  shadowed.SetShadowOffset(-3, 1);
  ASSERT_TRUE(plain.Create(kLine, 0, D3DFMT_A8R8G8B8, false));
  ASSERT_TRUE(outlined.Create(kLine, 8, D3DFMT_A8R8G8B8, true));
  ASSERT_TRUE(shadowed.Create(kLine, 3, D3DFMT_A8R8G8B8, false));
  // The plain picture gives the base size for the other two.
  auto [w, h] = plain.GetSize();
  EXPECT_EQ(plain.GetMargin(), std::make_pair(0, 0));
  // The outline adds two columns and two rows in all, and the margin reports the same two.
  EXPECT_EQ(outlined.GetSize(), std::make_pair(w + 2, h + 2));
  EXPECT_EQ(outlined.GetMargin(), std::make_pair(2, 2));
  // The shadow adds the absolute value of its offset: -3 gives three more columns and 1 gives one
  // more row. The margin is (3, 1), without the sign.
  EXPECT_EQ(shadowed.GetSize(), std::make_pair(w + 3, h + 1));
  EXPECT_EQ(shadowed.GetMargin(), std::make_pair(3, 1));
  // The last argument of Create decides registration: outlined was created with true and plain
  // with false.
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&outlined), 1u);
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&plain), 0u);

  ASSERT_TRUE(outlined.Create(kSquares, 7, D3DFMT_A8R8G8B8, true));
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&outlined), 1u) << "a second creation registers once";
  outlined.Release();
  EXPECT_FALSE(outlined.IsCreated());
  EXPECT_EQ(outlined.GetMargin(), std::make_pair(0, 0));
  EXPECT_EQ(outlined.GetStyle(), 0);
  // Release must take the entry out as well, or the registry would still list a picture that has
  // been given up.
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&outlined), 0u);
}

TEST_F(TextTextureTest, ATextThatDoesNotRenderKeepsThePreviousPicture) {
  CTextTexture texture;
  Font(texture);
  // Registration is asked for, but a failed creation must leave no entry behind.
  EXPECT_FALSE(texture.Create("", 0, D3DFMT_A8R8G8B8, true));
  EXPECT_FALSE(texture.IsCreated());
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&texture), 0u);

  ASSERT_TRUE(texture.Create(kLine, 8, D3DFMT_A8R8G8B8, false));
  Stored before = ReadStored(texture);
  // The text itself is good here, so the refusal comes from the style number alone.
  for (int style : {9, 1109, -1}) EXPECT_FALSE(texture.Create(kSquares, style, D3DFMT_A8R8G8B8, false)) << style;
  EXPECT_FALSE(texture.Create("", 0, D3DFMT_A8R8G8B8, false));
  EXPECT_TRUE(ReadStored(texture) == before);
  // Style and margin must still describe the old picture; a failed call that had already stored
  // its own style would show here.
  EXPECT_EQ(texture.GetStyle(), 8);
  EXPECT_EQ(texture.GetMargin(), std::make_pair(2, 2));
}

TEST_F(TextTextureTest, SetColorRecoloursTheShapesWithoutChangingThem) {
  for (bool thirtyTwoBit : {true, false}) {
    if (!thirtyTwoBit) WithoutThirtyTwoBit();
    const D3DFORMAT format = thirtyTwoBit ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4;
    CTextTexture texture;
    Font(texture);
    ASSERT_TRUE(texture.Create(kLine, 8, D3DFMT_A8R8G8B8, false));
    Stored white = ReadStored(texture);
    texture.SetColor(0x80FF0000u);  // the alpha is not the picture's to take
    // The given alpha 0x80 is replaced by 0xFF, so the colour reads back opaque.
    EXPECT_EQ(texture.GetColor(), 0xFFFF0000u);
    EXPECT_EQ(texture.GetFont()->GetColor(), 0x0000FFu) << "red-low, as GDI keeps it";
    Stored red = ReadStored(texture);
    ASSERT_EQ(red.pixels.size(), white.pixels.size());
    // A recoloured pixel keeps its alpha bits and takes full red in the colour bits: 0x80FFFFFF
    // becomes 0x80FF0000, and 0x8FFF becomes 0x8F00. This holds for fully transparent pixels too.
    const uint32_t alphaMask = thirtyTwoBit ? 0xFF000000u : 0xF000u;
    const uint32_t redBits = thirtyTwoBit ? 0xFF0000u : 0xF00u;
    int wrong = 0;
    // Three mismatches end the loop, so a wholly wrong picture does not flood the report.
    for (size_t i = 0; i < red.pixels.size() && wrong < 3; ++i) {
      if (red.pixels[i] != ((white.pixels[i] & alphaMask) | redBits)) {
        ++wrong;
        ADD_FAILURE() << format << " pixel " << i << ": " << std::hex << red.pixels[i] << " from " << white.pixels[i];
      }
    }
  }
}

TEST_F(TextTextureTest, AfterADeviceLossItIsRenderedAgainWithTheSamePixels) {
  CTextTexture kept, unkept;
  Font(kept);
  Font(unkept);
  kept.SetShadowColor(0xFF0000FFu);
  ASSERT_TRUE(kept.Create(kLine, 1104, D3DFMT_A8R8G8B8, true));
  ASSERT_TRUE(unkept.Create(kLine, 0, D3DFMT_A8R8G8B8, false));
  Stored before = ReadStored(kept);

  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  ASSERT_TRUE(kept.IsCreated());
  // A default-pool texture does not keep its contents through a Direct3D 8 reset, so equal pixels
  // mean that the text was rendered again with the same font, shadow and style.
  EXPECT_TRUE(ReadStored(kept) == before);
  EXPECT_EQ(kept.GetStyle(), 1104);
  EXPECT_EQ(kept.GetMargin(), std::make_pair(2, 2));
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&kept), 1u) << "still registered, once";

  // A second loss notice without a reset between changes nothing; the colour of the moment of
  // re-creation is the one the picture comes back in.
  kept.SetColor(0xFF00FF00u);
  kept.OnLostDevice();
  kept.OnLostDevice();
  EXPECT_FALSE(kept.IsCreated());
  // No new Create is called, so the text and style 1104 must have been remembered from the first
  // one.
  kept.OnResetDevice();
  ASSERT_TRUE(kept.IsCreated());
  // Expected takes the colour from the texture as it is now, so this compares against green and
  // not the white of the first rendering.
  EXPECT_TRUE(ReadStored(kept) == Expected(kept, kLine, 1104, D3DFMT_A8R8G8B8));
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&kept), 1u);
}

TEST_F(TextTextureTest, TheAFourFallBackComesBackInItsOwnFormatAfterALoss) {
  WithoutThirtyTwoBit();
  CTextTexture texture;
  Font(texture);
  ASSERT_TRUE(texture.Create(kLine, 6, D3DFMT_A8R8G8B8, true));
  Stored before = ReadStored(texture);
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  // The texture was asked for A8R8G8B8 and made as A4R4G4B4; the restoration must end in the
  // format made, or the pixels could not match.
  EXPECT_EQ(texture.GetFormat(), D3DFMT_A4R4G4B4);
  EXPECT_TRUE(ReadStored(texture) == before);
}

TEST_F(TextTextureTest, SettingsAreKeptAsGiven) {
  // No picture is created in this test: the settings must work on a texture that holds nothing
  // yet.
  CTextTexture texture;
  EXPECT_EQ(texture.GetColor(), 0xFFFFFFFFu) << "white from the start";
  EXPECT_EQ(texture.GetShadowOffset(), std::make_pair(0, 0));
  EXPECT_EQ(texture.GetShadowAlpha(), 255);
  // The shadow alpha is clamped to 0..255, so 300 is stored as 255 and -5 as 0.
  texture.SetShadowAlpha(300);
  EXPECT_EQ(texture.GetShadowAlpha(), 255);
  texture.SetShadowAlpha(-5);
  EXPECT_EQ(texture.GetShadowAlpha(), 0);
  // The shadow colour keeps its top byte, unlike the text colour below, whose top byte is forced
  // to 0xFF.
  texture.SetShadowColor(0x80123456u);
  EXPECT_EQ(texture.GetShadowColor(), 0x80123456u);
  texture.SetShadowOffset(-2, 7);
  EXPECT_EQ(texture.GetShadowOffset(), std::make_pair(-2, 7));
  texture.SetColor(0x00ABCDEFu);
  EXPECT_EQ(texture.GetColor(), 0xFFABCDEFu);
  // The font sees red and blue swapped: 0xABCDEF is kept as 0xEFCDAB.
  EXPECT_EQ(texture.GetFont()->GetColor(), 0xEFCDABu);
}

TEST_F(TextTextureTest, ItDrawsLikeAnyPicture) {
  CTextTexture texture;
  Font(texture);
  ASSERT_TRUE(texture.Create(kSquares, 0, D3DFMT_A8R8G8B8, false));
  device_->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device_->BeginScene());
  ASSERT_TRUE(texture.Draw(10, 20, 0xFFFFFFFFu, nullptr, nullptr));
  device_->EndScene();
  auto [w, h] = texture.GetSize();
  IDirect3DSurface8* back = device_->GetBackBuffer();
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // The pitch counts bytes, so it is divided by four to step in 32-bit pixels. The mask drops the
  // top byte, which is no part of the colour.
  auto at = [&](int x, int y) { return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(10 + w / 4, 20 + h / 2), 0xFFFFFFu) << "inside the first square";
  // The picture starts at (10, 20), so this point lies outside it and must still show the black of
  // the clear.
  EXPECT_EQ(at(5, 5), 0u);
  back->UnlockRect();
  back->Release();
}

}  // namespace
