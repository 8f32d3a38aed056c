// One frame of the talk parts as a story scene shows them: the message window with a revealed
// three-line line and its name, the button bar risen under the pointer and two speech balloons
// with their texts, updated and drawn into the back buffer of the Direct3D renderer, against a
// memcpy of one 800x600x4 frame timed in the same run (x_memcpy; goal within 4).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchSupport.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/window/TalkWindow.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace {

TalkRecord Line(const char* name, const char* text) {
  TalkRecord record;
  record.name = name;
  record.text = text;
  return record;
}

void BM_TalkWindowFrame(benchmark::State& state) {
  bench::TempFolder folder;
  sampledata::SampleDataWriter writer(folder.Path());
  sampledata::AddTalkWindowSamples(writer);
  bench::Window window;
  CGraphicsHandle graphics(true);
  CScreenRenderer* renderer = graphics.GetRenderer();
  if (folder.Path().empty() || !writer.Write() || renderer == nullptr || renderer->AsDirect3D() == nullptr ||
      !renderer->IsUsable()) {
    state.SkipWithError("no sample data or no Direct3D device");
    return;
  }
  auto talk = std::make_unique<CTalkWindow>(nullptr, false);
  talk->ShowWindowNow();
  talk->ShowMessage(Line("【語り手】", "一行目の言葉がここに並びます。\n二行目の言葉がここに並びます。\n"
                                     "三行目の言葉がここに並びます。"));
  talk->ShowTextNow();
  talk->ShowWaitIcon();
  talk->SetBalloonPosition(0, 20, 40);
  talk->SetBalloonMessage(0, Line("甲", "ひとつめの吹き出し"), 0);
  talk->SetBalloonPosition(1, 404, 120);
  talk->SetBalloonMessage(1, Line("乙", "ふたつめの吹き出しです"), 5);
  talk->Update();
  // Balloons dim the window and take its text: show them, then the line again over them.
  talk->ShowBalloonNow(0);
  talk->ShowBalloonNow(1);
  talk->ShowTextNow();
  auto frame = [&] {
    talk->UpdateButtons(799, 599, false);
    talk->Update();
    renderer->Clear(0xFF000000u);
    if (renderer->BeginScene()) {
      talk->Draw();
      renderer->EndScene();
    }
  };
  for (int i = 0; i < 40; ++i) frame();  // the bar up and the dimming done
  bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
  talk.reset();
}
BENCHMARK(BM_TalkWindowFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
