// The frame every numbered effect (1-37) shares, and the effects 1-21: a fade, and zooms of the
// picture about its centre or one of its edges, the odd numbers from 3 with a fade beside.
//
// An effect is a few linear curves stepped together: forward from their start while appearing,
// backward from their end while disappearing, so each disappear is its appear played in
// reverse. A curve set for d frames (0 counts as 1, negatives as their size) makes the appear
// last d updates; the frames drawn in between see the positions 1 to d - 1.
#pragma once

#include "engine/effects/EffectSprite.h"
#include "engine/effects/EffectTransforms.h"
#include "engine/foundation/Interpolator.h"
#include "engine/graphics/Image.h"

struct EffectCurve {
  int from;
  int to;
};

// The calling thread's screen renderer's texture filter; false when the thread has no graphics
// handle or no renderer (the draw goes on regardless).
bool SetEffectTextureFilter(DWORD minification, DWORD magnification);

// A transformed picture is drawn with linear filtering; the filter is left at point sampling,
// whatever it was before, because every other draw expects texels 1:1.
void DrawEffectSmoothed(IImage* image, const RECT& source, const Matrix4& matrix, D3DCOLOR color);

// The curve frame: kCurves curves, main curve first, all with the same steps.
template <int kCurves>
class CEffectCurveSprite : public CEffectSprite {
 protected:
  void BeginAppear() override { _StartCurves(0); }
  void EndAppear() override {}
  void BeginDisappear() override { _StartCurves(GetDuration()); }
  void EndDisappear() override {}
  void OnShown() override {}
  void OnHidden() override {}
  bool StepAppear() override {
    for (CLinearInterpolator& curve : m_Curves) curve.Next();
    for (CLinearInterpolator& curve : m_Curves)
      if (!curve.IsAtEnd()) return false;
    return true;
  }
  bool StepDisappear() override {
    for (CLinearInterpolator& curve : m_Curves) curve.Prev();
    for (CLinearInterpolator& curve : m_Curves)
      if (!curve.IsAtStart()) return false;
    return true;
  }
  void DrawDisappearing(Matrix4 matrix) override { DrawAppearing(matrix); }

  // The range of curve `index`.
  virtual EffectCurve CurveRange(int index) = 0;
  int CurveValue(int index) const { return m_Curves[index].GetValue(); }

 private:
  void _StartCurves(int position) {
    for (int i = 0; i < kCurves; ++i) {
      const EffectCurve range = CurveRange(i);
      m_Curves[i].Set(range.from, range.to, GetDuration());
      m_Curves[i].SetPosition(position);
    }
  }

  CLinearInterpolator m_Curves[kCurves];
};

// The odd numbers from 3 fade through a second curve.
constexpr int FadeZoomCurveCount(int number) { return number >= 3 && number % 2 == 1 ? 2 : 1; }

template <int kNumber>
class CFadeZoomEffectSprite : public CEffectCurveSprite<FadeZoomCurveCount(kNumber)> {
  static_assert(kNumber >= 1 && kNumber <= 21);
  using Base = CEffectCurveSprite<FadeZoomCurveCount(kNumber)>;

 protected:
  EffectCurve CurveRange(int index) override {
    if (index > 0) return {0, 256};
    EffectCurveRange range;
    GetEffectCurves(kNumber, &range);
    return {range.from, range.to};
  }

  void DrawAppearing(Matrix4 matrix) override {
    IImage* image = this->GetImage();
    if (image == nullptr) return;
    const RECT rect = this->GetRect();
    const POINT position = this->GetPosition();
    const int v = this->CurveValue(0);
    const int a = FadeZoomCurveCount(kNumber) > 1 ? this->CurveValue(1) : 0;
    Matrix4 place;
    MatrixTranslation(place, static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
    const D3DCOLOR color = EffectSpriteColor(EffectDrawAlpha(kNumber, this->GetAlpha(), v, a));
    if constexpr (kNumber == 1) {
      // A pure fade: drawn exactly as shown, filter untouched.
      matrix.Multiply(matrix, place);
      image->DrawStretchWithMatrix(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, rect, matrix,
                                   color);
    } else {
      Matrix4 final = EffectLocalTransform(kNumber, v, rect.right - rect.left, rect.bottom - rect.top);
      final.Multiply(final, matrix);
      final.Multiply(final, place);
      DrawEffectSmoothed(image, rect, final, color);
    }
  }
};

class CEffectSprite1 final : public CFadeZoomEffectSprite<1> {};
class CEffectSprite2 final : public CFadeZoomEffectSprite<2> {};
class CEffectSprite3 final : public CFadeZoomEffectSprite<3> {};
class CEffectSprite4 final : public CFadeZoomEffectSprite<4> {};
class CEffectSprite5 final : public CFadeZoomEffectSprite<5> {};
class CEffectSprite6 final : public CFadeZoomEffectSprite<6> {};
class CEffectSprite7 final : public CFadeZoomEffectSprite<7> {};
class CEffectSprite8 final : public CFadeZoomEffectSprite<8> {};
class CEffectSprite9 final : public CFadeZoomEffectSprite<9> {};
class CEffectSprite10 final : public CFadeZoomEffectSprite<10> {};
class CEffectSprite11 final : public CFadeZoomEffectSprite<11> {};
class CEffectSprite12 final : public CFadeZoomEffectSprite<12> {};
class CEffectSprite13 final : public CFadeZoomEffectSprite<13> {};
class CEffectSprite14 final : public CFadeZoomEffectSprite<14> {};
class CEffectSprite15 final : public CFadeZoomEffectSprite<15> {};
class CEffectSprite16 final : public CFadeZoomEffectSprite<16> {};
class CEffectSprite17 final : public CFadeZoomEffectSprite<17> {};
class CEffectSprite18 final : public CFadeZoomEffectSprite<18> {};
class CEffectSprite19 final : public CFadeZoomEffectSprite<19> {};
class CEffectSprite20 final : public CFadeZoomEffectSprite<20> {};
class CEffectSprite21 final : public CFadeZoomEffectSprite<21> {};
