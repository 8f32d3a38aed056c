/*
 * Checks the string image, a wrapper that renders text through a Direct3D or a software
 * implementation. The choice follows the graphics handle present when the image is constructed, so
 * a test calls Use before it makes any image. Font then sets a size, Render builds the picture,
 * and Draw or CopyFrom puts it somewhere. Many tests run the same steps on both sides and state
 * where the two differ: shadow alpha, failed renders, saving and pixel access. Software results
 * are read from the back buffer's surface or from the inner text image, and Direct3D results from
 * the locked back buffer.
 */
#include "engine/effects/StringImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/effects/StringImageD3D.h"
#include "engine/effects/StringImageSoft.h"
#include "engine/effects/tests/TextSamples.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "platform/kernel/FileAttributes.h"

namespace {

using graphicstest::GraphicsTest;

class StringImageTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // The blend tables belong to the process and not to a test, so a static flag fills them once
    // for the whole fixture.
    static bool tables = false;
    if (!tables) {
      InitBlendTables();
      tables = true;
    }
  }
  void TearDown() override {
    // The handle is destroyed before the base fixture is torn down, as it was created on top of
    // it.
    graphics_.reset();
    GraphicsTest::TearDown();
  }
  // make_unique builds the new handle before the assignment destroys the old one. The loops over
  // both sides therefore reset graphics_ at the end of each pass, so that two handles don't exist
  // at once.
  void Use(bool direct3D) { graphics_ = std::make_unique<CGraphicsHandle>(direct3D); }
  static void Font(CStringImage& image) { image.GetFont()->SetSize(16, 0); }
  // Valid only after Use(false), since the result of AsSoftware is dereferenced without a check.
  CSurface* BackBuffer() { return graphics_->GetRenderer()->AsSoftware()->GetScreen()->GetSurface(); }

  std::unique_ptr<CGraphicsHandle> graphics_;
};

TEST_F(StringImageTest, TheRequestChoosesTheImplementationAndEachAnswersItsKind) {
  for (bool direct3D : {true, false}) {
    Use(direct3D);
    CStringImage image;
    EXPECT_EQ(image.GetKind(), 1);
    // The wrapper always answers 1, while the implementation behind it answers 4 for Direct3D and
    // 5 for software.
    EXPECT_EQ(image.GetImplementation()->GetKind(), direct3D ? 4 : 5);
    EXPECT_EQ(image.AsDirect3D() != nullptr, direct3D);
    EXPECT_EQ(image.AsSoftware() != nullptr, !direct3D);
    EXPECT_EQ((direct3D ? image.AsDirect3D() : image.AsSoftware())->GetKind(), direct3D ? 4 : 5);
    EXPECT_FALSE(image.IsCreated());
    graphics_.reset();
  }
  // The loop has just reset the handle. Rendering needs no handle, but drawing has no target and
  // answers false.
  CStringImage without;  // no graphics handle on the thread: the software side
  EXPECT_EQ(without.GetImplementation()->GetKind(), 5);
  Font(without);
  EXPECT_TRUE(without.Render(kLine, 0));
  EXPECT_FALSE(without.Draw(0, 0, 0xFFFFFFFFu)) << "nowhere to draw";
}

TEST_F(StringImageTest, SettingsReadBackTheSameOnBothSides) {
  for (bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D" : "software");
    Use(direct3D);
    CStringImage image;
    // Out-of-range alphas are clamped and not wrapped: 300 becomes 255 and not 44, and -5 becomes
    // 0.
    image.SetShadowAlpha(300);
    EXPECT_EQ(image.GetShadowAlpha(), 255);
    image.SetShadowAlpha(-5);
    EXPECT_EQ(image.GetShadowAlpha(), 0);
    // The text colour's alpha is always replaced by 0xFF on both sides, whether it was 0x80 or 0.
    image.SetColor(0x80FF0000u);
    EXPECT_EQ(image.GetColor(), 0xFFFF0000u);
    image.SetColor(0x00123456u);
    EXPECT_EQ(image.GetColor(), 0xFF123456u);
    image.SetShadowOffset(-3, 4);
    EXPECT_EQ(image.GetShadowOffset(), std::make_pair(-3, 4));
    image.SetShadowColor(0x80654321u);
    EXPECT_EQ(image.GetShadowColor(), direct3D ? 0x80654321u : 0xFF654321u) << "the software side keeps no alpha";
    graphics_.reset();
  }
}

TEST_F(StringImageTest, BothSidesStartWithWhiteText) {
  for (bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D" : "software");
    Use(direct3D);
    CStringImage image;
    EXPECT_EQ(image.GetColor(), 0xFFFFFFFFu);
    graphics_.reset();
  }
  Use(false);
  CStringImage image;
  Font(image);
  ASSERT_TRUE(image.Render(kSquares, 0));
  CSurface* back = BackBuffer();
  back->FillAll(0);
  ASSERT_TRUE(image.Draw(0, 0, 0xFFFFFFFFu));
  const auto [w, h] = image.GetSize();
  // The point at a quarter of the width and half the height must fall in a solid part of kSquares.
  // The tests below rely on the same spot, so a change to the sample text or font size can break
  // them all.
  const uint32_t drawn = back->GetPixel(w / 4, h / 2);
  // Blending may lose one step per channel, so 0xFE is accepted as white.
  for (int shift : {0, 8, 16}) EXPECT_GE(drawn >> shift & 0xFF, 0xFEu) << "a label never given a colour reads white";
}

TEST_F(StringImageTest, RenderSizesThePictureByTheStyleAndAFailureEmptiesOnlyTheSoftwareSide) {
  for (bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D" : "software");
    Use(direct3D);
    CStringImage plain, outlined;
    Font(plain);
    Font(outlined);
    ASSERT_TRUE(plain.Render(kLine, 0));
    ASSERT_TRUE(outlined.Render(kLine, 8));
    auto [w, h] = plain.GetSize();
    EXPECT_GT(w, 0);
    // Style 8 makes the picture two pixels larger each way, the same amount that GetStyleMargin
    // reports.
    EXPECT_EQ(outlined.GetSize(), std::make_pair(w + 2, h + 2));
    EXPECT_EQ(outlined.GetStyleMargin(), std::make_pair(2, 2));
    EXPECT_EQ(outlined.GetStyle(), 8);
    EXPECT_EQ(outlined.GetFormat(), D3DFMT_A8R8G8B8);

    // A bigger font shows only at the next render.
    outlined.GetFont()->SetSize(32, 0);
    EXPECT_EQ(outlined.GetSize(), std::make_pair(w + 2, h + 2));

    // An empty text makes Render fail. IsCreated then shows the difference: true on the Direct3D
    // side and false on the software side.
    EXPECT_FALSE(outlined.Render("", 0));
    EXPECT_EQ(outlined.IsCreated(), direct3D) << "the texture keeps its picture, the text image is released";
    EXPECT_FALSE(plain.Render(kLine, 1109));
    graphics_.reset();
  }
}

TEST_F(StringImageTest, SoftwarePixelsAreNeitherWrittenNorRead) {
  Use(false);
  CStringImage image;
  Font(image);
  ASSERT_TRUE(image.Render(kSquares, 0));
  auto [w, h] = image.GetSize();
  // The cast is valid only because Use(false) made the implementation a CStringImageSoft. The test
  // needs the inner image because GetPixel of the wrapper answers 0 everywhere on this side.
  CTextImage* inner = static_cast<CStringImageSoft*>(image.AsSoftware())->GetInnerImage();
  const uint32_t before = inner->GetPixel(w / 4, h / 2);
  const uint8_t alpha = inner->GetAlpha(w / 4, h / 2);
  // One write is aimed inside a glyph and one at the corner; neither may change the colour or
  // alpha read back from the glyph.
  image.SetPixel(w / 4, h / 2, 0x11223344u);
  image.SetPixel(0, 0, 0x11223344u);
  EXPECT_EQ(inner->GetPixel(w / 4, h / 2), before);
  EXPECT_EQ(inner->GetAlpha(w / 4, h / 2), alpha);
  for (int y = 0; y < h; y += 3)
    for (int x = 0; x < w; x += 3) ASSERT_EQ(image.GetPixel(x, y), 0u) << x << ", " << y;

  // SetColor recolours the picture at once, keeping its shape.
  image.SetColor(0xFF0080FFu);
  EXPECT_EQ(inner->GetPixel(w / 4, h / 2) & 0xFFFFFF, 0x0080FFu);
  EXPECT_EQ(inner->GetAlpha(w / 4, h / 2), alpha);
}

TEST_F(StringImageTest, SavingWritesABitmapOnlyOnTheSoftwareSide) {
  for (bool direct3D : {true, false}) {
    Use(direct3D);
    CStringImage image;
    Font(image);
    ASSERT_TRUE(image.Render(kLine, 0));
    // Each side gets its own file name, so the bitmap from one pass can't satisfy or spoil the
    // existence check of the other.
    const std::string name = direct3D ? "d3d.bmp" : "soft.bmp";
    EXPECT_EQ(image.SaveFile(name), !direct3D);
    EXPECT_EQ(GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES, !direct3D);
    graphics_.reset();
  }
}

TEST_F(StringImageTest, SoftwareDrawsBlendByTheColoursAlphaOnly) {
  Use(false);
  CStringImage image;
  Font(image);
  image.SetColor(0xFFFFFFFFu);
  ASSERT_TRUE(image.Render(kSquares, 0));
  auto [w, h] = image.GetSize();
  CSurface* back = BackBuffer();
  back->FillAll(0);
  // The draw colour is black at alpha 0x80. If its colour channels counted the result would be
  // black, but white text at half strength over black gives about 0x80.
  ASSERT_TRUE(image.Draw(10, 20, 0x80000000u));  // red, green and blue of the draw colour unused
  const uint32_t half = back->GetPixel(10 + w / 4, 20 + h / 2) & 0xFFFFFF;
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 0x80, 2);
  EXPECT_EQ(half >> 16, half & 0xFF) << "grey: the picture's own white at half";
  EXPECT_EQ(back->GetPixel(5, 5) & 0xFFFFFF, 0u);

  back->FillAll(0);
  ASSERT_TRUE(image.Draw(10, 20, 0x00FFFFFFu));
  EXPECT_EQ(back->GetPixel(10 + w / 4, 20 + h / 2) & 0xFFFFFF, 0u) << "alpha 0 draws nothing visible";

  // A matrix that only moves moves the picture (the text sprites place their glyphs so); one
  // that scales is not applied.
  Matrix4 shifted = IdentityMatrix();
  // m[12] is the x translation, so the probed spot moves from 10 + w / 4 to 110 + w / 4 and the
  // old place stays black.
  shifted.m[12] = 100;
  back->FillAll(0);
  ASSERT_TRUE(image.DrawWithMatrix(10, 20, shifted, 0xFFFFFFFFu));
  EXPECT_GE(back->GetPixel(110 + w / 4, 20 + h / 2) & 0xFF, 0xFEu) << "moved by the matrix";
  EXPECT_EQ(back->GetPixel(10 + w / 4, 20 + h / 2) & 0xFFFFFF, 0u);
  Matrix4 scaled = shifted;
  // Once the matrix scales, its translation is ignored as well: the picture appears at 10 and
  // nothing at 110.
  scaled.m[0] = 2;
  back->FillAll(0);
  ASSERT_TRUE(image.DrawWithMatrix(10, 20, scaled, 0xFFFFFFFFu));
  EXPECT_GE(back->GetPixel(10 + w / 4, 20 + h / 2) & 0xFF, 0xFEu) << "the scaling matrix is not applied";
  EXPECT_EQ(back->GetPixel(110 + w / 4, 20 + h / 2) & 0xFFFFFF, 0u);
}

TEST_F(StringImageTest, Direct3DDrawsTheTextureAndCopiesOnlyFromItsOwnSide) {
  Use(true);
  CD3DDevice* device = CAppManager::GetD3DDevice(nullptr);
  ASSERT_NE(device, nullptr);
  CStringImage image, copy;
  Font(image);
  Font(copy);
  image.SetColor(0xFF00FF00u);
  ASSERT_TRUE(image.Render(kSquares, 0));
  // This image keeps the default white text, so the green read after CopyFrom can only have come
  // from the other one.
  ASSERT_TRUE(copy.Render(kSquares, 6));
  auto [w, h] = image.GetSize();
  device->ClearTarget(0xFF000000u);
  ASSERT_TRUE(device->BeginScene());
  ASSERT_TRUE(image.Draw(10, 20, 0xFFFFFFFFu));
  device->EndScene();
  IDirect3DSurface8* back = device->GetBackBuffer();
  // GetBackBuffer hands out a reference that is released below, after the unlock. Pitch counts
  // bytes, so it is divided by 4 to step through 32-bit pixels.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  auto at = [&](int x, int y) { return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(10 + w / 4, 20 + h / 2), 0x00FF00u);
  EXPECT_EQ(at(5, 5), 0u);
  back->UnlockRect();
  back->Release();

  ASSERT_TRUE(copy.CopyFrom(&image, 1, 1, 0, 0, w, h));
  EXPECT_EQ(copy.GetPixel(1 + w / 4, 1 + h / 2), 0xFF00FF00u);

  // Built directly, because a CStringImage made under this handle would choose the Direct3D side.
  CStringImageSoft soft(nullptr);
  soft.GetFont()->SetSize(16, 0);
  ASSERT_TRUE(soft.Render(kSquares, 0));
  EXPECT_FALSE(copy.CopyFrom(&soft, 0, 0, 0, 0, 4, 4)) << "a software picture has no texture to copy";
  EXPECT_FALSE(soft.CopyFrom(&copy, 0, 0, 0, 0, 4, 4));
  EXPECT_FALSE(copy.CopyFrom(nullptr, 0, 0, 0, 0, 4, 4));
}

// A label rendered once can be copied into a picture of the same side, either way round.
TEST_F(StringImageTest, StringImagesAndImagesCopyIntoEachOtherOnTheSameSide) {
  for (bool direct3D : {true, false}) {
    SCOPED_TRACE(direct3D ? "Direct3D" : "software");
    Use(direct3D);
    CStringImage text;
    Font(text);
    text.SetColor(0xFF00FF00u);
    ASSERT_TRUE(text.Render(kSquares, 0));
    auto [w, h] = text.GetSize();
    CImage picture;
    // The picture leaves a border of one pixel around the text, which is copied to (1, 1). It is
    // filled with black first, so the green found afterwards must come from the copy.
    ASSERT_TRUE(picture.Create(w + 2, h + 2, false));
    picture.Fill(0xFF000000u);
    ASSERT_TRUE(picture.CopyFrom(&text, 1, 1, 0, 0, w, h));
    // The CPU copy is a blit at full opacity, which may round the green down by one.
    D3DCOLOR pixel = picture.GetPixel(1 + w / 4, 1 + h / 2) & 0xFFFFFFu;
    EXPECT_GE(pixel, 0x00FE00u);
    EXPECT_LE(pixel, 0x00FF00u);
    EXPECT_EQ(pixel & 0xFF00FFu, 0u);
    EXPECT_TRUE(text.CopyFrom(&picture, 0, 0, 0, 0, 2, 2));
    graphics_.reset();
  }
}

}  // namespace
