/*
 * Checks the zoom transitions by where the four coloured quadrants of a picture land on the target
 * and where the background still shows. The expected scale follows a quarter of a sine wave with
 * 512 steps to the full turn, advancing one step for every eight of progress. The helpers turn a
 * scale into sample points, and the tests draw at chosen steps and hand them the scale they
 * expect. Draws pile up on the same target, so a test clears it wherever an earlier picture could
 * hide or fake the result.
 */
#include "engine/effects/ZoomTransition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/tests/PictureTransitionFixture.h"

namespace {

using namespace transitiontest;

class ZoomTest : public PictureTransitionTest {
 protected:
  // The picture scaled by s about the centre of width x height: each quadrant's middle lands at
  // (q - centre) * s + centre and shows that quadrant's colour; points of the screen outside
  // the scaled picture show the background.
  void ExpectScaled(const uint32_t (&colours)[4], float s, const char* what, int width = 800, int height = 600) {
    // Integer sizes are halved as floats, so an odd size would keep its half-pixel centre.
    float cx = static_cast<float>(width) / 2, cy = static_cast<float>(height) / 2;
    for (auto [qx, qy] : {std::pair{0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}) {
      float px = qx * static_cast<float>(width), py = qy * static_cast<float>(height);
      // At scale 0.7071 on 800 x 600 the top-left middle (200, 150) lands at (258, 193). The
      // expected colour is still looked up at the unscaled point.
      int sx = static_cast<int>((px - cx) * s + cx), sy = static_cast<int>((py - cy) * s + cy);
      EXPECT_EQ(Target(sx, sy), Quadrant(colours, px, py, width, height)) << what << " at " << sx << ", " << sy;
    }
    // Just outside the scaled edges, left and top.
    int left = static_cast<int>(cx - cx * s) - 3, top = static_cast<int>(cy - cy * s) - 3;
    // At scale 0.7071 the left edge is at 117 and the probe at 114, three pixels clear of
    // rounding. At scale 1 the probe would be at -3, off the screen, and is skipped.
    if (left >= 0) {
      EXPECT_EQ(Target(left, static_cast<int>(cy) + 5), kBackground) << what;
    }
    if (top >= 0) {
      EXPECT_EQ(Target(static_cast<int>(cx) + 5, top), kBackground) << what;
    }
  }
  void ExpectUntouched(const char* what) {
    // The two middle points would catch a picture shrunk to a few pixels, the corners one drawn at
    // full size.
    for (auto [x, y] : {std::pair{400, 300}, {399, 299}, {0, 0}, {799, 599}})
      EXPECT_EQ(Target(x, y), kBackground) << what << " at " << x << ", " << y;
  }
};

TEST_F(ZoomTest, TheNewPictureGrowsFromNothingOnASineCurve) {
  Trans_Zoom1 zoom;
  EXPECT_EQ(zoom.GetKind(), kTransitionIn);
  // 0 to 7 divide by eight to 0, and the sine of 0 is 0. No clear is needed between these draws
  // because each must leave the background as it was.
  for (int p : {0, 1, 4, 7}) {
    ASSERT_TRUE(zoom.DrawIn(device_, &new_, p));
    ExpectUntouched("before the eighth step the scale is 0");
  }
  ASSERT_TRUE(zoom.DrawIn(device_, &new_, 512));
  // 512 / 8 = 64 steps of 512 are an eighth of a turn, a scale of 0.7071.
  ExpectScaled(kNewQuadrants, std::sin(64 * 2 * 3.14159265f / 512), "512");
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(zoom.DrawIn(device_, &new_, 1023));
  EXPECT_EQ(Target(0, 0), kNewQuadrants[0]);
  EXPECT_EQ(Target(799, 599), kNewQuadrants[3]);
}

TEST_F(ZoomTest, TheOldPictureShrinksIntoTheCentre) {
  Trans_Zoom2 zoom;
  EXPECT_EQ(zoom.GetKind(), kTransitionOut);
  ASSERT_TRUE(zoom.DrawOut(device_, &old_, 0));
  EXPECT_EQ(Target(0, 0), kOldQuadrants[0]);
  // The full-size picture from step 0 would otherwise cover the background expected around the
  // shrunken one.
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(zoom.DrawOut(device_, &old_, 768));
  // The index runs backwards here: (1024 - 768) / 8 = 32 gives a scale of 0.3827. From 1017 on at
  // most 7 is left, which divides to 0.
  ExpectScaled(kOldQuadrants, std::sin(32 * 2 * 3.14159265f / 512), "768");
  ASSERT_TRUE(Clear());
  for (int p : {1017, 1020, 1022, 1023}) {
    ASSERT_TRUE(zoom.DrawOut(device_, &old_, p));
    ExpectUntouched("the last steps have scale 0");
  }
}

TEST_F(ZoomTest, FadingTwinsFollowTheProgress) {
  Trans_ZoomFade1 in;
  Trans_ZoomFade2 out;
  ASSERT_TRUE(in.DrawIn(device_, &new_, 1022));
  // At 1022 the sine is so close to 1 that the quadrant middles are expected at their unscaled
  // places.
  ExpectScaled(kNewQuadrants, 1.0f, "alpha 255 at 1022");
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(out.DrawOut(device_, &old_, 1022));
  ExpectUntouched("alpha 0 at 1022");
  // Half way, half of each.
  ASSERT_TRUE(in.DrawIn(device_, &new_, 512));
  // The draw before this one left plain background, so the half-transparent picture is blended
  // over a known colour without another clear.
  float s = std::sin(64 * 2 * 3.14159265f / 512);
  uint32_t mixed = Target(static_cast<int>(400 - 200 * s), static_cast<int>(300 - 150 * s));
  uint32_t half = 0;
  for (int shift : {0, 8, 16})
    half |= (((kNewQuadrants[0] >> shift & 0xFF) * 128 + (kBackground >> shift & 0xFF) * 127) / 255) << shift;
  EXPECT_TRUE(Near(mixed, half, 2)) << std::hex << mixed << " " << half;
}

TEST_F(ZoomTest, Zoom3PushesTheOldPictureOutWhileTheNewOneSettles) {
  Trans_Zoom3 zoom;
  EXPECT_EQ(zoom.GetKind(), kTransitionCross);
  // At 1 the old picture is at scale 1 and the new one transparent; at 1022 the new one is at
  // scale 1 and opaque.
  ASSERT_TRUE(zoom.DrawCross(device_, &old_, &new_, 1));
  for (auto [x, y] : {std::pair{0, 0}, {399, 299}, {400, 300}, {799, 599}})
    EXPECT_EQ(Target(x, y), Quadrant(kOldQuadrants, static_cast<float>(x), static_cast<float>(y)));
  ASSERT_TRUE(zoom.DrawCross(device_, &old_, &new_, 1022));
  for (auto [x, y] : {std::pair{0, 0}, {399, 299}, {400, 300}, {799, 599}})
    EXPECT_EQ(Target(x, y), Quadrant(kNewQuadrants, static_cast<float>(x), static_cast<float>(y)));
  ASSERT_TRUE(zoom.DrawCross(device_, &old_, &new_, 0));
  EXPECT_EQ(Target(0, 0), kOldQuadrants[0]);
  ASSERT_TRUE(zoom.DrawCross(device_, &old_, &new_, 1023));
  EXPECT_EQ(Target(0, 0), kNewQuadrants[0]);
  // Half way the old picture has grown to 1.354: its top-left quadrant's middle has moved out.
  ASSERT_TRUE(Clear());
  // The clear just before matters: the picture left from step 1023 would otherwise pass the check
  // below.
  ASSERT_TRUE(zoom.DrawCross(device_, &old_, &new_, 512));
  float grown = 1.0f + 0.5f * std::sin(64 * 2 * 3.14159265f / 512);
  // The probe is (129, 96). The new picture may be mixed in there, so the test only asks that the
  // colour is not the background.
  uint32_t under = Target(static_cast<int>(400 - 200 * grown), static_cast<int>(300 - 150 * grown));
  EXPECT_FALSE(Near(under, kBackground, 8)) << "the old picture covers the screen";
}

// A picture smaller than the screen scales about its own centre, placed at (0, 0).
TEST_F(ZoomTest, ASmallPictureScalesAboutItsOwnCentre) {
  CD3DTiledImage small;
  ASSERT_TRUE(FillQuadrants(small, kNewQuadrants, 200, 100));
  Trans_Zoom1 zoom;
  ASSERT_TRUE(zoom.DrawIn(device_, &small, 512));
  ExpectScaled(kNewQuadrants, std::sin(64 * 2 * 3.14159265f / 512), "200 x 100", 200, 100);
  // The scaled picture ends near (170, 85), so this point lies outside it but inside the unscaled
  // 200 x 100.
  EXPECT_EQ(Target(180, 90), kBackground);
}

TEST_F(ZoomTest, EveryDrawLeavesPointFiltersAndMissingPartsRefuse) {
  Trans_Zoom1 z1;
  Trans_ZoomFade1 f1;
  Trans_Zoom2 z2;
  Trans_ZoomFade2 f2;
  Trans_Zoom3 z3;
  const std::pair<DWORD, DWORD> point{D3DTEXF_POINT, D3DTEXF_POINT};
  // Only steps between the two ends are used; 0 and 1023 are left out.
  for (int p : {1, 300, 1022}) {
    for (int which = 0; which < 5; ++which) {
      ASSERT_TRUE(device_->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR));
      switch (which) {
        case 0: EXPECT_TRUE(z1.DrawIn(device_, &new_, p)); break;
        case 1: EXPECT_TRUE(f1.DrawIn(device_, &new_, p)); break;
        case 2: EXPECT_TRUE(z2.DrawOut(device_, &old_, p)); break;
        case 3: EXPECT_TRUE(f2.DrawOut(device_, &old_, p)); break;
        default: EXPECT_TRUE(z3.DrawCross(device_, &old_, &new_, p)); break;
      }
      EXPECT_EQ(Filters(), point) << which << " at " << p;
    }
  }
  EXPECT_FALSE(z1.DrawIn(nullptr, &new_, 512));
  EXPECT_FALSE(f1.DrawIn(device_, nullptr, 512));
  EXPECT_FALSE(z2.DrawOut(nullptr, &old_, 512));
  EXPECT_FALSE(f2.DrawOut(device_, nullptr, 512));
  EXPECT_FALSE(z3.DrawCross(device_, &old_, nullptr, 512));
  EXPECT_FALSE(z3.DrawCross(device_, nullptr, &new_, 512));
  EXPECT_FALSE(z3.DrawCross(nullptr, &old_, &new_, 512));
}

TEST(ZoomMatrix, ScalesAboutTheCentre) {
  Matrix4 m = ZoomMatrix(800, 600, 0.5f);
  // (x, y) -> ((x - 400) * 0.5 + 400, (y - 300) * 0.5 + 300)
  EXPECT_FLOAT_EQ(m.m[0], 0.5f);
  EXPECT_FLOAT_EQ(m.m[5], 0.5f);
  // The translation is centre - centre * scale: 400 - 200 = 200 across and 300 - 150 = 150 down.
  EXPECT_FLOAT_EQ(m.m[12], 200.0f);
  EXPECT_FLOAT_EQ(m.m[13], 150.0f);
  EXPECT_FLOAT_EQ(m.m[15], 1.0f);
}

}  // namespace
