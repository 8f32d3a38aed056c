// The title menu, the first screen a player acts on.
//   TitleMenuBench --startup   starts like the game, but goes straight to the title menu and
//                              quits once its first frame is presented (bench/startup times it
//                              beside a plain SDL2 program);
//   TitleMenuBench [options]   one frame of the title menu (update, draw into the back buffer,
//                              present) against a memcpy of one 800x600 frame, reported as a
//                              ratio (x_memcpy; goal within 8); and the game at rest on the
//                              menu, paced as it plays: its CPU time a frame (all its threads)
//                              beside that of a plain SDL2 program presenting a frame at the same
//                              pace (StartupReference --frames, run beside this program).
// The video driver is pinned to SDL's dummy driver (presenting is PresentBench's).
// Both run on the sample data in the current folder, or write it to a temporary one.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SampleDataTool.h"
#include "engine/foundation/Startup.h"
#include "engine/foundation/ThreadList.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/ScreenRenderer.h"
#include "game/screens/OuterScreens.h"
#include "engine/foundation/CallbackRegistry.h"
#include "engine/software/BlendTables.h"
#include "engine/software/VideoMemory.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameMain.h"
#include "platform/kernel/CommandLine.h"
#include "platform/window/Present.h"

namespace {

using bench::Now;

// The game object, entering the title menu first instead of the boot scene.
class CTitleFirstGame : public CGameMain {
 public:
  explicit CTitleFirstGame(std::function<void(CTitleFirstGame&)> body) : m_Body(std::move(body)) {}
  void Main() override {
    ChangeScene(OuterSceneType::kTitleMenu, kNoTransition);
    ApplyConfig();
    m_Body(*this);
  }

 private:
  std::function<void(CTitleFirstGame&)> m_Body;
};

// The game's own application, window settings included.
class CBenchApp : public CGameApp {
 public:
  explicit CBenchApp(std::function<void(CTitleFirstGame&)> body) : m_Body(std::move(body)) {}
  void Main() override {
    CTitleFirstGame game(m_Body);
    game.Run();
  }

 private:
  std::function<void(CTitleFirstGame&)> m_Body;
};

void RunGame(std::function<void(CTitleFirstGame&)> body) {
  CBenchApp app(std::move(body));
  app.Run();
  GetThreadList().WaitAll();
}

bool HasSampleData() {
  struct stat st {};
  return stat("obj/b000_008.bmp", &st) == 0;
}

int Startup() {
  bool reached = false;
  RunGame([&](CTitleFirstGame& game) {
    const uint64_t before = platform::GetLastPresentedFrame().serial;
    while (game.IsRunning()) {
      game.RunFrame();
      if (game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(OuterSceneType::kTitleMenu) &&
          platform::GetLastPresentedFrame().serial > before) {
        reached = true;
        break;
      }
    }
    game.GetConfig()->SetAutoSave(false);
    game.Quit();
  });
  return reached ? 0 : 1;
}

// One frame of the menu: what the loop does, without its pacing.
void TitleMenuFrame(benchmark::State& state, CTitleFirstGame& game) {
  CScreenRenderer* renderer = game.GetRenderer();
  std::vector<uint32_t> source(800 * 600, 0x00336699u), target(800 * 600);
  const int rounds = 20;
  double menu = 0.0, copy = 0.0;
  for (auto _ : state) {
    double start = Now();
    for (int i = 0; i < rounds; ++i) {
      game.UpdateInput();
      game.GetSceneManager()->Update();
      if (renderer->BeginScene()) {
        game.GetSceneManager()->Draw();
        renderer->EndScene();
      }
      renderer->Present();
    }
    double middle = Now();
    for (int i = 0; i < rounds; ++i) {
      source[static_cast<size_t>(i)] ^= 1u;
      std::memcpy(target.data(), source.data(), source.size() * 4);
      benchmark::DoNotOptimize(target.data());
      benchmark::ClobberMemory();
    }
    double end = Now();
    menu += middle - start;
    copy += end - middle;
  }
  state.counters["x_memcpy"] = copy > 0.0 ? menu / copy : 0.0;
  state.counters["menu_frame_us"] = menu * 1e6 / (static_cast<double>(state.iterations()) * rounds);
  state.counters["memcpy_frame_us"] = copy * 1e6 / (static_cast<double>(state.iterations()) * rounds);
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The plain SDL2 program beside this one presenting frames at 60 a second: its CPU time a frame
// in microseconds, as it prints it; 0 when it could not run.
double ReferenceCpuPerFrame(int frames) {
  char self[4096] = {};
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return 0.0;
  std::string program(self, static_cast<size_t>(length));
  program = program.substr(0, program.rfind('/') + 1) + "StartupReference";
  int out[2];
  if (pipe(out) != 0) return 0.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string count = std::to_string(frames);
  char* args[] = {program.data(), const_cast<char*>("--frames"), count.data(), nullptr};
  pid_t child = 0;
  int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[64];
  ssize_t got;
  while (spawned == 0 && (got = read(out[0], buffer, sizeof(buffer))) > 0) text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child) return 0.0;
  return std::atof(text.c_str());
}

// The menu at rest, paced by the game's own loop: the process's CPU time a frame (every thread:
// the loop, timers, sound), beside the reference program's.
void TitleMenuAtRest(benchmark::State& state, CTitleFirstGame& game) {
  constexpr int kFrames = 120;
  double cpu = 0.0, reference = 0.0;
  for (auto _ : state) {
    const double start = CpuSeconds();
    for (int i = 0; i < kFrames && game.IsRunning(); ++i) game.RunFrame();
    cpu += CpuSeconds() - start;
    state.PauseTiming();
    reference += ReferenceCpuPerFrame(kFrames);
    state.ResumeTiming();
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["game_cpu_us_per_frame"] = cpu * 1e6 / (rounds * kFrames);
  state.counters["plain_sdl2_cpu_us_per_frame"] = reference / rounds;
  if (reference > 0.0) state.counters["x_plain_sdl2"] = (cpu * 1e6 / kFrames) / reference;
}

}  // namespace

int main(int argc, char** argv) {
  bench::PinVideoDriver();
  platform::SetCommandLineFromArgs(1, argv);
  // As the game's entry does.
  AddStartupCallback(MakeFunctionCallback(StartSystemInfoClock));
  AddStartupCallback(MakeFunctionCallback(InitBlendTables));
  InstallDirectDrawVideoMemory();
  CStartup startup(nullptr, nullptr, GetCommandLineA(), 0);
  RegisterOuterScreens();
  // Run in a folder that holds the game's data, else on sample data in a folder of its own,
  // removed at the end.
  std::optional<bench::TempFolder> folder;
  if (!HasSampleData()) {
    folder.emplace();
    if (folder->Path().empty() || !bench::WriteSampleDataWithTool(folder->Path())) return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--startup") == 0) return Startup();

  benchmark::Initialize(&argc, argv);
  RunGame([](CTitleFirstGame& game) {
    // The slide-in and the first loads happen before measuring.
    for (int i = 0; i < 40 && game.IsRunning(); ++i) game.RunFrame();
    benchmark::RegisterBenchmark("TitleMenuFrame", [&game](benchmark::State& state) { TitleMenuFrame(state, game); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("TitleMenuAtRest", [&game](benchmark::State& state) { TitleMenuAtRest(state, game); })
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    game.GetConfig()->SetAutoSave(false);
    game.Quit();
  });
  return 0;
}
