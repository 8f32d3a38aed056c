#include "game/scenario/layers/TalkCgFill.h"

void CTalkCgFill::_MakeTile() {
  m_Tile.Create(kTileSize, kTileSize, false);
  m_Tile.Fill(m_Colour);
}

bool CTalkCgFill::SetColor(int, int, D3DCOLOR colour) {
  m_Colour = colour;
  m_Active = true;
  _MakeTile();
  return true;
}

// A CPU picture keeps no alpha of its fill, so there the draw carries the colour's alpha: a half
// black dims the stage on both renderers rather than blacking it out on the GDI screen.
void CTalkCgFill::Draw() {
  if (!m_Active) return;
  const D3DCOLOR colour = m_Tile.AsSoftware() != nullptr ? (m_Colour & 0xFF000000u) | 0xFFFFFFu : 0xFFFFFFFFu;
  m_Tile.DrawStretch(RECT{0, 0, 800, 600}, RECT{0, 0, kTileSize, kTileSize}, colour);
}

void CTalkCgFill::Restore() {
  if (m_Active) _MakeTile();
}

bool CTalkCgFill::DrawSmall() {
  Draw();
  return true;
}

void CTalkCgFill::Release() {
  m_Active = false;
  m_Tile.Release();
}
