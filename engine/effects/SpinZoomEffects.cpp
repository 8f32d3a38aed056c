/*
 * Builds the matrix that turns and scales a picture about its centre, from one curve value for the
 * turn and one for the size.
 */
#include "engine/effects/SpinZoomEffects.h"

#include "engine/foundation/SinTable.h"

namespace {
constexpr float kSpinPerStep = 0.0009765625f;  // 1 / 1024
}  // namespace

// Dividing by 8 maps 0..1024 onto 0..128, the rising quarter of a 512-step sine, which is what
// slows the turn toward its end.
int SpinZoomTurn(int t) { return (FixedSin(t / 8) << 10) >> 16; }

Matrix4 SpinZoomTransform(int t, int u, bool fromDouble, int width, int height) {
  const float hw = static_cast<float>(width) * 0.5f;
  const float hh = static_cast<float>(height) * 0.5f;
  // At u = 512 the scale is 1.5 coming from double size and 0.5 coming from nothing; both reach 1
  // at u = 1024.
  const float s = fromDouble ? 1.0f + static_cast<float>(1024 - u) * kSpinPerStep : static_cast<float>(u) * kSpinPerStep;
  const int r = SpinZoomTurn(t);
  // Adding 128, a quarter of the 512 steps, turns the sine into the cosine.
  const float sine = FixedSinReal(r), cosine = FixedSinReal(r + 128);
  Matrix4 result, rotation, scaling, back;
  MatrixTranslation(result, -hw, -hh, 0.0f);
  // With row vectors this turns the x axis toward the y axis: clockwise on the screen.
  rotation.Set(cosine, sine, 0.0f, 0.0f, -sine, cosine, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  MatrixScaling(scaling, s, s, 1.0f);
  MatrixTranslation(back, hw, hh, 0.0f);
  // With row vectors the leftmost matrix acts first, so the centre must already be at the origin
  // when the turn and scale apply.
  result.Multiply(result, rotation);
  result.Multiply(result, scaling);
  result.Multiply(result, back);
  return result;
}
