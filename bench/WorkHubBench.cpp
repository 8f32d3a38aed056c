// One frame of the work hub as the player sees it while choosing: the mansion behind the talk
// window, the ten menu buttons, the work popup open and the work panel shown beside the first,
// updated and drawn into the back buffer of the game object's Direct3D renderer, against a memcpy
// of one 800x600x4 frame timed in the same run (x_memcpy; goal within 6).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchMainScreen.h"
#include "bench/BenchSupport.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/week/hub/BellHubScreen.h"
#include "game/week/hub/BellScene.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleHub.h"

namespace {

void BM_WorkHubFrame(benchmark::State& state) {
  bench::TempFolder folder;
  sampledata::SampleDataWriter writer(folder.Path());
  sampledata::AddHubPictures(writer);
  if (folder.Path().empty() || !writer.Write()) {
    state.SkipWithError("no sample data");
    return;
  }
  bench::Window window;
  auto game = std::make_unique<CGameMain>();
  CScreenRenderer* renderer = game->GetRenderer();
  if (renderer == nullptr || renderer->AsDirect3D() == nullptr || !renderer->IsUsable()) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CParamBlock& params = game->GetMainGameScreen()->GetPlayData()->GetParams();
  params.m_Year = 1;
  params.m_Month = 5;
  params.m_Week = 2;
  params.m_ActionPoints = 120;
  params.m_Money = 1234;
  params.m_PendingPoints = -321;
  {
    bench::MainScreen screen(*game, *game->GetMainGameScreen()->GetPlayData());
    std::unique_ptr<CGameScene> bell = MakeBellScene();
    bell->SetOwner(&screen);
    bell->Start();
    auto frame = [&] {
      game->UpdateInput();
      bell->Update();
      renderer->Clear(0xFF000000u);
      if (renderer->BeginScene()) {
        bell->Draw();
        renderer->EndScene();
      }
    };
    frame();
    auto* adapter = dynamic_cast<CBellHubScreenAdapter*>(static_cast<CBellScene&>(*bell).GetManager().GetCurrentScene());
    if (adapter == nullptr) {
      state.SkipWithError("the hub screen did not start");
      return;
    }
    for (int i = 0; i < 30; ++i) frame();  // the menu and the mansion in place
    adapter->GetScreen().ShowHelpLine(0);
    adapter->GetScreen().SetMode(1);
    for (int i = 0; i < 30; ++i) frame();  // the popup open, the work panel shown
    bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
  }
  game.reset();
}
BENCHMARK(BM_WorkHubFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
