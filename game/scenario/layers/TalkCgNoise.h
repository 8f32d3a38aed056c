// The noise layer (kind 3): a quarter-screen window of the noise picture, stretched to the whole
// screen, jumping to a new random place every fourth update. It draws nothing with effects off.
#pragma once

#include "engine/foundation/RandomMT.h"
#include "engine/graphics/Image.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgNoise : public CTalkCgLayer {
 public:
  static constexpr int kWindowWidth = 400;
  static constexpr int kWindowHeight = 300;

  void Update() override;
  void Draw() override;

  // The position is kept but not used; scale and rotation are ignored.
  void SetPosition(int x, int y) override { m_Position = POINT{x, y}; }
  void SetAlpha(int alpha) override { m_Alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha; }
  POINT GetPosition() override { return m_Position; }
  int GetAlpha() override { return m_Alpha; }
  SIZE GetSize() override { return SIZE{800, 600}; }
  bool DrawSmall() override;

  // sys\noise2_small.bmp, without colour key.
  bool Load();
  void Release() { m_Picture.Release(); }
  bool IsLoaded() { return m_Picture.IsCreated(); }

  POINT GetWindowOffset() const { return m_Offset; }
  CRandomMT& GetRandom() { return m_Random; }

 private:
  CImage m_Picture;
  POINT m_Position{0, 0};
  int32_t m_Alpha = 255;
  CRandomMT m_Random;
  int32_t m_Counter = 0;
  POINT m_Offset{0, 0};
};
