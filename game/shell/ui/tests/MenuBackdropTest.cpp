/*
 * Checks the scrolling menu backdrop by loading it from small generated pictures, drawing frames
 * and reading single pixels back. Each layer has its own colours, so one pixel tells whether the
 * scroller, a strip, a band or nothing was drawn there. Update moves the scroller and Draw shows
 * the result, so tests of movement call them in that order. Other tests change the device's
 * capabilities or lose the device through the Direct3D test seam, then check that the pictures are
 * made again for it.
 */
#include "game/shell/ui/MenuBackdrop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/graphics/Direct3D8.h"
#include "game/shell/ui/tests/UiTestSupport.h"
#include "platform/d3d8/D3D8Testing.h"

namespace {

namespace seam = platform::d3d8::testing;

// The scroller picture is 1600 x 200, red on its left half and blue on its right; strip 0 is
// green (keyed out) but for a white block at (300, 100)-(500, 300); the bands are one colour in
// their first column and white elsewhere.
class MenuBackdropTest : public uitest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Picture("b000_000.bmp", 20, 55, [](int x, int) { return x == 0 ? 0x112233u : 0xFFFFFFu; });
    Picture("b000_001.bmp", 20, 160, [](int x, int) { return x == 0 ? 0x445566u : 0xFFFFFFu; });
    Picture("b000_002.bmp", 1600, 200, [](int x, int) { return x < 800 ? 0xFF0000u : 0x0000FFu; });
    // Three 800-pixel parts lie side by side. Everything from x = 800 on is yellow, so strips 1
    // and 2 are solid yellow, and a strip cut from the wrong part shows up by its colour.
    Picture("b000_003.bmp", 2400, 432, [](int x, int y) {
      if (x >= 800) return 0xFFFF00u;
      return x >= 300 && x < 500 && y >= 100 && y < 300 ? 0xFFFFFFu : 0x00FF00u;
    });
  }

  // The graphics handle made again after a change of the device's capabilities.
  void RestartGraphics(const D3DCAPS8& caps) {
    // The old handle goes before the manager is finalized, and the new capabilities are set before
    // the next handle is made, so that it starts under them. The renderer pointer came from the
    // old handle and must be fetched again.
    graphics_.reset();
    CDirect3D8Manager::Finalize(hwnd_);
    seam::SetCaps(caps);
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer();
    ASSERT_TRUE(renderer_->IsUsable());
  }
};

TEST_F(MenuBackdropTest, ThePictureScrollsHalfItsWidthInFiveThousandFrames) {
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  EXPECT_TRUE(backdrop.IsLoaded());
  EXPECT_EQ(backdrop.GetScroller().GetWidth(), 1600);
  EXPECT_EQ(backdrop.GetScroller().GetHeight(), 200);
  EXPECT_EQ(backdrop.GetScroller().GetTexture().GetTextureSize(), (std::pair{256, 256}));

  // 800 pixels of a 1600-pixel picture: the red half.
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(100, 150), 0xFF0000u);
  EXPECT_EQ(BackPixel(700, 250), 0xFF0000u);
  EXPECT_EQ(BackPixel(400, 200), 0xFFFFFFu) << "the strip's block over it";
  EXPECT_EQ(BackPixel(400, 40), 0u) << "above the scroller, without bands";
  EXPECT_EQ(BackPixel(100, 280), 0u) << "below the 200-pixel scroller the keyed strip shows nothing";

  // The offset is a fraction of the picture's width: 0.5 after 5000 updates is 0.0001 each, or
  // 0.16 of a pixel at 1600 wide. The tolerance absorbs the rounding that builds up over so many
  // float additions.
  for (int frame = 0; frame < 5000; ++frame) backdrop.Update();
  EXPECT_NEAR(backdrop.GetScroller().GetOffset(), 0.5f, 1e-3f) << "800 pixels of the picture";
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(100, 150), 0x0000FFu);
  EXPECT_EQ(BackPixel(700, 250), 0x0000FFu);
  EXPECT_EQ(BackPixel(400, 200), 0xFFFFFFu);
  // Sampler states stay set on the device until changed, so wrapping or filtering left on by the
  // backdrop would carry over into whatever is drawn next.
  EXPECT_EQ(RawStage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT)) << "point sampling afterwards";
  EXPECT_EQ(RawStage(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(MenuBackdropTest, TheOffsetWrapsPastOneAndTheViewRunsOnAcrossTheSeam) {
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  backdrop.GetScroller().SetOffset(0.99995f);
  backdrop.Update();
  // One step of 0.0001 takes 0.99995 to 1.00005, which wraps to about 0.00005. Requiring more than
  // zero shows that the remainder is kept rather than the offset being set back to 0.
  EXPECT_GT(backdrop.GetScroller().GetOffset(), 0.0f);
  EXPECT_LT(backdrop.GetScroller().GetOffset(), 0.001f);

  // Three quarters along, the view's left half is the blue right end and its right half the
  // red start again: the texture is addressed with wrapping.
  backdrop.GetScroller().SetOffset(0.75f);
  // The view starts at 0.75 x 1600 = 1200. Screen x = 100 shows picture column 1300, which is
  // blue, and x = 700 shows 1900 - 1600 = 300, which is red.
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(100, 150), 0x0000FFu);
  EXPECT_EQ(BackPixel(700, 150), 0xFF0000u);
}

TEST_F(MenuBackdropTest, BandsAreOneColumnStretchedAcrossAndDrawnOnlyWhenSwitchedOn) {
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  EXPECT_EQ(backdrop.GetBand(0).GetSize(), (std::pair{1, 55}));
  EXPECT_EQ(backdrop.GetBand(1).GetSize(), (std::pair{1, 160}));
  backdrop.ShowBands();
  Frame([&] { backdrop.Draw(); });
  // White from any column but the first would show here. The samples include the top band's last
  // row, 54, and the bottom band's first, 600 - 160 = 440.
  EXPECT_EQ(BackPixel(0, 0), 0x112233u);
  EXPECT_EQ(BackPixel(799, 54), 0x112233u);
  EXPECT_EQ(BackPixel(400, 440), 0x445566u);
  EXPECT_EQ(BackPixel(799, 599), 0x445566u);
  backdrop.HideBands();
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(0, 0), 0u);
  EXPECT_EQ(BackPixel(400, 500), 0u);

  // The first switch only records.
  backdrop.SetFirstSwitch();
  EXPECT_TRUE(backdrop.GetFirstSwitch());
  backdrop.ClearFirstSwitch();
  EXPECT_FALSE(backdrop.GetFirstSwitch());
}

TEST_F(MenuBackdropTest, ADeviceLimitedTo256GetsSmallStripTexturesDrawnFullSize) {
  CMenuBackdrop big;
  ASSERT_TRUE(big.Load());
  EXPECT_EQ(big.GetStrips().GetTexture(0).GetTextureSize(), (std::pair{512, 512}));
  big.Release();

  // The first backdrop is released before this point because its textures belong to the device
  // that is about to be replaced.
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
  RestartGraphics(caps);
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  for (int i = 0; i < CBackdropStrips::kStripCount; ++i)
    EXPECT_EQ(backdrop.GetStrips().GetTexture(i).GetTextureSize(), (std::pair{256, 256}));
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(400, 200), 0xFFFFFFu) << "the block still at its place on an 800 x 432 strip";
  // This pixel is 50 to the left of the block's edge at x = 300, so red here shows that stretching
  // the small texture did not widen the block.
  EXPECT_EQ(BackPixel(250, 200), 0xFF0000u);
}

// The backdrop draws strip 0 alone: the others, each from its own part of the picture, are made
// when first drawn or asked for, and again after a device reset; a released backdrop has none.
TEST_F(MenuBackdropTest, TheStripsItDoesNotDrawAreMadeFromTheirPartsWhenFirstAskedFor) {
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  CBackdropStrips& strips = backdrop.GetStrips();
  // Round 0 sees the strips made for the first time, round 1 sees them made again after Restore.
  // The Restore that ends round 1 also puts strip 0 through a rebuild before it is drawn below.
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i < CBackdropStrips::kStripCount; ++i) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", strip " << i);
      Frame([&] { strips.Draw(i); });
      EXPECT_EQ(BackPixel(400, 200), 0xFFFF00u);
      EXPECT_EQ(BackPixel(400, 40), 0u) << "above the strip";
    }
    backdrop.Restore();
  }
  Frame([&] { strips.Draw(0); });
  EXPECT_EQ(BackPixel(400, 200), 0xFFFFFFu) << "strip 0's block";
  backdrop.Release();
  EXPECT_FALSE(strips.GetTexture(1).IsCreated());
  EXPECT_FALSE(strips.GetTexture(2).IsCreated());
}

TEST_F(MenuBackdropTest, AFailedLoadLeavesEverythingReleasedAndDrawsNothing) {
  // Only the strip picture is missing. The scroller's and bands' files are still there, so finding
  // those unloaded as well shows that a failed Load keeps no partial result.
  std::remove(dir_.File("obj/b000_003.bmp").c_str());
  CMenuBackdrop backdrop;
  EXPECT_FALSE(backdrop.Load());
  EXPECT_FALSE(backdrop.IsLoaded());
  EXPECT_FALSE(backdrop.GetScroller().IsLoaded());
  EXPECT_FALSE(backdrop.GetBand(0).IsCreated());
  // With the bands switched on, black at (0, 0) can only come from the missing pictures, not from
  // the switch.
  backdrop.ShowBands();
  backdrop.Update();
  EXPECT_EQ(backdrop.GetScroller().GetOffset(), 0.0f) << "no scrolling without the picture";
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(100, 150), 0u);
  EXPECT_EQ(BackPixel(0, 0), 0u);
}

TEST_F(MenuBackdropTest, RestoreRefillsThePicturesAfterADeviceReset) {
  CMenuBackdrop backdrop;
  ASSERT_TRUE(backdrop.Load());
  backdrop.ShowBands();
  // The device must be working again before the backdrop can refill its textures, hence
  // RestoreDevice first. ShowBands is not repeated afterwards, so the band pixels below also show
  // that the switch outlives the reset.
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(renderer_->RestoreDevice());
  backdrop.Restore();
  EXPECT_TRUE(backdrop.IsLoaded());
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(100, 150), 0xFF0000u);
  EXPECT_EQ(BackPixel(400, 200), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(10, 10), 0x112233u);
  EXPECT_EQ(BackPixel(10, 500), 0x445566u);

  backdrop.Release();
  EXPECT_FALSE(backdrop.IsLoaded());
  backdrop.Restore();
  EXPECT_FALSE(backdrop.IsLoaded()) << "a released backdrop stays released";
}

}  // namespace
