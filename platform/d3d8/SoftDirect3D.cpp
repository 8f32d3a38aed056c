#include "platform/d3d8/SoftDirect3D.h"

#include "platform/d3d8/D3D8Testing.h"
#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8 {

SoftDirect3D::SoftDirect3D() { CountLiveObject(1); }
SoftDirect3D::~SoftDirect3D() { CountLiveObject(-1); }

UINT SoftDirect3D::GetAdapterModeCount(UINT adapter) {
  if (adapter != 0) return 0;
  return static_cast<UINT>(testing::GetDisplayModes().size());
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (adapter != 0 || displayMode == nullptr) return D3DERR_INVALIDCALL;
  std::vector<D3DDISPLAYMODE> modes = testing::GetDisplayModes();
  if (mode >= modes.size()) return D3DERR_INVALIDCALL;
  *displayMode = modes[mode];
  return D3D_OK;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  if (adapter != 0 || displayMode == nullptr) return D3DERR_INVALIDCALL;
  *displayMode = testing::GetDisplayMode();
  return D3D_OK;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT backBufferFormat, BOOL) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  return FormatUsable(backBufferFormat, D3DUSAGE_RENDERTARGET) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

bool SoftDirect3D::FormatUsable(D3DFORMAT format, DWORD usage) {
  if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) return IsDepthFormat(format);
  if (!IsColorFormat(format) || !testing::IsFormatSupported(format)) return false;
  // Render targets are the formats a back buffer can have, and 16-bit ones.
  if ((usage & D3DUSAGE_RENDERTARGET) != 0)
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_X4R4G4B4;
  return true;
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE type,
                                        D3DFORMAT checkFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
  return FormatUsable(checkFormat, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = testing::GetCaps();
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != 0 || params == nullptr) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_SW && type != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
  if (params->hDeviceWindow == nullptr && focusWindow == nullptr) return D3DERR_INVALIDCALL;
  DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one kind of vertex processing; hardware processing needs hardware T&L.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  D3DCAPS8 caps = testing::GetCaps();
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0)
    return D3DERR_INVALIDCALL;
  if (testing::IsDeviceTypeRefused(type)) return D3DERR_NOTAVAILABLE;
  D3DPRESENT_PARAMETERS pp = *params;
  HRESULT hr = SoftDevice::CompletePresentParameters(pp);
  if (FAILED(hr)) return hr;
  *params = pp;
  auto* created = new SoftDevice(this, type, focusWindow, behaviorFlags, pp);
  *device = created;
  return D3D_OK;
}

}  // namespace platform::d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  if (sdkVersion != D3D_SDK_VERSION || !platform::d3d8::testing::IsDirect3DAvailable()) return nullptr;
  return new platform::d3d8::SoftDirect3D();
}
