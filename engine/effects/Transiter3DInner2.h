// The transition engine for devices with 1024 x 1024 textures: the scenes of a captured screen
// render straight into a render-target texture of the back buffer's size, so nothing is copied.
#pragma once

#include "engine/effects/RenderTargetSwitch.h"
#include "engine/effects/Transiter3D.h"
#include "engine/graphics/D3DTexture.h"

class CTransiter3DInner2 : public CTransiter3DEngine {
 public:
  CTransiter3DInner2() = default;
  ~CTransiter3DInner2() override;

  bool BeginCaptureOld() override;
  bool EndCaptureOld() override;
  bool BeginCaptureNew() override;
  bool EndCaptureNew() override;
  bool Draw(int32_t progress) override;

  CD3DTexture& GetOldTexture() { return m_OldTexture; }
  CD3DTexture& GetNewTexture() { return m_NewTexture; }

 protected:
  bool _CreateCaptures(int32_t kind, int width, int height, D3DFORMAT format) override;
  // A capture under way (a bracket open, or a cross capture between its brackets) gives the
  // render target back first.
  void _ReleaseCaptures() override;
  const char* _CreateFailureMessage() const override;

 private:
  CD3DTexture m_OldTexture;
  CD3DTexture m_NewTexture;
  CRenderTargetSwitch m_SavedTarget;
  bool m_CapturingOld = false;
  bool m_CapturingNew = false;
};
