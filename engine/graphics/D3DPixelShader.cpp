/*
 * Assembles shader source into a device handle and carries that source across a device loss. The
 * object is registered from construction to destruction; OnLostDevice moves the source aside
 * before the handle goes, and OnResetDevice feeds it to CreateShader again.
 */
#include "engine/graphics/D3DPixelShader.h"

#include "engine/foundation/DebugLog.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DError.h"
#include "platform/d3d8/d3dx8.h"

CD3DPixelShader::CD3DPixelShader() { RegisterD3DResource(this); }

CD3DPixelShader::~CD3DPixelShader() {
  UnregisterD3DResource(this);
  Release();
}

bool CD3DPixelShader::CreateShader(const char* source, UINT length) {
  Release();
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  LPD3DXBUFFER compiled = nullptr;
  HRESULT hr = D3DXAssembleShader(source, length, 0, nullptr, &compiled, nullptr);
  if (FAILED(hr)) {
    DebugPrintf("CD3DPixelShader::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:%s]",
                GetD3DErrorString(hr).c_str());
    if (compiled != nullptr) compiled->Release();
    return false;
  }
  m_Handle = device->CreatePixelShader(static_cast<const DWORD*>(compiled->GetBufferPointer()));
  compiled->Release();
  m_Source.assign(source, source + length);
  return m_Handle != 0;
}

void CD3DPixelShader::Release() {
  CD3DDevice* device = GetDevice();
  if (device != nullptr && m_Handle != 0) {
    // Unbound first, so the device is not left with a deleted shader as its current one.
    if (device->GetPixelShader() == m_Handle) device->SetPixelShader(0);
    device->DeletePixelShader(m_Handle);
  }
  m_Handle = 0;
  m_Source.clear();
  m_Kept = false;
  m_KeptSource.clear();
}

void CD3DPixelShader::OnLostDevice() {
  // A second loss notice ends here, which leaves the source kept by the first one in place.
  if (m_Handle == 0) return;
  std::vector<char> source = m_Source;
  Release();
  m_KeptSource = std::move(source);
  m_Kept = true;
}

void CD3DPixelShader::OnResetDevice() {
  if (!m_Kept) return;
  // Taken into a local because CreateShader begins with Release, which empties both source
  // buffers.
  std::vector<char> source = std::move(m_KeptSource);
  m_Kept = false;
  m_KeptSource.clear();
  CreateShader(source.data(), static_cast<UINT>(source.size()));
}

void CD3DPixelShader::OnDestroyDevice() { Release(); }
