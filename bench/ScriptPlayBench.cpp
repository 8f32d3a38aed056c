// A story script of 1,000 lines (message lines with and without voice, balloons, window
// commands) played on the headless game from its first to its last command with skip held,
// updating and drawing the talk scene every frame on the CPU renderer, against a memcpy of one
// 800x600x4 frame per frame played, timed in the same run (x_memcpy per frame; goal within 10).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/commands/AdvCommands.h"
#include "game/scenario/script/ScriptPlayer.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/BackgroundTables.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "platform/window/testing/TestSeam.h"
#include "tools/sample-data/lib/SampleLayers.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleTalkCommands.h"
#include "tools/sample-data/lib/SampleTalkScene.h"
#include "tools/sample-data/lib/SampleTalkWindow.h"

namespace {

constexpr char kScript[] = "scr\\test\\thousand_lines.txt";
constexpr int kLines = 1000;

sampledata::ScriptBuilder ThousandLines() {
  const std::vector<std::string> voices = sampledata::TalkCommandVoices();
  sampledata::ScriptBuilder s;
  s.Add(3);
  for (int i = 0; i < kLines; ++i) {
    const std::string text = "台詞の" + std::to_string(i + 1) + "行目です。\n二行目が続きます。";
    const std::string& voice = voices[static_cast<size_t>(i) % voices.size()];
    switch (i % 10) {
      case 7:
      case 8: {
        const int balloon = i % 3;
        s.Add(6, {100, 0, 1, 200, 1, 200, 1, balloon, 120 * balloon, 40, balloon, balloon, i % 10 == 7 ? 1 : 0},
              {"吹き出し", text, i % 2 == 0 ? voice : ""});
        break;
      }
      case 9:
        s.Add(8);
        s.Add(5, {100, 0}, {"語り手", text, ""});
        break;
      default:
        s.Add(5, {100, 0}, {"【語り手】", text, i % 3 == 0 ? voice : "voice\\.ogg"});
        break;
    }
  }
  s.Add(4);
  return s;
}

void BM_ScriptPlay(benchmark::State& state) {
  bench::TempFolder folder;
  sampledata::SampleDataWriter writer(folder.Path());
  sampledata::AddTalkWindowSamples(writer);
  sampledata::AddLayerSamples(writer);
  sampledata::AddTalkSceneSamples(writer);
  sampledata::AddTalkCommandSamples(writer);
  sampledata::AddScript(writer, kScript, ThousandLines());
  if (folder.Path().empty() || !writer.Write()) {
    state.SkipWithError("no sample data");
    return;
  }
  ReloadBackgroundTables();
  InstallScriptServices();
  RegisterTalkCommands();
  CHeadlessGame host;
  host.Config().m_TextSpeed = 60;
  CScreenRenderer* renderer = host.Game().GetRenderer();
  if (renderer == nullptr) {
    state.SkipWithError("no renderer");
    return;
  }
  auto scene = std::make_unique<CTalkScene>(&host.Game(), nullptr, false);
  platform::testing::SetKeyState(CTalkScene::kKeyControl, true);
  int frames = 0;
  auto frame = [&] {
    host.Game().UpdateInput();
    scene->UpdateFrame();
    renderer->Clear(0xFF000000u);
    if (renderer->BeginScene()) {
      scene->Draw();
      renderer->EndScene();
    }
    ++frames;
  };
  // One whole play: the script from its start command to its end.
  auto play = [&] {
    scene->OpenScript(kScript);
    while (!scene->IsScriptEnded() && frames < 100 * kLines) frame();
  };
  play();
  const int framesPerPlay = frames;
  if (!scene->IsScriptEnded() || framesPerPlay < kLines) {
    state.SkipWithError("the script did not play to its end");
    return;
  }
  auto copies = [&] {
    for (int i = 0; i < framesPerPlay; ++i) bench::CopyFrame();
  };
  bench::Interleaved(state, "memcpy", copies, play);
  state.counters["frames_per_play"] = framesPerPlay;
  platform::testing::SetKeyState(CTalkScene::kKeyControl, false);
  scene.reset();
}
BENCHMARK(BM_ScriptPlay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  InitBlendTables();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
