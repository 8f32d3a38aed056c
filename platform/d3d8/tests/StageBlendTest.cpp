/*
 * Draws small quads and compares the resulting pixels with the same arithmetic done on the CPU,
 * covering frame buffer blending, texture stage operations and the alpha test. BlendReference is
 * the model for blending, built on Channel and Factor, while the stage cases carry their own
 * formulas. States persist on the device between draws, so each test sets what it depends on
 * before drawing. Results that need alpha go to an A8R8G8B8 render target, which is copied to an
 * image surface to be read.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;

// Channel 0 is blue, 1 green, 2 red and 3 alpha in a packed ARGB value. Channel(0x80C04020, 1) is
// 0x40.
uint32_t Channel(uint32_t c, int i) { return (c >> (i * 8)) & 255u; }

// Gives a blend factor on a scale of 0 to 255, where 255 stands for one. Colour factors differ by
// channel, and for channel 3 they amount to the alpha; alpha factors are the same for all four
// channels.
uint32_t Factor(DWORD f, int ch, uint32_t s, uint32_t d) {
  switch (f) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return Channel(s, ch);
    case D3DBLEND_INVSRCCOLOR: return 255 - Channel(s, ch);
    case D3DBLEND_SRCALPHA: return s >> 24;
    case D3DBLEND_INVSRCALPHA: return 255 - (s >> 24);
    case D3DBLEND_DESTALPHA: return d >> 24;
    case D3DBLEND_INVDESTALPHA: return 255 - (d >> 24);
    case D3DBLEND_DESTCOLOR: return Channel(d, ch);
    case D3DBLEND_INVDESTCOLOR: return 255 - Channel(d, ch);
  }
  // Factors without a case above count as zero, so a new factor used in a test needs its own case
  // first.
  return 0;
}

// The device's blend arithmetic: each term rounded, the sum saturated; the usual
// source-alpha blend rounds once.
uint32_t BlendReference(DWORD sf, DWORD df, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int ch = 0; ch < 4; ++ch) {
    uint32_t v;
    if (sf == D3DBLEND_SRCALPHA && df == D3DBLEND_INVSRCALPHA) {
      uint32_t a = s >> 24;
      // Adding 127 before dividing by 255 rounds the whole sum once. With source 2, destination 1
      // and alpha 100 the sum is 355 and the result 1, whereas rounding each term to nearest would
      // give 1 + 1 = 2.
      v = (Channel(s, ch) * a + Channel(d, ch) * (255 - a) + 127) / 255;
    } else {
      // Both factors can be large together, as with one and one, so the sum may pass 255 and is
      // capped before it is packed; an overflow would run into the next channel.
      v = std::min(255u, Mul255(Channel(s, ch), Factor(sf, ch, s, d)) + Mul255(Channel(d, ch), Factor(df, ch, s, d)));
    }
    out |= v << (ch * 8);
  }
  return out;
}

// Disabling stage 0 takes texturing out, so the vertex colour goes to the blender unchanged. It
// also selects the vertex layout that DrawColorQuad relies on, so call this first.
void ColorOnlyStates(IDirect3DDevice8* device) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
}

void DrawColorQuad(IDirect3DDevice8* device, float x0, float y0, float x1, float y1, uint32_t color) {
  // Direct3D 8 puts pixel centres on whole coordinates, so the corners move by half a pixel to
  // cover whole pixels. A quad from 0 to 4 spans -0.5 to 3.5 and fills pixels 0 to 3.
  ColorVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, color}, {x1 - 0.5f, y0 - 0.5f, 0, 1, color},
                      {x0 - 0.5f, y1 - 0.5f, 0, 1, color}, {x1 - 0.5f, y1 - 0.5f, 0, 1, color}};
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex));
}

// Ten source factors times ten destination factors give 100 pairs, each drawn in its own cell so
// that one clear serves them all and no blend builds on another.
TEST_F(D3D8Test, EveryBlendFactorPairMatchesTheArithmetic) {
  const DWORD factors[] = {D3DBLEND_ZERO,         D3DBLEND_ONE,       D3DBLEND_SRCCOLOR,     D3DBLEND_INVSRCCOLOR,
                           D3DBLEND_SRCALPHA,     D3DBLEND_INVSRCALPHA, D3DBLEND_DESTALPHA,  D3DBLEND_INVDESTALPHA,
                           D3DBLEND_DESTCOLOR,    D3DBLEND_INVDESTCOLOR};
  const uint32_t source = 0x80C04020u, dest = 0xFF306090u;  // the X8R8G8B8 target reads alpha 255
  ColorOnlyStates(device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  Clear(dest);
  int cell = 0;
  for (DWORD sf : factors)
    for (DWORD df : factors) {
      device->SetRenderState(D3DRS_SRCBLEND, sf);
      device->SetRenderState(D3DRS_DESTBLEND, df);
      // Cells are 4 by 4 pixels, 20 to a row. Cell 23, for example, starts at x 12 and y 4.
      float x = static_cast<float>((cell % 20) * 4), y = static_cast<float>((cell / 20) * 4);
      DrawColorQuad(device, x, y, x + 4, y + 4, source);
      // Samples inside the cell, away from its edges. The reference also computes alpha, which is
      // masked off because Pixel returns the colour alone.
      EXPECT_EQ(Pixel(static_cast<int>(x) + 1, static_cast<int>(y) + 2), BlendReference(sf, df, source, dest) & 0xFFFFFFu)
          << "src " << sf << " dest " << df;
      ++cell;
    }
}

TEST_F(D3D8Test, BlendingIntoA16BitTargetUsesItsStoredColour) {
  ASSERT_EQ(CreateDevice(D3DFMT_R5G6B5), D3D_OK);
  ColorOnlyStates(device);
  Clear(0xFF8040C0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawColorQuad(device, 0, 0, 4, 4, 0x60FFFFFFu);
  // The blender sees what the target really holds, so the clear colour goes through 5 and 6 bit
  // channels and back before it serves as the destination. The blended result is then packed and
  // unpacked in the same way.
  uint32_t stored = platform::d3d8::UnpackColor(D3DFMT_R5G6B5, platform::d3d8::PackColor(D3DFMT_R5G6B5, 0xFF8040C0));
  uint32_t blended = BlendReference(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x60FFFFFFu, stored);
  uint32_t expected = platform::d3d8::UnpackColor(D3DFMT_R5G6B5, platform::d3d8::PackColor(D3DFMT_R5G6B5, blended));
  EXPECT_EQ(Pixel(1, 1), expected & 0xFFFFFFu);
}

TEST_F(D3D8Test, DestinationAlphaComesFromAnAlphaTarget) {
  IDirect3DTexture8* target = nullptr;
  // The X8R8G8B8 back buffer reads as alpha 255, which would hide the destination factors, so a
  // target with stored alpha is needed.
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  Own(target);
  IDirect3DSurface8* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  Own(level);
  ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
  ColorOnlyStates(device);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x40204060u, 1.0f, 0);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA);
  DrawColorQuad(device, 0, 0, 8, 8, 0xFFFFFFFFu);
  // A default-pool render target refuses locks, so its pixels are copied into a system memory
  // image first.
  IDirect3DSurface8* copy = nullptr;
  device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &copy);
  Own(copy);
  ASSERT_EQ(device->CopyRects(level, nullptr, 0, copy, nullptr), D3D_OK);
  // All four channels count here. Alpha 0x40 weights white by 64 and the old value by 191 of 255,
  // so red is 64 + 24 = 88 and alpha 64 + 48 = 112.
  EXPECT_EQ(ReadPixel(copy, 3, 3), BlendReference(D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, 0xFFFFFFFFu, 0x40204060u));
}

// One colour operation with its first argument and the formula expected for a single channel of
// texel t and diffuse d. The second argument is always diffuse. As expected is a plain function
// pointer, the lambdas cannot capture anything.
struct StageCase {
  DWORD op;
  DWORD arg1;
  uint32_t (*expected)(uint32_t t, uint32_t d, int ch);
};

TEST_F(D3D8Test, StageColourOperations) {
  // The values make the limits count: MODULATE4X takes green to 4 * 64 = 256, capped at 255, and
  // ADDSIGNED takes blue to 64 + 32 - 128 = -32, raised to 0.
  const uint32_t texel = 0x60C08040u, diffuse = 0xA0408020u;
  // With a single texel, texture coordinates and filtering cannot change what is sampled.
  IDirect3DTexture8* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [&](int, int) { return texel; });
  auto ch = [](uint32_t c, int i) { return (c >> (i * 8)) & 255u; };
  (void)ch;
  const StageCase cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, [](uint32_t t, uint32_t, int i) { return Channel(t, i); }},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, [](uint32_t, uint32_t d, int i) { return Channel(d, i); }},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, [](uint32_t t, uint32_t d, int i) { return Mul255(Channel(t, i), Channel(d, i)); }},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) { return std::min(255u, 2 * Mul255(Channel(t, i), Channel(d, i))); }},
      {D3DTOP_MODULATE4X, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) { return std::min(255u, 4 * Mul255(Channel(t, i), Channel(d, i))); }},
      {D3DTOP_ADD, D3DTA_TEXTURE, [](uint32_t t, uint32_t d, int i) { return std::min(255u, Channel(t, i) + Channel(d, i)); }},
      {D3DTOP_ADDSIGNED, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) {
         // The sum becomes signed before 128 is taken off; in unsigned arithmetic a small sum
         // would wrap to a huge value and clamp to 255 instead of 0.
         return static_cast<uint32_t>(std::clamp(static_cast<int>(Channel(t, i) + Channel(d, i)) - 128, 0, 255));
       }},
      {D3DTOP_SUBTRACT, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) {
         return static_cast<uint32_t>(std::max(0, static_cast<int>(Channel(t, i)) - static_cast<int>(Channel(d, i))));
       }},
      {D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) {
         // The two alpha blends differ in which alpha weights the texel. Red gives (192 * 160 + 64
         // * 95 + 127) / 255 = 144 with the diffuse alpha, and 112 with the texture alpha of 96
         // below.
         uint32_t a = d >> 24;
         return (Channel(t, i) * a + Channel(d, i) * (255 - a) + 127) / 255;
       }},
      {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE,
       [](uint32_t t, uint32_t d, int i) {
         uint32_t a = t >> 24;
         return (Channel(t, i) * a + Channel(d, i) * (255 - a) + 127) / 255;
       }},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
       [](uint32_t t, uint32_t d, int i) { return Mul255(255 - Channel(t, i), Channel(d, i)); }},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
       [](uint32_t t, uint32_t d, int i) { return Mul255(t >> 24, Channel(d, i)); }},
  };
  device->SetTexture(0, texture);
  // With blending off the target receives the stage result itself.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  int x = 0;
  for (const StageCase& c : cases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Clear(0xFF000000);
    ASSERT_EQ(DrawQuad(static_cast<float>(x), 0, static_cast<float>(x + 2), 2, 0, 0, 1, 1, diffuse), D3D_OK);
    uint32_t expected = 0;
    // The expected pixel is built from blue, green and red only, since Pixel carries no alpha.
    for (int i = 0; i < 3; ++i) expected |= c.expected(texel, diffuse, i) << (i * 8);
    EXPECT_EQ(Pixel(x, 1), expected) << "op " << c.op << " arg " << c.arg1;
    // Each case draws a 2 by 2 quad beside the last, so a quad that landed in the wrong place
    // would leave the sampled pixel black.
    x += 2;
  }
}

TEST_F(D3D8Test, StageAlphaOperationsAndTheSecondStage) {
  IDirect3DTexture8* first = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [](int, int) { return 0x80402010u; });
  IDirect3DTexture8* second = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [](int, int) { return 0x40101010u; });
  IDirect3DTexture8* target = nullptr;
  // The alpha results have to be stored to be checked, which the back buffer cannot do.
  ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  Own(target);
  IDirect3DSurface8* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  Own(level);
  IDirect3DSurface8* copy = nullptr;
  device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &copy);
  Own(copy);
  device->SetRenderTarget(level, nullptr);
  device->SetTexture(0, first);
  device->SetTexture(1, second);
  // Stage 0: texture times diffuse, colour and alpha. Stage 1: adds its texture, alpha times it.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  const uint32_t diffuse = 0xFF808080u;
  ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0, 0, 1, 1, diffuse), D3D_OK);
  device->CopyRects(level, nullptr, 0, copy, nullptr);
  // Follows the two stages in order. Alpha is 0x80 after stage 0 and 0x20 after stage 1. Red is
  // 0x40 times 0x80, or 0x20, plus 0x10 from the second texture, making 0x30.
  uint32_t a0 = Mul255(0x80, 0xFF), expectedA = Mul255(0x40, a0);
  uint32_t r = std::min(255u, 0x10 + Mul255(0x40, 0x80));
  uint32_t g = std::min(255u, 0x10 + Mul255(0x20, 0x80));
  uint32_t b = std::min(255u, 0x10 + Mul255(0x10, 0x80));
  EXPECT_EQ(ReadPixel(copy, 2, 2), (expectedA << 24) | (r << 16) | (g << 8) | b);

  // Alpha disabled on stage 1 keeps the alpha of stage 0; colour disabled on stage 1 ends the cascade.
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  // The target is not cleared between draws: with blending off each quad replaces all 16 pixels.
  ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0, 0, 1, 1, diffuse), D3D_OK);
  device->CopyRects(level, nullptr, 0, copy, nullptr);
  EXPECT_EQ(ReadPixel(copy, 1, 1) >> 24, a0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0, 0, 1, 1, diffuse), D3D_OK);
  device->CopyRects(level, nullptr, 0, copy, nullptr);
  // Stage 0 alone remains, so the second texture's 0x10 is gone from the colours and the alpha is
  // a0.
  EXPECT_EQ(ReadPixel(copy, 1, 1), (a0 << 24) | (Mul255(0x40, 0x80) << 16) | (Mul255(0x20, 0x80) << 8) | Mul255(0x10, 0x80));
}

TEST_F(D3D8Test, AStageWithoutTextureSamplesWhite) {
  StandardStates();
  device->SetTexture(0, nullptr);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Clear(0xFF000000);
  ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0, 0, 1, 1, 0xFF336699u), D3D_OK);
  // White is the neutral value for modulation, so the vertex colour comes through unchanged.
  EXPECT_EQ(Pixel(2, 2), 0x336699u);
}

TEST_F(D3D8Test, AlphaTestFunctions) {
  // The expected outcome for texels with alpha 0x40, 0x80 and 0xC0, which lie below, at and above
  // the reference of 0x80.
  struct Case {
    DWORD func;
    bool pass40, pass80, passC0;
  } cases[] = {{D3DCMP_NEVER, false, false, false},  {D3DCMP_LESS, true, false, false},
               {D3DCMP_EQUAL, false, true, false},   {D3DCMP_LESSEQUAL, true, true, false},
               {D3DCMP_GREATER, false, false, true}, {D3DCMP_NOTEQUAL, true, false, true},
               {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true}};
  // Alpha is 0x40 times x + 1 and the colour is white, so a texel that passes cannot be mistaken
  // for the black background.
  IDirect3DTexture8* texture = MakeTexture(3, 1, D3DFMT_A8R8G8B8, [](int x, int) {
    return (static_cast<uint32_t>(0x40 * (x + 1)) << 24) | 0xFFFFFFu;
  });
  CopyStates();
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_ALPHAFUNC, c.func);
    Clear(0xFF000000);
    // Three pixels for three texels, so each column shows one alpha value. The clear before it
    // removes what the previous function let through.
    ASSERT_EQ(DrawQuad(0, 0, 3, 1, 0, 0, 1, 1), D3D_OK);
    EXPECT_EQ(Pixel(0, 0) != 0, c.pass40) << c.func;
    EXPECT_EQ(Pixel(1, 0) != 0, c.pass80) << c.func;
    EXPECT_EQ(Pixel(2, 0) != 0, c.passC0) << c.func;
  }
}

// The engine's picture draw: texture alpha times the vertex colour's alpha, blended over.
TEST_F(D3D8Test, FadedPictureDrawMatchesTheArithmetic) {
  IDirect3DTexture8* texture = MakeTexture(64, 16, D3DFMT_A8R8G8B8, Pattern);
  StandardStates();
  device->SetTexture(0, texture);
  const uint32_t dest = 0xFF204080u;
  Clear(dest);
  // The quad is 64 by 16, the size of the texture, so texels map one to one and pixel (10 + x, 10
  // + y) shows texel (x, y).
  ASSERT_EQ(DrawQuad(10, 10, 74, 26, 0, 0, 1, 1, 0x80FFFFFFu), D3D_OK);
  for (int y = 0; y < 16; y += 3)
    for (int x = 0; x < 64; x += 5) {
      uint32_t t = Pattern(x, y);
      // The vertex colour is white, so the texel's colour stays as it is and only its alpha is
      // scaled by 0x80.
      uint32_t s = (Mul255(t >> 24, 0x80) << 24) | (t & 0xFFFFFFu);
      ASSERT_EQ(Pixel(10 + x, 10 + y), BlendReference(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, s, dest) & 0xFFFFFFu)
          << x << "," << y;
    }
  // A tinted draw modulates the colour as well.
  Clear(dest);
  ASSERT_EQ(DrawQuad(10, 10, 74, 26, 0, 0, 1, 1, 0xFF8080FFu), D3D_OK);
  uint32_t t = Pattern(7, 3);
  // The tint has full alpha and full blue, so the texel's alpha is taken as it is, while red and
  // green are scaled by 0x80.
  uint32_t s = ((t >> 24) << 24) | (Mul255((t >> 16) & 255, 0x80) << 16) | (Mul255((t >> 8) & 255, 0x80) << 8) |
               Mul255(t & 255, 0xFF);
  EXPECT_EQ(Pixel(17, 13), BlendReference(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, s, dest) & 0xFFFFFFu);
  // Opaque pictures without alpha come out as they are, whatever the blend states.
  IDirect3DTexture8* opaque = MakeTexture(8, 8, D3DFMT_X8R8G8B8, Pattern);
  device->SetTexture(0, opaque);
  StandardStates(false);
  ASSERT_EQ(DrawQuad(100, 100, 108, 108, 0, 0, 1, 1, 0xFFFFFFFFu), D3D_OK);
  EXPECT_EQ(Pixel(103, 104), Pattern(3, 4) & 0xFFFFFFu);
}

TEST_F(D3D8Test, PerVertexAlphaFadesAcrossTheQuad) {
  IDirect3DTexture8* texture = MakeTexture(256, 4, D3DFMT_X8R8G8B8, [](int, int) { return 0xFFFFFFFFu; });
  StandardStates();
  device->SetTexture(0, texture);
  Clear(0xFF000000);
  // The two left corners have alpha 0 and the two right ones 255. The quad is opaque white texture
  // over black, so after blending a channel's value equals the interpolated alpha.
  TexVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0x00FFFFFF, 0, 0}, {255.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                    {-0.5f, 3.5f, 0, 1, 0x00FFFFFF, 0, 1}, {255.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  device->SetVertexShader(kTexFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
  // The left edge lies at -0.5, so pixel x is x + 0.5 along a width of 256. At x = 64 that gives
  // 64.25. The tolerance of 1.5 allows for rounding in both interpolation and blending.
  for (int x : {0, 64, 128, 255}) EXPECT_NEAR(static_cast<int>(Pixel(x, 2) & 255u), (x + 0.5) * 255 / 256, 1.5) << x;
}

TEST_F(D3D8Test, AdditiveDrawAddsTheColourWeightedByItself) {
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](int, int) { return 0xFF804020u; });
  StandardStates();
  device->SetTexture(0, texture);
  // The source colour is also its own weight, which squares it: red 0x80 contributes 64, green
  // 0x40 contributes 16 and blue 0x20 contributes 4. Added to the background's 16 these make 80,
  // 32 and 20.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Clear(0xFF101010);
  ASSERT_EQ(DrawQuad(0, 0, 4, 4, 0, 0, 1, 1), D3D_OK);
  EXPECT_EQ(Pixel(1, 1), BlendReference(D3DBLEND_SRCCOLOR, D3DBLEND_ONE, 0xFF804020u, 0xFF101010u) & 0xFFFFFFu);
}

}  // namespace
