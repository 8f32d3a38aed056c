// One frame of the month's earnings report as it looks at its busiest: the first page sliding
// in with its work amount and pay rate counters rolling, and the rank card turning in over it,
// updated and drawn into the back buffer of the Direct3D renderer, against a memcpy of one
// 800x600x4 frame timed in the same run (x_memcpy; goal within 6).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/shell/data/SaveData.h"
#include "game/week/month/ReportScreen.h"
#include "game/week/scene/tests/support/InertMainGameScreen.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleMonth.h"

namespace {

// The main game screen as the report's drawing needs it: the play data alone.
using CBenchOwner = CInertMainGameScreen;

void BM_MonthReportFrame(benchmark::State& state) {
  bench::TempFolder folder;
  sampledata::SampleDataWriter writer(folder.Path());
  sampledata::AddMonthSamples(writer);
  bench::Window window;
  CGraphicsHandle graphics(true);
  CScreenRenderer* renderer = graphics.GetRenderer();
  if (folder.Path().empty() || !writer.Write() || renderer == nullptr || renderer->AsDirect3D() == nullptr ||
      !renderer->IsUsable()) {
    state.SkipWithError("no sample data or no Direct3D device");
    return;
  }
  CBenchOwner owner;
  CPlayData& data = owner.data;
  data.SetInt(pd::kYear, 12);
  data.SetInt(pd::kMonth, 11);
  data.SetInt(pd::kWeek, 4);
  data.SetInt(pd::kMoney, 1234567);
  data.SetInt(pd::kWorkAmount, 8765);
  data.SetInt(pd::kPendingPoints, 400);
  data.SetInt(pd::kRankPoints, 2400);
  // The page from its preparation, the card from its entrance (as a save resumes them).
  CReportScreen page, card;
  page.SetOwner(&owner);
  card.SetOwner(&owner);
  data.SetInt(pd::kReportPhase, 7);
  page.LoadState(&data);
  data.SetInt(pd::kReportPhase, 18);
  card.LoadState(&data);
  card.Update();
  page.Update();
  auto frame = [&] {
    // The page slides in and its counters roll, then waits with them drawn in full (the same
    // cells at the same cost; past that phase it would wait for the player's input).
    if (page.GetPhase() < 11) page.Update();
    if (card.GetPhase() != 19) card.RestartRankCard();
    card.Update();
    renderer->Clear(0xFF000000u);
    if (renderer->BeginScene()) {
      page.Draw();
      card.Draw();
      renderer->EndScene();
    }
  };
  for (int i = 0; i < 10; ++i) frame();
  bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
}
BENCHMARK(BM_MonthReportFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
