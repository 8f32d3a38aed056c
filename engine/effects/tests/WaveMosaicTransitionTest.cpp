/*
 * Draws the wave, mosaic, fade and blur transitions onto a Direct3D target and reads single pixels
 * back. The pictures put position or origin into their colours, so one pixel tells how far a band
 * moved, which column a block was sampled from, or which of the two screens is showing. A test
 * paints the two captures, clears the target where the background matters, draws at a progress
 * from 0 to 1023 and then samples the result. Captures and filter settings carry over from one
 * draw to the next, so loops set them again before they depend on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/effects/MosaicTransition.h"
#include "engine/effects/WaveTransition.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/effects/tests/TransitionPictures.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/D3DTiledImage.h"

namespace {

using transitiontest::Paint;
using transitiontest::TargetPixels;
using transitiontest::TransitionTest;

// Old pictures carry blue 0x05, new ones blue 0xC0; red and green follow x and y.
uint32_t OldRamp(int x, int y) { return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) | 0x05u; }
// The new blue is 0x05 | 0xC0 = 0xC5, the value the mosaic tests compare with; red and green stay
// equal to the old picture's.
uint32_t NewRamp(int x, int y) { return OldRamp(x, y) | 0xC0u; }

// Both pictures are screen-sized. The base is set up first and torn down last, so the pictures are
// released while the base fixture still stands.
class WaveMosaicTest : public TransitionTest {
 protected:
  void SetUp() override {
    TransitionTest::SetUp();
    ASSERT_TRUE(old_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(new_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  }
  void TearDown() override {
    old_.Release();
    new_.Release();
    TransitionTest::TearDown();
  }
  // Both captures painted again (the mosaics write into their corners).
  void Repaint(uint32_t (*oldColour)(int, int) = OldRamp, uint32_t (*newColour)(int, int) = NewRamp) {
    // A failing ASSERT here leaves only Repaint, not the test that called it; the test runs on
    // with whatever the pictures held.
    ASSERT_TRUE(Paint(old_, oldColour));
    ASSERT_TRUE(Paint(new_, newColour));
  }
  CD3DTiledImage old_, new_;
};

// Red left of x = 100, blue from there on: the first blue pixel of a row tells its shift.
uint32_t SplitAt100(int x, int) { return x < 100 ? 0xFF0000u : 0x0000FFu; }
// The same split turned by a quarter, so that a column's vertical shift can be read off its first
// blue row.
uint32_t SplitAt100Down(int, int y) { return y < 100 ? 0xFF0000u : 0x0000FFu; }

TEST_F(WaveMosaicTest, WaveOneAtFourShiftsEachBandByMinusOneZeroOrOne) {
  Repaint(SplitAt100);
  ASSERT_TRUE(device_->ClearTarget(0xFF000000u));
  Trans_Wave1 wave;
  ASSERT_TRUE(wave.DrawOut(device_, &old_, 4));
  TargetPixels seen(device_);
  std::set<int> shifts;
  for (int y = 0; y < 600; ++y) {
    // Rows move in bands of four: rows 4 to 7 share band 4 and so share one shift.
    int band = y & ~3;
    // The shift right rounds down, so the slightest negative sine already gives -1, while 1 needs
    // a table value of at least 65536. The factor 1 is the swing expected at progress 4.
    int expected = (FixedSin(4 + band) * 1) >> 16;
    // The search window runs from three pixels left of the split to four right of it. A row
    // without blue stops at 104 and yields 4, which matches no expected shift.
    int firstBlue = 97;
    while (firstBlue < 104 && (seen.At(firstBlue, y) & 0xFF) < 0x80) ++firstBlue;
    ASSERT_EQ(firstBlue - 100, expected) << "row " << y;
    shifts.insert(expected);
    // Alpha 254 over black.
    ASSERT_EQ(seen.At(400, y), 0x0000FEu) << "row " << y;
  }
  // Makes sure that all three shifts really occurred; a table of zeros would satisfy the row
  // checks alone.
  EXPECT_EQ(shifts, (std::set<int>{-1, 0, 1}));
}

TEST_F(WaveMosaicTest, VerticalWaveMovesColumnsUpAndDown) {
  Repaint(SplitAt100Down);
  ASSERT_TRUE(device_->ClearTarget(0xFF000000u));
  Trans_Wave4 wave;
  ASSERT_TRUE(wave.DrawOut(device_, &old_, 4));
  TargetPixels seen(device_);
  // Steps of 3 against bands of 4 reach every band and hit it at varying offsets, without reading
  // all 800 columns.
  for (int x = 0; x < 800; x += 3) {
    int expected = FixedSin(4 + (x & ~3)) >> 16;
    int firstBlue = 97;
    while (firstBlue < 104 && (seen.At(x, firstBlue) & 0xFF) < 0x80) ++firstBlue;
    ASSERT_EQ(firstBlue - 100, expected) << "column " << x;
  }
}

TEST_F(WaveMosaicTest, WaveEnds) {
  // Green is the old picture, blue the new one and red the bare target, so one pixel at the centre
  // names what was drawn last.
  Repaint([](int, int) { return 0x00FF00u; }, [](int, int) { return 0x0000FFu; });
  struct Case {
    CScreenTransition* wave;
    int progress;
    uint32_t seen;  // over a red target
  };
  Trans_Wave1 out;
  Trans_Wave2 in;
  Trans_Wave3 cross;
  Case cases[] = {{&out, 0, 0x00FF00}, {&out, 1023, 0xFF0000}, {&in, 0, 0xFF0000}, {&in, 1023, 0x0000FF},
                  {&cross, 0, 0x00FF00}, {&cross, 1023, 0x0000FF}, {&in, 1020, 0x0000FF}};
  for (const Case& c : cases) {
    ASSERT_TRUE(device_->ClearTarget(0xFFFF0000u));
    // The kind decides which of the three draw calls the transition is given, and with it which
    // pictures it receives.
    bool drawn = c.wave->GetKind() == kTransitionOut ? c.wave->DrawOut(device_, &old_, c.progress)
                 : c.wave->GetKind() == kTransitionIn ? c.wave->DrawIn(device_, &new_, c.progress)
                                                      : c.wave->DrawCross(device_, &old_, &new_, c.progress);
    EXPECT_TRUE(drawn);
    // At 1020 the entering bands swing by at most 1 and are opaque: the inside is all new.
    EXPECT_EQ(Target(400, 300), c.seen) << c.progress;
  }
  EXPECT_FALSE(out.DrawOut(nullptr, &old_, 512));
  EXPECT_FALSE(in.DrawIn(device_, nullptr, 512));
  EXPECT_FALSE(cross.DrawCross(device_, &old_, nullptr, 512));
}

TEST_F(WaveMosaicTest, CrossWaveUncoversBlackEdges) {
  // With the same green in both pictures the cross-fade cannot change the colour, so any other
  // colour at an edge comes from the shift. The red target tells painted black from pixels left
  // alone.
  Repaint([](int, int) { return 0x00FF00u; }, [](int, int) { return 0x00FF00u; });
  ASSERT_TRUE(device_->ClearTarget(0xFFFF0000u));
  Trans_Wave3 wave;
  ASSERT_TRUE(wave.DrawCross(device_, &old_, &new_, 256));
  TargetPixels seen(device_);
  int right = 0, left = 0;
  for (int band = 0; band < 600; band += 4) {
    // The phase advances by two table steps per row and the swing is 128 pixels. Only the first
    // row of each band is sampled.
    int shift = (FixedSin(256 + 2 * band) * 128) >> 16;
    if (shift > 0) {
      ++right;
      // A band moved right by 5 leaves columns 0 to 4 black and starts the picture at column 5.
      EXPECT_EQ(seen.At(shift - 1, band), 0u) << band;
      EXPECT_EQ(seen.At(shift, band), 0x00FF00u) << band;
    } else if (shift < 0) {
      ++left;
      // A band moved left by 5 has its last picture pixel at 794 and black from 795 on.
      EXPECT_EQ(seen.At(799 + shift + 1, band), 0u) << band;
      EXPECT_EQ(seen.At(799 + shift, band), 0x00FF00u) << band;
    }
  }
  // Without these counts the test would pass if no band moved at all.
  EXPECT_GT(right, 0);
  EXPECT_GT(left, 0);
}

// Mosaic in width at 256: the old screen reduced to 25 x 600 and enlarged into 32-pixel blocks,
// each the colour of one old pixel of its own block and row; at 768 the same of the new screen.
TEST_F(WaveMosaicTest, MosaicBlocksAreThirtyTwoPixelsWideAtAQuarter) {
  Trans_Mosaic1 mosaic;
  for (int progress : {256, 768}) {
    Repaint();
    ASSERT_TRUE(mosaic.DrawCross(device_, &old_, &new_, progress));
    TargetPixels seen(device_);
    uint32_t blue = progress < 512 ? 0x05u : 0xC5u;
    for (int y = 0; y < 600; y += 37) {
      for (int block = 0; block < 25; ++block) {
        uint32_t colour = seen.At(block * 32, y);
        ASSERT_EQ(colour & 0xFFu, blue) << progress;
        ASSERT_EQ((colour >> 8) & 0xFFu, static_cast<uint32_t>(y & 0xFF)) << "rows are not reduced";
        int x = static_cast<int>(colour >> 16);
        // Red holds only the low eight bits of x, so the block's start is masked too: block 9
        // starts at 288, which gives a range of 32 to 63. Since 256 is a multiple of 32, no
        // block's range wraps.
        ASSERT_GE(x, block * 32 & 0xFF);
        ASSERT_LT(x, (block * 32 & 0xFF) + 32);
        for (int i = 1; i < 32; ++i) ASSERT_EQ(seen.At(block * 32 + i, y), colour) << block << " at " << y;
      }
    }
  }
}

TEST_F(WaveMosaicTest, MosaicsChangeScreensAtTheMiddleAndKeepPointFiltering) {
  Trans_Mosaic1 width;
  Trans_Mosaic2 height;
  Trans_Mosaic3 both;
  for (CScreenTransition* mosaic : std::initializer_list<CScreenTransition*>{&width, &height, &both}) {
    for (int progress : {1, 511, 512, 1022}) {
      Repaint();
      // Linear filters are set beforehand so that the point filters found afterwards must come
      // from the draw itself.
      device_->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
      ASSERT_TRUE(mosaic->DrawCross(device_, &old_, &new_, progress));
      // Blue is constant across each picture, so it names the screen whichever pixel a block was
      // sampled from. The change falls between 511 and 512.
      uint32_t blue = progress < 512 ? 0x05u : 0xC5u;
      TargetPixels seen(device_);
      for (int y = 0; y < 600; y += 61)
        for (int x = 0; x < 800; x += 53) ASSERT_EQ(seen.At(x, y) & 0xFFu, blue) << progress << " " << x << ", " << y;
      EXPECT_EQ(device_->GetMinFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
      EXPECT_EQ(device_->GetMagFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
    }
  }
}

TEST_F(WaveMosaicTest, FadesAndBlursCrossFadeAndLeaveTheFiltersAtPoint) {
  Trans_MosaicFade1 fade1;
  Trans_MosaicFade3 fade3;
  Trans_Blur1 blur1;
  Trans_Blur2 blur2;
  Trans_Blur3 blur3;
  for (CScreenTransition* t : std::initializer_list<CScreenTransition*>{&fade1, &fade3, &blur1, &blur2, &blur3}) {
    // Flat colours survive any reduction or blur unchanged, which leaves the mixing ratio as the
    // only thing measured.
    Repaint([](int, int) { return 0x0000FFu; }, [](int, int) { return 0x00FF00u; });
    device_->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
    ASSERT_TRUE(t->DrawCross(device_, &old_, &new_, 512));
    // Half way: the new screen at alpha 128 over the old one.
    uint32_t mid = Target(400, 300);
    // Old blue is 255 * 127 / 255 = 127 and new green 255 * 128 / 255 = 128; the tolerance covers
    // rounding in the blend.
    EXPECT_NEAR(static_cast<int>(mid & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(device_->GetMinFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(device_->GetMagFilter(0), static_cast<DWORD>(D3DTEXF_POINT));
    // The ramps replace the flat pictures so that the two end steps are compared with a colour
    // that also depends on position.
    Repaint();
    EXPECT_TRUE(t->DrawCross(device_, &old_, &new_, 0));
    EXPECT_EQ(Target(10, 10), OldRamp(10, 10));
    EXPECT_TRUE(t->DrawCross(device_, &old_, &new_, 1023));
    EXPECT_EQ(Target(10, 10), NewRamp(10, 10));
    EXPECT_FALSE(t->DrawCross(nullptr, &old_, &new_, 512));
  }
}

// The mosaic fade in both directions at 8: the old screen whole (factor 1) under the new one
// reduced 63 times at alpha 2.
TEST_F(WaveMosaicTest, MosaicFadeNearTheStartShowsTheOldScreenWhole) {
  Repaint();
  Trans_MosaicFade3 fade;
  ASSERT_TRUE(fade.DrawCross(device_, &old_, &new_, 8));
  TargetPixels seen(device_);
  for (auto [x, y] : {std::pair{0, 0}, {123, 456}, {799, 599}}) {
    uint32_t colour = seen.At(x, y), want = OldRamp(x, y);
    // Alpha 2 can move a channel by at most 255 * 2 / 255 = 2, hence the tolerance.
    EXPECT_NEAR(static_cast<int>(colour >> 16), static_cast<int>(want >> 16), 2) << x << ", " << y;
    EXPECT_NEAR(static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((want >> 8) & 0xFF), 2) << x << ", " << y;
  }
}

}  // namespace
