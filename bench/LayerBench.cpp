// The talk scene's picture layers. One frame of the layer manager holding what a story scene
// shows (a full-screen background, the five-part time-of-day backdrop with every part shown and
// three characters with alpha planes, from the sample data), updated, cleared, begun, drawn and
// ended on the Direct3D renderer, against a copy of one 800x600x4 frame (x_memcpy; goal within
// 5). And the parse of a 1,000-line key-frame text against reading its bytes once, a copy and a
// count of its line feeds (x_read; goal within 10).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/scenario/layers/TalkCgGame.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgManager.h"
#include "game/shell/data/ParamBlock.h"
#include "game/shell/data/PlayDataKeys.h"
#include "tools/sample-data/lib/SampleLayers.h"

namespace {

struct Folder {
  bench::TempFolder folder;
  bench::Window window;
  bool written = false;
  Folder() {
    sampledata::SampleDataWriter writer(folder.Path());
    sampledata::AddLayerSamples(writer);
    written = !folder.Path().empty() && writer.Write();
    InitBlendTables();
  }
};

void BM_LayerFrameDirect3D(benchmark::State& state) {
  static Folder folder;
  if (!folder.written) {
    state.SkipWithError("sample data not written");
    return;
  }
  CGraphicsHandle graphics(true);
  CScreenRenderer* renderer = graphics.GetRenderer();
  if (renderer->AsDirect3D() == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CParamBlock params;
  // Every part of the backdrop shown.
  for (ParamKey key : {pkey::kHouseFlag57, pkey::kHouseFlag50, pkey::kHouseFlag40, pkey::kHouseFlag37, pkey::kHouseFlag41})
    params.Set(key, 1);
  CTalkCgGame view(nullptr, &params);
  CTalkCgGameScope scope(&view);
  {
    CTalkCgManager layers(nullptr, nullptr);
    bool placed = layers.SetImageLayerNow(sampledata::kSampleBackgrounds[0], 0) && layers.SetBackdropLayerNow(0, 1);
    for (int i = 0; i < 3; ++i) {
      placed = layers.SetImageLayerNow(sampledata::kSampleCharacters[i], 10 + i) && placed;
      layers.SetLayerPosition(10 + i, 40 + 250 * i, 100);
      layers.ShowLayerNow(10 + i);
    }
    layers.ShowLayerNow(0);
    if (!placed) {
      state.SkipWithError("layers not loaded");
      return;
    }
    layers.Update();
    bench::Interleaved(state, "memcpy", bench::CopyFrame, [&] {
      layers.Update();
      renderer->Clear(0xFF000000u);
      renderer->BeginScene();
      layers.Draw();
      renderer->EndScene();
    });
  }
}

// 1,000 lines from the sample texts, over and over.
std::string LongKeyText() {
  std::string text;
  int lines = 0;
  while (lines < 1000)
    for (const sampledata::SampleKeyText& sample : sampledata::SampleKeyTexts())
      for (const char* c = sample.text; *c != '\0' && lines < 1000; ++c) {
        text += *c;
        lines += *c == '\n';
      }
  return text;
}

void BM_KeyTextParse(benchmark::State& state) {
  const std::string text = LongKeyText();
  std::string copy(text.size(), '\0');
  CTalkCgImage layer;
  bench::Interleaved(
      state, "read",
      [&] {
        std::memcpy(copy.data(), text.data(), text.size());
        size_t lines = 0;
        for (const char* at = copy.data(), *end = at + copy.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) != nullptr; ++at)
          ++lines;
        benchmark::DoNotOptimize(lines);
      },
      [&] {
        layer.SetKeyText(text);
        benchmark::DoNotOptimize(layer.GetKeyList().GetKeys().size());
      });
  state.counters["keys"] = static_cast<double>(layer.GetKeyList().GetKeys().size());
}

}  // namespace

BENCHMARK(BM_LayerFrameDirect3D)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyTextParse)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
