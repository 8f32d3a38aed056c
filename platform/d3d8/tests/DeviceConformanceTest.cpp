// The device against what Direct3D 8 does and what its caps advertise: each row sets states,
// draws or clears, and names the pixels it must leave (within one step per channel).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;

// Member order is the order Direct3D fixes for these FVF bits: position first, then the packed
// ARGB colour. With no rhw the vertices go through the transform and lighting path, which is what
// the lighting rows need. The size, 16 bytes, is also the stride given to DrawPrimitiveUP, so a
// new member needs a matching FVF bit.
struct LitVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  uint32_t color;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// rgb is 0x00RRGGBB; alpha takes no part because ColorsMatch looks at the low 24 bits alone.
struct ExpectedPixel {
  int x, y;
  uint32_t rgb;
};

// run is called inside an open scene on a device made for that row, and pixels are read after
// EndScene. A row therefore starts from default states and need not undo what it sets.
struct ConformanceRow {
  const char* what;
  std::function<void(class DeviceConformanceTest&)> run;
  std::vector<ExpectedPixel> pixels;
};

// Compares blue, green and red in turn, each as a signed difference, so a carry between channels
// cannot hide an error. With tolerance 1, 0x7F2060 matches 0x802060 but 0x7E2060 does not.
bool ColorsMatch(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 255u) - static_cast<int>((b >> shift) & 255u);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

// The using declarations make these members public because a row's lambda reaches them through a
// reference to this class, not through the test class that gtest derives from it.
class DeviceConformanceTest : public D3D8Test {
 public:
  using D3D8Test::Clear;
  using D3D8Test::device;
  using D3D8Test::DrawQuad;

  // Untransformed vertices over the whole viewport with identity matrices, lit or not by the
  // device's own state.
  void DrawUntransformed(uint32_t color) {
    // Strip order: top left, top right, bottom left, bottom right in clip space. Depth 0.5 lies
    // between the near plane at 0 and the far plane at 1.
    LitVertex v[4] = {{-1, 1, 0.5f, color}, {1, 1, 0.5f, color}, {-1, -1, 0.5f, color}, {1, -1, 0.5f, color}};
    // With culling off the winding of the strip does not matter. Stage 0 then selects the diffuse
    // input, so the pixel is the lighting result itself with no texture mixed in.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetVertexShader(kLitFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
  }

  // The material's diffuse colour is white, so light from any light unit would show up in full;
  // specular and power stay 0 from the initialiser.
  void SetMaterial(D3DCOLORVALUE ambient, D3DCOLORVALUE emissive, float diffuseAlpha = 1.0f) {
    D3DMATERIAL8 material = {};
    material.Diffuse = {1, 1, 1, diffuseAlpha};
    material.Ambient = ambient;
    material.Emissive = emissive;
    ASSERT_EQ(device->SetMaterial(&material), D3D_OK);
  }

  // Assembles and creates a pixel shader and gives the caller its handle to delete. It returns 0
  // when assembly fails, and handle keeps its 0 when creation does, so one test against 0 covers
  // both. The code buffer is released on either outcome of the creation.
  DWORD Shader(const char* source) {
    LPD3DXBUFFER code = nullptr;
    HRESULT hr = D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, nullptr);
    EXPECT_EQ(hr, D3D_OK) << source;
    if (FAILED(hr)) return 0;
    DWORD handle = 0;
    EXPECT_EQ(device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &handle), D3D_OK);
    code->Release();
    return handle;
  }

  void DrawWithShader(const char* source) {
    DWORD shader = Shader(source);
    ASSERT_NE(shader, 0u);
    // Without blending the target holds the shader's r0 and nothing of the earlier clear.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ASSERT_EQ(device->SetPixelShader(shader), D3D_OK);
    DrawQuad(0, 0, 64, 64, 0, 0, 1, 1);
    // Unbound before it is deleted, so the device is not left with a deleted shader as its current
    // one.
    device->SetPixelShader(0);
    device->DeletePixelShader(shader);
  }

  // A screen quad of one diffuse colour through stage 0 as set, no texture bound.
  void DrawWithoutTexture(DWORD colorOp, DWORD colorArg1, DWORD colorArg2, uint32_t diffuse) {
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, colorArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // A disabled stage ends the cascade, so what stage 0 gives is the final colour.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(DrawQuad(0, 0, 64, 64, 0, 0, 1, 1, diffuse), D3D_OK);
  }
};

TEST_F(DeviceConformanceTest, StatesDrawTheirPixels) {
  // Right and bottom edges are exclusive: pixels 8 to 15 are inside, 16 is not, which is why the
  // rectangle row probes both (15, 15) and (16, 16).
  const D3DRECT inner = {8, 8, 16, 16};
  const ConformanceRow rows[] = {
      // Lighting: the device has no lights, so a lit vertex takes the material's emissive colour
      // plus the ambient light times the material's ambient colour, alpha from the diffuse source.
      {"lighting on by default, no light: black", [](DeviceConformanceTest& t) { t.DrawUntransformed(0xFFFF0000u); },
       {{32, 32, 0x000000u}, {0, 0, 0x000000u}}},
      {"lighting off: the vertex colour",
       [](DeviceConformanceTest& t) {
         t.device->SetRenderState(D3DRS_LIGHTING, FALSE);
         t.DrawUntransformed(0xFFFF0000u);
       },
       {{32, 32, 0xFF0000u}}},
      {"lit: ambient light times material ambient, plus emissive",
       [](DeviceConformanceTest& t) {
         // Red is 0x80 x 1 = 0x80 and green 0x40 x 0.5 = 0x20. The vertex's own full green must
         // not appear in the result.
         t.device->SetRenderState(D3DRS_AMBIENT, 0x00804020u);
         t.SetMaterial({1.0f, 0.5f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.25f, 0.0f});
         t.DrawUntransformed(0xFF00FF00u);
       },
       {{32, 32, 0x802060u}}},  // b: 0x20 ambient + 0x40 emissive
      {"lit with an enabled light: still no light units",
       [](DeviceConformanceTest& t) {
         D3DLIGHT8 light = {};
         light.Type = D3DLIGHT_DIRECTIONAL;
         light.Diffuse = {1, 1, 1, 1};
         light.Direction = {0, 0, 1};
         t.device->SetLight(0, &light);
         t.device->LightEnable(0, TRUE);
         t.DrawUntransformed(0xFFFFFFFFu);
       },
       {{32, 32, 0x000000u}}},
      {"transformed vertices are never lit",
       [](DeviceConformanceTest& t) { t.DrawWithoutTexture(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, 0xFF00FF00u); },
       {{32, 32, 0x00FF00u}}},
      // Clear: no rectangles given by count 0 clears nothing; a null list clears the target.
      {"Clear(0, rects) clears nothing",
       [inner](DeviceConformanceTest& t) {
         // Blue goes down first so that untouched pixels can be told from those the red clear
         // reached.
         t.Clear(0xFF0000FFu);
         ASSERT_EQ(t.device->Clear(0, &inner, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
       },
       {{10, 10, 0x0000FFu}, {0, 0, 0x0000FFu}}},
      {"Clear(1, NULL) clears the whole target",
       [](DeviceConformanceTest& t) {
         t.Clear(0xFF0000FFu);
         ASSERT_EQ(t.device->Clear(1, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
       },
       {{0, 0, 0xFF0000u}, {639, 479, 0xFF0000u}}},
      {"Clear(1, rect) clears the rectangle",
       [inner](DeviceConformanceTest& t) {
         t.Clear(0xFF0000FFu);
         ASSERT_EQ(t.device->Clear(1, &inner, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
       },
       {{8, 8, 0xFF0000u}, {15, 15, 0xFF0000u}, {16, 16, 0x0000FFu}, {7, 7, 0x0000FFu}}},
      // A stage that reads a texture where none is bound passes the diffuse colour through.
      {"no texture: select the texture",
       [](DeviceConformanceTest& t) { t.DrawWithoutTexture(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF804020u); },
       {{32, 32, 0x804020u}}},
      {"no texture: add the texture",
       [](DeviceConformanceTest& t) { t.DrawWithoutTexture(D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF804020u); },
       {{32, 32, 0x804020u}}},
      {"no texture: its complement",
       [](DeviceConformanceTest& t) {
         // A complement taken of the passed diffuse colour would give 0x7FBFDF; the row holds that
         // the modifier has no effect here.
         t.DrawWithoutTexture(D3DTOP_SELECTARG2, D3DTA_DIFFUSE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0xFF804020u);
       },
       {{32, 32, 0x804020u}}},
      {"no texture: stage 1 passes the current colour",
       [](DeviceConformanceTest& t) {
         // This call sets up stage 0 and turns stage 1 off. Its quad is covered by the second one,
         // whose different colour shows that the pixel came through the enabled stage 1.
         t.DrawWithoutTexture(D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, 0xFF102030u);
         t.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         t.device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         t.device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
         ASSERT_EQ(t.DrawQuad(0, 0, 64, 64, 0, 0, 1, 1, 0xFF405060u), D3D_OK);
         t.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
       },
       {{32, 32, 0x405060u}}},
      // Pixel shader constants: set by the device, overridden by the shader's own def.
      {"SetPixelShaderConstant feeds c2",
       [](DeviceConformanceTest& t) {
         const float value[4] = {0.25f, 0.5f, 1.0f, 1.0f};
         ASSERT_EQ(t.device->SetPixelShaderConstant(2, value, 1), D3D_OK);
         t.DrawWithShader("ps.1.1\nmov r0, c2\n");
       },
       {{32, 32, 0x4080FFu}}},
      {"a def overrides the device's constant",
       [](DeviceConformanceTest& t) {
         // The device sets c2 to (0, 1, 0) and c3 to (0, 0, 1). With the shader's c2 of (1, 0, 0)
         // the sum is 0xFF00FF; had the device's c2 won, it would be 0x00FFFF.
         const float value[8] = {0, 1, 0, 1, 0, 0, 1, 1};
         ASSERT_EQ(t.device->SetPixelShaderConstant(2, value, 2), D3D_OK);
         t.DrawWithShader("ps.1.1\ndef c2, 1, 0, 0, 1\nadd r0, c2, c3\n");
       },
       {{32, 32, 0xFF00FFu}}},
  };
  for (const ConformanceRow& row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_EQ(CreateDevice(D3DFMT_X8R8G8B8, 640, 480), D3D_OK);
    Clear(0xFF000000u);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // A failed ASSERT inside a row returns from its lambda alone, so the pixels are still compared
    // afterwards.
    row.run(*this);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    for (const ExpectedPixel& p : row.pixels) {
      uint32_t got = Pixel(p.x, p.y);
      EXPECT_TRUE(ColorsMatch(got, p.rgb, 1)) << "(" << p.x << ", " << p.y << ") " << std::hex << got << " for "
                                              << p.rgb;
    }
  }
}

TEST_F(DeviceConformanceTest, CapsAdvertiseWhatTheDeviceDoes) {
  D3DCAPS8 caps = {};
  ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxActiveLights, 0u);  // lighting gives emissive and ambient only
  // The low word holds major and minor version, 0x0101 for 1.1; the mask drops the 0xFFFF marker
  // of pixel shaders above it.
  EXPECT_GE(caps.PixelShaderVersion & 0xFFFFu, 0x0101u);
}

TEST_F(DeviceConformanceTest, PixelShaderConstantsReadBackAndStayInRange) {
  const float set[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  // Registers 6 and 7 are the last two, so this range just fits, while the same count from 7 would
  // need a c8.
  ASSERT_EQ(device->SetPixelShaderConstant(6, set, 2), D3D_OK);
  float got[8] = {};
  ASSERT_EQ(device->GetPixelShaderConstant(6, got, 2), D3D_OK);
  EXPECT_EQ(std::memcmp(got, set, sizeof set), 0);
  EXPECT_EQ(device->SetPixelShaderConstant(7, set, 2), D3DERR_INVALIDCALL);  // past c7
  EXPECT_EQ(device->SetPixelShaderConstant(0, nullptr, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->GetPixelShaderConstant(8, got, 1), D3DERR_INVALIDCALL);
}

}  // namespace
