/*
 * Checks how device resources survive the loss, reset and remaking of the device. The registry
 * pairs a resource with a window and passes each notice on to the entries of that window in order.
 * The first tests drive a local registry with made-up window handles and journalling resources.
 * The later ones start a real device and follow textures, pixel shaders and vertex buffers through
 * release and rebuild, using the global registry to see whether an entry remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/D3DPixelShader.h"
#include "engine/graphics/D3DResource.h"
#include "engine/graphics/D3DTexturePool.h"
#include "engine/graphics/D3DVertexBuffer.h"
#include "engine/graphics/tests/GraphicsFixture.h"

namespace {

using graphicstest::GraphicsTest;

// The registry tests use the handle purely as a key to tell entries apart, so small numbers serve
// and no window has to exist.
HWND Window(uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Writes each notice to a shared journal and can act on the registry from inside its handler.
class Journal : public ID3DDeviceResource {
 public:
  Journal(std::vector<std::string>* journal, const char* name, CD3DResourceRegistry* registry = nullptr)
      : m_Journal(journal), m_Name(name), m_Registry(registry) {}
  void OnLostDevice() override {
    m_Journal->push_back(m_Name + " lost");
    // With a registry given, the handler tries both kinds of change while the registry is walking
    // its entries. The child is a member, so it lives as long as the journal object that registers
    // it.
    if (m_Registry != nullptr) {
      m_Registry->Unregister(this);
      m_Registry->Register(&m_Child, Window(1));
    }
  }
  void OnResetDevice() override { m_Journal->push_back(m_Name + " reset"); }
  void OnDestroyDevice() override { m_Journal->push_back(m_Name + " destroy"); }

 private:
  class Child : public ID3DDeviceResource {
    void OnLostDevice() override {}
    void OnResetDevice() override {}
    void OnDestroyDevice() override {}
  };
  std::vector<std::string>* m_Journal;
  std::string m_Name;
  CD3DResourceRegistry* m_Registry;
  Child m_Child;
};

TEST(D3DResourceRegistry, APairIsListedOnceAndUnregisterRemovesTheEarliest) {
  CD3DResourceRegistry registry;
  std::vector<std::string> journal;
  Journal a(&journal, "a");
  registry.Register(&a, Window(1));
  registry.Register(&a, Window(1));
  EXPECT_EQ(registry.CountOf(&a), 1u);
  registry.Register(&a, Window(2));
  EXPECT_EQ(registry.CountOf(&a), 2u);
  // The entries are now (a, 1) and (a, 2). Removing the earliest leaves window 2, so of the two
  // notices below only the second reaches the journal.
  registry.Unregister(&a);
  registry.OnLostDevice(Window(1));
  registry.OnLostDevice(Window(2));
  EXPECT_EQ(journal, std::vector<std::string>{"a lost"}) << "the window 1 entry went first";
  registry.Unregister(&a);
  registry.Unregister(&a);  // no entry, no effect
  EXPECT_EQ(registry.GetCount(), 0u);
}

TEST(D3DResourceRegistry, NoticesFollowRegistrationOrderAndStayPerWindow) {
  CD3DResourceRegistry registry;
  std::vector<std::string> journal;
  Journal a(&journal, "a"), b(&journal, "b"), other(&journal, "other"), none(&journal, "none");
  registry.Register(&b, Window(1));
  registry.Register(&other, Window(2));
  // An entry registered with a null window gets neither of the notices sent below.
  registry.Register(&none, nullptr);
  registry.Register(&a, Window(1));
  registry.OnResetDevice(Window(1));
  // No entry has window 3, so this notice adds nothing to the journal.
  registry.OnDestroyDevice(Window(3));
  EXPECT_EQ(journal, (std::vector<std::string>{"b reset", "a reset"}));
}

TEST(D3DResourceRegistry, ChangesFromInsideAHandlerAreIgnored) {
  CD3DResourceRegistry registry;
  std::vector<std::string> journal;
  Journal a(&journal, "a", &registry);
  registry.Register(&a, Window(1));
  registry.OnLostDevice(Window(1));
  EXPECT_EQ(registry.CountOf(&a), 1u) << "the unregistration inside the loss notice was ignored";
  EXPECT_EQ(registry.GetCount(), 1u) << "and the registration of a new object too";
  // The reset still reaching a proves its entry is live, not merely counted.
  registry.OnResetDevice(Window(1));
  EXPECT_EQ(journal, (std::vector<std::string>{"a lost", "a reset"}));
  // The same call that was ignored inside the handler works once the notice has ended.
  registry.Unregister(&a);
  EXPECT_EQ(registry.GetCount(), 0u);
}

TEST_F(GraphicsTest, TexturePoolCountsVideoMemoryBytes) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  CD3DTexturePool* pool = device->GetTexturePool();
  // 256 * 256 pixels at 4 bytes each are the 262144 bytes expected below.
  IDirect3DTexture8* managed = pool->CreateTexture(256, 256, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false);
  ASSERT_NE(managed, nullptr);
  EXPECT_EQ(pool->GetInUseBytes(), 262144u);
  // This one would add 64 * 64 * 2 = 8192 bytes if system memory were counted.
  IDirect3DTexture8* system = pool->CreateTexture(64, 64, 1, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, false, false);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(pool->GetInUseBytes(), 262144u) << "system memory is recorded but not counted";
  EXPECT_EQ(pool->GetInUseCount(), 2u);
  // DXT1 is block compressed at half a byte per pixel, so no whole number fits and 0 is returned.
  EXPECT_EQ(CD3DTexturePool::BytesPerPixel(D3DFMT_DXT1), 0u);
  EXPECT_EQ(CD3DTexturePool::BytesPerPixel(D3DFMT_R8G8B8), 3u);
  EXPECT_EQ(CD3DTexturePool::BytesPerPixel(D3DFMT_A8), 1u);
  pool->ReleaseTexture(managed);
  EXPECT_EQ(pool->GetInUseBytes(), 0u);
  EXPECT_EQ(pool->FindInUse(managed), nullptr);
  pool->SetReuseLimit(0);
  pool->TrimReuseList();
  EXPECT_EQ(pool->GetReuseCount(), 0u);
  // The rest goes when the device is made anew.
  ASSERT_TRUE(device->CreateDevice(0, 0, 0));
  // The system texture was never released by the test; remaking the device empties the in-use
  // list, so that pointer must not be used afterwards.
  EXPECT_EQ(pool->GetInUseCount(), 0u);
}

TEST(D3DViewport, StartsAtZeroWithDepthOneAndTheMaterialAtZero) {
  CD3DViewport viewport;
  EXPECT_EQ(viewport.GetX(), 0u);
  EXPECT_EQ(viewport.GetWidth(), 0u);
  EXPECT_EQ(viewport.GetMinZ(), 0.0f);
  EXPECT_EQ(viewport.GetMaxZ(), 1.0f);
  CD3DMaterial material;
  EXPECT_EQ(material.Get().Power, 0.0f);
  EXPECT_EQ(material.Get().Emissive.a, 0.0f);
}

const char kShader[] = "ps.1.1\ntex t0\nmov r0, t0\n";

TEST_F(GraphicsTest, PixelShaderComesBackOnceAfterTwoLossNotices) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  CD3DPixelShader shader;
  // The size leaves out the string's terminating zero.
  ASSERT_TRUE(shader.CreateShader(kShader, sizeof kShader - 1));
  ASSERT_TRUE(device->SetPixelShaderOf(&shader));
  shader.OnLostDevice();
  EXPECT_FALSE(shader.IsCreated());
  EXPECT_EQ(device->GetPixelShader(), 0u) << "the bound shader was unbound before it went";
  // The shader is already gone at this second notice, which must not wipe the note that it has to
  // be rebuilt at the reset.
  shader.OnLostDevice();
  shader.OnResetDevice();
  ASSERT_TRUE(shader.IsCreated());
  DWORD handle = shader.GetHandle();
  shader.OnResetDevice();
  EXPECT_EQ(shader.GetHandle(), handle) << "made once";
  EXPECT_TRUE(device->SetPixelShaderOf(&shader));
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();

  const char bad[] = "ps.1.1\nfrobnicate r0\n";
  EXPECT_FALSE(shader.CreateShader(bad, sizeof bad - 1));
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0], "CD3DPixelShader::CreateShader() D3DXAssembleShader()に失敗[APIReturnValue:D3DXERR_INVALIDDATA]");
  // The failed assembly also discards the earlier shader: after a loss and a reset nothing comes
  // back, although the first source had assembled.
  shader.OnLostDevice();
  shader.OnResetDevice();
  EXPECT_FALSE(shader.IsCreated()) << "a shader that was never made is not made at a reset";
}

TEST_F(GraphicsTest, PixelShaderDestroyedWhileLostLeavesNothing) {
  ASSERT_NE(Start(), nullptr);
  auto* shader = new CD3DPixelShader();
  ASSERT_TRUE(shader->CreateShader(kShader, sizeof kShader - 1));
  // The shader is deleted between loss and reset, when it holds no device object. Its registry
  // entry must go all the same, or the next notice would call a destroyed object.
  shader->OnLostDevice();
  delete shader;
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(shader), 0u);
}

TEST_F(GraphicsTest, VertexBufferSizeLockAndRebuild) {
  CD3DDevice* device = Start();
  ASSERT_NE(device, nullptr);
  CD3DVertexBuffer buffer;
  // Position with rhw takes 16 bytes, the diffuse colour 4 and one pair of texture coordinates 8,
  // which gives the stride of 28; 100 vertices make 2800 bytes.
  const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  ASSERT_TRUE(buffer.Create(28, fvf, 100, D3DPOOL_DEFAULT, true, true, true));
  EXPECT_EQ(buffer.GetSize(), 2800u);
  EXPECT_EQ(buffer.GetUsage(), D3DUSAGE_DYNAMIC) << "dynamic wins over write-only";
  ASSERT_TRUE(buffer.Lock());
  EXPECT_NE(buffer.GetBits(), nullptr);
  // A second lock is refused while the first is held.
  EXPECT_FALSE(buffer.Lock());
  buffer.Unlock();
  EXPECT_EQ(buffer.GetBits(), nullptr);

  ASSERT_TRUE(device->SetVertexBuffer(&buffer));
  EXPECT_EQ(device->GetVertexShader(), fvf);
  // A loss and a reset make it again, registered once, with the same shape.
  platform::d3d8::testing::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device->RestoreDevice());
  EXPECT_TRUE(buffer.IsCreated());
  EXPECT_EQ(buffer.GetSize(), 2800u);
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&buffer), 1u);
  // The buffer is bound again so that releasing it has a binding to undo. Release() then clears
  // the device's buffer, its recorded vertex format and the registry entry.
  ASSERT_TRUE(device->SetVertexBuffer(&buffer));
  buffer.Release();
  EXPECT_EQ(device->GetVertexBuffer(), nullptr);
  EXPECT_EQ(device->GetVertexShader(), 0u);
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&buffer), 0u);

  CD3DVertexBuffer plain;
  // Managed resources survive a device reset in Direct3D, so this buffer can do without
  // registration.
  ASSERT_TRUE(plain.Create(20, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 4, D3DPOOL_MANAGED, false, true, false));
  EXPECT_EQ(plain.GetUsage(), D3DUSAGE_WRITEONLY);
  EXPECT_EQ(GetD3DResourceRegistry().CountOf(&plain), 0u) << "not restorable, not registered";
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

}  // namespace
