/*
 * Answers adapter queries from settings fixed at creation and makes devices once their parameters
 * pass the checks. Direct3DCreate8 prepares the settings, filling in the mode list if it is empty,
 * and hands them to a SoftDirect3D, whose methods read but never change them. The current desktop
 * mode is the exception: it is asked for on each call. Adapter 0 is the only one accepted.
 * CreateDevice completes a copy of the presentation parameters before it builds the SoftDevice.
 */
#include "platform/d3d8/SoftDirect3D.h"

#include "platform/d3d8/AdapterModes.h"
#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8 {

SoftDirect3D::SoftDirect3D(const AdapterSettings& settings) : m_settings(settings) { CountLiveObject(1); }
SoftDirect3D::~SoftDirect3D() { CountLiveObject(-1); }

UINT SoftDirect3D::GetAdapterModeCount(UINT adapter) {
  if (adapter != 0) return 0;
  return static_cast<UINT>(m_settings.modes.size());
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) {
  if (adapter != 0 || displayMode == nullptr) return D3DERR_INVALIDCALL;
  // Valid modes run from 0 to the count minus 1, so a caller that enumerates until failure stops
  // at the right place.
  if (mode >= m_settings.modes.size()) return D3DERR_INVALIDCALL;
  *displayMode = m_settings.modes[mode];
  return D3D_OK;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) {
  if (adapter != 0 || displayMode == nullptr) return D3DERR_INVALIDCALL;
  *displayMode = DesktopMode();
  return D3D_OK;
}

// Not cached, so the answer follows a change of display mode, unlike the mode list.
D3DDISPLAYMODE SoftDirect3D::DesktopMode() const { return CurrentDesktopMode(); }

// The device type, display format and windowed flag do not affect the answer; the back buffer
// format decides it alone.
HRESULT SoftDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE, D3DFORMAT, D3DFORMAT backBufferFormat, BOOL) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  return m_settings.FormatUsable(backBufferFormat, D3DUSAGE_RENDERTARGET) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE type,
                                        D3DFORMAT checkFormat) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  // Other resource types, such as volume or cube textures, are reported as unavailable before the
  // format is looked at.
  if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_SURFACE) return D3DERR_NOTAVAILABLE;
  return m_settings.FormatUsable(checkFormat, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter != 0 || caps == nullptr) return D3DERR_INVALIDCALL;
  *caps = m_settings.caps;
  // Set after the copy, because the stored capabilities are the same for every device type asked
  // about.
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT SoftDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                   D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) {
  // Checked on its own first, so that the result can be cleared next; every later failure then
  // leaves the caller with a null device.
  if (device == nullptr) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter != 0 || params == nullptr) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_SW && type != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
  // One window is enough: either the device window or the focus window may be null, but not both.
  if (params->hDeviceWindow == nullptr && focusWindow == nullptr) return D3DERR_INVALIDCALL;
  // Other behaviour flags are masked out, so the comparisons below see the processing bits alone.
  // Two bits set together equal none of the three values and are refused, as is no bit at all.
  DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                      D3DCREATE_MIXED_VERTEXPROCESSING);
  // Exactly one kind of vertex processing; hardware processing needs hardware T&L.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // Mixed processing needs the capability as well; software processing alone does without it.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
      (m_settings.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) == 0)
    return D3DERR_INVALIDCALL;
  if (m_settings.IsDeviceTypeRefused(type)) return D3DERR_NOTAVAILABLE;
  // Completed on a copy, so a failure leaves the caller's structure untouched. On success it is
  // written back, and the caller can read the size that replaced 0 x 0.
  D3DPRESENT_PARAMETERS pp = *params;
  HRESULT hr = SoftDevice::CompletePresentParameters(pp, m_settings);
  if (FAILED(hr)) return hr;
  *params = pp;
  auto* created = new SoftDevice(this, type, focusWindow, behaviorFlags, pp);
  CountDeviceMade();
  *device = created;
  return D3D_OK;
}

}  // namespace platform::d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  // A caller built for another SDK version gets null, the same answer as when Direct3D is set as
  // unavailable.
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  platform::d3d8::ApplyTestEnvironment();
  platform::d3d8::AdapterSettings settings = platform::d3d8::DefaultAdapterSettings();
  if (!settings.direct3dAvailable) return nullptr;
  // Unless a test fixed the list, the adapter offers the modes the window layer can switch to.
  if (settings.modes.empty()) settings.modes = platform::d3d8::DesktopModeList();
  return new platform::d3d8::SoftDirect3D(settings);
}
