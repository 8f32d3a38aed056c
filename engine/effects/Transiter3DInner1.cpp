/*
 * Captures a screen by copying the back buffer into a tiled image once the scene has been drawn
 * there, with one image for the leaving screen and one for the entering. _CreateCaptures makes the
 * images that the transition's kind needs, the EndCapture calls fill them, and Draw passes them to
 * the drawing method of that kind. These methods each test the kind separately, so a new kind must
 * be handled in all of them.
 */
#include "engine/effects/Transiter3DInner1.h"

#include "engine/effects/ScreenTransition.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DSurface.h"

CTransiter3DInner1::~CTransiter3DInner1() { _Shutdown(); }

const char* CTransiter3DInner1::_CreateFailureMessage() const {
  return "CTransiter3DInner1::Create() レンダリングテクスチャ作成失敗";
}

bool CTransiter3DInner1::_CreateCaptures(int32_t kind, int width, int height, D3DFORMAT format) {
  auto make = [&](CD3DTiledImage& image) {
    return image.Create(width, height, format, D3DPOOL_DEFAULT, false, false);
  };
  switch (kind) {
    case kTransitionOut:
      return make(m_OldImage);
    case kTransitionIn:
    case kTransitionCross:
      // If the second image fails, the first stays made until the shared Create calls Release,
      // which frees both.
      return make(m_OldImage) && make(m_NewImage);
    default:
      return true;
  }
}

void CTransiter3DInner1::_ReleaseCaptures() {
  m_OldImage.Release();
  m_NewImage.Release();
}

bool CTransiter3DInner1::_CopyBackBuffer(CD3DTiledImage& image) {
  CD3DDevice* device = GetDevice();
  CD3DSurface back;
  if (device == nullptr || !back.Attach(device->GetBackBuffer())) return false;
  auto [width, height] = back.GetSize();
  // The images got the back buffer's size in Create, so a copy from corner to corner fits while
  // that size holds.
  return image.CopyFromSurface(&back, 0, 0, 0, 0, width, height);
}

bool CTransiter3DInner1::EndCaptureOld() {
  if (!IsActive()) return false;
  int32_t kind = _Kind();
  if (kind != kTransitionOut && kind != kTransitionIn && kind != kTransitionCross) return true;
  return _CopyBackBuffer(m_OldImage);
}

bool CTransiter3DInner1::EndCaptureNew() {
  if (!IsActive()) return false;
  int32_t kind = _Kind();
  // DrawOut takes no entering picture, so an out transition succeeds here without copying.
  if (kind != kTransitionIn && kind != kTransitionCross) return true;
  return _CopyBackBuffer(m_NewImage);
}

bool CTransiter3DInner1::Draw(int32_t progress) {
  if (!IsActive()) return false;
  CD3DDevice* device = GetDevice();
  switch (_Kind()) {
    case kTransitionNone:
      return m_Transition->DrawPlain(device, progress);
    case kTransitionOut:
      return m_Transition->DrawOut(device, &m_OldImage, progress);
    case kTransitionIn:
      // The back buffer holds the entering scenes: the leaving screen goes back first.
      m_OldImage.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
      return m_Transition->DrawIn(device, &m_NewImage, progress);
    case kTransitionCross:
      return m_Transition->DrawCross(device, &m_OldImage, &m_NewImage, progress);
    default:
      return false;
  }
}
