// One game frame through the image facade against a plain memory copy of one 800x600x4 frame
// measured in the same run: a full-screen background and 20 sprites of 64x64 with an alpha plane,
// cleared, begun, drawn and ended (not presented), on the Direct3D renderer and on the software
// renderer. Each reports its time as a multiple of the copy (x_memcpy); the Direct3D frame should
// stay within 8.
#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"

namespace {

constexpr int kSprites = 20;
using bench::kFrameBytes;

// The application window in a private folder holding the pictures.
struct Scene {
  bench::TempFolder folder;
  bench::Window window;

  Scene() {
    bench::WriteFramePictures();
    InitBlendTables();
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}
void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<unsigned char> from(kFrameBytes, 1), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

void Frame(benchmark::State& state, bool direct3D) {
  TheScene();
  CGraphicsHandle graphics(direct3D);
  CScreenRenderer* renderer = graphics.GetRenderer();
  if (direct3D && renderer->AsDirect3D() == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CImage background, sprite;
  if (!background.LoadFile("bg.bmp", false, false) || !sprite.LoadFile("sprite.bmp", false, false)) {
    state.SkipWithError("pictures not loaded");
    return;
  }
  double start = bench::Now();
  for (auto _ : state) {
    renderer->Clear(0xFF000000);
    renderer->BeginScene();
    background.Draw(0, 0, 0xFFFFFFFF);
    for (int i = 0; i < kSprites; ++i) sprite.Draw(20 + i * 37, 40 + (i * 131) % 480, 0xFFFFFFFF);
    renderer->EndScene();
  }
  double seconds = (bench::Now() - start) / static_cast<double>(state.iterations());
  state.counters["frame_us"] = seconds * 1e6;
  state.counters["memcpy_us"] = bench::MemcpySeconds() * 1e6;
  state.counters["x_memcpy"] = seconds / bench::MemcpySeconds();
}

void BM_FrameDirect3D(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_FrameDirect3D);

void BM_FrameSoftware(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_FrameSoftware);

}  // namespace

BENCHMARK_MAIN();
