// The colour fill layer (kind 2): the whole screen in one ARGB colour, its alpha included,
// stretched from a 16x16 tile. Placement, effects and keys do not apply to it.
#pragma once

#include "engine/graphics/Image.h"
#include "game/scenario/layers/TalkCgLayer.h"

class CTalkCgFill : public CTalkCgEffectLayer {
 public:
  static constexpr int kTileSize = 16;

  void Draw() override;
  void Restore() override;

  void SetPosition(int, int) override {}
  void SetScale(float, float, int, int) override {}
  void SetRotation(int, int, int) override {}
  void SetAlpha(int) override {}
  POINT GetPosition() override { return POINT{0, 0}; }
  void GetScale(float*, float*, POINT*) override {}
  void GetRotation(int*, POINT*) override {}
  int GetAlpha() override { return 0; }
  SIZE GetSize() override { return SIZE{0, 0}; }
  bool DrawSmall() override;

  void Release() override;
  bool IsLoaded() override { return m_Active; }
  void SetShowEffect(int, int) override {}
  void SetHideEffect(int, int) override {}
  void Show() override {}
  void ShowNow() override {}
  void Hide() override {}
  void HideNow() override {}
  void ClearKeys() override {}
  void ParseKeyText(const std::string&, POINT*, int*, float*, float*, POINT*, int*, POINT*) override {}
  void SetKeyText(const std::string&) override {}
  void StartKeys(bool) override {}
  void StopKeys() override {}
  bool IsKeyPlaying() override { return false; }

  // The fill always covers the screen: width and height are not used.
  bool SetColor(int width, int height, D3DCOLOR colour);
  D3DCOLOR GetColor() const { return m_Colour; }

 private:
  void _MakeTile();

  D3DCOLOR m_Colour = 0;
  bool m_Active = false;
  CImage m_Tile;
};
