#include "engine/graphics/D3DSurface.h"

#include "engine/foundation/DebugLog.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DError.h"

CD3DSurface::~CD3DSurface() { Release(); }

bool CD3DSurface::Create(UINT width, UINT height, D3DFORMAT format) {
  Release();
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  m_Surface = device->CreateSurface(width, height, format);
  if (m_Surface == nullptr && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))
    m_Surface = device->CreateSurface(width, height, D3DFMT_A4R4G4B4);
  return m_Surface != nullptr;
}

bool CD3DSurface::CreateStencil(UINT width, UINT height, D3DFORMAT format) {
  Release();
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  m_Surface = device->CreateStencilSurface(width, height, format);
  return m_Surface != nullptr;
}

bool CD3DSurface::Attach(IDirect3DSurface8* surface) {
  Release();
  if (surface == nullptr) return false;
  m_Surface = surface;
  return true;
}

void CD3DSurface::Release() {
  if (m_Surface != nullptr) {
    if (m_Bits != nullptr) m_Surface->UnlockRect();
    m_Surface->Release();
  }
  m_Surface = nullptr;
  m_Bits = nullptr;
  m_Pitch = 0;
}

bool CD3DSurface::Lock() {
  if (m_Surface == nullptr || m_Bits != nullptr) return false;
  D3DLOCKED_RECT locked{};
  HRESULT hr = m_Surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::Lock() LockRect()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return false;
  }
  m_Pitch = locked.Pitch;
  m_Bits = locked.pBits;
  return true;
}

bool CD3DSurface::Unlock() {
  if (m_Surface == nullptr || m_Bits == nullptr) return false;
  HRESULT hr = m_Surface->UnlockRect();
  m_Bits = nullptr;
  m_Pitch = 0;
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::Unlock() UnlockRect()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return false;
  }
  return true;
}

D3DSURFACE_DESC CD3DSurface::GetDesc() {
  D3DSURFACE_DESC desc{};
  if (m_Surface == nullptr) return desc;
  HRESULT hr = m_Surface->GetDesc(&desc);
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::GetDesc() GetDesc()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return D3DSURFACE_DESC{};
  }
  return desc;
}

std::pair<int, int> CD3DSurface::GetSize() {
  D3DSURFACE_DESC desc = GetDesc();
  return {static_cast<int>(desc.Width), static_cast<int>(desc.Height)};
}

D3DFORMAT CD3DSurface::GetFormat() { return GetDesc().Format; }
