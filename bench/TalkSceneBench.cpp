// The talk scene as a story event shows it: a background, two characters, the message window
// revealing a three-line line and one speech balloon, stepped and drawn as one frame, on the
// Direct3D renderer (goal within 8 of a memcpy of one 800x600x4 frame) and on the CPU renderer
// (goal within 12); and a state captured from such a stage and restored into a second scene,
// against serialising the same state's bytes (a report, no goal: the restore builds the talk
// window anew). Each reference runs in the same run, interleaved (x_memcpy, x_serialise).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/BenchSupport.h"
#include "engine/foundation/SerialStream.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/scenario/window/TalkWindow.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/data/ConfigData.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SampleTalkScene.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace {

TalkRecord Line(const char* name, const char* text) {
  TalkRecord record;
  record.name = name;
  record.text = text;
  record.voiceVolume = 100;
  return record;
}

const TalkRecord& ThreeLines() {
  static const TalkRecord line = Line("【語り手】", "一行目の言葉がここに並びます。\n二行目の言葉がここに並びます。\n"
                                                  "三行目の言葉がここに並びます。");
  return line;
}

bool WriteStage(const std::string& folder) {
  sampledata::SampleDataWriter writer(folder);
  sampledata::AddTalkWindowSamples(writer);
  sampledata::AddLayerSamples(writer);
  sampledata::AddTalkSceneSamples(writer);
  if (!writer.Write()) return false;
  ReloadBackgroundTables();
  InstallScriptServices();
  return true;
}

// The stage of the frame: background, two characters, the line and a balloon.
void SetStage(CTalkScene& scene) {
  scene.LoadLayerImageNow(200, sampledata::kSampleBackgrounds[0]);
  scene.ShowLayerNow(200);
  scene.LoadLayerImageNow(300, sampledata::kSampleCharacters[0]);
  scene.SetLayerPosition(300, 60, 100);
  scene.ShowLayerNow(300);
  scene.LoadLayerImageNow(310, sampledata::kSampleCharacters[2]);
  scene.SetLayerPosition(310, 440, 100);
  scene.ShowLayerNow(310);
  scene.ShowMessageWindow();
  scene.SetBalloonPosition(0, 420, 40);
  scene.ShowBalloonTalk(0, 0, Line("乙", "吹き出しの言葉です"), false);
  scene.ShowTalk(ThreeLines());
}

void TalkSceneFrame(benchmark::State& state, bool direct3D) {
  bench::TempFolder folder;
  if (folder.Path().empty() || !WriteStage(folder.Path())) {
    state.SkipWithError("no sample data");
    return;
  }
  bench::Window window;
  GameDevices devices;
  devices.direct3D = direct3D;
  auto game = std::make_unique<CGameMain>(std::move(devices));
  CScreenRenderer* renderer = game->GetRenderer();
  if (renderer == nullptr || !renderer->IsUsable() ||
      (direct3D ? renderer->AsDirect3D() == nullptr : renderer->AsSoftware() == nullptr)) {
    state.SkipWithError(direct3D ? "no Direct3D device" : "no CPU renderer");
    return;
  }
  game->GetConfig()->SetAutoSave(false);
  game->GetConfig()->m_TextSpeed = 0;  // the slowest reveal: the line keeps revealing
  game->GetConfig()->m_AutoMode = 0;
  {
    CTalkScene scene(game.get(), nullptr, false);
    SetStage(scene);
    auto frame = [&] {
      // A line wholly shown starts again, so every frame reveals.
      if (!scene.GetTalkWindow()->IsTextChanging()) scene.ShowTalk(ThreeLines());
      game->UpdateInput();
      scene.UpdateFrame();
      renderer->Clear(0xFF000000u);
      if (renderer->BeginScene()) {
        scene.Draw();
        renderer->EndScene();
      }
    };
    for (int i = 0; i < 30; ++i) frame();  // the window up, the balloon in
    bench::Interleaved(state, "memcpy", bench::CopyFrame, frame);
  }
  game.reset();
}

void BM_TalkSceneFrameDirect3D(benchmark::State& state) { TalkSceneFrame(state, true); }
BENCHMARK(BM_TalkSceneFrameDirect3D)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TalkSceneFrameCpu(benchmark::State& state) { TalkSceneFrame(state, false); }
BENCHMARK(BM_TalkSceneFrameCpu)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TalkSceneCaptureRestore(benchmark::State& state) {
  bench::TempFolder folder;
  if (folder.Path().empty() || !WriteStage(folder.Path())) {
    state.SkipWithError("no sample data");
    return;
  }
  bench::Window window;
  GameDevices devices;
  devices.direct3D = false;
  auto game = std::make_unique<CGameMain>(std::move(devices));
  game->GetConfig()->SetAutoSave(false);
  game->GetConfig()->m_TextSpeed = 100;
  {
    CTalkScene from(game.get(), nullptr, false);
    CTalkScene to(game.get(), nullptr, false);
    SetStage(from);
    for (int i = 0; i < 30; ++i) from.UpdateFrame();
    auto serialise = [&] {
      CSerialStream stream(true);
      from.GetState().Serialize(stream);
      benchmark::DoNotOptimize(stream.GetBuffer().data());
    };
    auto transfer = [&] { to.RestoreState(from.CaptureState()); };
    bench::Interleaved(state, "serialise", serialise, transfer);
  }
  game.reset();
}
BENCHMARK(BM_TalkSceneCaptureRestore)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
