// The per-frame cost of the engine's Direct3D layer against a plain memory copy of one
// 800x600x4 frame measured in the same run: an empty frame (clear, begin, end, present into
// the window, which records the frame), the same without the present, and 1000 state sets
// that find their value already in place. Each reports its time as a multiple of the copy
// (x_memcpy); the frame without the present should stay within 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/Direct3D8.h"

namespace {

using bench::kFrameBytes;
using bench::MemcpySeconds;
using bench::Now;

// The application window of this thread with its Direct3D start-up, in a private folder so the
// system report goes there.
struct Screen {
  bench::TempFolder folder;
  bench::Window window;
  CD3DDevice* device = nullptr;

  Screen() {
    if (CDirect3D8Manager::Initialize(window.GetHWnd())) device = CAppManager::GetD3DDevice(nullptr);
  }
  ~Screen() { CDirect3D8Manager::Finalize(window.GetHWnd()); }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void ReportAgainstMemcpy(benchmark::State& state, double seconds) {
  state.counters["memcpy_us"] = MemcpySeconds() * 1e6;
  state.counters["x_memcpy"] = seconds / MemcpySeconds();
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

void EmptyFrame(benchmark::State& state, bool present) {
  CD3DDevice* device = TheScreen().device;
  if (device == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  double start = Now();
  for (auto _ : state) {
    device->ClearTarget(0xFF000000u);
    device->BeginScene();
    device->EndScene();
    if (present) device->Present();
  }
  double elapsed = Now() - start;
  ReportAgainstMemcpy(state, elapsed / static_cast<double>(state.iterations()));
}

void BM_EmptyFramePresented(benchmark::State& state) { EmptyFrame(state, true); }
BENCHMARK(BM_EmptyFramePresented);

void BM_EmptyFrameWithoutPresent(benchmark::State& state) { EmptyFrame(state, false); }
BENCHMARK(BM_EmptyFrameWithoutPresent);

void BM_RedundantStateSets1000(benchmark::State& state) {
  CD3DDevice* device = TheScreen().device;
  if (device == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  // A standard textured draw's states, set once so that the device holds them.
  auto states = [device] {
    device->EnableAlphaBlend(true);
    device->SetAlphaBlendMode(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    device->SetTextureColorBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT);
    device->SetTextureAlphaBlendMode(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  };
  states();
  double start = Now();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) states();  // ten setters, 1000 states
  }
  double elapsed = Now() - start;
  ReportAgainstMemcpy(state, elapsed / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RedundantStateSets1000);

}  // namespace

BENCHMARK_MAIN();
