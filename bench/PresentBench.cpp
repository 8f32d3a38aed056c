// Presenting one finished 800 x 600 frame to a real window, on each path the window layer has:
// SDL's default renderer, SDL's software renderer, and the window's own surface with a blit, and
// the path it picks by itself (automatic), each against a plain memory copy of one frame timed in
// the same run (x_memcpy). The video driver is pinned (SDL's offscreen driver unless
// VELMORA_PRESENT_DRIVER names another, say x11 under a virtual X server), so a figure never
// depends on the session it runs in; the report names the renderer each path got.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"

namespace {

const char* PathName(platform::PresentPath path) {
  switch (path) {
    case platform::PresentPath::Automatic: return "automatic";
    case platform::PresentPath::Renderer: return "renderer";
    case platform::PresentPath::SoftwareRenderer: return "software renderer";
    case platform::PresentPath::WindowSurface: return "window surface";
  }
  return "?";
}

void PresentOnce(benchmark::State& state, platform::PresentPath path) {
  platform::testing::SetPresentPath(path);
  bench::Window window;
  std::vector<uint32_t> frame(static_cast<size_t>(bench::kFrameWidth) * bench::kFrameHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFFu;
  auto present = [&] {
    frame[0] ^= 1u;
    platform::PresentFrame(window.GetHWnd(), frame.data(), bench::kFrameWidth, bench::kFrameHeight,
                           bench::kFrameWidth * 4);
  };
  for (int i = 0; i < 3; ++i) present();  // the path is chosen and its objects made
  state.SetLabel(PathName(platform::testing::GetPresentPath(window.GetHWnd())));
  bench::Interleaved(state, "memcpy", bench::CopyFrame, present);
  platform::testing::SetPresentPath(platform::PresentPath::Automatic);
}

void BM_PresentAutomatic(benchmark::State& state) { PresentOnce(state, platform::PresentPath::Automatic); }
void BM_PresentRenderer(benchmark::State& state) { PresentOnce(state, platform::PresentPath::Renderer); }
void BM_PresentSoftwareRenderer(benchmark::State& state) {
  PresentOnce(state, platform::PresentPath::SoftwareRenderer);
}
void BM_PresentWindowSurface(benchmark::State& state) { PresentOnce(state, platform::PresentPath::WindowSurface); }

BENCHMARK(BM_PresentAutomatic)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRenderer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentSoftwareRenderer)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWindowSurface)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  const char* driver = getenv("VELMORA_PRESENT_DRIVER");
  bench::PinVideoDriver(driver != nullptr && *driver != '\0' ? driver : "offscreen");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
