/*
 * Carries a sprite through hiding, appearing, showing and disappearing, and passes each update and
 * draw to the hook for its current state. Appear and Disappear first snap the sprite to the
 * opposite end and then start the effect; Update steps it until the step hook reports completion,
 * then settles it through ShowNow or HideNow, the same calls that cut an effect short. The base
 * hooks do nothing or finish at once, except DrawShown, which places and draws the picture.
 */
#include "engine/effects/EffectSprite.h"

#include "engine/effects/FadeZoomEffects.h"
#include "engine/effects/HopSlideEffects.h"
#include "engine/effects/SpinZoomEffects.h"
#include "engine/graphics/Image.h"

void CEffectSprite::Start() {}

void CEffectSprite::Update() {
  switch (m_State) {
    case kHidden:
      UpdateHidden();
      break;
    case kAppearing:
      // ShowNow runs while the state is still kAppearing, so a completed effect gets EndAppear and
      // then OnShown, just like an interrupted one.
      if (StepAppear()) ShowNow();
      break;
    case kShown:
      UpdateShown();
      break;
    case kDisappearing:
      if (StepDisappear()) HideNow();
      break;
    default:
      break;
  }
}

void CEffectSprite::Draw() {
  Matrix4 identity;
  DrawWithMatrix(MatrixIdentity(identity));
}

void CEffectSprite::Restore() {}

CEffectSprite::~CEffectSprite() {
  // Virtual calls here reach only this class's hooks, which do nothing.
  if (IsAnimating() || IsVisible()) m_State = kHidden;
}

void CEffectSprite::SetImage(IImage* image) {
  m_Image = image;
  // Removing the picture keeps the old rectangle. A new picture replaces it, so a part of the
  // picture has to be chosen with SetRect afterwards.
  if (image == nullptr) return;
  const auto [width, height] = image->GetSize();
  SetRect(0, 0, width, height);
}

IImage* CEffectSprite::GetImage() { return m_Image; }

void CEffectSprite::Appear() {
  // Restarting halfway through an effect thus ends the old one and runs OnHidden before
  // BeginAppear, which finds the state still kHidden.
  HideNow();
  BeginAppear();
  m_State = kAppearing;
}

void CEffectSprite::Disappear() {
  // A hidden sprite is shown first, OnShown included, so the effect starts from the fully shown
  // state.
  ShowNow();
  BeginDisappear();
  m_State = kDisappearing;
}

void CEffectSprite::ShowNow() {
  // Already settled, so OnShown does not run a second time.
  if (!IsAnimating() && IsVisible()) return;
  if (IsAppearing()) EndAppear();
  if (IsDisappearing()) EndDisappear();
  OnShown();
  // Set last because the lines above choose the end hook by the old state. The hooks therefore
  // still see that state, and calling ShowNow or HideNow from one would enter the same change
  // again.
  m_State = kShown;
}

void CEffectSprite::HideNow() {
  if (!IsAnimating() && !IsVisible()) return;
  if (IsAppearing()) EndAppear();
  if (IsDisappearing()) EndDisappear();
  OnHidden();
  m_State = kHidden;
}

void CEffectSprite::SetPosition(int x, int y) {
  m_X = x;
  m_Y = y;
}

// The value ends up in the top byte of the draw colour, where an unclamped 256 would be shifted
// out and come out as fully transparent.
void CEffectSprite::SetAlpha(int alpha) { m_Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }

void CEffectSprite::SetRect(int left, int top, int right, int bottom) {
  m_Left = left;
  m_Top = top;
  m_Right = right;
  m_Bottom = bottom;
}

void CEffectSprite::SetDuration(int frames) { m_Duration = frames; }

// Also true during both effects, so a sprite counts as visible until HideNow has finished.
bool CEffectSprite::IsVisible() { return m_State != kHidden; }
bool CEffectSprite::IsAnimating() { return IsAppearing() || IsDisappearing(); }
bool CEffectSprite::IsAppearing() { return m_State == kAppearing; }
bool CEffectSprite::IsDisappearing() { return m_State == kDisappearing; }
POINT CEffectSprite::GetPosition() { return POINT{m_X, m_Y}; }
int CEffectSprite::GetAlpha() { return m_Alpha; }
RECT CEffectSprite::GetRect() { return RECT{m_Left, m_Top, m_Right, m_Bottom}; }
int CEffectSprite::GetDuration() { return m_Duration; }

void CEffectSprite::BeginAppear() {}
void CEffectSprite::EndAppear() {}
void CEffectSprite::BeginDisappear() {}
void CEffectSprite::EndDisappear() {}
void CEffectSprite::OnShown() {}
void CEffectSprite::OnHidden() {}
// Complete on the first step, so an effect that does not override this lasts a single update.
bool CEffectSprite::StepAppear() { return true; }
void CEffectSprite::DrawAppearing(Matrix4) {}
bool CEffectSprite::StepDisappear() { return true; }
void CEffectSprite::DrawDisappearing(Matrix4) {}
void CEffectSprite::UpdateShown() {}

void CEffectSprite::DrawShown(Matrix4 matrix) {
  IImage* image = GetImage();
  if (image == nullptr) return;
  const RECT rect = GetRect();
  const POINT position = GetPosition();
  Matrix4 place;
  MatrixTranslation(place, static_cast<float>(position.x), static_cast<float>(position.y), 0.0f);
  // The position goes in last so that the caller's scaling leaves it alone. A rectangle of 10, 20,
  // 110, 70 at position 300, 200 is drawn as 0, 0, 100, 50 and then moved; doubled by the matrix,
  // it covers 300, 200 to 500, 300.
  matrix.Multiply(matrix, place);
  image->DrawStretchWithMatrix(RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}, rect, matrix,
                               EffectSpriteColor(GetAlpha()));
}

void CEffectSprite::UpdateHidden() {}
void CEffectSprite::DrawHidden(Matrix4) {}

void CEffectSprite::DrawWithMatrix(Matrix4 matrix) {
  switch (m_State) {
    case kHidden:
      DrawHidden(matrix);
      break;
    case kAppearing:
      DrawAppearing(matrix);
      break;
    case kShown:
      DrawShown(matrix);
      break;
    case kDisappearing:
      DrawDisappearing(matrix);
      break;
    default:
      break;
  }
}

// The base hook draws nothing, which would leave the picture missing from a frame drawn between
// Appear and the next Update.
void CPlainEffectSprite::DrawAppearing(Matrix4 matrix) { DrawShown(matrix); }

// A new effect needs its own case here, or its number quietly yields the plain sprite.
CEffectSprite* CEffectSpriteFactory::Create(int number) {
  switch (number) {
    case 1: return new CEffectSprite1;
    case 2: return new CEffectSprite2;
    case 3: return new CEffectSprite3;
    case 4: return new CEffectSprite4;
    case 5: return new CEffectSprite5;
    case 6: return new CEffectSprite6;
    case 7: return new CEffectSprite7;
    case 8: return new CEffectSprite8;
    case 9: return new CEffectSprite9;
    case 10: return new CEffectSprite10;
    case 11: return new CEffectSprite11;
    case 12: return new CEffectSprite12;
    case 13: return new CEffectSprite13;
    case 14: return new CEffectSprite14;
    case 15: return new CEffectSprite15;
    case 16: return new CEffectSprite16;
    case 17: return new CEffectSprite17;
    case 18: return new CEffectSprite18;
    case 19: return new CEffectSprite19;
    case 20: return new CEffectSprite20;
    case 21: return new CEffectSprite21;
    case 22: return new CEffectSprite22;
    case 23: return new CEffectSprite23;
    case 24: return new CEffectSprite24;
    case 25: return new CEffectSprite25;
    case 26: return new CEffectSprite26;
    case 27: return new CEffectSprite27;
    case 28: return new CEffectSprite28;
    case 29: return new CEffectSprite29;
    case 30: return new CEffectSprite30;
    case 31: return new CEffectSprite31;
    case 32: return new CEffectSprite32;
    case 33: return new CEffectSprite33;
    case 34: return new CEffectSprite34;
    case 35: return new CEffectSprite35;
    case 36: return new CEffectSprite36;
    case 37: return new CEffectSprite37;
    default: return new CPlainEffectSprite;
  }
}

// The virtual destructor lets this delete any effect through the base pointer; null is harmless.
void CEffectSpriteFactory::Destroy(CEffectSprite* sprite) { delete sprite; }
