// The title menu, the first screen a player acts on.
//   TitleMenuBench --startup   starts like the game, but goes straight to the title menu and
//                              quits once its first frame is presented (bench/startup times it
//                              beside a plain SDL2 program);
//   TitleMenuBench [options]   one frame of the title menu (update, draw into the back buffer,
//                              present) against a memcpy of one 800x600 frame, reported as a
//                              ratio (x_memcpy; goal within 8).
// Both run on the sample data in the current folder, or write it to a temporary one.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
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
#include "tools/sample-data/lib/SampleData.h"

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

}  // namespace

int main(int argc, char** argv) {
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
    if (folder->Path().empty() || !sampledata::WriteSampleData(folder->Path())) return 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "--startup") == 0) return Startup();

  benchmark::Initialize(&argc, argv);
  RunGame([](CTitleFirstGame& game) {
    // The slide-in and the first loads happen before measuring.
    for (int i = 0; i < 40 && game.IsRunning(); ++i) game.RunFrame();
    benchmark::RegisterBenchmark("TitleMenuFrame", [&game](benchmark::State& state) { TitleMenuFrame(state, game); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    game.GetConfig()->SetAutoSave(false);
    game.Quit();
  });
  return 0;
}
