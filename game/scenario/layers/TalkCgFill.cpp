#include "game/scenario/layers/TalkCgFill.h"

#include "game/shell/ui/FillOverlay.h"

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

// A half black dims the stage on both renderers rather than blacking it out on the GDI screen.
void CTalkCgFill::Draw() {
  if (!m_Active) return;
  m_Tile.DrawStretch(RECT{0, 0, 800, 600}, RECT{0, 0, kTileSize, kTileSize},
                     FillDrawColour(m_Tile, m_Colour, 0xFFFFFFFFu));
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
