// The visit home and the hint window, on the game object drawing into the back buffer of its
// Direct3D renderer in a window of its own, in a private folder holding the home family's sample
// files:
//   one frame of the home screen with its overview and an action card and the housework popup
//   open, updated and drawn inside the talk scene, against a memcpy of one 800x600x4 frame
//   (x_memcpy; goal within 6);
//   opening the hint window on a tab of 500 entries (the list read, each entry's picture loaded,
//   the six rows made) against reading the same files through the file layer (x_read; goal
//   within 5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMainScreen.h"
#include "bench/BenchSupport.h"
#include "engine/foundation/File.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"
#include "game/week/home/HintWindow.h"
#include "game/week/home/RatHomeScene.h"
#include "game/week/home/RatHomeScreen.h"
#include "tools/sample-data/lib/SampleHome.h"

namespace {

constexpr int kLongList = 500;

std::string HostPath(const std::string& windowsPath) {
  std::string host = windowsPath;
  for (char& c : host)
    if (c == '\\') c = '/';
  return host;
}

struct Stage {
  Stage() {
    InitBlendTables();
    sampledata::SampleDataWriter writer(folder.Path());
    sampledata::AddHomeSamples(writer);
    writer.Write();
    // A long list over the first list's pictures.
    std::ofstream list(HostPath("cfg\\hint1.txt"), std::ios::binary);
    for (int entry = 0; entry < kLongList; ++entry) {
      const int picture = entry % sampledata::kHintListSizes[0];
      list << "hint\\h1_" << (picture < 10 ? "00" : "0") << picture << " " << 9000 + entry << " "
           << (kLongList - entry) / 3 << " cu_0001\r\n";
      files.push_back(std::string("obj\\hint\\h1_") + (picture < 10 ? "00" : "0") + std::to_string(picture) + ".bmp");
    }
    files.push_back("cfg\\hint1.txt");
    game = std::make_unique<CGameMain>(GameDevices{});
    game->UpdateInput();
    screen = std::make_unique<bench::MainScreen>(*game, data);
  }
  bench::TempFolder folder;
  bench::Window window;
  std::vector<std::string> files;
  std::unique_ptr<CGameMain> game;
  CPlayData data;
  std::unique_ptr<bench::MainScreen> screen;
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

void HomeFrame(benchmark::State& state) {
  Stage& stage = GetStage();
  CScreenRenderer* renderer = stage.game->GetRenderer();
  if (renderer == nullptr || renderer->AsDirect3D() == nullptr || !renderer->IsUsable()) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CPlayData* data = stage.screen->GetPlayData();
  data->SetInt(pd::kStamina, 64);
  data->SetInt(pd::kGrowth, 123);
  data->SetInt(pd::kHouseworkCounts, 12345);
  CRatHomeScene home;
  home.SetOwner(stage.screen.get());
  home.Start();
  home.Update();
  auto* adapter = dynamic_cast<CRatHomeScreenAdapter*>(home.GetCurrentSubScene());
  if (adapter == nullptr) {
    state.SkipWithError("no home screen");
    return;
  }
  CRatHomeScreen& screen = adapter->GetScreen();
  screen.ShowDescription(0);
  screen.SetMode(1);
  auto frame = [&] {
    home.Update();
    renderer->Clear(0xFF000000u);
    if (renderer->BeginScene()) {
      home.Draw();
      renderer->EndScene();
    }
  };
  for (int i = 0; i < 40; ++i) frame();  // the panel in, the card shown, the popup open
  bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
}

void OpenLongHintTab(benchmark::State& state) {
  Stage& stage = GetStage();
  stage.game->GetConfig()->m_VariantMasks[CHintWindow::kFirstSettingInt] = 0;
  CHintWindow window;
  window.SetOwner(stage.screen.get());
  bench::Interleaved(
      state, "read",
      [&] {
        for (const std::string& path : stage.files) {
          CFile file;
          if (!file.Open(path.c_str())) continue;
          std::vector<char> bytes(static_cast<size_t>(std::max<int64_t>(file.GetSize(), 0)));
          benchmark::DoNotOptimize(file.Read(bytes.data(), 1, static_cast<unsigned int>(bytes.size())));
        }
      },
      [&] {
        window.Open();
        benchmark::DoNotOptimize(window.GetRowCount());
        window.Reset();
      });
}

}  // namespace

BENCHMARK(HomeFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenLongHintTab)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
