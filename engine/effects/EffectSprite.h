// One rectangle of a picture drawn at a position with an opacity, shown and hidden through a
// timed effect. The base runs the four-state machine; what an effect looks like is left to the
// hooks a numbered effect overrides. Holders call Appear / Disappear / ShowNow / HideNow, then
// Update and Draw once per frame.
#pragma once

#include "engine/foundation/Matrix.h"
#include "engine/foundation/SceneObject.h"
#include "platform/d3d8/d3d8.h"
#include "platform/kernel/Types.h"

class IImage;

class CEffectSprite : public CSceneObject {
 public:
  enum State : int32_t { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  CEffectSprite() = default;
  CEffectSprite(const CEffectSprite&) = delete;
  CEffectSprite& operator=(const CEffectSprite&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  // Hides without running a derived class's hooks: by now they are gone.
  ~CEffectSprite() override;

  // The picture is not owned. A non-null one makes its whole area the rectangle.
  virtual void SetImage(IImage* image);
  virtual IImage* GetImage();
  virtual void Appear();
  virtual void Disappear();
  virtual void ShowNow();
  virtual void HideNow();
  virtual void SetPosition(int x, int y);
  // Clamped to 0..255.
  virtual void SetAlpha(int alpha);
  virtual void SetRect(int left, int top, int right, int bottom);
  // In updates; read when an effect starts.
  virtual void SetDuration(int frames);
  virtual bool IsVisible();
  virtual bool IsAnimating();
  virtual bool IsAppearing();
  virtual bool IsDisappearing();
  virtual POINT GetPosition();
  virtual int GetAlpha();
  virtual RECT GetRect();
  virtual int GetDuration();

 protected:
  virtual void BeginAppear();
  // An appear effect ended or was cut short.
  virtual void EndAppear();
  virtual void BeginDisappear();
  virtual void EndDisappear();
  virtual void OnShown();
  virtual void OnHidden();
  // One frame of the effect; true when it is complete.
  virtual bool StepAppear();
  virtual void DrawAppearing(Matrix4 matrix);
  virtual bool StepDisappear();
  virtual void DrawDisappearing(Matrix4 matrix);
  virtual void UpdateShown();
  // The caller's matrix acts in the sprite's own frame (origin at the drawn rectangle's top-left
  // corner); the position is applied after it.
  virtual void DrawShown(Matrix4 matrix);
  virtual void UpdateHidden();
  virtual void DrawHidden(Matrix4 matrix);

 public:
  // Draws according to the state.
  virtual void DrawWithMatrix(Matrix4 matrix);

 private:
  IImage* m_Image = nullptr;
  int32_t m_State = kHidden;
  int32_t m_X = 0;
  int32_t m_Y = 0;
  int32_t m_Alpha = 255;
  int32_t m_Left = 0;
  int32_t m_Top = 0;
  int32_t m_Right = 0;
  int32_t m_Bottom = 0;
  int32_t m_Duration = 0;
};

// A sprite without an effect: it shows or hides at the first update after Appear or Disappear,
// drawn as shown meanwhile while appearing and not at all while disappearing.
class CPlainEffectSprite : public CEffectSprite {
 protected:
  void DrawAppearing(Matrix4 matrix) override;
};

class IEffectSpriteFactory {
 public:
  // A new hidden sprite for an effect number; the caller gives it back through Destroy.
  virtual CEffectSprite* Create(int number) = 0;
  virtual void Destroy(CEffectSprite* sprite) = 0;
  virtual ~IEffectSpriteFactory() = default;
};

// 1 to 37 are the numbered effects; any other number gives a plain sprite.
class CEffectSpriteFactory : public IEffectSpriteFactory {
 public:
  CEffectSprite* Create(int number) override;
  void Destroy(CEffectSprite* sprite) override;
};

// The white colour of a draw with the given opacity.
inline D3DCOLOR EffectSpriteColor(int alpha) { return (static_cast<DWORD>(alpha) << 24) | 0x00FFFFFFu; }
