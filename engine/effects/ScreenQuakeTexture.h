// The quake for devices with 1024 x 1024 textures: the node draws straight into a render-target
// texture of the back buffer's size, which is then drawn shifted onto the real target. The
// texture is not restorable, so the quake makes it again itself after a device reset.
#pragma once

#include "engine/effects/RenderTargetSwitch.h"
#include "engine/effects/ScreenQuakeEngine.h"
#include "engine/graphics/D3DImageRef.h"
#include "engine/graphics/D3DTexture.h"

class CScreenQuakeTexture : public CScreenQuakeEngine, public ID3DDeviceResource {
 public:
  CScreenQuakeTexture();
  ~CScreenQuakeTexture() override;

  // False when not shaking, or when the target cannot be switched.
  bool BeginCapture() override;
  // False when no capture was begun.
  bool EndCapture() override;
  bool Draw() override;

  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override;

  CD3DTexture& GetTexture() { return m_Texture; }
  bool IsCapturing() const { return m_Capturing; }

 protected:
  bool _CreateCapture() override;
  void _ReleaseCapture() override;

 private:
  void _ReleaseResources();

  CD3DTexture m_Texture;
  CD3DImageRef m_Image;
  CRenderTargetSwitch m_SavedTarget;
  bool m_Capturing = false;
  bool m_WasRunning = false;
};
