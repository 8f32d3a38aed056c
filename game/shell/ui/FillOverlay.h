// A see-through colour stretched over the whole screen from a small tile: the system screens' half
// black over the menu backdrop, the hint window's, the story's colour layer. A Direct3D picture
// keeps the fill's alpha in its texels; a CPU picture keeps none of it, so on the GDI screen the
// draw carries it.
#pragma once

#include "engine/graphics/Image.h"

// The half black the system screens lay over the menu backdrop.
inline constexpr D3DCOLOR kHalfBlack = 0x80000000u;

class CFillOverlay {
 public:
  // The tile in the fill colour, its alpha included; made again the same way after a device loss.
  bool Create(D3DCOLOR fill);
  bool IsCreated() { return m_Tile.IsCreated(); }
  // Over the 800x600 screen, in colour: its alpha scales the fill's, so the overlay dims rather
  // than blacks out on either renderer.
  void Draw(D3DCOLOR colour = 0xFFFFFFFFu);
  void Release() { m_Tile.Release(); }

 private:
  static constexpr int kTileSize = 16;

  CImage m_Tile;
  D3DCOLOR m_Fill = 0;
};
