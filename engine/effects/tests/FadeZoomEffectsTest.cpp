/*
 * Plays numbered effects on sprites whose image records its draw calls, then inspects the alpha,
 * matrix and rectangles of those calls. The first group runs numbers 1 to 37 through the timing
 * they share: how many updates an effect takes, what is drawn between its ends and when the sprite
 * becomes visible or hidden. The later groups look at the fade and at the zooms 2 to 21, using the
 * curve ranges and local transforms as the reference. A test that draws by hand must take the
 * recorded call before it can look at it.
 */
#include "engine/effects/FadeZoomEffects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/effects/tests/EffectPlay.h"

namespace {

using namespace effectstest;

// ---------------------------------------------------------------------------------------------
// The frame all 37 effects share.

TEST(EffectCurveFrame, EveryEffectLastsItsDurationInUpdatesBothWays) {
  // The same sprite appears and then disappears, so the second run also shows that the first one
  // left nothing behind that changes the count.
  for (int number = 1; number <= 37; ++number) {
    for (int duration : {4, 1, 0, -4, 9}) {
      SCOPED_TRACE(testing::Message() << "effect " << number << " duration " << duration);
      // A duration of 0 still takes one update, and a negative one counts by its size: -4 lasts 4
      // updates.
      const int steps = duration == 0 ? 1 : std::abs(duration);
      SpritePtr sprite = MakeEffect(number);
      sprite->SetDuration(duration);
      for (bool appear : {true, false}) {
        if (appear)
          sprite->Appear();
        else
          sprite->Disappear();
        int updates = 0;
        // The cap of 100 turns an effect that never ends into a failed count instead of a hang.
        while (sprite->IsAnimating() && updates < 100) {
          sprite->Update();
          ++updates;
        }
        EXPECT_EQ(updates, steps) << (appear ? "appear" : "disappear");
        EXPECT_EQ(sprite->IsVisible(), appear);
      }
    }
  }
}

TEST(EffectCurveFrame, TheFramesBetweenTheEndsAreDrawnAndNothingWithoutAnImage) {
  for (int number = 1; number <= 37; ++number) {
    SCOPED_TRACE(number);
    RecordingImage image(80, 60);
    SpritePtr sprite = MakeEffect(number, &image, RECT{0, 0, 80, 60}, 10, 10, 6);
    // Six steps leave positions 1 to 5 between the ends, hence five draws in either direction.
    EXPECT_EQ(PlayEffect(*sprite, image, true).size(), 5u);
    EXPECT_EQ(PlayEffect(*sprite, image, false).size(), 5u);
    for (int duration : {0, 1}) {
      sprite->SetDuration(duration);
      EXPECT_TRUE(PlayEffect(*sprite, image, true).empty()) << "no picture between the ends";
    }

    // The sprite keeps its effect when the image goes, so it must run through to the visible state
    // with nothing to draw.
    sprite->SetImage(nullptr);
    sprite->SetDuration(6);
    EXPECT_TRUE(PlayEffect(*sprite, image, true).empty());
    EXPECT_TRUE(sprite->IsVisible()) << "the timing is kept without an image";
    EXPECT_EQ(image.otherDraws, 0);
  }
}

TEST(EffectCurveFrame, DurationChangesReachOnlyTheNextEffect) {
  RecordingImage image(100, 100);
  SpritePtr sprite = MakeEffect(1, &image, RECT{0, 0, 100, 100}, 0, 0, 4);
  sprite->Appear();
  sprite->SetDuration(100);
  // The running appear keeps the 4 steps it began with: three updates leave it unfinished and the
  // fourth ends it, although the duration is now 100.
  for (int i = 0; i < 3; ++i) sprite->Update();
  EXPECT_TRUE(sprite->IsAppearing());
  sprite->Update();
  EXPECT_FALSE(sprite->IsAnimating());
}

// ---------------------------------------------------------------------------------------------
// Effect 1: the fade.

TEST(FadeEffect, FourFramesDrawQuarterOpacitiesThenTheSpriteIsShown) {
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(1, &image, RECT{0, 0, 200, 100}, 300, 250, 4);
  std::vector<int> alphas;
  for (const DrawCall& call : PlayEffect(*sprite, image, true)) {
    alphas.push_back(call.Alpha());
    // The low 24 bits stay white, so the fade changes only the top alpha byte and does not tint
    // the picture.
    EXPECT_EQ(call.color & 0xFFFFFFu, 0xFFFFFFu);
    Matrix4 place;
    EXPECT_TRUE(IsSameMatrix(call.matrix, MatrixTranslation(place, 300, 250, 0))) << "drawn as shown";
  }
  EXPECT_EQ(alphas, (std::vector<int>{63, 127, 191}));
  EXPECT_TRUE(sprite->IsVisible());
  sprite->Draw();
  EXPECT_EQ(image.Take().Alpha(), 255);

  // Backward while disappearing.
  alphas.clear();
  for (const DrawCall& call : PlayEffect(*sprite, image, false)) alphas.push_back(call.Alpha());
  // Disappearing walks the same positions from the end, so the values are those of the appear in
  // reverse.
  EXPECT_EQ(alphas, (std::vector<int>{191, 127, 63}));
  EXPECT_FALSE(sprite->IsVisible());
}

TEST(FadeEffect, AtZeroOpacityItStaysInvisibleOnTheSameTiming) {
  RecordingImage image(20, 20);
  SpritePtr sprite = MakeEffect(1, &image, RECT{0, 0, 20, 20}, 0, 0, 4);
  sprite->SetAlpha(0);
  std::vector<DrawCall> draws = PlayEffect(*sprite, image, true);
  // An alpha of 0 does not skip the draws: four steps still give three calls, each fully
  // transparent.
  ASSERT_EQ(draws.size(), 3u);
  for (const DrawCall& call : draws) EXPECT_EQ(call.Alpha(), 0);
}

TEST(FadeEffect, ADisappearOfZeroFramesDrawsTheStartBeforeItsUpdateHides) {
  RecordingImage image(20, 20);
  // With duration 0 there are no steps between the ends, so the sprite can be drawn once after
  // Disappear and before the update that hides it.
  SpritePtr sprite = MakeEffect(1, &image, RECT{0, 0, 20, 20}, 0, 0, 0);
  sprite->ShowNow();
  sprite->Disappear();
  sprite->Draw();
  EXPECT_EQ(image.Take().Alpha(), 0) << "position 0 is the fade's start: transparent";
  sprite->Update();
  EXPECT_FALSE(sprite->IsVisible());
}

TEST(FadeZoomEffects, TheOddNumbersFadeThroughTheirAlphaCurve) {
  // Disappearing starts at the end of the curves: full alpha curve.
  RecordingImage image(40, 40);
  SpritePtr sprite = MakeEffect(3, &image, RECT{0, 0, 40, 40}, 0, 0, 4);
  sprite->SetAlpha(128);
  sprite->Disappear();
  sprite->Draw();
  // At the end of its range the alpha curve is 256, so the sprite's own alpha comes through whole:
  // 128 * 256 / 256 = 128.
  EXPECT_EQ(image.Take().Alpha(), 128);

  for (int number = 3; number <= 21; number += 2) {
    SCOPED_TRACE(number);
    SpritePtr odd = MakeEffect(number, &image, RECT{0, 0, 40, 40}, 0, 0, 4);
    // Each odd number is paired with the even one below it, 3 with 2 up to 21 with 20, to set a
    // fading effect beside one that does not fade.
    SpritePtr even = MakeEffect(number - 1, &image, RECT{0, 0, 40, 40}, 0, 0, 4);
    std::vector<int> alphas;
    for (const DrawCall& call : PlayEffect(*odd, image, true)) alphas.push_back(call.Alpha());
    // A quarter of the way the alpha curve stands at 64 of 256, so 255 becomes 63; the even
    // partner stays at 255 throughout.
    EXPECT_EQ(alphas, (std::vector<int>{63, 127, 191}));
    alphas.clear();
    for (const DrawCall& call : PlayEffect(*even, image, true)) alphas.push_back(call.Alpha());
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 255}));
  }
}

// ---------------------------------------------------------------------------------------------
// The zooms: each draw goes through the local transform of its curve, the caller's matrix and
// then the position.

TEST(FadeZoomEffects, EffectFourAtHalfwayIsOneAndAHalfTimesAboutTheSameCentre) {
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(4, &image, RECT{0, 0, 200, 100}, 300, 250, 2);
  sprite->Appear();
  sprite->Update();  // position 1 of 2: v = 512
  sprite->Draw();
  DrawCall call = image.Take();
  Vector2 topLeft = call.Map(0, 0), bottomRight = call.Map(200, 100);
  EXPECT_FLOAT_EQ(topLeft.x, 250);
  EXPECT_FLOAT_EQ(topLeft.y, 225);
  EXPECT_FLOAT_EQ(bottomRight.x, 550);
  EXPECT_FLOAT_EQ(bottomRight.y, 375);
  EXPECT_EQ(call.Alpha(), 255);
  // The destination keeps the picture's size; the enlargement lies in the matrix alone.
  EXPECT_EQ(call.destination.right, 200);
  EXPECT_EQ(call.destination.bottom, 100);
}

TEST(FadeZoomEffects, EachDrawIsTheTransformOfItsCurveValue) {
  // Sample a frame at a known curve value: with d steps, position k draws from + (to - from) k / d.
  const RECT rect{20, 10, 180, 90};  // 160 x 80 of a larger picture
  for (int number = 2; number <= 21; ++number) {
    SCOPED_TRACE(number);
    EffectCurveRange range;
    ASSERT_TRUE(GetEffectCurves(number, &range));
    RecordingImage image(400, 300);
    SpritePtr sprite = MakeEffect(number, &image, rect, 120, 70, 8);
    std::vector<DrawCall> draws = PlayEffect(*sprite, image, true);
    ASSERT_EQ(draws.size(), 7u);
    for (int k = 1; k <= 7; ++k) {
      // For effect 8, whose range is 256 to 640, k = 3 gives 256 + 384 * 3 / 8 = 400.
      const int v = range.from + (range.to - range.from) * k / 8;
      Matrix4 expected = EffectLocalTransform(number, v, 160, 80), place;
      // The zoom comes first and the move to (120, 70) second; the other way round, the position
      // itself would be scaled.
      expected.Multiply(expected, MatrixTranslation(place, 120, 70, 0));
      for (int i = 0; i < 16; ++i) EXPECT_NEAR(draws[k - 1].matrix.m[i], expected.m[i], 1e-3f) << k << " " << i;
      // The source stays in the coordinates of the larger picture, while the destination has the
      // rectangle's own width, 180 - 20 = 160.
      EXPECT_EQ(draws[k - 1].source.left, 20);
      EXPECT_EQ(draws[k - 1].source.bottom, 90);
      EXPECT_EQ(draws[k - 1].destination.right, 160);
    }
  }
}

TEST(FadeZoomEffects, TheZoomActsInTheSpritesFrameBeforeTheCallersMatrix) {
  // Effect 2 halfway is a half-size picture about the centre; a caller matrix doubling the
  // sprite then gives back the full size, still centred where the doubled picture's centre is.
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(2, &image, RECT{0, 0, 200, 100}, 300, 250, 2);
  sprite->Appear();
  sprite->Update();
  Matrix4 twice;
  sprite->DrawWithMatrix(MatrixScaling(twice, 2, 2, 1));
  DrawCall call = image.Take();
  Vector2 topLeft = call.Map(0, 0), bottomRight = call.Map(200, 100);
  // The zoom takes x = 0 to 50 and the caller's doubling makes it 100. With the two swapped, 0
  // would stay 0 under the doubling and then zoom to 50, giving 350 instead of 400.
  EXPECT_FLOAT_EQ(topLeft.x, 300 + 100);
  EXPECT_FLOAT_EQ(topLeft.y, 250 + 50);
  EXPECT_FLOAT_EQ(bottomRight.x, 300 + 300);
  EXPECT_FLOAT_EQ(bottomRight.y, 250 + 150);
}

TEST(FadeZoomEffects, EffectTwoStartsFromAPointAndAnAppearDuringItsDisappearRestarts) {
  RecordingImage image(200, 100);
  SpritePtr sprite = MakeEffect(2, &image, RECT{0, 0, 200, 100}, 300, 250, 4);
  sprite->Appear();
  sprite->Draw();  // before the first update: scale 0
  DrawCall call = image.Take();
  // At scale 0 opposite corners meet at the centre, (300 + 100, 250 + 50).
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {200.0f, 100.0f}}) {
    EXPECT_FLOAT_EQ(call.Map(x, y).x, 400);
    EXPECT_FLOAT_EQ(call.Map(x, y).y, 300);
  }

  sprite->ShowNow();
  std::vector<float> widths;
  sprite->Disappear();
  for (int i = 0; i < 2; ++i) {
    sprite->Update();
    sprite->Draw();
    DrawCall frame = image.Take();
    widths.push_back(frame.Map(200, 0).x - frame.Map(0, 0).x);
  }
  // One step of four back from full size leaves three quarters of 200, and the next step leaves
  // half.
  EXPECT_FLOAT_EQ(widths[0], 150);
  EXPECT_FLOAT_EQ(widths[1], 100);
  // The disappear is interrupted at half size, yet the appear does not carry on from there: its
  // first draw has width 0.
  sprite->Appear();
  EXPECT_TRUE(sprite->IsAppearing());
  sprite->Draw();
  call = image.Take();
  EXPECT_FLOAT_EQ(call.Map(200, 0).x - call.Map(0, 0).x, 0) << "the appear starts from the beginning";
}

TEST(FadeZoomEffects, TheEdgeUnrollsKeepTheirEdgeAndWidth) {
  struct Case {
    int number;
    // The screen height of the edge that must not move: the top at 250 for 18 and 19, the bottom
    // at 250 + 100 for 20 and 21.
    float fixedY;
  } const cases[] = {{18, 250}, {19, 250}, {20, 350}, {21, 350}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    RecordingImage image(200, 100);
    SpritePtr sprite = MakeEffect(c.number, &image, RECT{0, 0, 200, 100}, 300, 250, 4);
    for (const DrawCall& call : PlayEffect(*sprite, image, true)) {
      const float edge = c.number <= 19 ? 0.0f : 100.0f;
      EXPECT_FLOAT_EQ(call.Map(0, edge).y, c.fixedY);
      EXPECT_FLOAT_EQ(call.Map(200, edge).x - call.Map(0, edge).x, 200);
      const float height = call.Map(0, 100).y - call.Map(0, 0).y;
      // Strictly between 0 and the full height, so the picture is neither flipped nor already
      // complete in a frame between the ends.
      EXPECT_GT(height, 0);
      EXPECT_LT(height, 100);
    }
  }
}

TEST(FadeZoomEffects, WithoutAGraphicsHandleTheZoomsStillDraw) {
  // The filter routine finds no renderer on this thread and says so; the picture is drawn anyway.
  EXPECT_FALSE(SetEffectTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR));
  RecordingImage image(50, 50);
  SpritePtr sprite = MakeEffect(6, &image, RECT{0, 0, 50, 50}, 0, 0, 3);
  // Three steps leave two frames between the ends, the same count as if the filter had been set.
  EXPECT_EQ(PlayEffect(*sprite, image, true).size(), 2u);
}

}  // namespace
