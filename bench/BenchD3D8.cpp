// The software Direct3D device against a plain memory copy of the same pixels: full-screen
// draws of the kinds the game makes every frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/d3d8.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Scene {
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* opaque = nullptr;   // X8R8G8B8 screen capture
  IDirect3DTexture8* picture = nullptr;  // A8R8G8B8 with varying alpha
  IDirect3DTexture8* small = nullptr;    // 400 x 300 A8R8G8B8

  Scene() {
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, reinterpret_cast<HWND>(0x1000),
                      D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &pp, &device);
    std::mt19937 random(7);
    opaque = Make(kWidth, kHeight, D3DFMT_X8R8G8B8, random);
    picture = Make(kWidth, kHeight, D3DFMT_A8R8G8B8, random);
    small = Make(400, 300, D3DFMT_A8R8G8B8, random);
  }

  IDirect3DTexture8* Make(UINT w, UINT h, D3DFORMAT format, std::mt19937& random) {
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(w, h, 1, 0, format, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < h; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < w; ++x) row[x] = random();
    }
    texture->UnlockRect(0);
    return texture;
  }

  // The engine's standard textured draw.
  void States(IDirect3DTexture8* texture, bool useAlpha, DWORD filter) {
    device->SetTexture(0, texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, useAlpha ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, useAlpha ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetVertexShader(kFvf);
  }

  void Quad(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    Vertex v[4] = {{-0.5f, -0.5f, 0, 1, c0, 0, 0},
                   {kWidth - 0.5f, -0.5f, 0, 1, c1, 1, 0},
                   {-0.5f, kHeight - 0.5f, 0, 1, c2, 0, 1},
                   {kWidth - 0.5f, kHeight - 0.5f, 0, 1, c3, 1, 1}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  }
};

Scene& GetScene() {
  static Scene scene;
  return scene;
}

void Report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void BM_MemcpyFullScreen(benchmark::State& state) {
  std::vector<uint32_t> a(kWidth * kHeight, 0x12345678u), b(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_MemcpyFullScreen);

void BM_OpaqueCopyQuad(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.opaque, false, D3DTEXF_POINT);
  for (auto _ : state) s.Quad(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  Report(state);
}
BENCHMARK(BM_OpaqueCopyQuad);

void BM_OpaqueCopyQuadArgb(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture, true, D3DTEXF_POINT);
  s.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  for (auto _ : state) s.Quad(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  Report(state);
}
BENCHMARK(BM_OpaqueCopyQuadArgb);

void BM_AlphaBlendedQuad(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture, true, D3DTEXF_POINT);
  for (auto _ : state) s.Quad(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  Report(state);
}
BENCHMARK(BM_AlphaBlendedQuad);

void BM_FadedQuadConstantAlpha(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture, true, D3DTEXF_POINT);
  for (auto _ : state) s.Quad(0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF);
  Report(state);
}
BENCHMARK(BM_FadedQuadConstantAlpha);

void BM_FadedQuadPerVertexAlpha(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.picture, true, D3DTEXF_POINT);
  for (auto _ : state) s.Quad(0x20FFFFFF, 0x80FFFFFF, 0xC0FFFFFF, 0xFFFFFFFF);
  Report(state);
}
BENCHMARK(BM_FadedQuadPerVertexAlpha);

void BM_BilinearStretchedQuad(benchmark::State& state) {
  Scene& s = GetScene();
  s.States(s.small, true, D3DTEXF_LINEAR);
  for (auto _ : state) s.Quad(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  Report(state);
}
BENCHMARK(BM_BilinearStretchedQuad);

void RotatedQuad(benchmark::State& state, DWORD filter) {
  Scene& s = GetScene();
  s.States(s.picture, true, filter);
  // The screen turned by 30 degrees about its centre, scaled so that it still covers it.
  const float angle = 0.5235988f, scale = 1.6f;
  float c = std::cos(angle) * scale, sn = std::sin(angle) * scale;
  auto corner = [&](float x, float y, float u, float v) {
    float dx = x - kWidth / 2.0f, dy = y - kHeight / 2.0f;
    return Vertex{kWidth / 2.0f + dx * c - dy * sn - 0.5f, kHeight / 2.0f + dx * sn + dy * c - 0.5f, 0, 1, 0xFFFFFFFF,
                  u, v};
  };
  Vertex v[4] = {corner(0, 0, 0, 0), corner(kWidth, 0, 1, 0), corner(0, kHeight, 0, 1), corner(kWidth, kHeight, 1, 1)};
  for (auto _ : state) s.device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
  Report(state);
}

void BM_RotatedQuadPoint(benchmark::State& state) { RotatedQuad(state, D3DTEXF_POINT); }
BENCHMARK(BM_RotatedQuadPoint);
void BM_RotatedQuadBilinear(benchmark::State& state) { RotatedQuad(state, D3DTEXF_LINEAR); }
BENCHMARK(BM_RotatedQuadBilinear);

void BM_ClearFullScreen(benchmark::State& state) {
  Scene& s = GetScene();
  for (auto _ : state) s.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  Report(state);
}
BENCHMARK(BM_ClearFullScreen);

}  // namespace

BENCHMARK_MAIN();
