// The sample game's play-through (the play-through test's script, without its frame dumps) on
// the real program, headless, unpaced and on the seeded clock, the program writing the real
// length of every frame it runs and the scene it was in (VELMORA_TEST_FRAME_TIMES). Each frame
// is reported against a memcpy of one 800x600x4 frame timed in this process (its median over
// many copies): the median frame (x_memcpy_median; goal within 8), the 99th percentile
// (x_memcpy_p99) and the worst frame (x_memcpy_worst; goal within 100, scene changes and loads
// included), whose number and scene the label names; frames_over_100x counts the frames beyond
// that goal. The sample game is written by the sample-data program into a temporary folder; the
// program runs on SDL's dummy drivers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/SampleDataTool.h"
#include "tests/support/GameRun.h"
#include "tests/support/PlayThroughScript.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

constexpr size_t kFrameBytes = static_cast<size_t>(800) * 600 * 4;
constexpr int kCopies = 2000;

// Microseconds one copy of a frame takes: the median of many, each timed alone.
double MemcpyMicroseconds() {
  std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
  std::vector<double> times;
  times.reserve(kCopies);
  for (int i = 0; i < kCopies; ++i) {
    from[static_cast<size_t>(i) % kFrameBytes] = static_cast<uint8_t>(i);
    times.push_back(bench::Time([&] {
      std::memcpy(to.data(), from.data(), kFrameBytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }));
  }
  return bench::Median(times) * 1e3;
}

struct Frame {
  double microseconds;
  int number;
  std::string scene;
};

std::vector<Frame> ReadFrames(const std::string& path) {
  std::vector<Frame> frames;
  std::istringstream in(testsupport::ReadFileBytes(path));
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    frames.push_back({std::strtod(line.c_str(), nullptr), static_cast<int>(frames.size()) + 1, line.substr(space + 1)});
  }
  return frames;
}

void BM_PlayThrough(benchmark::State& state) {
  testsupport::TempDir work(false);
  const std::string game = work.File("game");
  if (!bench::WriteSampleDataWithTool(game)) {
    state.SkipWithError("the sample game was not written");
    return;
  }
  const testsupport::PlayThroughScript play = testsupport::PlayThroughScript::Build("", true);
  const double memcpyUs = MemcpyMicroseconds();
  std::vector<Frame> frames;
  for (auto _ : state) {
    testsupport::GameRun run(VELMORA_BINARY, game);
    run.Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_QUIT_AFTER_FRAMES=40000");
    run.Env("VELMORA_TEST_FRAME_TIMES=" + run.File("frames.txt")).Input(play.Script());
    const double start = bench::NowMs();
    const int exitCode = run.Run(900);
    state.SetIterationTime((bench::NowMs() - start) / 1e3);
    if (exitCode != 0 || !run.Logged(play.Points().back().line)) {
      state.SkipWithError(("the run did not reach its end (exit code " + std::to_string(exitCode) + ")").c_str());
      return;
    }
    frames = ReadFrames(run.File("frames.txt"));
  }
  if (frames.empty() || memcpyUs <= 0) {
    state.SkipWithError("no frame times");
    return;
  }
  std::vector<double> times;
  for (const Frame& frame : frames) times.push_back(frame.microseconds);
  std::sort(times.begin(), times.end());
  const Frame& worst = *std::max_element(frames.begin(), frames.end(),
                                         [](const Frame& a, const Frame& b) { return a.microseconds < b.microseconds; });
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["memcpy_us"] = memcpyUs;
  state.counters["x_memcpy_median"] = times[times.size() / 2] / memcpyUs;
  state.counters["x_memcpy_p99"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] / memcpyUs;
  state.counters["x_memcpy_worst"] = worst.microseconds / memcpyUs;
  state.counters["frames_over_100x"] = static_cast<double>(
      std::count_if(times.begin(), times.end(), [memcpyUs](double t) { return t > 100 * memcpyUs; }));
  state.SetLabel("worst: frame " + std::to_string(worst.number) + " in " + worst.scene);
  // The next slowest beside it, for where to look: one load on a busy machine may be chance.
  std::vector<Frame> slowest = frames;
  const size_t shown = std::min<size_t>(8, slowest.size());
  std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(shown), slowest.end(),
                    [](const Frame& a, const Frame& b) { return a.microseconds > b.microseconds; });
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(stderr, "slow frame %d: %.1f x memcpy in %s\n", slowest[i].number, slowest[i].microseconds / memcpyUs,
                 slowest[i].scene.c_str());
}
BENCHMARK(BM_PlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
