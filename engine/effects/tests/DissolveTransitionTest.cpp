/*
 * Checks the dissolves that remove an old screen pixel by pixel, first through DrawOut on a device
 * and then on the bare pixel loops. The device tests clear the target to one flat colour, draw the
 * old picture over it and read the target back; where the flat colour still shows, the pixel is
 * gone. Matrix dissolves are probed on either side of a threshold, the random one by the share of
 * pixels lost.
 */
#include "engine/effects/DissolveTransition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/effects/tests/TransitionFixture.h"
#include "engine/effects/tests/TransitionPictures.h"
#include "engine/graphics/D3DImageRef.h"
#include "engine/graphics/D3DTiledImage.h"

namespace {

using transitiontest::Paint;
using transitiontest::Pattern;
using transitiontest::TargetPixels;
using transitiontest::TransitionTest;

// Stands for the screen beneath the old picture. Pattern must not yield this colour, or GoneCells
// would count a kept pixel as gone.
constexpr uint32_t kEntering = 0x336699u;

// Holds the old picture and reduces a drawn frame to the 4 x 4 matrix cells it lost.
class DissolveTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    ASSERT_TRUE(old_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(Paint(old_, Pattern));
  }
  void TearDown() override {
    old_.Release();
    TransitionTest::TearDown();
  }
  // The cells (x, y in 0..3) whose pixels are gone after a draw over the entering screen; every
  // kept pixel must show the old screen exactly.
  std::set<std::pair<int, int>> GoneCells(CScreenTransition& dissolve, CD3DImage* image, int progress) {
    std::set<std::pair<int, int>> gone;
    EXPECT_TRUE(device_->ClearTarget(0xFF000000u | kEntering));
    EXPECT_TRUE(dissolve.DrawOut(device_, image, progress));
    TargetPixels seen(device_);
    // Steps of 5 and 3 share no factor with 4, so the samples reach all 16 cells: x = 0, 3, 6, 9
    // gives x & 3 = 0, 3, 2, 1.
    for (int y = 0; y < 600; y += 5)
      for (int x = 0; x < 800; x += 3) {
        uint32_t colour = seen.At(x, y);
        if (colour == kEntering) {
          gone.insert({x & 3, y & 3});
        } else {
          EXPECT_EQ(colour, Pattern(x, y)) << x << ", " << y;
          if (colour != Pattern(x, y)) return gone;
        }
      }
    return gone;
  }
  // Every cell but the given ones.
  static std::set<std::pair<int, int>> AllBut(std::set<std::pair<int, int>> kept) {
    std::set<std::pair<int, int>> cells;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        if (kept.count({x, y}) == 0) cells.insert({x, y});
    return cells;
  }
  CD3DTiledImage old_;
};

using Cells = std::set<std::pair<int, int>>;

TEST_F(DissolveTest, DitherDissolveFollowsItsMatrix) {
  Trans_Bit1 dissolve;
  EXPECT_EQ(dissolve.GetKind(), kTransitionOut);
  EXPECT_EQ(GoneCells(dissolve, &old_, 128), Cells{}) << "a threshold equal to the progress keeps its pixel";
  // Cells {2, 0} and {0, 2} hold threshold 128. A pixel goes once its threshold is below the
  // progress, so 128 keeps them and 129 drops them.
  EXPECT_EQ(GoneCells(dissolve, &old_, 129), (Cells{{2, 0}, {0, 2}}));
  // Thresholds up to 896 are passed here, which leaves just the two cells with 1024.
  EXPECT_EQ(GoneCells(dissolve, &old_, 1022), AllBut({{2, 1}, {0, 3}}));
}

TEST_F(DissolveTest, SpiralDissolveFollowsItsMatrix) {
  Trans_Bit2 dissolve;
  EXPECT_EQ(GoneCells(dissolve, &old_, 64), Cells{});
  // The spiral's thresholds lie 64 apart and occur once each, so passing 64 costs a single cell.
  EXPECT_EQ(GoneCells(dissolve, &old_, 65), (Cells{{0, 0}}));
  EXPECT_EQ(GoneCells(dissolve, &old_, 1022), AllBut({{1, 2}}));
}

// The same through a view of one texture, as the render-texture engine hands it over.
TEST_F(DissolveTest, CapturesOfOneTextureDissolveAlike) {
  CD3DTexture texture;
  ASSERT_TRUE(texture.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  CD3DImageRef view;
  ASSERT_TRUE(view.SetTarget(&texture));
  ASSERT_TRUE(Paint(view, Pattern));
  Trans_Bit1 dissolve;
  EXPECT_EQ(GoneCells(dissolve, &view, 129), (Cells{{2, 0}, {0, 2}}));
  texture.Release();
}

TEST_F(DissolveTest, RandomDissolveTakesAboutTheProgressShare) {
  Trans_Bit3 dissolve;
  for (int progress : {256, 768}) {
    // Gone pixels leave the target as it was; without a new clear, pixels drawn at 256 would still
    // stand at 768 and lower the count.
    ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kEntering));
    ASSERT_TRUE(dissolve.DrawOut(device_, &old_, progress));
    TargetPixels seen(device_);
    int gone = 0, total = 0;
    for (size_t i = 0; i < seen.pixels.size(); i += 7, ++total) gone += seen.pixels[i] == kEntering;
    EXPECT_NEAR(static_cast<double>(gone) / total, progress / 1024.0, 0.03) << progress;
  }
}

TEST_F(DissolveTest, Ends) {
  Trans_Bit1 dissolve;
  ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kEntering));
  EXPECT_TRUE(dissolve.DrawOut(device_, &old_, 0));
  EXPECT_EQ(Target(123, 45), Pattern(123, 45));
  ASSERT_TRUE(device_->ClearTarget(0xFF000000u | kEntering));
  EXPECT_TRUE(dissolve.DrawOut(device_, &old_, 1023));
  EXPECT_EQ(Target(123, 45), kEntering);
  EXPECT_FALSE(dissolve.DrawOut(nullptr, &old_, 512));
  EXPECT_FALSE(dissolve.DrawOut(device_, nullptr, 512));
}

// The loops on raw pixels: kept pixels converted with their alpha, gone ones all 0.
TEST(DissolveLoops, KeptPixelsKeepTheirAlphaAndGoneOnesAreZero) {
  // The source value sits in the low bytes of pixel. Short colour channels are shifted up with
  // zeros below, so five set bits become 0xF8, while a 4-bit alpha of 1 becomes 0x1F; formats
  // without alpha come out opaque. narrow takes the top four bits of each wide channel: 0x80112233
  // gives 0x8123.
  struct Case {
    D3DFORMAT format;
    int bytes;
    uint32_t pixel;
    uint32_t wide;     // A8R8G8B8
    uint16_t narrow;   // A4R4G4B4
  } cases[] = {
      {D3DFMT_A8R8G8B8, 4, 0x80112233u, 0x80112233u, 0x8123},
      {D3DFMT_X8R8G8B8, 4, 0x00112233u, 0xFF112233u, 0xF123},
      {D3DFMT_R8G8B8, 3, 0x00112233u, 0xFF112233u, 0xF123},
      {D3DFMT_A1R5G5B5, 2, 0x7FFFu, 0x00F8F8F8u, 0x0FFF},
      {D3DFMT_A1R5G5B5, 2, 0x8000u, 0xFF000000u, 0xF000},
      {D3DFMT_X1R5G5B5, 2, 0x0000u, 0xFF000000u, 0xF000},
      {D3DFMT_A4R4G4B4, 2, 0x1ABCu, 0x1FA0B0C0u, 0x1ABC},
      {D3DFMT_A4R4G4B4, 2, 0x0ABCu, 0x00A0B0C0u, 0x0ABC},
      {D3DFMT_X4R4G4B4, 2, 0x0ABCu, 0xFFA0B0C0u, 0xFABC},
      {D3DFMT_R5G6B5, 2, 0xF81Fu, 0xFFF800F8u, 0xFF0F},
      {D3DFMT_R3G3B2, 1, 0xFFu, 0xFFE0E0C0u, 0xFEEC},
      {D3DFMT_A8R3G3B2, 2, 0x4003u, 0x400000C0u, 0x400C},
  };
  for (const Case& c : cases) {
    // One row of 4: with the dither matrix at 129 pixel 2 of row 0 is gone.
    uint8_t source[16] = {};
    for (int i = 0; i < 4; ++i) std::memcpy(source + i * c.bytes, &c.pixel, static_cast<size_t>(c.bytes));
    uint32_t wide[4];
    // Filled beforehand so that a loop which skips a gone pixel instead of writing 0 is caught.
    std::memset(wide, 0xEE, sizeof(wide));
    TransitionPixelLoop loop = FindDissolveLoop(DissolvePattern::kDither, D3DFMT_A8R8G8B8, c.format);
    ASSERT_NE(loop, nullptr);
    loop(reinterpret_cast<uint8_t*>(wide), source, 16, 16, 4, 1, 129);
    EXPECT_EQ(wide[0], c.wide) << c.format;
    EXPECT_EQ(wide[2], 0u) << c.format;
    uint16_t narrow[4];
    std::memset(narrow, 0xEE, sizeof(narrow));
    loop = FindDissolveLoop(DissolvePattern::kSpiral, D3DFMT_A4R4G4B4, c.format);
    ASSERT_NE(loop, nullptr);
    loop(reinterpret_cast<uint8_t*>(narrow), source, 8, 16, 4, 1, 65);
    EXPECT_EQ(narrow[1], c.narrow) << c.format;
    EXPECT_EQ(narrow[0], 0u) << c.format;
  }
  // The target format comes before the source format: A8 is refused as a source, R5G6B5 as a
  // target.
  for (DissolvePattern pattern : {DissolvePattern::kDither, DissolvePattern::kSpiral, DissolvePattern::kRandom}) {
    EXPECT_EQ(FindDissolveLoop(pattern, D3DFMT_A8R8G8B8, D3DFMT_A8), nullptr);
    EXPECT_EQ(FindDissolveLoop(pattern, D3DFMT_R5G6B5, D3DFMT_R5G6B5), nullptr);
  }
}

TEST(DissolveLoops, EveryThresholdFrom128To1024OccursTwiceInTheDither) {
  std::multiset<int> dither(&DitherMatrix4x4[0][0], &DitherMatrix4x4[0][0] + 16),
      spiral(&SpiralMatrix4x4[0][0], &SpiralMatrix4x4[0][0] + 16);
  // Eight values twice and sixteen values once both make 16, so the counts leave no room for other
  // entries in either matrix.
  for (int t = 128; t <= 1024; t += 128) EXPECT_EQ(dither.count(t), 2u) << t;
  for (int t = 64; t <= 1024; t += 64) EXPECT_EQ(spiral.count(t), 1u) << t;
}

}  // namespace
