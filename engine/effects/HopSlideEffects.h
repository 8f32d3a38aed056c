// The effects 22-33: the picture moves vertically in whole pixels by up to half its height — a
// hop up or a dip down and back, a full up-and-down swing, or a slide into place from below or
// above; the odd numbers fade beside. They only translate, so the texture filter stays as it is.
#pragma once

#include "engine/effects/FadeZoomEffects.h"

// The vertical offset of effect `number` at main-curve value v of a picture `height` pixels
// tall, rounded toward minus infinity.
int HopSlideOffset(int number, int v, int height);

constexpr int HopSlideCurveCount(int number) { return number % 2 == 1 ? 2 : 1; }

template <int kNumber>
class CHopSlideEffectSprite : public CEffectCurveSprite<HopSlideCurveCount(kNumber)> {
  static_assert(kNumber >= 22 && kNumber <= 33);

 protected:
  EffectCurve CurveRange(int index) override {
    if (index > 0) return {0, 256};
    return (kNumber & ~1) >= 30 ? EffectCurve{0, 128} : EffectCurve{0, 1024};
  }

  void DrawAppearing(Matrix4 matrix) override {
    IImage* image = this->GetImage();
    if (image == nullptr) return;
    const RECT rect = this->GetRect();
    const int offset = HopSlideOffset(kNumber, this->CurveValue(0), rect.bottom - rect.top);
    const POINT position = this->GetPosition();
    // The offset belongs to the position, after the caller's matrix: a scaled sprite hops by
    // screen pixels.
    Matrix4 place;
    MatrixTranslation(place, static_cast<float>(position.x), static_cast<float>(position.y + offset), 0.0f);
    matrix.Multiply(matrix, place);
    const int alpha = EffectDrawAlpha(kNumber, this->GetAlpha(), this->CurveValue(0),
                                      HopSlideCurveCount(kNumber) > 1 ? this->CurveValue(1) : 0);
    image->DrawStretchWithMatrix(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, rect, matrix,
                                 EffectSpriteColor(alpha));
  }
};

class CEffectSprite22 final : public CHopSlideEffectSprite<22> {};
class CEffectSprite23 final : public CHopSlideEffectSprite<23> {};
class CEffectSprite24 final : public CHopSlideEffectSprite<24> {};
class CEffectSprite25 final : public CHopSlideEffectSprite<25> {};
class CEffectSprite26 final : public CHopSlideEffectSprite<26> {};
class CEffectSprite27 final : public CHopSlideEffectSprite<27> {};
class CEffectSprite28 final : public CHopSlideEffectSprite<28> {};
class CEffectSprite29 final : public CHopSlideEffectSprite<29> {};
class CEffectSprite30 final : public CHopSlideEffectSprite<30> {};
class CEffectSprite31 final : public CHopSlideEffectSprite<31> {};
class CEffectSprite32 final : public CHopSlideEffectSprite<32> {};
class CEffectSprite33 final : public CHopSlideEffectSprite<33> {};
