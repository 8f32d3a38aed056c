/*
 * Stretches one small filled tile over the screen, and for a CPU picture works the fill's alpha
 * into the draw colour.
 */
#include "game/shell/ui/FillOverlay.h"

bool CFillOverlay::Create(D3DCOLOR fill) {
  m_Fill = fill;
  return m_Tile.Create(kTileSize, kTileSize, false) && m_Tile.Fill(fill);
}

void CFillOverlay::Draw(D3DCOLOR colour) {
  if (!m_Tile.IsCreated()) return;
  // Fill alpha 128 with draw alpha 128 gives 128 * 128 / 255 = 64.
  if (m_Tile.AsSoftware() != nullptr) colour = ((m_Fill >> 24) * (colour >> 24) / 255) << 24 | (colour & 0xFFFFFFu);
  m_Tile.DrawStretch(RECT{0, 0, 800, 600}, RECT{0, 0, kTileSize, kTileSize}, colour);
}
