/*
 * Checks how the sprite effects numbered between 22 and 33 move up and down, in two ways: by
 * asking HopSlideOffset for the shift at one moment, and by playing a sprite into a
 * RecordingImage. DrawnY builds the sprite, plays it forwards or backwards and turns the recorded
 * matrices into a list of screen heights. The sprite stands at y 250, so a listed 200 means a
 * shift of -50, half the height of 100.
 */
#include "engine/effects/HopSlideEffects.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/effects/tests/EffectPlay.h"

namespace {

using namespace effectstest;

// The heights drawn while appearing: a rectangle `height` tall at (300, 250).
std::vector<int> DrawnY(int number, int height, int duration, bool appear = true) {
  RecordingImage image(200, height);
  SpritePtr sprite = MakeEffect(number, &image, RECT{0, 0, 200, height}, 300, 250, duration);
  // Playing backwards starts from a sprite that already shows, so it is put on the screen at once
  // first.
  if (!appear) sprite->ShowNow();
  std::vector<int> ys;
  for (const DrawCall& call : PlayEffect(*sprite, image, appear)) {
    EXPECT_EQ(call.matrix.m[12], 300.0f);
    EXPECT_EQ(call.matrix.m[0], 1.0f) << "only translated";
    EXPECT_EQ(call.matrix.m[5], 1.0f);
    ys.push_back(static_cast<int>(call.matrix.m[13]));
  }
  return ys;
}

TEST(HopSlideEffects, HopsDipsAndSwingsStandOnWholePixelsRoundedDown) {
  struct Case {
    int number;
    std::vector<int> ys;
  } const cases[] = {
      {22, {230, 214, 203, 200, 203, 214, 230}},
      {23, {230, 214, 203, 200, 203, 214, 230}},
      {24, {269, 285, 296, 300, 296, 285, 269}},
      {25, {269, 285, 296, 300, 296, 285, 269}},
      {26, {214, 200, 214, 250, 285, 300, 285}},  // up, back, down, back
      {28, {285, 300, 285, 250, 214, 200, 214}},  // down first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(DrawnY(c.number, 100, 8), c.ys);
  }
  // The hop is the same played backwards; the swing runs in reverse order.
  EXPECT_EQ(DrawnY(22, 100, 8, false), (std::vector<int>{230, 214, 203, 200, 203, 214, 230}));
  EXPECT_EQ(DrawnY(26, 100, 8, false), (std::vector<int>{285, 300, 285, 250, 214, 200, 214}));
}

TEST(HopSlideEffects, SlidesComeInFromHalfTheirHeightAlongAQuarterCosine) {
  // The offset is the cosine of v over 0..128: it leaves its start slowly and enters its place
  // at full speed.
  struct Case {
    int number;
    int start;
    std::vector<int> ys;
  } const cases[] = {
      {30, 50, {299, 296, 291, 285, 277, 269, 259}},
      {31, 50, {299, 296, 291, 285, 277, 269, 259}},
      {32, -50, {200, 203, 208, 214, 222, 230, 240}},
      {33, -50, {200, 203, 208, 214, 222, 230, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(HopSlideOffset(c.number, 0, 100), c.start);
    // Slides are at rest at 128, while the hops below are asked for their peak at 512: the range
    // of the second argument depends on the number.
    EXPECT_EQ(HopSlideOffset(c.number, 128, 100), 0);
    EXPECT_EQ(DrawnY(c.number, 100, 8), c.ys);
  }
  // Played backwards: sinks (30) or rises (32) away from its place.
  EXPECT_EQ(DrawnY(30, 100, 8, false), (std::vector<int>{259, 269, 277, 285, 291, 296, 299}));
}

TEST(HopSlideEffects, AnOddHeightTruncatesItsHalf) {
  EXPECT_EQ(HopSlideOffset(24, 512, 101), 50);
  EXPECT_EQ(HopSlideOffset(22, 512, 101), -50);
  // -101 / 2 truncates to -50, which the upward hop turns into 50; rounding down would give 51.
  EXPECT_EQ(HopSlideOffset(22, 512, -101), 50) << "toward zero, not down";
  EXPECT_EQ(HopSlideOffset(22, 0, 100), 0);
}

TEST(HopSlideEffects, TheHopIsAddedAfterTheCallersMatrix) {
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(22, &image, RECT{0, 0, 200, 100}, 300, 250, 8);
  sprite->Appear();
  for (int i = 0; i < 4; ++i) sprite->Update();  // the top of the hop: -50
  Matrix4 twice;
  sprite->DrawWithMatrix(MatrixScaling(twice, 2, 2, 1));
  DrawCall call = image.Take();
  // 0 * 2 + 250 - 50 = 200, and 100 * 2 + 250 - 50 = 400 below. A hop scaled along with the
  // picture would give 150 here.
  EXPECT_FLOAT_EQ(call.Map(0, 0).y, 200) << "50 screen pixels up, not 100";
  EXPECT_FLOAT_EQ(call.Map(0, 100).y, 400);
  EXPECT_EQ(call.Alpha(), 255);
}

TEST(HopSlideEffects, TheOddNumbersFadeWhileTheyMove) {
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(31, &image, RECT{0, 0, 200, 100}, 0, 0, 4);
  std::vector<int> alphas;
  for (const DrawCall& call : PlayEffect(*sprite, image, true)) alphas.push_back(call.Alpha());
  // 255 * k / 4 cut to whole numbers for k = 1, 2 and 3.
  EXPECT_EQ(alphas, (std::vector<int>{63, 127, 191}));
}

}  // namespace
