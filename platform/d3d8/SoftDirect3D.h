// The Direct3D object of the software device: one adapter whose display mode, mode list,
// formats and capabilities come from the test seam's settings (a typical card by default).
#pragma once


#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class SoftDirect3D final : public platform::ComObject<IDirect3D8> {
 public:
  SoftDirect3D();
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

  // Whether a resource of this format and usage can be made (texture, surface, render target).
  static bool FormatUsable(D3DFORMAT format, DWORD usage);

 private:
};

}  // namespace platform::d3d8
