/*
 * Prepares a locked source and result surface for a caller's pixel loop, then shows the result.
 * Begin must succeed before the loop and Draw follows it, once per Begin, because Draw ends both
 * locks and releases the source.
 */
#include "engine/effects/TransitionCpuFrame.h"

#include "engine/graphics/D3DImage.h"
#include "engine/graphics/D3DTiledImage.h"

bool CTransitionCpuFrame::Begin(CD3DImage* picture, int width, int height, const D3DCOLOR* clear) {
  if (picture == nullptr || width <= 0 || height <= 0) return false;
  m_Width = width;
  m_Height = height;
  const auto w = static_cast<UINT>(width), h = static_cast<UINT>(height);
  if (!m_Source.Create(w, h, picture->GetFormat()) ||
      !CopyTiledImageToSurface(&m_Source, picture, 0, 0, 0, 0, width, height))
    return false;
  if (!m_Result.Create(w, h, D3DFMT_A8R8G8B8)) return false;
  if (clear != nullptr && !m_Result.Fill(*clear)) return false;
  if (!m_Source.Lock()) return false;
  // The source is already locked here, so a failure must undo that to leave nothing locked.
  if (!m_Result.Lock()) {
    m_Source.Unlock();
    return false;
  }
  return true;
}

bool CTransitionCpuFrame::Draw(D3DPOOL pool) {
  m_Source.Unlock();
  m_Result.Unlock();
  m_Source.Release();
  CD3DTiledImage shown;
  if (!shown.Create(m_Width, m_Height, m_Result.GetFormat(), pool, false, false) ||
      !shown.CopyFromSurface(&m_Result, 0, 0, 0, 0, m_Width, m_Height))
    return false;
  return shown.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
}
