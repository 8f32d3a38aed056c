// The talk scene's picture layers: what every kind answers (placement, opacity, size, the small
// drawing behind save thumbnails), and what the kinds that show and hide through effects and run
// key-frame texts add. Positions and centres are pixels of the 800x600 screen, angles 512 steps a
// turn, alpha 0..255. Getters a kind does not keep leave their outputs untouched.
#pragma once

#include <string>

#include "engine/foundation/SceneObject.h"
#include "platform/kernel/Types.h"

// The defaults serve a kind without placement: settings are ignored, the getters answer the
// origin, alpha 0 and no size, and leave the scale and rotation outputs untouched.
class CTalkCgLayer : public CSceneObject {
 public:
  virtual void SetPosition(int /*x*/, int /*y*/) {}
  // Factors (1.0 natural size), then the scaling centre.
  virtual void SetScale(float /*scaleX*/, float /*scaleY*/, int /*centreX*/, int /*centreY*/) {}
  virtual void SetRotation(int /*angle*/, int /*centreX*/, int /*centreY*/) {}
  virtual void SetAlpha(int /*alpha*/) {}
  virtual POINT GetPosition() { return POINT{0, 0}; }
  virtual void GetScale(float* /*scaleX*/, float* /*scaleY*/, POINT* /*centre*/) {}
  virtual void GetRotation(int* /*angle*/, POINT* /*centre*/) {}
  virtual int GetAlpha() { return 0; }
  virtual SIZE GetSize() { return SIZE{0, 0}; }
  // Draws from the reduced picture under obj\small\ where the kind has one.
  virtual bool DrawSmall() = 0;
  // True only when a draw now certainly paints every pixel of the 800x600 screen opaquely, so
  // the layers under it need not be drawn.
  virtual bool CoversScreen() { return false; }
};

// What a key-frame text leaves a layer holding once it has played.
struct TalkCgKeyResult {
  POINT position{0, 0};
  int alpha = 255;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  POINT scaleCentre{0, 0};
  int angle = 0;
  POINT rotationCentre{0, 0};
};

// The defaults serve a kind without effects or keys: showing and hiding do nothing, there is no
// key list, and ParseKeyText leaves its outputs untouched.
class CTalkCgEffectLayer : public CTalkCgLayer {
 public:
  virtual void Release() = 0;
  virtual bool IsLoaded() = 0;
  // Show and hide go through numbered effect sprites (0: at once) lasting the given frames.
  virtual void SetShowEffect(int /*effect*/, int /*frames*/) {}
  virtual void SetHideEffect(int /*effect*/, int /*frames*/) {}
  virtual void Show() {}
  virtual void ShowNow() {}
  virtual void Hide() {}
  virtual void HideNow() {}
  // Key-frame texts: ParseKeyText replaces the list without starting it and gives the values
  // the layer holds once it has run (outputs untouched by a kind without keys).
  virtual void ClearKeys() {}
  virtual void ParseKeyText(const std::string& /*text*/, POINT* /*position*/, int* /*alpha*/, float* /*scaleX*/,
                            float* /*scaleY*/, POINT* /*scaleCentre*/, int* /*angle*/, POINT* /*rotationCentre*/) {}
  virtual void SetKeyText(const std::string& /*text*/) {}
  virtual void StartKeys(bool /*loop*/) {}
  // A one-shot list runs to its end at once; a looping one stops where it is.
  virtual void StopKeys() {}
  virtual bool IsKeyPlaying() { return false; }

  // ParseKeyText's outputs gathered.
  TalkCgKeyResult ParseKeys(const std::string& text) {
    TalkCgKeyResult r;
    ParseKeyText(text, &r.position, &r.alpha, &r.scaleX, &r.scaleY, &r.scaleCentre, &r.angle, &r.rotationCentre);
    return r;
  }
};

// The picture layer kinds, as the layer factory numbers them.
enum TalkCgKind : int {
  kTalkCgImage = 0,
  kTalkCgAnime = 1,
  kTalkCgFill = 2,
  kTalkCgNoise = 3,
  kTalkCgBackdrop = 4,
};
