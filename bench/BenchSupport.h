// What the engine benchmarks share: the clock, the reference copy of one 800x600x4 frame, the
// back-to-back timing of a piece of work against its reference, a private folder, and the
// application window that graphics benchmarks draw in.
#pragma once

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"

namespace bench {

constexpr int kFrameWidth = 800, kFrameHeight = 600;
constexpr size_t kFrameBytes = static_cast<size_t>(kFrameWidth) * kFrameHeight * 4;

// <chrono> cannot be compiled with Shift-JIS literals; the monotonic clock serves.
inline double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The reference every frame is measured against: a plain copy of one frame.
inline void CopyFrame() {
  static std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
  std::memcpy(to.data(), from.data(), kFrameBytes);
  benchmark::DoNotOptimize(to.data());
  benchmark::ClobberMemory();
}

// Seconds per copy of one frame, the fastest of several rounds.
inline double MemcpySeconds() {
  static double seconds = [] {
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
      double start = Now();
      for (int i = 0; i < 20; ++i) CopyFrame();
      best = std::min(best, (Now() - start) / 20);
    }
    return best;
  }();
  return seconds;
}

// Each iteration times the reference and the work back to back, in alternating order so neither
// always finds the other's pixels in the cache; both see the same machine. The reported time is
// the work's alone; "x_<name>" is the ratio over the run and "x_<name>_median" the median pair,
// which a load spike on a shared machine cannot move.
template <class Reference, class Work>
void Interleaved(benchmark::State& state, const std::string& name, Reference&& reference, Work&& work) {
  double referenceTotal = 0, workTotal = 0;
  std::vector<double> ratios;
  bool referenceFirst = true;
  for (auto _ : state) {
    double t0 = Now();
    if (referenceFirst) reference(); else work();
    double t1 = Now();
    if (referenceFirst) work(); else reference();
    double t2 = Now();
    double referenceTime = referenceFirst ? t1 - t0 : t2 - t1, workTime = referenceFirst ? t2 - t1 : t1 - t0;
    referenceTotal += referenceTime;
    workTotal += workTime;
    ratios.push_back(workTime / referenceTime);
    state.SetIterationTime(workTime);
    referenceFirst = !referenceFirst;
  }
  if (ratios.empty()) return;
  state.counters[name + "_us"] = referenceTotal / static_cast<double>(state.iterations()) * 1e6;
  state.counters["x_" + name] = workTotal / referenceTotal;
  std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
  state.counters["x_" + name + "_median"] = ratios[ratios.size() / 2];
}

// The SDL video driver a benchmark measures with, set here and never taken from the environment,
// so a figure does not depend on the session it runs in (presenting itself is PresentBench's);
// the report's context names it. The first pin holds: a window pins the dummy driver unless the
// program pinned another first.
inline void PinVideoDriver(const char* driver = "dummy") {
  static std::string pinned;
  if (!pinned.empty()) return;
  pinned = driver;
  setenv("SDL_VIDEODRIVER", driver, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  benchmark::AddCustomContext("video_driver", pinned);
}

// A fresh folder under /tmp made the current one, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) m_Path = pattern;
  }
  ~TempFolder() {
    if (m_Path.empty() || chdir("/tmp") != 0) return;
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_Path; }

 private:
  std::string m_Path;
};

// The application window of this thread, 800x600, shown and registered as its application.
class Window {
 public:
  Window() {
    PinVideoDriver();
    m_App.CreateWindowObject();
    CAppManager::SetApp(&m_App, 0);
    CWindowCreateParams params;
    params.clientWidth = kFrameWidth;
    params.clientHeight = kFrameHeight;
    params.clientSize = true;
    m_App.GetWindow()->Create(params);
    ShowWindow(m_App.GetHWnd(), SW_SHOW);
    m_App.PumpMessages();
  }
  ~Window() {
    m_App.GetWindow()->Destroy();
    CAppManager::UnsetApp(&m_App);
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  HWND GetHWnd() { return m_App.GetHWnd(); }

 private:
  CFullScreenApp m_App;
};

}  // namespace bench
