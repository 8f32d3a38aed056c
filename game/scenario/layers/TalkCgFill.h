// The colour fill layer (kind 2): the whole screen in one ARGB colour, its alpha included,
// stretched from a 16x16 tile. Placement, effects and keys do not apply to it.
#pragma once

#include "engine/graphics/Image.h"
#include "game/scenario/layers/TalkCgLayer.h"
#include "game/shell/ui/FillOverlay.h"

class CTalkCgFill : public CTalkCgEffectLayer {
 public:
  void Draw() override;
  void Restore() override;

  bool DrawSmall() override;

  void Release() override;
  bool IsLoaded() override { return m_Active; }

  // The fill always covers the screen: width and height are not used.
  bool SetColor(int width, int height, D3DCOLOR colour);
  D3DCOLOR GetColor() const { return m_Colour; }

 private:
  D3DCOLOR m_Colour = 0;
  bool m_Active = false;
  CFillOverlay m_Tile;
};
