/*
 * Reads the video memory figures and the capability record once, at construction, and answers
 * later questions from those copies. The texture format tests are the exception: they go back to
 * Direct3D on each call, with a display format that is either given or read from the current mode.
 * When the record cannot be read it stays all zero, so features count as absent and the largest
 * texture is 0 x 0.
 */
#include "engine/graphics/D3DDeviceCaps.h"

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/SystemUtil.h"
#include "engine/graphics/D3DError.h"
#include "engine/graphics/Direct3D8.h"

namespace {

int CapTextureSize(DWORD size) { return size > 1024 ? 1024 : static_cast<int>(size); }

}  // namespace

CD3DDeviceCaps::CD3DDeviceCaps(CDirect3D8* owner, UINT adapter, D3DDEVTYPE type)
    : m_Adapter(adapter), m_DeviceType(type), m_Owner(owner) {
  if (m_Owner == nullptr || m_Owner->GetDirect3D() == nullptr) return;
  // Comes before the record is read, so the memory figures stand even if GetDeviceCaps fails.
  GetVideoMemory(&m_TotalVideoMemory, &m_FreeVideoMemory);
  HRESULT hr = m_Owner->GetDirect3D()->GetDeviceCaps(m_Adapter, m_DeviceType, &m_Caps);
  if (FAILED(hr)) {
    m_Caps = D3DCAPS8{};
    DebugPrintf("CD3DDeviceCaps::CD3DDeviceCaps() GetDeviceCaps()に失敗[APIReturnValue:%s]",
                GetD3DErrorString(hr).c_str());
    return;
  }
  WriteSystemInfo();
}

int CD3DDeviceCaps::GetMaxTextureWidth() const { return CapTextureSize(m_Caps.MaxTextureWidth); }

int CD3DDeviceCaps::GetMaxTextureHeight() const { return CapTextureSize(m_Caps.MaxTextureHeight); }

bool CD3DDeviceCaps::IsPixelShaderVersion(int major, int minor) const {
  // The whole version: 1.4 meets 1.1, and 2.0 meets 1.4.
  DWORD version = m_Caps.PixelShaderVersion & 0xFFFFu;
  // A negative part asks for nothing. Without this test -1 cast to DWORD would be huge, and the
  // comparison below would refuse the device.
  if (major < 0 || minor < 0) return true;
  return version >= ((static_cast<DWORD>(major) << 8) | static_cast<DWORD>(minor));
}

bool CD3DDeviceCaps::IsTextureFormatOnMode(D3DFORMAT format, bool renderTarget, bool depthStencil,
                                           D3DFORMAT displayFormat) {
  if (m_Owner == nullptr || m_Owner->GetDirect3D() == nullptr) return false;
  // With both flags set the render target wins and depth use is not tested.
  DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : (depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0);
  HRESULT hr = m_Owner->GetDirect3D()->CheckDeviceFormat(m_Adapter, m_DeviceType, displayFormat, usage,
                                                         D3DRTYPE_TEXTURE, format);
  // An unsupported format also arrives here as a failed result, so this log line can be an
  // ordinary no.
  if (FAILED(hr)) {
    DebugPrintf("CD3DDeviceCaps::IsTextureFormat() CheckDeviceFormat()に失敗[APIReturnValue:%s]",
                GetD3DErrorString(hr).c_str());
    return false;
  }
  return true;
}

bool CD3DDeviceCaps::IsTextureFormat(D3DFORMAT format, bool renderTarget, bool depthStencil) {
  if (m_Owner == nullptr || m_Owner->GetDirect3D() == nullptr) return false;
  D3DDISPLAYMODE mode{};
  HRESULT hr = m_Owner->GetDirect3D()->GetAdapterDisplayMode(m_Adapter, &mode);
  if (FAILED(hr)) {
    DebugPrintf("CD3DDeviceCaps::IsTextureFormat() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
                GetD3DErrorString(hr).c_str());
    return false;
  }
  return IsTextureFormatOnMode(format, renderTarget, depthStencil, mode.Format);
}

std::string GetCpuVendorString() { return GetCpuInfo().GetVendor(); }

std::string GetCpuBrandString() { return GetCpuInfo().GetBrand(); }
