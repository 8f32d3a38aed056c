#include "engine/effects/RuleTransition.h"

#include <gtest/gtest.h>

#include "engine/effects/RuleImage.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/effects/tests/TransitionPictures.h"
#include "engine/graphics/D3DImageRef.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/software/SurfaceHolder.h"

namespace {

using transitiontest::Paint;
using transitiontest::Pattern;
using transitiontest::TargetPixels;
using transitiontest::TransitionTest;

constexpr uint32_t kBackground = 0x336699u;

uint32_t MaskOf(int x, int y) { return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF); }

// The rule of the bitmap fade made from mask(x, y) at width x height, at a level.
void SetRule(int width, int height, int level, uint32_t (*mask)(int, int)) {
  CSurfaceHolder picture;
  ASSERT_TRUE(picture.Create(width, height, 24, false));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.SetPixel(x, y, mask(x, y));
  ASSERT_TRUE(TransitionRuleImage.Build(&picture, 0, 0));
  TransitionRuleImage.SetLevel(level);
}

class RuleTest : public TransitionTest {
 protected:
  void TearDown() override {
    TransitionRuleImage.Free();
    TransitionRuleImage.SetLevel(255);
    single_.Release();
    texture_.Release();
    tiled_.Release();
    TransitionTest::TearDown();
  }
  // The entering screen as one texture (the shader path) and as tiles (the CPU path).
  void MakeScreens(uint32_t (*colour)(int, int) = Pattern) {
    ASSERT_TRUE(texture_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    single_.SetTarget(&texture_);
    ASSERT_TRUE(tiled_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(Paint(single_, colour));
    ASSERT_TRUE(Paint(tiled_, colour));
    ASSERT_TRUE(UsesRuleShader(device_, &single_));
    ASSERT_FALSE(UsesRuleShader(device_, &tiled_)) << "a screen of several tiles is blended on the CPU";
  }
  TargetPixels Reveal(CD3DImage* screen, int progress) {
    EXPECT_TRUE(device_->ClearTarget(0xFF000000u | kBackground));
    EXPECT_TRUE(fade_.DrawIn(device_, screen, progress));
    return TargetPixels(device_);
  }

  CD3DTexture texture_;
  CD3DImageRef single_;
  CD3DTiledImage tiled_;
  Trans_BitmapFade fade_;
};

TEST_F(RuleTest, FadeDrawsTheOldScreenWithFallingAlpha) {
  CD3DTiledImage old;
  ASSERT_TRUE(old.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(old.Fill(0xFFFFFFFFu));
  Trans_Fade fade;
  EXPECT_EQ(fade.GetKind(), kTransitionOut);
  struct {
    int progress;
    uint32_t seen;
  } cases[] = {{-3, 0xFFFFFF}, {0, 0xFFFFFF}, {4, 0xFEFEFE}, {512, 0x7F7F7F}, {1020, 0x000000}, {1023, 0x102030},
               {5000, 0x102030}};
  for (auto c : cases) {
    ASSERT_TRUE(device_->ClearTarget(c.progress >= 1023 ? 0xFF102030u : 0xFF000000u));
    EXPECT_TRUE(fade.DrawOut(device_, &old, c.progress)) << c.progress;
    EXPECT_EQ(Target(0, 0), c.seen) << c.progress;
    EXPECT_EQ(Target(799, 599), c.seen) << c.progress;
  }
  EXPECT_FALSE(fade.DrawOut(nullptr, &old, 512));
  EXPECT_FALSE(fade.DrawOut(device_, nullptr, 512));
  old.Release();
}

TEST_F(RuleTest, BitmapFadeEnds) {
  MakeScreens();
  for (CD3DImage* screen : {static_cast<CD3DImage*>(&single_), static_cast<CD3DImage*>(&tiled_)}) {
    TargetPixels start = Reveal(screen, 0);
    EXPECT_EQ(start.At(0, 0), kBackground);
    EXPECT_EQ(start.At(799, 599), kBackground);
    TargetPixels end = Reveal(screen, 1023);
    EXPECT_EQ(end.At(0, 0), Pattern(0, 0));
    EXPECT_EQ(end.At(799, 599), Pattern(799, 599));
    EXPECT_FALSE(fade_.DrawIn(nullptr, screen, 512));
  }
  EXPECT_FALSE(fade_.DrawIn(device_, nullptr, 512));
}

// A hard edge: at 512 every pixel whose mask value is below 128 shows the new screen exactly,
// every other one the background, by either path.
TEST_F(RuleTest, HardEdgeRevealsTheLowMaskValuesFirst) {
  SetRule(800, 600, 0, MaskOf);
  MakeScreens();
  for (CD3DImage* screen : {static_cast<CD3DImage*>(&single_), static_cast<CD3DImage*>(&tiled_)}) {
    TargetPixels seen = Reveal(screen, 512);
    ASSERT_EQ(seen.width, 800);
    for (int y = 0; y < 600; y += 7)
      for (int x = 0; x < 800; x += 3)
        ASSERT_EQ(seen.At(x, y), MaskOf(x, y) < 128 ? Pattern(x, y) : kBackground) << x << ", " << y;
  }
}

TEST_F(RuleTest, ShaderAndCpuPathsGiveTheSamePixels) {
  SetRule(800, 600, 64, MaskOf);
  MakeScreens();
  for (int progress : {1, 100, 512, 900, 1022}) {
    TargetPixels shader = Reveal(&single_, progress);
    TargetPixels cpu = Reveal(&tiled_, progress);
    ASSERT_EQ(shader.pixels.size(), 800u * 600u);
    EXPECT_TRUE(shader.pixels == cpu.pixels) << "progress " << progress;
  }
  // The shader path gives the device back as the engine's draws expect it.
  EXPECT_EQ(device_->GetPixelShader(), 0u);
  EXPECT_EQ(device_->GetTexture(0), nullptr);
  EXPECT_EQ(device_->GetTexture(1), nullptr);
  EXPECT_EQ(device_->GetMinFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
  EXPECT_EQ(device_->GetMagFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
}

// The shader is made again from its kept source after a reset, and with a device made anew.
TEST_F(RuleTest, ShaderFollowsTheDeviceThroughResetAndRestart) {
  SetRule(800, 600, 0, MaskOf);
  for (int round = 0; round < 3; ++round) {
    MakeScreens();
    TargetPixels shader = Reveal(&single_, 512);
    TargetPixels cpu = Reveal(&tiled_, 512);
    EXPECT_TRUE(GetRuleShader().IsCreated()) << round;
    EXPECT_TRUE(shader.pixels == cpu.pixels) << round;
    EXPECT_EQ(shader.At(0, 0), Pattern(0, 0)) << round;
    single_.Release();
    texture_.Release();
    tiled_.Release();
    if (round == 0) {
      transitiontest::seam::ForceDeviceLost(hwnd_, true);
      ASSERT_TRUE(device_->RestoreDevice());
      EXPECT_TRUE(GetRuleShader().IsCreated()) << "made again by the reset notice";
    } else if (round == 1) {
      device_ = StartAgain();
      ASSERT_NE(device_, nullptr);
    }
  }
}

// Pixels the rule does not reach are revealed last, as mask value 255; without a rule nothing
// shows before the end.
TEST_F(RuleTest, PixelsOutsideTheMaskComeLast) {
  SetRule(100, 50, 0, [](int, int) { return 0u; });
  MakeScreens();
  for (CD3DImage* screen : {static_cast<CD3DImage*>(&single_), static_cast<CD3DImage*>(&tiled_)}) {
    TargetPixels seen = Reveal(screen, 1000);
    EXPECT_EQ(seen.At(0, 0), Pattern(0, 0));
    EXPECT_EQ(seen.At(99, 49), Pattern(99, 49));
    EXPECT_EQ(seen.At(100, 0), kBackground);
    EXPECT_EQ(seen.At(0, 50), kBackground);
    EXPECT_EQ(seen.At(799, 599), kBackground);
  }
  TransitionRuleImage.Free();
  for (CD3DImage* screen : {static_cast<CD3DImage*>(&single_), static_cast<CD3DImage*>(&tiled_)}) {
    TargetPixels seen = Reveal(screen, 1000);
    EXPECT_EQ(seen.At(0, 0), kBackground);
    EXPECT_EQ(seen.At(400, 300), kBackground);
  }
}

// A colour through a 4-bit channel as the device reads it back (the nibble repeated).
uint32_t FourBit(uint32_t colour) { return ((colour >> 4) & 0x0F0F0Fu) * 0x11u; }

// A device without A8R8G8B8 surfaces and textures gives A4R4G4B4 ones: the CPU path writes
// 16-bit results into them, and the shader path puts the alpha into the top nibble.
TEST_F(RuleTest, FourBitFallBackIsWrittenInItsOwnFormat) {
  transitiontest::seam::SetFormatSupported(D3DFMT_A8R8G8B8, false);
  device_ = StartAgain();
  ASSERT_NE(device_, nullptr);
  SetRule(800, 600, 0, MaskOf);
  MakeScreens();
  TargetPixels shader = Reveal(&single_, 512);
  TargetPixels cpu = Reveal(&tiled_, 512);
  ASSERT_EQ(cpu.width, 800);
  for (int y = 0; y < 600; y += 5)
    for (int x = 0; x < 800; x += 3) {
      bool shown = MaskOf(x, y) < 128;
      ASSERT_EQ(shader.At(x, y), shown ? Pattern(x, y) : kBackground) << x << ", " << y;
      ASSERT_EQ(cpu.At(x, y), shown ? FourBit(Pattern(x, y)) : kBackground) << x << ", " << y;
    }
}

// Each (result, source) pair widens the source's colour fields to the top of their bytes and
// takes the alpha from the mask alone.
TEST(RuleBlendLoops, EachSourceFormatIsWidenedIntoEitherResult) {
  struct Case {
    D3DFORMAT format;
    uint32_t pixel;     // the stored source pixel, little-endian
    uint32_t widened;   // 0x00RRGGBB
  } cases[] = {
      {D3DFMT_R8G8B8, 0x123456, 0x123456},         {D3DFMT_A8R8G8B8, 0x00ABCDEF, 0xABCDEF},
      {D3DFMT_X8R8G8B8, 0x77ABCDEF, 0xABCDEF},     {D3DFMT_R5G6B5, 0xFFFF, 0xF8FCF8},
      {D3DFMT_R5G6B5, 0x8410, 0x808080},           {D3DFMT_X1R5G5B5, 0x7C1F, 0xF800F8},
      {D3DFMT_A1R5G5B5, 0x03E0, 0x00F800},         {D3DFMT_A4R4G4B4, 0x0ABC, 0xA0B0C0},
      {D3DFMT_X4R4G4B4, 0xF123, 0x102030},         {D3DFMT_R3G3B2, 0xE3, 0xE000C0},
      {D3DFMT_A8R3G3B2, 0x551C, 0x00E000},
  };
  uint8_t mask[4] = {0, 200, 255, 0};
  for (const Case& c : cases) {
    int bytes = c.format == D3DFMT_R3G3B2 ? 1 : c.format == D3DFMT_R8G8B8 ? 3 : c.format == D3DFMT_A8R8G8B8 || c.format == D3DFMT_X8R8G8B8 ? 4 : 2;
    uint8_t packed[16] = {};
    for (int i = 0; i < 3; ++i) std::memcpy(packed + i * bytes, &c.pixel, static_cast<size_t>(bytes));
    // Level 0 at 512: values below 128 whole, the others transparent.
    uint32_t wide[3] = {};
    RuleBlendLoop loop = FindRuleBlendLoop(D3DFMT_A8R8G8B8, c.format);
    ASSERT_NE(loop, nullptr) << c.format;
    loop(reinterpret_cast<uint8_t*>(wide), packed, mask, 12, 16, 4, 0, 0, 0, 0, 3, 1, 0, 512);
    EXPECT_EQ(wide[0], 0xFF000000u | c.widened) << c.format;
    EXPECT_EQ(wide[1], c.widened) << c.format;
    EXPECT_EQ(wide[2], c.widened) << c.format;
    uint16_t narrow[3] = {};
    loop = FindRuleBlendLoop(D3DFMT_A4R4G4B4, c.format);
    ASSERT_NE(loop, nullptr) << c.format;
    loop(reinterpret_cast<uint8_t*>(narrow), packed, mask, 6, 16, 4, 0, 0, 0, 0, 3, 1, 0, 512);
    uint16_t nibbles = static_cast<uint16_t>(((c.widened >> 12) & 0xF00) | ((c.widened >> 8) & 0xF0) | ((c.widened >> 4) & 0xF));
    EXPECT_EQ(narrow[0], 0xF000 | nibbles) << c.format;
    EXPECT_EQ(narrow[1], nibbles) << c.format;
  }
  EXPECT_EQ(FindRuleBlendLoop(D3DFMT_A8R8G8B8, D3DFMT_A8), nullptr);
  EXPECT_EQ(FindRuleBlendLoop(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5), nullptr);
}

}  // namespace
