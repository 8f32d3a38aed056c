// The sample game's play-through (the play-through test's script, without its frame dumps) on
// the real program, headless and on the seeded clock, the program writing the real length of the
// work of every frame it runs and the scene it was in (VELMORA_TEST_FRAME_TIMES).
//
// BM_PlayThrough runs it unpaced, and reports each frame against a memcpy of one 800x600x4 frame
// timed in this process (its median over many copies): the median frame (x_memcpy_median; goal
// within 8), the 99th percentile (x_memcpy_p99; goal within 20) and the worst frame
// (x_memcpy_worst; goal within 100, scene changes and loads included), whose number and scene the
// label names; frames_over_100x counts the frames beyond that goal.
//
// BM_PacedPlayThrough plays the same script paced at 60 frames a second, as a player sees it, and
// lists the frames whose work took longer than a 60 Hz frame (16.7 ms) with their scenes: the
// loading frames apart (the frames the program marks: a scene's first, in which it was made and
// read its files, a load's, which makes its scenes, and a save's), every other one in over_budget
// (goal 0).
//
// Each figure is given twice: by the frame's length on the wall clock, and (own_...) by its own
// time, the length less the time its thread stood ready while another process had the core. On a
// machine whose every core is kept busy the wall figures carry the scheduler's slices; the own
// figures keep everything the frame itself waits for (a file, a lock, a sleep, a library).
//
// The sample game is written by the sample-data program into a temporary folder; the program runs
// on SDL's dummy drivers. The goals hold with every core kept busy by another process.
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
  bool loading = false;
  // What is left with the time the frame's thread waited for a core taken out: the frame's own
  // work, which another process's load does not stretch.
  double ownMicroseconds = 0;
};

// "MICROSECONDS[*] QUEUED SCENE" a line.
std::vector<Frame> ReadFrames(const std::string& path) {
  std::vector<Frame> frames;
  std::istringstream in(testsupport::ReadFileBytes(path));
  for (std::string line; std::getline(in, line);) {
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const size_t second = line.find(' ', space + 1);
    if (second == std::string::npos) continue;
    const double length = std::strtod(line.c_str(), nullptr);
    const double queued = std::strtod(line.c_str() + space + 1, nullptr);
    // A star after the length marks a loading frame.
    frames.push_back({length, static_cast<int>(frames.size()) + 1, line.substr(second + 1),
                      space > 0 && line[space - 1] == '*', std::max(0.0, length - queued)});
  }
  return frames;
}

// The frames' spread against the memcpy of one frame, by wall time or by their own time, as
// counters named with `prefix`; the worst frame is returned.
const Frame& ReportSpread(benchmark::State& state, const std::vector<Frame>& frames, double memcpyUs, bool own,
                          const std::string& prefix) {
  auto length = [own](const Frame& f) { return own ? f.ownMicroseconds : f.microseconds; };
  std::vector<double> times;
  for (const Frame& frame : frames) times.push_back(length(frame));
  std::sort(times.begin(), times.end());
  const Frame& worst = *std::max_element(frames.begin(), frames.end(),
                                         [&](const Frame& a, const Frame& b) { return length(a) < length(b); });
  state.counters[prefix + "x_memcpy_median"] = times[times.size() / 2] / memcpyUs;
  state.counters[prefix + "x_memcpy_p99"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] / memcpyUs;
  state.counters[prefix + "x_memcpy_worst"] = length(worst) / memcpyUs;
  state.counters[prefix + "frames_over_100x"] = static_cast<double>(
      std::count_if(times.begin(), times.end(), [memcpyUs](double t) { return t > 100 * memcpyUs; }));
  // The next slowest beside it, for where to look: one load on a busy machine may be chance.
  std::vector<Frame> slowest = frames;
  const size_t shown = std::min<size_t>(8, slowest.size());
  std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(shown), slowest.end(),
                    [&](const Frame& a, const Frame& b) { return length(a) > length(b); });
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(stderr, "slow frame%s %d: %.1f x memcpy in %s%s\n", own ? " (own time)" : "", slowest[i].number,
                 length(slowest[i]) / memcpyUs, slowest[i].scene.c_str(), slowest[i].loading ? " (loading)" : "");
  return worst;
}

// One play of the script, its frames in `frames`; false (the state told why) when it did not end.
bool Play(benchmark::State& state, const std::string& game, bool paced, std::vector<Frame>& frames) {
  const testsupport::PlayThroughScript play = testsupport::PlayThroughScript::Build("", true);
  testsupport::GameRun run(VELMORA_BINARY, game);
  run.Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_TEST_QUIT_AFTER_FRAMES=40000");
  if (!paced) run.Env("VELMORA_TEST_NO_PACING=1");
  run.Env("VELMORA_TEST_FRAME_TIMES=" + run.File("frames.txt")).Input(play.Script());
  const double start = bench::NowMs();
  const int exitCode = run.Run(paced ? 1800 : 900);
  state.SetIterationTime((bench::NowMs() - start) / 1e3);
  if (exitCode != 0 || !run.Logged(play.Points().back().line)) {
    state.SkipWithError(("the run did not reach its end (exit code " + std::to_string(exitCode) + ")").c_str());
    return false;
  }
  frames = ReadFrames(run.File("frames.txt"));
  if (frames.empty()) {
    state.SkipWithError("no frame times");
    return false;
  }
  return true;
}

bool WriteGame(benchmark::State& state, const testsupport::TempDir& work, std::string& game) {
  game = work.File("game");
  if (bench::WriteSampleDataWithTool(game)) return true;
  state.SkipWithError("the sample game was not written");
  return false;
}

void BM_PlayThrough(benchmark::State& state) {
  testsupport::TempDir work(false);
  std::string game;
  if (!WriteGame(state, work, game)) return;
  const double memcpyUs = MemcpyMicroseconds();
  std::vector<Frame> frames;
  for (auto _ : state)
    if (!Play(state, game, false, frames)) return;
  if (memcpyUs <= 0) {
    state.SkipWithError("no memcpy time");
    return;
  }
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["memcpy_us"] = memcpyUs;
  const Frame& worst = ReportSpread(state, frames, memcpyUs, false, "");
  const Frame& ownWorst = ReportSpread(state, frames, memcpyUs, true, "own_");
  state.SetLabel("worst: frame " + std::to_string(worst.number) + " in " + worst.scene + "; own time: frame " +
                 std::to_string(ownWorst.number) + " in " + ownWorst.scene);
}
BENCHMARK(BM_PlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

void BM_PacedPlayThrough(benchmark::State& state) {
  constexpr double kBudgetUs = 1e6 / 60;
  testsupport::TempDir work(false);
  std::string game;
  if (!WriteGame(state, work, game)) return;
  std::vector<Frame> frames;
  for (auto _ : state)
    if (!Play(state, game, true, frames)) return;
  size_t over = 0, loadingOver = 0, ownOver = 0;
  double worstOther = 0, ownWorstOther = 0;
  for (const Frame& frame : frames) {
    if (frame.microseconds <= kBudgetUs) continue;
    (frame.loading ? loadingOver : over) += 1;
    if (!frame.loading) {
      worstOther = std::max(worstOther, frame.microseconds);
      ownWorstOther = std::max(ownWorstOther, frame.ownMicroseconds);
      if (frame.ownMicroseconds > kBudgetUs) ++ownOver;
    }
    std::fprintf(stderr, "%s frame %d: %.1f ms (own %.1f ms) in %s\n", frame.loading ? "loading" : "over budget",
                 frame.number, frame.microseconds / 1e3, frame.ownMicroseconds / 1e3, frame.scene.c_str());
  }
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["over_budget"] = static_cast<double>(over);
  state.counters["loading_over_budget"] = static_cast<double>(loadingOver);
  state.counters["worst_other_ms"] = worstOther / 1e3;
  state.counters["own_over_budget"] = static_cast<double>(ownOver);
  state.counters["own_worst_other_ms"] = ownWorstOther / 1e3;
}
BENCHMARK(BM_PacedPlayThrough)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
