// A device on a fake window with helpers to make textures, draw screen quads and read pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d8/D3D8Testing.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/d3d8.h"
#include "platform/window/Present.h"

namespace d3d8test {

// The handle is an integer cast to a pointer type, so nothing may dereference it. Different ids
// give different handles.
inline HWND FakeWindow(uintptr_t id = 0x1000) { return reinterpret_cast<HWND>(id); }

// Field order must follow the vertex format, because DrawPrimitiveUP reads raw memory with a
// stride of sizeof(TexVertex): 16 bytes of position, 4 of colour and 8 of texture coordinates, 28
// in all.
struct TexVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
constexpr DWORD kTexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColorVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  uint32_t color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Gives each test a new Direct3D object and device. TearDown releases the owned objects, then the
// device, then the Direct3D object, and expects no live objects after that, so a reference a test
// forgets to release makes it fail.
class D3D8Test : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::d3d8::testing::ResetAll();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(CreateDevice(D3DFMT_X8R8G8B8), D3D_OK);
  }

  void TearDown() override {
    for (IUnknown* object : owned) object->Release();
    owned.clear();
    if (device != nullptr) device->Release();
    device = nullptr;
    if (d3d != nullptr) d3d->Release();
    d3d = nullptr;
    EXPECT_EQ(platform::d3d8::testing::LiveObjectCount(), 0u);
    platform::d3d8::testing::ResetAll();
  }

  // A Direct3D object and device made again, taking the adapter settings the seam set since.
  void RecreateDirect3D() {
    // Objects already in owned are not touched here; they stay listed and are released in
    // TearDown.
    if (device != nullptr) device->Release();
    device = nullptr;
    d3d->Release();
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    ASSERT_EQ(CreateDevice(D3DFMT_X8R8G8B8), D3D_OK);
  }

  // Replaces any device made earlier. The result is returned unchecked, so the caller decides
  // which code it expects.
  HRESULT CreateDevice(D3DFORMAT format, UINT width = 0, UINT height = 0) {
    if (device != nullptr) device->Release();
    device = nullptr;
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    return d3d->CreateDevice(0, D3DDEVTYPE_HAL, FakeWindow(),
                             D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &device);
  }

  // Takes over the caller's reference without adding one, so the caller must not release the
  // object as well. Null is passed through and not listed.
  template <class T>
  T* Own(T* object) {
    if (object != nullptr) owned.push_back(object);
    return object;
  }

  // Reads pixel (x, y) of a lockable surface as ARGB.
  static uint32_t ReadPixel(IDirect3DSurface8* surface, int x, int y) {
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    // A surface that cannot be locked yields this marker instead of a test failure, so it is the
    // caller's comparison that reports it.
    if (surface->LockRect(&locked, nullptr, 0) != D3D_OK) return 0xDEADBEEF;
    int bytes = platform::d3d8::BytesPerPixel(desc.Format);
    // Rows are Pitch bytes apart, which may be more than width times pixel size. In a 32-bit
    // format, pixel (3, 2) starts at 2 * Pitch + 12.
    uint32_t raw = platform::d3d8::ReadRaw(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
    surface->UnlockRect();
    return platform::d3d8::UnpackColor(desc.Format, raw);
  }

  uint32_t Pixel(int x, int y) {
    IDirect3DSurface8* bb = nullptr;
    // GetBackBuffer adds a reference, which must be given back below or the live object count in
    // TearDown is off.
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &bb);
    uint32_t c = ReadPixel(bb, x, y);
    bb->Release();
    return c & 0x00FFFFFFu;  // the back buffer's X byte is not a colour
  }

  // A texture whose texel (x, y) is fn(x, y), written through a lock.
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::function<uint32_t(int, int)>& fn,
                                 D3DPOOL pool = D3DPOOL_MANAGED) {
    IDirect3DTexture8* texture = nullptr;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_EQ(device->CreateTexture(w, h, 1, 0, format, pool, &texture), D3D_OK);
    if (texture == nullptr) return nullptr;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    int bytes = platform::d3d8::BytesPerPixel(format);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x)
        platform::d3d8::WriteRaw(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes,
                                 platform::d3d8::PackColor(format, fn(static_cast<int>(x), static_cast<int>(y))));
    texture->UnlockRect(0);
    return Own(texture);
  }

  // A failed ASSERT leaves only this helper; the calling test carries on.
  void Clear(uint32_t color) { ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK); }

  // The engine's screen quad: a two-triangle strip shifted by -0.5 pixel.
  HRESULT DrawQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                   uint32_t color = 0xFFFFFFFFu) {
    // Direct3D 8 puts pixel centres at whole coordinates, so the shift lines texels up with
    // pixels. For x from 0 to 4 and u from 0 to 1 over four texels, pixel 0 samples u = 0.125, the
    // centre of texel 0.
    TexVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, color, u0, v0},
                      {x1 - 0.5f, y0 - 0.5f, 0, 1, color, u1, v0},
                      {x0 - 0.5f, y1 - 0.5f, 0, 1, color, u0, v1},
                      {x1 - 0.5f, y1 - 0.5f, 0, 1, color, u1, v1}};
    device->SetVertexShader(kTexFvf);
    return device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex));
  }

  // Stage 0 passes the texture through; no blending.
  void CopyStates() {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // Disabling stage 1 ends the chain, so the output of stage 0 is final.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }

  // The engine's standard textured draw states.
  void StandardStates(bool useAlpha = true) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    // With useAlpha false the texture's alpha is ignored and the vertex colour's alpha alone
    // drives the blend.
    if (useAlpha) {
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    } else {
      device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    }
  }

  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  std::vector<IUnknown*> owned;
};

// Pattern with distinct colours and alpha per texel.
inline uint32_t Pattern(int x, int y) {
  // Each channel wraps at 256. Texel (3, 2) gives alpha 27, red 39, green 58 and blue 11, that is
  // 0x1B273A0B.
  return (static_cast<uint32_t>((x * 7 + y * 3) & 255) << 24) | (static_cast<uint32_t>((x * 13) & 255) << 16) |
         (static_cast<uint32_t>((y * 29) & 255) << 8) | static_cast<uint32_t>((x * y + 5) & 255);
}

// Adding 127 rounds to nearest: 100 * 150 / 255 is 58.8 and gives 59. Multiplying by 255 returns
// the other factor unchanged.
inline uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

}  // namespace d3d8test
