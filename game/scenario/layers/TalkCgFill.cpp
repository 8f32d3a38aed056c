/*
 * Keeps one colour and the tile made from it, so that Restore can build the tile again without a
 * new SetColor.
 */
#include "game/scenario/layers/TalkCgFill.h"

bool CTalkCgFill::SetColor(int, int, D3DCOLOR colour) {
  m_Colour = colour;
  m_Active = true;
  m_Tile.Create(m_Colour);
  return true;
}

void CTalkCgFill::Draw() {
  if (!m_Active) return;
  m_Tile.Draw();
}

void CTalkCgFill::Restore() {
  if (m_Active) m_Tile.Create(m_Colour);
}

bool CTalkCgFill::DrawSmall() {
  Draw();
  return true;
}

void CTalkCgFill::Release() {
  m_Active = false;
  m_Tile.Release();
}
