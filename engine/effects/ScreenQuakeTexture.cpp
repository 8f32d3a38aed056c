#include "engine/effects/ScreenQuakeTexture.h"

#include "engine/graphics/D3DDevice.h"

CScreenQuakeTexture::CScreenQuakeTexture() { RegisterD3DResource(this); }

CScreenQuakeTexture::~CScreenQuakeTexture() {
  UnregisterD3DResource(this);
  _ReleaseResources();
}

bool CScreenQuakeTexture::_CreateCapture() {
  _ReleaseResources();
  CD3DDevice* device = GetDevice();
  CD3DSurface back;
  if (device == nullptr || !back.Attach(device->GetBackBuffer())) return false;
  auto [width, height] = back.GetSize();
  if (!m_Texture.Create(width, height, back.GetFormat(), D3DPOOL_DEFAULT, true, false)) return false;
  return m_Image.SetTarget(&m_Texture);
}

void CScreenQuakeTexture::_ReleaseCapture() { _ReleaseResources(); }

void CScreenQuakeTexture::_ReleaseResources() {
  if (m_Capturing) _RestoreTarget();
  m_Capturing = false;
  m_SavedTarget.Release();
  m_Image.Release();
  m_Texture.Release();
}

bool CScreenQuakeTexture::_RestoreTarget() {
  CD3DDevice* device = GetDevice();
  bool restored = false;
  if (device != nullptr) {
    if (m_SavedTarget.IsCreated())
      restored = device->SetRenderTarget(&m_SavedTarget) && device->SetViewport(&m_SavedViewport);
    else
      restored = device->DefaultRenderTarget() && device->DefaultViewport();
  }
  m_SavedTarget.Release();
  return restored;
}

bool CScreenQuakeTexture::BeginCapture() {
  // A texture lost with the device and not made again leaves the drawing where it is.
  if (!_IsShaking() || m_Capturing || !m_Texture.IsCreated()) return false;
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  m_SavedTarget.Release();
  if (m_SavedTarget.Attach(device->GetRenderTargetSurface())) m_SavedViewport = device->GetViewport();
  if (!device->SetRenderTargetTexture(&m_Texture)) {
    m_SavedTarget.Release();
    return false;
  }
  m_Capturing = true;
  auto [width, height] = m_Texture.GetSize();
  CD3DViewport viewport;
  viewport.SetSize(static_cast<DWORD>(width), static_cast<DWORD>(height));
  viewport.SetDepthRange(0.0f, 1.0f);
  return device->SetViewport(&viewport);
}

bool CScreenQuakeTexture::EndCapture() {
  if (!m_Capturing) return false;
  m_Capturing = false;
  return _RestoreTarget();
}

bool CScreenQuakeTexture::Draw() {
  if (!_IsShaking() || m_Capturing || !m_Image.IsCreated()) return false;
  CD3DDevice* device = GetDevice();
  if (device == nullptr || !device->ClearTarget(0xFF000000u)) return false;
  return m_Image.Draw(GetOffsetX(), GetOffsetY(), 0xFFFFFFFFu, nullptr, nullptr);
}

void CScreenQuakeTexture::OnLostDevice() {
  // A second notice without a reset must not forget that the quake ran.
  if (IsRunning()) m_WasRunning = true;
  _ReleaseResources();
}

void CScreenQuakeTexture::OnResetDevice() {
  if (!m_WasRunning) return;
  m_WasRunning = false;
  // Mode, counter and offsets go on as they were; without a picture the quake cannot go on.
  if (IsRunning() && !_CreateCapture()) Stop(false);
}

void CScreenQuakeTexture::OnDestroyDevice() {
  m_WasRunning = false;
  _ReleaseResources();
}
