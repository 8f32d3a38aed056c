// How closely the frame pacer holds 60 frames per second on this machine: each run paces 300
// real frames with an empty update and reports how late each frame ended against the ideal
// 1000/60 ms grid (mean and worst, in ms) and how many drawings it would have skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "engine/foundation/app/FrameTimer.h"
#include "platform/kernel/Time.h"

static void BM_FramePacerLateness(benchmark::State& state) {
  const int frames = static_cast<int>(state.range(0));
  double meanLate = 0, worstLate = 0, skipped = 0, totalMs = 0;
  for (auto _ : state) {
    CFrameSkipTimer timer;
    timer.Reset();
    DWORD start = timeGetTime();
    double sum = 0, worst = 0;
    int skips = 0;
    for (int i = 1; i <= frames; ++i) {
      timer.StartUpdate();
      timer.CheckUpdateTime();
      timer.Wait();
      if (timer.IsSkipFrame()) ++skips;
      double ideal = i * 1000.0 / 60.0;
      double late = std::max(0.0, static_cast<double>(timeGetTime() - start) - ideal);
      sum += late;
      worst = std::max(worst, late);
    }
    totalMs = timeGetTime() - start;
    meanLate = sum / frames;
    worstLate = worst;
    skipped = skips;
  }
  state.counters["mean_late_ms"] = meanLate;
  state.counters["worst_late_ms"] = worstLate;
  state.counters["skipped"] = skipped;
  state.counters["total_ms"] = totalMs;
}
BENCHMARK(BM_FramePacerLateness)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
