// The effects 34-37: two whole turns about the picture's centre, fast at first and slowing to
// a stop upright, while zooming from nothing (34, 35) or from double size (36, 37) to full
// size; the odd numbers fade beside.
#pragma once

#include "engine/effects/FadeZoomEffects.h"

// The local transform at turn-curve value t and scale-curve value u of a width x height
// picture: turned and scaled about its centre. `fromDouble` picks the zoom down from double size.
Matrix4 SpinZoomTransform(int t, int u, bool fromDouble, int width, int height);

// The turn, in 512 steps per turn, at turn-curve value t: 0 at 0 and 1024 (two turns) at 1024.
int SpinZoomTurn(int t);

template <int kNumber>
class CSpinZoomEffectSprite : public CEffectCurveSprite<kNumber % 2 == 1 ? 3 : 2> {
  static_assert(kNumber >= 34 && kNumber <= 37);
  static constexpr bool kFade = kNumber % 2 == 1;

 protected:
  // Turn curve, scale curve, then the alpha curve of the odd numbers.
  EffectCurve CurveRange(int index) override { return index < 2 ? EffectCurve{0, 1024} : EffectCurve{0, 256}; }

  void DrawAppearing(Matrix4 matrix) override {
    IImage* image = this->GetImage();
    if (image == nullptr) return;
    const RECT rect = this->GetRect();
    const POINT position = this->GetPosition();
    Matrix4 final = SpinZoomTransform(this->CurveValue(0), this->CurveValue(1), kNumber >= 36,
                                      rect.right - rect.left, rect.bottom - rect.top);
    Matrix4 place;
    MatrixTranslation(place, static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
    final.Multiply(final, matrix);
    final.Multiply(final, place);
    int alpha = this->GetAlpha();
    if constexpr (kFade) alpha = alpha * this->CurveValue(2) / 256;
    DrawEffectSmoothed(image, rect, final, EffectSpriteColor(alpha));
  }
};

class CEffectSprite34 final : public CSpinZoomEffectSprite<34> {};
class CEffectSprite35 final : public CSpinZoomEffectSprite<35> {};
class CEffectSprite36 final : public CSpinZoomEffectSprite<36> {};
class CEffectSprite37 final : public CSpinZoomEffectSprite<37> {};
