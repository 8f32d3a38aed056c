/*
 * Maps an effect number and a curve value to a range, a matrix and an opacity, without keeping any
 * state. From 2 up, an even number and the odd one after it share their range and motion, because
 * both are reduced to the even number. Only the opacity tells the two apart. Number 1 has no
 * partner and no motion.
 */
#include "engine/effects/EffectTransforms.h"

#include "engine/foundation/SinTable.h"

namespace {

constexpr float kPerStep = 0.0009765625f;  // 1 / 1024


// A point x ends at (x - ax) * sx + ax: with ax 50 and sx 2, x 60 lands on 70 while 50 stays put.
// The three products must keep this order, or the fixed point drifts.
Matrix4 ScalingAbout(float ax, float ay, float sx, float sy) {
  Matrix4 to, scale, back, result;
  MatrixTranslation(to, -ax, -ay, 0.0f);
  MatrixScaling(scale, sx, sy, 1.0f);
  MatrixTranslation(back, ax, ay, 0.0f);
  to.Multiply(result, scale);
  result.Multiply(result, back);
  return result;
}

}  // namespace

bool GetEffectCurves(int number, EffectCurveRange* range) {
  if (number < 1 || number > 21) return false;
  // 7 becomes 6; 1 is kept apart, since rounding would make it 0 and select the default range.
  const int even = number == 1 ? 1 : number - number % 2;
  switch (even) {
    case 1:
      *range = {0, 256, false};
      return true;
    case 2:
    case 4:
      range->from = 0, range->to = 1024;
      break;
    case 6:
      range->from = 0, range->to = 384;
      break;
    case 8:
      range->from = 256, range->to = 640;
      break;
    case 10:
    case 12:
      range->from = 0, range->to = 512;
      break;
    default:  // 14 to 20
      range->from = 0, range->to = 128;
      break;
  }
  range->alphaCurve = number % 2 == 1;
  return true;
}

Matrix4 EffectLocalTransform(int number, int v, int width, int height) {
  const float hw = static_cast<float>(width) * 0.5f;
  const float hh = static_cast<float>(height) * 0.5f;
  const int even = number <= 1 ? 1 : number - number % 2;
  switch (even) {
    case 2: {
      const float s = static_cast<float>(v) * kPerStep;
      return ScalingAbout(hw, hh, s, s);
    }
    case 4: {
      // Shrinks from double size at 0 to natural size at 1024.
      const float s = 1.0f + static_cast<float>(1024 - v) * kPerStep;
      return ScalingAbout(hw, hh, s, s);
    }
    case 6:
    case 8: {
      // A turn is 512 steps, so effect 6 starts at 1.7, dips to 0.3 and settles at 1, while effect
      // 8 starts at 0.3 and swells to 1.7 first.
      const float s = 1.0f + 0.7f * FixedSinReal(v + 128);
      return ScalingAbout(hw, hh, s, s);
    }
    case 10:
      return ScalingAbout(hw, hh, 1.0f + 0.6f * FixedSinReal(v), 1.0f + 0.6f * FixedSinReal(v + 256));
    case 12:
      return ScalingAbout(hw, hh, 1.0f + 0.6f * FixedSinReal(v + 256), 1.0f + 0.6f * FixedSinReal(v));
    case 14:
      // The width falls from 2 to 1 while the height grows from 0 to 1.
      return ScalingAbout(hw, hh, 1.0f + FixedSinReal(v + 128), 1.0f + FixedSinReal(v + 384));
    case 16:
      return ScalingAbout(hw, hh, 1.0f + FixedSinReal(v + 384), 1.0f + FixedSinReal(v + 128));
    case 18:
      return ScalingAbout(hw, 0.0f, 1.0f, FixedSinReal(v));
    case 20:
      return ScalingAbout(hw, static_cast<float>(height), 1.0f, FixedSinReal(v));
    default: {
      Matrix4 identity;
      return MatrixIdentity(identity);
    }
  }
}

int EffectDrawAlpha(int number, int spriteAlpha, int mainValue, int alphaValue) {
  if (number == 1) return spriteAlpha * mainValue / 256;
  if (number % 2 == 1) return spriteAlpha * alphaValue / 256;
  return spriteAlpha;
}
