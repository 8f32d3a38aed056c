// The picture layer (kind 0): one picture placed, scaled, turned and faded, shown and hidden
// through numbered effect sprites, and moved by a key-frame text. A new layer is hidden until a
// show operation. Also the frame of a strip animation.
#pragma once

#include <string>

#include "engine/effects/EffectSprite.h"
#include "engine/foundation/Matrix.h"
#include "engine/graphics/Image.h"
#include "game/scenario/layers/TalkCgKeyList.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgImage : public CTalkCgEffectLayer {
 public:
  enum ShowState : int32_t { kHidden = 0, kAppearing = 1, kShown = 2, kDisappearing = 3 };

  CTalkCgImage();
  ~CTalkCgImage() override;
  CTalkCgImage(const CTalkCgImage&) = delete;
  CTalkCgImage& operator=(const CTalkCgImage&) = delete;

  void Update() override;
  void Draw() override;

  void SetPosition(int x, int y) override;
  void SetScale(float scaleX, float scaleY, int centreX, int centreY) override;
  void SetRotation(int angle, int centreX, int centreY) override;
  // Clamped to 0..255.
  void SetAlpha(int alpha) override;
  POINT GetPosition() override { return m_Position; }
  void GetScale(float* scaleX, float* scaleY, POINT* centre) override;
  void GetRotation(int* angle, POINT* centre) override;
  int GetAlpha() override { return m_Alpha; }
  SIZE GetSize() override;
  bool DrawSmall() override;
  bool CoversScreen() override;

  void Release() override;
  bool IsLoaded() override;
  void SetShowEffect(int effect, int frames) override;
  void SetHideEffect(int effect, int frames) override;
  void Show() override;
  void ShowNow() override;
  void Hide() override;
  void HideNow() override;
  void ClearKeys() override;
  void ParseKeyText(const std::string& text, POINT* position, int* alpha, float* scaleX, float* scaleY,
                    POINT* scaleCentre, int* angle, POINT* rotationCentre) override;
  void SetKeyText(const std::string& text) override;
  void StartKeys(bool loop) override;
  void StopKeys() override;
  bool IsKeyPlaying() override { return m_Keys.IsPlaying(); }

  // An empty picture of the size (placement reset, no file name).
  bool CreateBlank(int width, int height);
  // The file without colour key; placement reset; show state and keys untouched. A file that
  // does not load leaves the layer empty, with one log line.
  bool Load(const std::string& file);
  // As Load, with the file's picture already read (taken over; the given one is left empty).
  void TakePicture(const std::string& file, CImage& picture);
  // The small drawing stretched to the whole screen, whatever the layer's size.
  bool DrawSmallFullScreen();

  // The class named in key-text log lines; null keeps them quiet (the frames of a strip after
  // the first, which read the same text).
  void SetKeyLogName(const char* name) { m_KeyLogName = name; }

  // Picture point to screen: the turn about its centre, the scaling about its centre, the move.
  Matrix4 GetTransform() const;
  int GetShowState() const { return m_ShowState; }
  const std::string& GetFileName() const { return m_FileName; }
  CImage& GetPicture() { return m_Picture; }
  const CTalkCgKeyList& GetKeyList() const { return m_Keys; }
  CEffectSprite* GetShowSprite() const { return m_ShowSprite; }
  CEffectSprite* GetHideSprite() const { return m_HideSprite; }

 private:
  void _ResetPlacement();
  // The sprites keep the picture's rectangle from when they were bound to it.
  void _BindSprites();
  void _ReplaceSprite(CEffectSprite** sprite, int effect, int frames);
  bool _DrawSmall(bool fullScreen, const char* owner);

  CImage m_Picture;
  CEffectSprite* m_ShowSprite = nullptr;
  CEffectSprite* m_HideSprite = nullptr;
  CEffectSpriteFactory m_SpriteFactory;
  int32_t m_ShowState = kHidden;
  std::string m_FileName;
  POINT m_Position{0, 0};
  float m_ScaleX = 1.0f;
  float m_ScaleY = 1.0f;
  POINT m_ScaleCentre{0, 0};
  int32_t m_Angle = 0;
  POINT m_RotationCentre{0, 0};
  int32_t m_Alpha = 255;
  CTalkCgKeyList m_Keys;
  const char* m_KeyLogName = "CTalkCgImage";
};

// Sets the texture filter of stage 0 on the thread's screen (1 point, 3 anisotropic).
void SetTalkCgFilter(unsigned long filter);
