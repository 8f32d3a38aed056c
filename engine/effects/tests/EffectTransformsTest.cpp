/*
 * Checks the plain arithmetic behind the numbered effects, with no sprite or image involved. One
 * table pins the curve range and alpha flag for a sample of effect numbers, and another compares
 * the local matrices with a scaling about an anchor point. The last two tests carry one worked
 * picture to its final place and step a linear interpolator to see how curve values turn into
 * drawn alphas.
 */
#include "engine/effects/EffectTransforms.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/Interpolator.h"
#include "engine/foundation/SinTable.h"

namespace {

// A point of the picture's own frame through the transform.
Vector2 Map(const Matrix4& m, float x, float y) {
  // Row-vector convention: the translation sits in m[12] and m[13], so in a product the left
  // matrix acts first.
  return {x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13]};
}

// The anchor (ax, ay) is the point that stays put. At scale 0 the four corners collapse onto it,
// and at scale 1 nothing moves.
void ExpectScaling(const Matrix4& m, int width, int height, float ax, float ay, float sx, float sy) {
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {float(width), 0.0f}, {0.0f, float(height)}, {float(width), float(height)}}) {
    Vector2 p = Map(m, x, y);
    EXPECT_NEAR(p.x, ax + (x - ax) * sx, 1e-3f) << x << "," << y;
    EXPECT_NEAR(p.y, ay + (y - ay) * sy, 1e-3f) << x << "," << y;
  }
}

TEST(EffectTransforms, CurvesByNumber) {
  struct Case {
    int number, from, to;
    bool alpha;
  };
  for (const Case& c : {Case{1, 0, 256, false}, {2, 0, 1024, false}, {3, 0, 1024, true}, {5, 0, 1024, true},
                        {6, 0, 384, false}, {8, 256, 640, false}, {9, 256, 640, true}, {12, 0, 512, false},
                        {15, 0, 128, true}, {20, 0, 128, false}, {21, 0, 128, true}}) {
    SCOPED_TRACE(c.number);
    EffectCurveRange range;
    ASSERT_TRUE(GetEffectCurves(c.number, &range));
    EXPECT_EQ(range.from, c.from);
    EXPECT_EQ(range.to, c.to);
    EXPECT_EQ(range.alphaCurve, c.alpha);
  }
  EffectCurveRange range;
  // 0 and 22 lie just outside the numbers that have curves; the refusal comes back as the result.
  EXPECT_FALSE(GetEffectCurves(0, &range));
  EXPECT_FALSE(GetEffectCurves(22, &range));
}

TEST(EffectTransforms, ZoomsScaleAboutTheirAnchor) {
  const int w = 200, h = 100;
  struct Case {
    int number, v;
    float ax, ay, sx, sy;
  };
  const Case cases[] = {
      {4, 512, 100, 50, 1.5f, 1.5f},   // shrinks from double size
      {5, 0, 100, 50, 2.0f, 2.0f},     // as 4, with a fade
      {2, 0, 100, 50, 0.0f, 0.0f},     // grows from a point
      {2, 1024, 100, 50, 1.0f, 1.0f},
      {6, 0, 100, 50, 1.7f, 1.7f},
      {8, 256, 100, 50, 0.3f, 0.3f},   // the same formula over another range
      {8, 512, 100, 50, 1.7f, 1.7f},
      {10, 128, 100, 50, 1.6f, 0.4f},  // wide and flat first
      {12, 128, 100, 50, 0.4f, 1.6f},  // narrow and tall first
      {14, 0, 100, 50, 2.0f, 0.0f},    // a wide line at the centre
      {16, 0, 100, 50, 0.0f, 2.0f},
      {18, 64, 100, 0, 1.0f, FixedSin(64) / 65536.0f},   // the top edge stays
      {20, 64, 100, 100, 1.0f, FixedSin(64) / 65536.0f}, // the bottom edge stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " at " << c.v);
    ExpectScaling(EffectLocalTransform(c.number, c.v, w, h), w, h, c.ax, c.ay, c.sx, c.sy);
  }
  // Effect 1 leaves the geometry alone: at an arbitrary value such as 77 the corners stay where
  // they are.
  ExpectScaling(EffectLocalTransform(1, 77, w, h), w, h, 0, 0, 1, 1);
}

TEST(EffectTransforms, EffectFourAtHalfwayIsOneAndAHalfTimesAboutTheSameCentre) {
  // A 200 x 100 picture at (300, 250): the local transform, then the translation to its place.
  Matrix4 local = EffectLocalTransform(4, 512, 200, 100), place, full;
  MatrixTranslation(place, 300, 250, 0);
  // full = local * place, with local first so that the zoom is about the picture's own centre: x =
  // 0 goes to 100 - 100 * 1.5 = -50 and then to 250.
  local.Multiply(full, place);
  Vector2 topLeft = Map(full, 0, 0), bottomRight = Map(full, 200, 100);
  EXPECT_FLOAT_EQ(topLeft.x, 250);
  EXPECT_FLOAT_EQ(topLeft.y, 225);
  EXPECT_FLOAT_EQ(bottomRight.x, 550);
  EXPECT_FLOAT_EQ(bottomRight.y, 375);
}

TEST(EffectTransforms, AFadeOfFourFramesDrawsQuarterSteps) {
  CLinearInterpolator curve;
  curve.Set(0, 256, 4);
  curve.SetPosition(0);
  std::vector<int> drawn;
  for (int frame = 0; frame < 3; ++frame) {
    curve.Next();
    // Effect 1 takes its opacity from the third argument: after one step 255 * 64 / 256 = 63.75,
    // cut to 63.
    drawn.push_back(EffectDrawAlpha(1, 255, curve.GetValue(), 0));
  }
  EXPECT_EQ(drawn, (std::vector<int>{63, 127, 191}));
  curve.Next();
  EXPECT_TRUE(curve.IsAtEnd());

  // Here the third argument, 1024, has no part; the fourth scales the alpha, 128 * 256 / 256 =
  // 128.
  EXPECT_EQ(EffectDrawAlpha(3, 128, 1024, 256), 128) << "odd numbers by the alpha curve";
  EXPECT_EQ(EffectDrawAlpha(3, 255, 1024, 128), 127);
  EXPECT_EQ(EffectDrawAlpha(4, 200, 0, 0), 200) << "even numbers at the sprite's alpha";
  EXPECT_EQ(EffectDrawAlpha(1, 0, 256, 0), 0);
}

}  // namespace
