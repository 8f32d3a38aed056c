// What the numbered show-and-hide effects 1-21 do with their curves: the range of each one's main
// curve, whether an alpha curve (0..256) runs beside it, the transform of the picture's own frame
// (origin at its top-left corner) for a main-curve value, and the opacity it is drawn with. The
// appear effect runs the curves forward, the disappear effect backward.
#pragma once

#include "engine/foundation/Matrix.h"

struct EffectCurveRange {
  int from = 0;
  int to = 0;
  bool alphaCurve = false;
};

// False for a number outside 1-21.
bool GetEffectCurves(int number, EffectCurveRange* range);

// The local transform at main-curve value v of a width x height picture: scaling about its
// centre, or about the middle of its top or bottom edge; the identity for effect 1.
Matrix4 EffectLocalTransform(int number, int v, int width, int height);

// Effect 1 fades by the main curve, the odd numbers by the alpha curve, the even ones draw at
// the sprite's alpha.
int EffectDrawAlpha(int number, int spriteAlpha, int mainValue, int alphaValue);
