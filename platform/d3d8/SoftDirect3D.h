// The Direct3D object of the software device: one adapter, whose settings (capabilities,
// formats, pools, device types, mode list) it owns from its creation, and whose display mode is
// the window layer's current one.
#pragma once


#include "platform/d3d8/AdapterSettings.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class SoftDirect3D final : public platform::ComObject<IDirect3D8> {
 public:
  explicit SoftDirect3D(const AdapterSettings& settings);
  ~SoftDirect3D() override;

  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                          BOOL windowed) override;
  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                            D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override;

  const AdapterSettings& Settings() const { return m_settings; }
  // The display's current mode, in the format of its depth.
  D3DDISPLAYMODE DesktopMode() const;

 private:
  const AdapterSettings m_settings;
};

}  // namespace platform::d3d8
