/*
 * Checks how the device wrapper's state setters relate to what the Direct3D 8 device really holds.
 * Each test changes state through device_ and reads it back through Raw(), RawState() or
 * RawStage(), which bypass the wrapper. Changing the raw device behind the wrapper shows whether a
 * setter made a call or was answered from the recorded value. The log in log_ separates refusals
 * that are silent from device failures that are reported.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/tests/GraphicsFixture.h"

namespace {

using graphicstest::GraphicsTest;
namespace seam = platform::d3d8::testing;

// A texture interface over a raw texture, for binding only.
class RawTexture : public ID3DTexture {
 public:
  // Takes no reference of its own, and Release() does nothing, so the test that created the raw
  // texture must unbind and release it.
  explicit RawTexture(IDirect3DTexture8* texture) : m_Texture(texture) {}
  void Release() override {}
  bool IsCreated() override { return m_Texture != nullptr; }
  std::pair<int, int> GetSize() override { return {0, 0}; }
  void GetSize(int*, int*) override {}
  std::pair<int, int> GetTextureSize() override { return {0, 0}; }
  void GetTextureSize(int*, int*) override {}
  D3DFORMAT GetFormat() override { return D3DFMT_UNKNOWN; }
  D3DPOOL GetPool() override { return D3DPOOL_MANAGED; }
  // The raw pointer is what binding needs; the other overrides return fixed values just to satisfy
  // the interface.
  IDirect3DTexture8* GetD3DTexture() override { return m_Texture; }
  bool Lock() override { return false; }
  bool Unlock() override { return false; }
  void* GetBits() override { return nullptr; }
  int GetPitch() override { return 0; }
  bool IsLocked() override { return false; }
  bool AttachSurface() override { return false; }
  bool DetachSurface() override { return false; }
  bool IsSurfaceAttached() override { return false; }
  CD3DSurface* GetAttachedSurface() override { return nullptr; }
  void SetUseAlpha(bool) override {}
  bool GetUseAlpha() override { return false; }
  bool SetPixel(int, int, D3DCOLOR) override { return false; }
  D3DCOLOR GetPixel(int, int) override { return 0; }
  bool Fill(D3DCOLOR) override { return false; }
  bool FillRect(D3DCOLOR, int, int, int, int) override { return false; }
  bool FillColor(D3DCOLOR) override { return false; }
  bool FillRectColor(D3DCOLOR, int, int, int, int) override { return false; }
  bool DrawStretchF(const FRECT&, const FRECT&, D3DCOLOR, DrawHook, DrawHook) override { return false; }
  bool DrawStretch(const RECT&, const RECT&, D3DCOLOR, DrawHook, DrawHook) override { return false; }
  bool Draw(int, int, D3DCOLOR, DrawHook, DrawHook) override { return false; }
  bool CopyFromTexture(ID3DTexture*, int, int, int, int, int, int) override { return false; }
  IDirect3DTexture8* m_Texture;
};

// Starts a device before each test. A fatal assertion in SetUp() makes GoogleTest skip the test
// body, so the tests use device_ and Raw() without checking them for null.
class DeviceStateTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    device_ = Start();
    ASSERT_NE(device_, nullptr);
    ASSERT_NE(Raw(), nullptr);
  }
  CD3DDevice* device_ = nullptr;
};

TEST_F(DeviceStateTest, DefaultStatesReachTheDevice) {
  EXPECT_EQ(RawState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(RawState(D3DRS_ZWRITEENABLE), 0u);
  EXPECT_EQ(RawState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(RawState(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(RawState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(RawState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
  float fogEnd;
  // Direct3D 8 passes float render states as the bit pattern in a DWORD, so the bits are copied
  // back into a float instead of being converted as a number.
  DWORD bits = RawState(D3DRS_FOGEND);
  std::memcpy(&fogEnd, &bits, 4);
  EXPECT_EQ(fogEnd, 1.0f);
  for (DWORD stage = 0; stage < 8; ++stage) {
    EXPECT_EQ(RawStage(stage, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE)) << stage;
    EXPECT_EQ(RawStage(stage, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP)) << stage;
    EXPECT_EQ(RawStage(stage, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT)) << stage;
  }
  D3DMATRIX projection;
  Raw()->GetTransform(D3DTS_PROJECTION, &projection);
  // Half of a 45 degree field of view is pi/8, whose cotangent is about 2.414. With the 800 by 600
  // aspect, _11 becomes about 3.219.
  float cot = 1.0f / std::tan(3.14159265f / 8.0f);
  EXPECT_FLOAT_EQ(projection._11, cot * 800.0f / 600.0f) << "the aspect multiplies";
  EXPECT_FLOAT_EQ(projection._22, cot);
  // Near plane 100 and far plane 1000 give 1000 / (1000 - 100), about 1.111, and _43 is minus the
  // near plane times that, about -111.1.
  EXPECT_FLOAT_EQ(projection._33, 1000.0f / 900.0f);
  EXPECT_FLOAT_EQ(projection._34, 1.0f);
  EXPECT_FLOAT_EQ(projection._43, -100.0f * 1000.0f / 900.0f);
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DeviceStateTest, AStateSetToTheValueItHoldsMakesNoDeviceCall) {
  // What the device really holds is changed behind the cache: a call that was spared leaves it.
  ASSERT_TRUE(device_->EnableAlphaBlend(true));
  Raw()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  EXPECT_TRUE(device_->EnableAlphaBlend(true));
  EXPECT_EQ(RawState(D3DRS_ALPHABLENDENABLE), 0u);
  // The wrapper still records blending as on, so it has to go off first; only then is switching it
  // on a change that reaches the device.
  EXPECT_TRUE(device_->EnableAlphaBlend(false));
  EXPECT_TRUE(device_->EnableAlphaBlend(true));
  EXPECT_EQ(RawState(D3DRS_ALPHABLENDENABLE), 1u) << "a changed value is set";

  ASSERT_TRUE(device_->SetTextureColorBlendMode(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE));
  // Altering one argument of the stage is enough: had the repeated call gone through, COLORARG2
  // would be back at D3DTA_DIFFUSE.
  Raw()->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  EXPECT_TRUE(device_->SetTextureColorBlendMode(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE));
  EXPECT_EQ(RawStage(1, D3DTSS_COLORARG2), D3DTA_CURRENT);

  ASSERT_TRUE(device_->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA));
  Raw()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  EXPECT_TRUE(device_->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RawState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_ONE));

  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Raw()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  RawTexture bound(texture);
  ASSERT_TRUE(device_->SetTexture(0, &bound));
  Raw()->SetTexture(0, nullptr);
  EXPECT_TRUE(device_->SetTexture(0, &bound));
  IDirect3DBaseTexture8* held = nullptr;
  Raw()->GetTexture(0, &held);
  EXPECT_EQ(held, nullptr);
  // Unbinding through the wrapper makes it drop &bound before that local object ends and its
  // texture is released.
  ASSERT_TRUE(device_->SetTexture(0, nullptr));
  texture->Release();
}

TEST_F(DeviceStateTest, ARemadeDeviceGetsEveryDefaultAgain) {
  // The cache holds the defaults already; a new device holds its own, so nothing may be spared.
  seam::ForceDeviceLost(hwnd_, true);
  // Had the defaults been compared with the recorded values, all would look unchanged and the new
  // device would keep its own, such as lighting on. One render state and two stages serve as
  // samples.
  ASSERT_TRUE(device_->RestoreDevice());
  EXPECT_EQ(RawState(D3DRS_LIGHTING), 0u);
  EXPECT_EQ(RawStage(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_DISABLE));
  EXPECT_EQ(RawStage(3, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(DeviceStateTest, VertexShaderZeroIsOnlyRecorded) {
  ASSERT_TRUE(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  // Zero changes what GetVertexShader() reports but not the raw device, which keeps the earlier
  // vertex format.
  EXPECT_TRUE(device_->SetVertexShader(0));
  EXPECT_EQ(device_->GetVertexShader(), 0u);
  DWORD fvf = 0;
  Raw()->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE) << "no call was made";
  // The record must be non-zero again here, or the check after SetVertexBuffer(nullptr) could not
  // show that unbinding the buffer clears it.
  ASSERT_TRUE(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  EXPECT_TRUE(device_->SetVertexBuffer(nullptr));
  EXPECT_EQ(device_->GetVertexBuffer(), nullptr);
  EXPECT_EQ(device_->GetVertexShader(), 0u);
}

TEST_F(DeviceStateTest, WithoutADepthBufferTheDepthStatesStayOff) {
  // The call reports success although nothing is switched on, so a caller must ask
  // IsZBufferEnabled() to learn the real state. EnableStencil() below behaves the same way, while
  // SetZBufferFunc() returns false.
  EXPECT_TRUE(device_->EnableZBuffer(true, true));
  EXPECT_FALSE(device_->IsZBufferEnabled());
  EXPECT_FALSE(device_->IsZWriteEnabled());
  EXPECT_EQ(RawState(D3DRS_ZENABLE), 0u);
  EXPECT_EQ(RawState(D3DRS_ZWRITEENABLE), 0u);
  // D3DCMP_NEVER is planted as a marker: if the refused D3DCMP_LESS reached the device, it would
  // overwrite it.
  Raw()->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  EXPECT_FALSE(device_->SetZBufferFunc(D3DCMP_LESS));
  EXPECT_EQ(RawState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_NEVER)) << "refused without a call";
  EXPECT_TRUE(device_->EnableStencil(true));
  EXPECT_FALSE(device_->IsStencilEnabled());
  EXPECT_EQ(device_->GetRenderZBufferSurface(), nullptr);
  EXPECT_FALSE(device_->DefaultRenderZBuffer());
  EXPECT_TRUE(log_.lines.empty());
}

TEST_F(DeviceStateTest, StagesOutsideZeroToSevenAreRefusedAndReadAsZero) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(Raw()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  RawTexture bound(texture);
  // 8 is the first stage past the range, and 0xFFFFFFFF is what -1 becomes as a DWORD, which a
  // signed comparison would let through as below 8.
  for (DWORD stage : {8u, 9u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(device_->SetTexture(stage, &bound)) << stage;
    EXPECT_EQ(device_->GetTexture(stage), nullptr);
    EXPECT_FALSE(device_->SetTextureAddressMode(stage, D3DTADDRESS_WRAP, D3DTADDRESS_WRAP));
    EXPECT_FALSE(device_->SetTextureFilter(stage, D3DTEXF_LINEAR, D3DTEXF_LINEAR));
    EXPECT_FALSE(device_->SetTextureColorBlendMode(stage, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT));
    EXPECT_FALSE(device_->SetTextureAlphaBlendMode(stage, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT));
    EXPECT_EQ(device_->GetAddressU(stage), 0u);
    EXPECT_EQ(device_->GetMinFilter(stage), 0u);
    EXPECT_EQ(device_->GetColorOp(stage), 0u);
    EXPECT_EQ(device_->GetAlphaArg2(stage), 0u);
  }
  EXPECT_TRUE(log_.lines.empty());
  // Stage 7 is the last valid one, which pins the upper bound from the other side.
  ASSERT_TRUE(device_->SetTexture(7, &bound));
  EXPECT_EQ(device_->GetTexture(7), &bound);
  ASSERT_TRUE(device_->SetTexture(7, nullptr));
  texture->Release();

  Matrix4 identity;
  MatrixIdentity(identity);
  // Unlike the setters above, a transform for stage 9 fails with a logged API error instead of a
  // silent refusal.
  EXPECT_FALSE(device_->SetTextureTransform(9, identity));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0],
            "CD3DDevice::SetTextureTransform() SetTransform()に失敗[APIReturnValue:D3DERR_INVALIDCALL]");
}

TEST_F(DeviceStateTest, LightsAreStoredOffUntilEnabled) {
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = D3DVECTOR{0, 0, 1};
  ASSERT_TRUE(device_->SetLight(3, &light));
  ASSERT_NE(device_->GetLight(3), nullptr);
  EXPECT_FALSE(device_->IsLightObjectEnabled(3));
  ASSERT_TRUE(device_->EnableLightObject(3, true));
  EXPECT_TRUE(device_->IsLightObjectEnabled(3));
  BOOL on = FALSE;
  Raw()->GetLightEnable(3, &on);
  EXPECT_TRUE(on);
  // A null light removes the entry: FindLight() no longer finds it, and the light is also switched
  // off on the device, where it would otherwise keep shining.
  EXPECT_TRUE(device_->SetLight(3, nullptr));
  EXPECT_EQ(device_->FindLight(3), nullptr);
  Raw()->GetLightEnable(3, &on);
  EXPECT_FALSE(on);
}

TEST_F(DeviceStateTest, TheMaterialIsKeptEvenWhenItCannotBeSet) {
  CD3DMaterial material;
  material.SetDiffuse(1, 0.5f, 0.25f, 1);
  // Losing the device first makes the device call fail, so the wrapper's own copy is all that can
  // hold the new diffuse colour.
  seam::ForceDeviceLost(hwnd_, true);
  EXPECT_FALSE(device_->SetMaterial(&material));
  EXPECT_EQ(device_->GetMaterial().Get().Diffuse.g, 0.5f);
  // Null stores an all-zero material, so red falls from 1 to 0 even though this call fails as
  // well.
  EXPECT_FALSE(device_->SetMaterial(nullptr));
  EXPECT_EQ(device_->GetMaterial().Get().Diffuse.r, 0.0f);
}

TEST_F(DeviceStateTest, IndexedDrawPassesTheVertexCountOfItsIndexData) {
  struct Vertex {
    float x, y, z, rhw;
    DWORD color;
  };
  // Two triangles over six vertices: (0,0)-(4,4) red and (4,0)-(8,4) green.
  const Vertex vertices[6] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000u}, {3.5f, -0.5f, 0, 1, 0xFFFF0000u},
                              {-0.5f, 3.5f, 0, 1, 0xFFFF0000u},  {3.5f, -0.5f, 0, 1, 0xFF00FF00u},
                              {7.5f, -0.5f, 0, 1, 0xFF00FF00u},  {3.5f, 3.5f, 0, 1, 0xFF00FF00u}};
  // Six indices of two bytes make 12 bytes, exactly what two triangles need. The second triangle
  // uses vertices 3 to 5, so a vertex count that is too small would leave it out of reach.
  const WORD indices[6] = {0, 1, 2, 3, 4, 5};
  // This overload takes the cull mode; with culling off, the winding of the triangles cannot
  // affect the result.
  device_->SetRenderState(D3DCULL_NONE);
  ASSERT_TRUE(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  ASSERT_TRUE(device_->BeginScene());
  EXPECT_TRUE(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 0, D3DFMT_INDEX16, indices, vertices,
                                              sizeof indices, sizeof(Vertex)));
  EXPECT_FALSE(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 2, 0, D3DFMT_A8R8G8B8, indices, vertices,
                                               sizeof indices, sizeof(Vertex)))
      << "only 16- and 32-bit indices";
  // Three triangles need nine 16-bit indices, 18 bytes, so the byte size lets the call refuse
  // before reading past the array.
  EXPECT_FALSE(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 3, 0, D3DFMT_INDEX16, indices, vertices,
                                               sizeof indices, sizeof(Vertex)))
      << "nine indices are not in twelve bytes";
  device_->EndScene();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
  IDirect3DSurface8* back = device_->GetBackBuffer();
  ASSERT_NE(back, nullptr);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // Only the first scanline is read, as 32-bit pixels. The mask drops the top byte, which carries
  // no colour. Pixel 0 lies in the red triangle and pixel 4 in the green one.
  const DWORD* row = static_cast<const DWORD*>(locked.pBits);
  EXPECT_EQ(row[0] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(row[4] & 0xFFFFFFu, 0x00FF00u) << "the sixth vertex was in reach";
  // The surface must be unlocked before its reference is given back; a back buffer still
  // referenced would make a later device reset fail.
  back->UnlockRect();
  back->Release();
}

TEST_F(DeviceStateTest, DrawWithoutABoundBufferIsRefusedSilently) {
  EXPECT_FALSE(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 0));
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
