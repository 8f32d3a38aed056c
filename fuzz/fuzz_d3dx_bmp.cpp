// BMP files as the device's texture loader reads them from memory.
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

namespace {

// The device is made on the first call, and every later run gets the same pointer. A failed
// creation is kept as null too, so it is not tried again and each run ends at once.
IDirect3DDevice8* Device() {
  static IDirect3DDevice8* device = [] {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* made = nullptr;
    if (d3d == nullptr || d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x1000),
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &made) != D3D_OK)
      return static_cast<IDirect3DDevice8*>(nullptr);
    return made;  // kept for the whole run; every texture is released
  }();
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirect3DDevice8* device = Device();
  if (device == nullptr) return 0;
  // Each input is loaded twice: at a size taken from the picture itself, then at 16 by 16, where
  // the linear filter has to rescale a picture of another size.
  for (UINT side : {static_cast<UINT>(D3DX_DEFAULT), 16u}) {
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info = {};
    // Only a load that succeeds leaves a texture to release.
    if (D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), side, side, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_MANAGED, D3DX_FILTER_LINEAR, D3DX_DEFAULT, 0xFF00FF00u, &info,
                                            nullptr, &texture) == D3D_OK)
      texture->Release();
  }
  return 0;
}
