#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/d3d8/d3dx8.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;
namespace seam = platform::d3d8::testing;

const char kRuleSource[] = "ps.1.1\t\t\t\t\ntex t0\t\t\t\t\ntex t1\t\t\t\t\nmov r0.rgb\t, t0\t\nmov r0.a\t, t1\t\n\n";

struct RuleVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2
  float x, y, z, rhw;
  uint32_t color;
  float u0, v0, u1, v1;
};
constexpr DWORD kRuleFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

DWORD Assemble(IDirect3DDevice8* device, const char* source, HRESULT* created = nullptr) {
  LPD3DXBUFFER code = nullptr;
  HRESULT hr = D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, nullptr);
  EXPECT_EQ(hr, D3D_OK);
  if (FAILED(hr)) return 0;
  DWORD handle = 0;
  HRESULT result = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &handle);
  if (created != nullptr) *created = result;
  code->Release();
  return handle;
}

class PixelShaderTest : public D3D8Test {
 protected:
  void DrawRuleQuad(float x0, float y0, float w, float h) {
    RuleVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0},
                       {x0 + w - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFF, 1, 0, 1, 0},
                       {x0 - 0.5f, y0 + h - 0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 1},
                       {x0 + w - 0.5f, y0 + h - 0.5f, 0, 1, 0xFFFFFFFF, 1, 1, 1, 1}};
    device->SetVertexShader(kRuleFvf);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(RuleVertex)), D3D_OK);
  }
};

// The rule transition: colour from the picture, alpha from the mask texture, blended over.
TEST_F(PixelShaderTest, RuleShaderMatchesTheSameDrawWithTwoStages) {
  IDirect3DTexture8* picture = MakeTexture(64, 32, D3DFMT_X8R8G8B8, Pattern);
  IDirect3DTexture8* mask = MakeTexture(64, 32, D3DFMT_A8R8G8B8, [](int x, int y) {
    return (static_cast<uint32_t>((x * 4 + y * 3) & 255) << 24) | 0x123456u;
  });
  DWORD shader = Assemble(device, kRuleSource);
  ASSERT_NE(shader, 0u);
  Clear(0xFF406080);
  device->SetTexture(0, picture);
  device->SetTexture(1, mask);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  ASSERT_EQ(device->SetPixelShader(shader), D3D_OK);
  DrawRuleQuad(0, 0, 64, 32);
  device->SetPixelShader(0);
  // Stage 0 takes the picture's colour, stage 1 the mask's alpha.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  DrawRuleQuad(100, 0, 64, 32);
  int differing = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) differing += Pixel(x, y) != Pixel(100 + x, y);
  EXPECT_EQ(differing, 0);
  // And it really blended: alpha 0 keeps the background, full alpha shows the picture.
  EXPECT_EQ(Pixel(0, 0), 0x406080u);
  EXPECT_NE(Pixel(40, 20), 0x406080u);
  ASSERT_EQ(device->DeletePixelShader(shader), D3D_OK);
  EXPECT_EQ(device->DeletePixelShader(shader), D3DERR_INVALIDCALL);
}

TEST_F(PixelShaderTest, ArithmeticInstructionsAndConstants) {
  IDirect3DTexture8* texture = MakeTexture(1, 1, D3DFMT_A8R8G8B8, [](int, int) { return 0xFF804020u; });
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  struct Case {
    const char* source;
    uint32_t expected;
  } cases[] = {
      {"ps.1.1\ndef c0, 1.0, 0.5, 0.0, 1.0\ntex t0\nmul r0, t0, c0\n", 0xFF802000u | Mul255(0x20, 0)},
      {"ps.1.1\ndef c1, 0.0, 0.0, 0.5, 1.0\ntex t0\nadd r0, t0, c1\n", 0xFF8040A0u},
      {"ps.1.1\ntex t0\nmov r0, 1-t0\n", 0x007FBFDFu},
      {"ps.1.1\ntex t0\nmov r0, t0.a\n", 0xFFFFFFFFu},
      {"ps.1.1 // colour times the diffuse\ntex t0\nmul_x2 r0, t0, v0\n", 0xFF804020u},
      {"ps.1.1\ndef c0, 0,0,0,0\ndef c1, 1,1,1,1\ndef c2, 0.5,0.5,0.5,0.5\nlrp r0, c2, c1, c0\n", 0x80808080u},
  };
  int x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    DWORD shader = Assemble(device, c.source);
    ASSERT_NE(shader, 0u);
    device->SetPixelShader(shader);
    Clear(0xFF000000);
    ASSERT_EQ(DrawQuad(static_cast<float>(x), 0, static_cast<float>(x + 1), 1, 0, 0, 1, 1, 0xFF808080u), D3D_OK);
    EXPECT_EQ(Pixel(x, 0), c.expected & 0xFFFFFFu);
    device->SetPixelShader(0);
    device->DeletePixelShader(shader);
    ++x;
  }
}

TEST_F(PixelShaderTest, AssemblerRefusesBadSource) {
  const char* bad[] = {"tex t0\n", "ps.1.1\nfoo r0, t0\n", "ps.1.1\nmov r9, t0\n", "ps.1.1\nmov r0\n",
                       "ps.1.1\nmov r0.q, t0\n", "ps.2.0\nmov r0, t0\n", "ps.1.1\nmov r0, t0.xy\n"};
  for (const char* source : bad) {
    SCOPED_TRACE(source);
    LPD3DXBUFFER code = nullptr, errors = nullptr;
    EXPECT_EQ(D3DXAssembleShader(source, static_cast<UINT>(std::strlen(source)), 0, nullptr, &code, &errors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    EXPECT_GT(std::strlen(static_cast<const char*>(errors->GetBufferPointer())), 0u);
    errors->Release();
  }
  // Assembles, but reads a texture register that no tex instruction wrote.
  HRESULT created = D3D_OK;
  EXPECT_EQ(Assemble(device, "ps.1.1\nmov r0, t1\n", &created), 0u);
  EXPECT_EQ(created, D3DERR_INVALIDCALL);
  EXPECT_EQ(device->SetPixelShader(12345), D3DERR_INVALIDCALL);
}

TEST_F(PixelShaderTest, DevicesWithoutPixelShadersRefuseThem) {
  D3DCAPS8 caps = seam::DefaultCaps();
  caps.PixelShaderVersion = 0;
  seam::SetCaps(caps);
  RecreateDirect3D();
  HRESULT created = D3D_OK;
  EXPECT_EQ(Assemble(device, kRuleSource, &created), 0u);
  EXPECT_EQ(created, D3DERR_INVALIDCALL);
}

}  // namespace
