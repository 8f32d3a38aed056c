/*
 * Redirects the scenes' drawing into textures for whichever screens the transition's kind needs,
 * then passes those textures to the transition as images. The calls run old bracket, new bracket,
 * then Draw; m_SavedTarget carries the original render target through the brackets until it is
 * given back. A kind that doesn't need a given capture leaves the target alone and still reports
 * success.
 */
#include "engine/effects/Transiter3DInner2.h"

#include "engine/effects/ScreenTransition.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImageRef.h"

// Called here because the base destructor could no longer dispatch a virtual call to this class's
// overrides, and the textures would already be gone.
CTransiter3DInner2::~CTransiter3DInner2() { _Shutdown(); }

const char* CTransiter3DInner2::_CreateFailureMessage() const {
  return "CTransiter3DInner2::Create() レンダリングテクスチャ作成失敗";
}

bool CTransiter3DInner2::_CreateCaptures(int32_t kind, int width, int height, D3DFORMAT format) {
  auto make = [&](CD3DTexture& texture) { return texture.Create(width, height, format, D3DPOOL_DEFAULT, true, false); };
  switch (kind) {
    case kTransitionOut:
      return make(m_OldTexture);
    case kTransitionIn:
      return make(m_NewTexture);
    case kTransitionCross:
      return make(m_OldTexture) && make(m_NewTexture);
    default:
      return true;
  }
}

void CTransiter3DInner2::_ReleaseCaptures() {
  // Comes before the releases because one of the textures may still be the device's render target.
  // Between the brackets of a cross capture both flags are false, so only IsSaved reveals it.
  if (m_CapturingOld || m_CapturingNew || m_SavedTarget.IsSaved()) m_SavedTarget.Restore();
  m_CapturingOld = false;
  m_CapturingNew = false;
  m_OldTexture.Release();
  m_NewTexture.Release();
  m_SavedTarget.Forget();
}

bool CTransiter3DInner2::BeginCaptureOld() {
  if (!IsActive()) return false;
  // Set before the switch is tried, so _ReleaseCaptures restores the target even if Save or
  // RenderInto fails.
  m_CapturingOld = true;
  int32_t kind = _Kind();
  if (kind != kTransitionOut && kind != kTransitionCross) return true;
  return m_SavedTarget.Save() && CRenderTargetSwitch::RenderInto(m_OldTexture);
}

bool CTransiter3DInner2::EndCaptureOld() {
  m_CapturingOld = false;
  if (!IsActive()) return false;
  // A cross transition keeps the old texture as the target until the new capture begins.
  if (_Kind() == kTransitionOut) return m_SavedTarget.Restore();
  return true;
}

bool CTransiter3DInner2::BeginCaptureNew() {
  if (!IsActive()) return false;
  m_CapturingNew = true;
  switch (_Kind()) {
    case kTransitionIn:
      // An in-transition saved nothing during the old bracket, so the save happens here.
      return m_SavedTarget.Save() && CRenderTargetSwitch::RenderInto(m_NewTexture);
    case kTransitionCross:
      // The target saved when the old capture began is still the one to go back to.
      return CRenderTargetSwitch::RenderInto(m_NewTexture);
    default:
      return true;
  }
}

bool CTransiter3DInner2::EndCaptureNew() {
  m_CapturingNew = false;
  if (!IsActive()) return false;
  int32_t kind = _Kind();
  if (kind == kTransitionIn || kind == kTransitionCross) return m_SavedTarget.Restore();
  return true;
}

bool CTransiter3DInner2::Draw(int32_t progress) {
  if (!IsActive()) return false;
  CD3DDevice* device = GetDevice();
  CD3DImageRef oldRef, newRef;
  oldRef.SetTarget(&m_OldTexture);
  newRef.SetTarget(&m_NewTexture);
  switch (_Kind()) {
    case kTransitionNone:
      return m_Transition->DrawPlain(device, progress);
    case kTransitionOut:
      return m_Transition->DrawOut(device, &oldRef, progress);
    case kTransitionIn:
      // The leaving scenes drew straight into the back buffer: nothing to put back.
      return m_Transition->DrawIn(device, &newRef, progress);
    case kTransitionCross:
      return m_Transition->DrawCross(device, &oldRef, &newRef, progress);
    default:
      return false;
  }
}
