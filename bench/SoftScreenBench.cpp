// The software screen's presents against a plain copy of the same bytes in this process: one
// whole 800 x 600 frame from the back buffer at 16 and at 32 bits, and four small dirty
// rectangles through the direct screen's Update. Every round times the present and then the copy,
// so both see the same machine; the counters are medians over the rounds: milliseconds, the
// ratio of each round's present over its copy (vs_memcpy), and for the dirty rectangles the cost
// of a pixel against a pixel of the whole-frame present (per_pixel_vs_full), which stays near 1
// when the present scales with the rectangles' area rather than the screen's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <time.h>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/app/Window.h"
#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "platform/window/testing/TestSeam.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kRounds = 31;
constexpr int kRepeats = 8;
constexpr int kSmall = 4;
constexpr RECT kDirty[kSmall] = {{40, 40, 104, 88}, {300, 100, 364, 148}, {500, 400, 564, 448}, {700, 500, 764, 548}};

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// This thread's application and its 800 x 600 window, as the game has them.
struct Application {
  CFullScreenApp app;
  Application() {
    app.CreateWindowObject();
    CAppManager::SetApp(&app, 0);
    CWindowCreateParams params;
    app.GetWindow()->Create(params);
  }
  ~Application() {
    app.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app);
  }
};

Application& App() {
  static Application application;
  return application;
}

struct Timings {
  std::vector<double> present, copy;
};

Timings Rounds(const std::function<void()>& present, size_t copyBytes) {
  std::vector<uint8_t> from(copyBytes, 0x5A), to(copyBytes);
  Timings t;
  for (int round = 0; round < kRounds; ++round) {
    double start = Now();
    for (int i = 0; i < kRepeats; ++i) present();
    t.present.push_back((Now() - start) / kRepeats);
    start = Now();
    for (int i = 0; i < kRepeats; ++i) {
      std::memcpy(to.data(), from.data(), copyBytes);
      benchmark::ClobberMemory();
    }
    t.copy.push_back((Now() - start) / kRepeats);
  }
  return t;
}

void Report(benchmark::State& state, const Timings& t) {
  std::vector<double> ratios;
  for (size_t i = 0; i < t.present.size(); ++i) ratios.push_back(t.present[i] / t.copy[i]);
  state.counters["ms"] = Median(t.present) * 1e3;
  state.counters["memcpy_ms"] = Median(t.copy) * 1e3;
  state.counters["vs_memcpy"] = Median(ratios);
}

double FullFramePresent(int depth, benchmark::State* state) {
  App();
  platform::testing::SetDesktopBitsPerPixel(depth);
  CGDIBackBuffer backBuffer;
  backBuffer.GetSurface()->FillAll(RGB(0x20, 0x40, 0x60));
  const size_t bytes = static_cast<size_t>(kWidth) * kHeight * (depth == 32 ? 4 : 2);
  Timings t = Rounds([&] { backBuffer.PresentAllToWindow(); }, bytes);
  if (state != nullptr) Report(*state, t);
  platform::testing::SetDesktopBitsPerPixel(32);
  return Median(t.present);
}

void BM_PresentFullFrame32(benchmark::State& state) {
  for (auto _ : state) FullFramePresent(32, &state);
}
BENCHMARK(BM_PresentFullFrame32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PresentFullFrame16(benchmark::State& state) {
  for (auto _ : state) FullFramePresent(16, &state);
}
BENCHMARK(BM_PresentFullFrame16)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PresentFourDirtyRects32(benchmark::State& state) {
  for (auto _ : state) {
    const double full = FullFramePresent(32, nullptr);
    CGDIDirectScreen screen;
    screen.GetSurface()->FillAll(RGB(0x20, 0x40, 0x60));
    screen.Update();
    IDirtyRectList* list = screen.GetDirtyList();
    int64_t area = 0;
    for (const RECT& r : kDirty) area += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
    Timings t = Rounds(
        [&] {
          for (const RECT& r : kDirty) list->AddRect(r);
          screen.Update();
        },
        static_cast<size_t>(area) * 4);
    Report(state, t);
    state.counters["per_pixel_vs_full"] =
        (Median(t.present) / static_cast<double>(area)) / (full / (static_cast<double>(kWidth) * kHeight));
    state.counters["area_share"] = static_cast<double>(area) / (kWidth * kHeight);
  }
}
BENCHMARK(BM_PresentFourDirtyRects32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The window is a headless one; the present stops at the window's picture.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("VELMORA_HEADLESS", "1", 0);
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
