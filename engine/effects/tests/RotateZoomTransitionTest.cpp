/*
 * Checks the transitions that spin and scale a picture about the centre of the screen, turned
 * about the facing axis or about three axes, with and without a fade. RotateZoomPose gives the
 * angles and the scale for a time, and ExpectPose uses them to work out where each quadrant's
 * middle must land and reads that pixel back. An "in" transition uses its progress as the time, an
 * "out" one uses 1024 minus its progress. Draws add to what the target already shows, so a test
 * clears it wherever an earlier picture could be mistaken for the new one.
 */
#include "engine/effects/RotateZoomTransition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/tests/PictureTransitionFixture.h"

namespace {

using namespace transitiontest;

// One angle unit in radians: 512 units make a full turn.
constexpr float kStep = 2 * 3.14159265f / 512;

TEST(RotateZoomPose, AnglesAndScaleOverTime) {
  RotateZoomPose middle = RotateZoomPose::At(512, true);
  // 1024 * sin(45 degrees) cut to a whole number; 724 / 512 is 1.41 turns.
  EXPECT_EQ(middle.zAngle, 724) << "about 1.41 turns";
  EXPECT_FLOAT_EQ(middle.scale, 0.5f);
  EXPECT_EQ(middle.xAngle, 128);
  EXPECT_EQ(middle.yAngle, 85);
  RotateZoomPose last = RotateZoomPose::At(1022, true);
  EXPECT_EQ(last.zAngle, 1023) << "one step short of two turns";
  EXPECT_EQ(last.xAngle, 0);
  EXPECT_EQ(last.yAngle, 0);
  EXPECT_FLOAT_EQ(last.scale, 1022.0f / 1024.0f);
  // 256 units are half a turn, so the x angle starts just short of that and shrinks to 0 by the
  // end; at the middle it is 128, a quarter turn.
  EXPECT_EQ(RotateZoomPose::At(1, true).xAngle, 255) << "nearly upside down";
  RotateZoomPose flat = RotateZoomPose::At(512, false);
  EXPECT_EQ(flat.zAngle, 724);
  EXPECT_EQ(flat.xAngle, 0);
  EXPECT_EQ(flat.yAngle, 0);
}

class RotateZoomTest : public PictureTransitionTest {
 protected:
  // Each quadrant's middle, turned about x, then z, then y (row vectors, as the spec's matrices
  // read), scaled and moved back to the centre, shows that quadrant.
  void ExpectPose(const uint32_t (&colours)[4], int time, bool threeAxes, const char* what) {
    RotateZoomPose pose = RotateZoomPose::At(time, threeAxes);
    for (auto [qx, qy] : {std::pair{200.0f, 150.0f}, {600.0f, 150.0f}, {200.0f, 450.0f}, {600.0f, 450.0f}}) {
      float x = qx - 400, y = qy - 300, z = 0;
      float a = static_cast<float>(pose.xAngle) * kStep;
      float y1 = y * std::cos(a) - z * std::sin(a), z1 = y * std::sin(a) + z * std::cos(a);
      y = y1, z = z1;
      float b = static_cast<float>(pose.zAngle) * kStep;
      float x2 = x * std::cos(b) - y * std::sin(b), y2 = x * std::sin(b) + y * std::cos(b);
      x = x2, y = y2;
      float c = static_cast<float>(pose.yAngle) * kStep;
      // The turn about z left z alone, so z still holds the depth from the x turn. The new depth
      // is not worked out, because the picture is drawn without perspective and depth does not
      // move a point on the screen.
      x = x * std::cos(c) + z * std::sin(c);
      int sx = static_cast<int>(std::lround(x * pose.scale + 400)), sy = static_cast<int>(std::lround(y * pose.scale + 300));
      EXPECT_EQ(Target(sx, sy), Quadrant(colours, qx, qy)) << what << " at " << sx << ", " << sy;
    }
  }
};

TEST_F(RotateZoomTest, TheNewPictureSpinsInAboutTheFacingAxis) {
  Trans_RotateZoom1 in;
  EXPECT_EQ(in.GetKind(), kTransitionIn);
  // At 0 the scale is 0: the call succeeds but leaves the target as it was, so no clear is needed
  // before the next draw.
  ASSERT_TRUE(in.DrawIn(device_, &new_, 0));
  EXPECT_EQ(Target(400, 300), kBackground);
  ASSERT_TRUE(in.DrawIn(device_, &new_, 512));
  ExpectPose(kNewQuadrants, 512, false, "22 at 512");
  EXPECT_EQ(Target(10, 10), kBackground) << "half size";
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(in.DrawIn(device_, &new_, 300));
  ExpectPose(kNewQuadrants, 300, false, "22 at 300");
  // The last step fills the screen upright, so opposite corners show opposite quadrants and
  // nothing of the earlier pose remains.
  ASSERT_TRUE(in.DrawIn(device_, &new_, 1023));
  EXPECT_EQ(Target(0, 0), kNewQuadrants[0]);
  EXPECT_EQ(Target(799, 599), kNewQuadrants[3]);
}

TEST_F(RotateZoomTest, TheOldPictureSpinsOutAsTheInTwinBackwards) {
  Trans_RotateZoom2 out;
  EXPECT_EQ(out.GetKind(), kTransitionOut);
  ASSERT_TRUE(out.DrawOut(device_, &old_, 0));
  EXPECT_EQ(Target(0, 0), kOldQuadrants[0]);
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(out.DrawOut(device_, &old_, 724));
  // Progress 724 is time 300, the same pose the "in" twin was checked at above.
  ExpectPose(kOldQuadrants, 1024 - 724, false, "24 at 724");
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(out.DrawOut(device_, &old_, 1023));
  EXPECT_EQ(Target(400, 300), kBackground);
}

TEST_F(RotateZoomTest, ThreeAxesTumbleShownFlatFromBothSides) {
  Trans_RotateZoom3 in;
  Trans_RotateZoom4 out;
  // At 256 the picture is mirrored (about y by a quarter turn): it shows with culling off.
  ASSERT_TRUE(in.DrawIn(device_, &new_, 256));
  ExpectPose(kNewQuadrants, 256, true, "26 at 256");
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(in.DrawIn(device_, &new_, 700));
  ExpectPose(kNewQuadrants, 700, true, "26 at 700");
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(out.DrawOut(device_, &old_, 1024 - 700));
  ExpectPose(kOldQuadrants, 700, true, "28 at 324");
}

TEST_F(RotateZoomTest, FadesFollowTheProgressNotTheTime) {
  Trans_RotateZoomFade2 out;
  Trans_RotateZoomFade4 outThree;
  ASSERT_TRUE(out.DrawOut(device_, &old_, 1022));
  // Both draws have to leave the centre untouched, so one check covers the two.
  ASSERT_TRUE(outThree.DrawOut(device_, &old_, 1022));
  EXPECT_EQ(Target(400, 300), kBackground) << "alpha 0";
  Trans_RotateZoomFade1 in;
  ASSERT_TRUE(in.DrawIn(device_, &new_, 1022));
  // The alphas agree with a quarter of the progress: 1022 / 4 cuts to 255 and 4 / 4 is 1; the
  // "out" fades take that from 255.
  ExpectPose(kNewQuadrants, 1022, false, "alpha 255");
  Trans_RotateZoomFade3 inThree;
  ASSERT_TRUE(Clear());
  ASSERT_TRUE(inThree.DrawIn(device_, &new_, 4));
  EXPECT_TRUE(Near(Target(400, 300), kBackground, 1)) << "alpha 1: next to nothing shows";
}

// Whatever the device held: point filters after every draw; counter-clockwise culling and the
// depth buffer on for testing and writing after every three-axis draw.
TEST_F(RotateZoomTest, DrawsLeaveTheFixedStates) {
  WithDepthBuffer();
  Trans_RotateZoom1 r1;
  Trans_RotateZoomFade2 r2;
  Trans_RotateZoom3 r3;
  Trans_RotateZoomFade4 r4;
  const std::pair<DWORD, DWORD> point{D3DTEXF_POINT, D3DTEXF_POINT};
  for (int which = 0; which < 4; ++which) {
    // The opposite states are set before every draw, so that neither the defaults nor the draw
    // before can satisfy the checks by chance.
    ASSERT_TRUE(device_->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR));
    ASSERT_TRUE(device_->SetRenderState(D3DCULL_NONE));
    ASSERT_TRUE(device_->EnableZBuffer(false, false));
    switch (which) {
      case 0: EXPECT_TRUE(r1.DrawIn(device_, &new_, 512)); break;
      case 1: EXPECT_TRUE(r2.DrawOut(device_, &old_, 512)); break;
      case 2: EXPECT_TRUE(r3.DrawIn(device_, &new_, 512)); break;
      default: EXPECT_TRUE(r4.DrawOut(device_, &old_, 512)); break;
    }
    EXPECT_EQ(Filters(), point) << which;
    // The two flat transitions are checked for their filters alone; culling and depth are checked
    // for the three-axis ones.
    if (which >= 2) {
      EXPECT_EQ(RawState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW)) << which;
      EXPECT_NE(RawState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE)) << which;
      EXPECT_EQ(RawState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE)) << which;
    }
  }
  // A missing device or picture makes the draw report false.
  EXPECT_FALSE(r1.DrawIn(nullptr, &new_, 512));
  EXPECT_FALSE(r3.DrawIn(device_, nullptr, 512));
  EXPECT_FALSE(r2.DrawOut(nullptr, &old_, 512));
  EXPECT_FALSE(r4.DrawOut(device_, nullptr, 512));
}

}  // namespace
