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
  if (m_Capturing) m_SavedTarget.Restore();
  m_Capturing = false;
  m_SavedTarget.Forget();
  m_Image.Release();
  m_Texture.Release();
}

bool CScreenQuakeTexture::BeginCapture() {
  // A texture lost with the device and not made again leaves the drawing where it is.
  if (!_IsShaking() || m_Capturing || !m_Texture.IsCreated()) return false;
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  // A target that cannot be kept is no reason to stop: the end goes back to the device's own.
  m_SavedTarget.Save();
  if (!device->SetRenderTargetTexture(&m_Texture)) {
    m_SavedTarget.Forget();
    return false;
  }
  m_Capturing = true;
  return CRenderTargetSwitch::SetViewportOver(m_Texture);
}

bool CScreenQuakeTexture::EndCapture() {
  if (!m_Capturing) return false;
  m_Capturing = false;
  return m_SavedTarget.Restore();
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
