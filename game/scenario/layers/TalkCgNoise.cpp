/*
 * Update picks the corner of a window in the noise picture and Draw stretches that window over the
 * screen, so the noise moves only when Update runs, however often it is drawn.
 */
#include "game/scenario/layers/TalkCgNoise.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Matrix.h"
#include "game/scenario/layers/TalkCgGame.h"

void CTalkCgNoise::Update() {
  m_Counter = (m_Counter + 1) % 4;
  if (m_Counter != 0) return;
  const auto [width, height] = m_Picture.GetSize();
  // Offsets below half the size keep the window inside: in an 800 x 600 picture x is at most 399,
  // and 399 + 400 = 799.
  const LONG x = static_cast<LONG>(m_Random.NextBelow(static_cast<uint32_t>(width / 2)));
  const LONG y = static_cast<LONG>(m_Random.NextBelow(static_cast<uint32_t>(height / 2)));
  m_Offset = POINT{x, y};
}

void CTalkCgNoise::Draw() {
  const CTalkCgGame* game = CTalkCgGame::Current();
  // With no current game there is no switch to ask, and the noise is drawn.
  if (game != nullptr && !game->AreEffectsOn()) return;
  Matrix4 twice;
  MatrixScaling(twice, 2.0f, 2.0f, 1.0f);
  const RECT window{m_Offset.x, m_Offset.y, m_Offset.x + kWindowWidth, m_Offset.y + kWindowHeight};
  m_Picture.DrawStretchWithMatrix(RECT{0, 0, kWindowWidth, kWindowHeight}, window, twice,
                                  (static_cast<D3DCOLOR>(m_Alpha) << 24) | 0x00FFFFFFu);
}

bool CTalkCgNoise::DrawSmall() {
  Draw();
  return true;
}

bool CTalkCgNoise::Load() {
  if (m_Picture.LoadFile("sys\\noise2_small.bmp", false, false)) return true;
  DebugPrintf("CTalkCgNoise::Load() 画像を読み込めない[sys\\noise2_small.bmp]");
  return false;
}
