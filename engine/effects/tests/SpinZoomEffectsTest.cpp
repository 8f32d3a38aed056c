/*
 * Checks the spinning zoom effects 34 to 37 through the matrix and alpha they hand to the image.
 * DrawAfter plays an appear for a given number of updates on a recording image and returns the one
 * draw that follows. The curve and matrix functions are also called directly, without a sprite.
 * Effects 34 and 35 grow from nothing and 36 and 37 shrink from double size, while the odd numbers
 * also fade. Progress runs from 0 to 1024, so one update of an eight-frame play is worth 128.
 */
#include "engine/effects/SpinZoomEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/effects/tests/EffectPlay.h"

namespace {

using namespace effectstest;

// The draw of a 200 x 100 sprite at (300, 250) after `updates` updates of an 8-frame appear.
DrawCall DrawAfter(int number, int updates, int alpha = 255) {
  // The sprite's centre lands at (300 + 100, 250 + 50) = (400, 300), the fixed point the tests
  // below look for. Draw comes after the last update, so zero updates shows the starting state.
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(number, &image, RECT{0, 0, 200, 100}, 300, 250, 8);
  sprite->SetAlpha(alpha);
  sprite->Appear();
  for (int i = 0; i < updates; ++i) sprite->Update();
  sprite->Draw();
  return image.Take();
}

TEST(SpinZoomEffects, TheTurnRunsTwoWholeTurnsFastFirst) {
  EXPECT_EQ(SpinZoomTurn(0), 0);
  EXPECT_EQ(SpinZoomTurn(128), 199);
  EXPECT_EQ(SpinZoomTurn(512), 724);
  EXPECT_EQ(SpinZoomTurn(1024), 1024);
  EXPECT_EQ(SpinZoomTurn(7), 0) << "t / 8 truncates";
  // The huge first previousStep lets the first step pass the slowing-down check, as there is
  // nothing before it to compare with.
  int previous = 0, previousStep = 1 << 30;
  for (int t = 128; t <= 1024; t += 128) {
    const int step = SpinZoomTurn(t) - previous;
    EXPECT_GT(step, 0);
    EXPECT_LE(step, previousStep) << "slowing down at " << t;
    previous += step;
    previousStep = step;
  }
}

TEST(SpinZoomEffects, AnEighthOfTheWayTheMatrixTurnsAndShrinksAboutTheCentre) {
  DrawCall call = DrawAfter(34, 1);  // t = u = 128: r = 199, s = 0.125
  // The turn counts 512 units to a circle, so r = 199 is about 139.9 degrees. Then m[0] = 0.125 *
  // cos = -0.0956 and m[1] = 0.125 * sin = 0.0805. The translation keeps the centre in place:
  // m[12] = 400 - (100 * -0.0956 + 50 * -0.0805) = 413.59.
  const float* m = call.matrix.m;
  EXPECT_NEAR(m[0], -0.0956f, 1e-4f);
  EXPECT_NEAR(m[1], 0.0805f, 1e-4f);
  EXPECT_NEAR(m[4], -0.0805f, 1e-4f);
  EXPECT_NEAR(m[5], -0.0956f, 1e-4f);
  EXPECT_NEAR(m[12], 413.59f, 1e-2f);
  EXPECT_NEAR(m[13], 296.73f, 1e-2f);
  EXPECT_GT(m[1], 0) << "the x axis turns toward the y axis: clockwise on the screen";
  EXPECT_FLOAT_EQ(call.Map(100, 50).x, 400) << "the centre stays";
  EXPECT_FLOAT_EQ(call.Map(100, 50).y, 300);
  EXPECT_EQ(call.Alpha(), 255);
  EXPECT_EQ(call.destination.right, 200);
  EXPECT_EQ(call.destination.bottom, 100);
}

TEST(SpinZoomEffects, ScalesByTheirCurve) {
  struct Case {
    int number, updates;
    float scale;
  } const cases[] = {
      {34, 4, 0.5f}, {35, 4, 0.5f}, {34, 0, 0.0f}, {36, 4, 1.5f}, {37, 4, 1.5f}, {36, 0, 2.0f}, {36, 2, 1.75f},
  };
  // Four of eight updates is halfway: 34 and 35 scale by 512 / 1024 = 0.5, while 36 and 37 scale
  // by 2 - 0.5 = 1.5. After two updates 36 is at 2 - 0.25 = 1.75.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.number << " after " << c.updates);
    DrawCall call = DrawAfter(c.number, c.updates);
    // A rotation times a uniform scale: the length of the x axis's image is the scale.
    const float* m = call.matrix.m;
    EXPECT_NEAR(std::sqrt(m[0] * m[0] + m[1] * m[1]), c.scale, 1e-4f);
    EXPECT_NEAR(call.Map(100, 50).x, 400, 1e-3f);
    EXPECT_NEAR(call.Map(100, 50).y, 300, 1e-3f);
  }
  // Effect 36 before its first update: double size and not turned.
  DrawCall start = DrawAfter(36, 0);
  EXPECT_FLOAT_EQ(start.Map(0, 0).x, 200);
  EXPECT_FLOAT_EQ(start.Map(0, 0).y, 200);
  EXPECT_FLOAT_EQ(start.Map(200, 100).x, 600);
}

TEST(SpinZoomEffects, AtTheEndOfTheCurvesThePictureIsUprightAtFullSize) {
  // Both directions must end on the identity, or the picture would jump when the effect finishes
  // and plain drawing takes over.
  for (bool fromDouble : {false, true}) {
    Matrix4 local = SpinZoomTransform(1024, 1024, fromDouble, 200, 100);
    Matrix4 identity;
    MatrixIdentity(identity);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(local.m[i], identity.m[i], 1e-5f) << i;
  }
}

TEST(SpinZoomEffects, TheOddNumbersFadeThroughTheirThirdCurve) {
  // Two of eight updates give 64 / 256, and the integer product truncates: 255 * 64 / 256 = 63.
  // The sprite's own alpha is scaled and not replaced, so 200 becomes 150 at 192 / 256. The even
  // number 36 keeps its 200.
  EXPECT_EQ(DrawAfter(35, 2).Alpha(), 255 * 64 / 256);
  EXPECT_EQ(DrawAfter(37, 6, 200).Alpha(), 200 * 192 / 256);
  EXPECT_EQ(DrawAfter(36, 2, 200).Alpha(), 200);

  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(37, &image, RECT{0, 0, 200, 100}, 0, 0, 4);
  std::vector<int> alphas;
  for (const DrawCall& call : PlayEffect(*sprite, image, false)) alphas.push_back(call.Alpha());
  // A four-frame play gives three draws at 192, 128 and 64 of 256, each truncated: 191.25 becomes
  // 191, 127.5 becomes 127 and 63.75 becomes 63.
  EXPECT_EQ(alphas, (std::vector<int>{191, 127, 63})) << "fading out while disappearing";
}

}  // namespace
