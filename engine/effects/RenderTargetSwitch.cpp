/*
 * Keeps the device's target and viewport while drawing is sent into a texture. Save comes first,
 * then RenderInto, then Restore. The device is looked up anew in each call, and without one they
 * return false.
 */
#include "engine/effects/RenderTargetSwitch.h"

#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DResource.h"
#include "engine/graphics/D3DTexture.h"

bool CRenderTargetSwitch::Save() {
  m_Target.Release();
  CD3DDevice* device = CD3DResource::GetDevice();
  if (device == nullptr || !m_Target.Attach(device->GetRenderTargetSurface())) return false;
  m_Viewport = device->GetViewport();
  return true;
}

bool CRenderTargetSwitch::RenderInto(CD3DTexture& texture) {
  CD3DDevice* device = CD3DResource::GetDevice();
  // The target goes first because a viewport has to fit the target in use. If only the viewport
  // fails, the target is already switched and Restore is still needed.
  return device != nullptr && device->SetRenderTargetTexture(&texture) && SetViewportOver(texture);
}

bool CRenderTargetSwitch::SetViewportOver(CD3DTexture& texture) {
  CD3DDevice* device = CD3DResource::GetDevice();
  if (device == nullptr) return false;
  auto [width, height] = texture.GetSize();
  CD3DViewport viewport;
  viewport.SetSize(static_cast<DWORD>(width), static_cast<DWORD>(height));
  return device->SetViewport(&viewport);
}

bool CRenderTargetSwitch::Restore() {
  CD3DDevice* device = CD3DResource::GetDevice();
  bool restored = false;
  if (device != nullptr) {
    if (m_Target.IsCreated())
      restored = device->SetRenderTarget(&m_Target) && device->SetViewport(&m_Viewport);
    else
      restored = device->DefaultRenderTarget() && device->DefaultViewport();
  }
  m_Target.Release();
  return restored;
}
