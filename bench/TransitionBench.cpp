// One frame of a running full-screen transition at 800 x 600 (the player's captures and its
// draw at mid progress, 512 of 1024; one benchmark per family of transitions), against a plain memory copy of one 32-bit frame timed in
// the same run. The fill (id -1) captures nothing and clears the screen; the cross and in
// transitions capture with render-target textures or, on a device limited to 512 x 512
// textures, with copies of the back buffer. The families: the plain fade, the rule reveal
// through its pixel shader and on the CPU (a device without pixel shaders), the mosaic and the
// dither dissolve. Each reports its time as a multiple of the copy (x_memcpy), and the page
// faults a frame takes in steady state (page_faults_per_frame; goal under 10).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/ScreenQuake.h"
#include "engine/effects/RuleImage.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/foundation/SystemUtil.h"
#include "bench/BenchSupport.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/SurfaceHolder.h"
#include "platform/d3d8/D3D8Testing.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

// Enough video memory for every id to play as itself (the streaks need more than 40 MiB).
bool BenchVideoMemory(DWORD* total, DWORD* free) {
  *total = 256u << 20;
  *free = 128u << 20;
  return true;
}

// The application window with a graphics handle asking for Direct3D, on a device whose
// textures reach textureSide, in a private folder for the system report the device writes.
struct Scene {
  bench::TempFolder folder;
  std::unique_ptr<bench::Window> window;
  std::unique_ptr<CGraphicsHandle> graphics;
  CD3DScreenRenderer* renderer = nullptr;

  explicit Scene(UINT textureSide, bool pixelShaders = true) {
    D3DCAPS8 caps = platform::d3d8::testing::DefaultCaps();
    caps.MaxTextureWidth = caps.MaxTextureHeight = textureSide;
    if (!pixelShaders) caps.PixelShaderVersion = 0;
    SetVideoMemoryProvider(BenchVideoMemory);
    platform::d3d8::testing::SetCaps(caps);
    window = std::make_unique<bench::Window>();
    graphics = std::make_unique<CGraphicsHandle>(true);
    renderer = graphics->GetRenderer()->AsDirect3D();
  }
  ~Scene() {
    graphics.reset();
    window.reset();
    platform::d3d8::testing::ResetAll();
    SetVideoMemoryProvider(nullptr);
  }
};

// Page faults of this process so far: fresh memory touched in a frame shows here.
long MinorPageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Each iteration times the copy and the transition frame back to back, in alternating order,
// so both see the same machine; the reported time is the frame's alone.
void TransitionFrame(benchmark::State& state, int id, UINT textureSide, bool pixelShaders = true) {
  Scene scene(textureSide, pixelShaders);
  if (scene.renderer == nullptr || scene.renderer->GetDevice() == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CTransitionPlayer player;
  if (!player.Create(id)) {
    state.SkipWithError("the transition was refused");
    return;
  }
  auto frame = [&] {
    scene.renderer->BeginScene();
    player.BeginCaptureOld();
    player.EndCaptureOld();
    player.BeginCaptureNew();
    player.EndCaptureNew();
    player.Draw(512);
    scene.renderer->EndScene();
  };
  frame();  // the first frame makes what later frames reuse
  const long faultsBefore = MinorPageFaults();
  bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
  if (state.iterations() > 0)
    state.counters["page_faults_per_frame"] =
        static_cast<double>(MinorPageFaults() - faultsBefore) / static_cast<double>(state.iterations());
  player.Release();
}

void BM_FillFrame(benchmark::State& state) { TransitionFrame(state, -1, 2048); }
BENCHMARK(BM_FillFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CrossFrameTextures(benchmark::State& state) { TransitionFrame(state, 14, 2048); }
BENCHMARK(BM_CrossFrameTextures)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CrossFrameCopies(benchmark::State& state) { TransitionFrame(state, 14, 512); }
BENCHMARK(BM_CrossFrameCopies)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_InFrameCopies(benchmark::State& state) { TransitionFrame(state, 13, 512); }
BENCHMARK(BM_InFrameCopies)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A frame of a running screen quake (jitter, mid-run): the capture of the node's drawing and the
// shifted draw back, through a render-target texture or, limited to 512 x 512, a copy of the
// back buffer. Timed against the copy as the transition frames are.
void QuakeFrame(benchmark::State& state, UINT textureSide) {
  Scene scene(textureSide);
  if (scene.renderer == nullptr || scene.renderer->GetDevice() == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CScreenQuake quake;
  if (!quake.Start(0)) {
    state.SkipWithError("the quake did not start");
    return;
  }
  for (int i = 0; i < 5; ++i) quake.Step();
  auto frame = [&] {
    quake.Step();
    scene.renderer->BeginScene();
    quake.BeginCapture();
    quake.EndCapture();
    quake.Draw();
    scene.renderer->EndScene();
  };
  bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
  quake.Stop(false);
}

void BM_QuakeFrameTexture(benchmark::State& state) { QuakeFrame(state, 2048); }
BENCHMARK(BM_QuakeFrameTexture)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_QuakeFrameCopy(benchmark::State& state) { QuakeFrame(state, 512); }
BENCHMARK(BM_QuakeFrameCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One family each: the streaks (rows and columns, built on the CPU and uploaded every frame),
// the cross zoom (two scaled, filtered pictures), the rotate-zoom, the triangle break (260
// pieces) and the staggered blinds.
void BM_StreakRowsFrame(benchmark::State& state) { TransitionFrame(state, 54, 2048); }
BENCHMARK(BM_StreakRowsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StreakColumnsFrame(benchmark::State& state) { TransitionFrame(state, 55, 2048); }
BENCHMARK(BM_StreakColumnsFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ZoomCrossFrame(benchmark::State& state) { TransitionFrame(state, 53, 2048); }
BENCHMARK(BM_ZoomCrossFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RotateZoomFrame(benchmark::State& state) { TransitionFrame(state, 26, 2048); }
BENCHMARK(BM_RotateZoomFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TriangleBreakFrame(benchmark::State& state) { TransitionFrame(state, 30, 2048); }
BENCHMARK(BM_TriangleBreakFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BlindFrame(benchmark::State& state) { TransitionFrame(state, 45, 2048); }
BENCHMARK(BM_BlindFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The rule of the reveal: a diagonal ramp at 800 x 600 with a medium edge.
void SetRule() {
  CSurfaceHolder picture;
  if (!picture.Create(256, 256, 24, false)) return;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) picture.SetPixel(x, y, static_cast<uint32_t>((x + y) / 2));
  TransitionRuleImage.Build(&picture, kWidth, kHeight);
  TransitionRuleImage.SetLevel(128);
}

void BM_FadeFrame(benchmark::State& state) { TransitionFrame(state, 1, 2048); }
BENCHMARK(BM_FadeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RuleFadeShaderFrame(benchmark::State& state) {
  SetRule();
  TransitionFrame(state, 2, 2048);
  TransitionRuleImage.Free();
}
BENCHMARK(BM_RuleFadeShaderFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RuleFadeCpuFrame(benchmark::State& state) {
  SetRule();
  TransitionFrame(state, 2, 2048, false);
  TransitionRuleImage.Free();
}
BENCHMARK(BM_RuleFadeCpuFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MosaicFrame(benchmark::State& state) { TransitionFrame(state, 6, 2048); }
BENCHMARK(BM_MosaicFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DissolveFrame(benchmark::State& state) { TransitionFrame(state, 3, 2048); }
BENCHMARK(BM_DissolveFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
