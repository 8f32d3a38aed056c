// A 40-character Japanese line measured and drawn into a text image, the way every string the
// game shows is made: plain, outlined, and plain at four-times sampling; and the same line made
// into a text texture (the text image converted and copied into default-pool tiles), plain and
// outlined. Each figure carries its ratio to FreeType rendering the same line directly into an
// 8-bit bitmap (the anchor). The goal: the plain text texture within 3 of the anchor.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include "bench/FreeTypeLine.h"
#include "engine/effects/TextImage.h"
#include "engine/effects/TextTexture.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/Direct3D8.h"
#include "engine/software/BlendTables.h"

namespace {

using namespace freetype_line;

// The application window with its device, started in a private folder (the start-up writes
// info.txt there).
struct Scene {
  CFullScreenApp app;
  HWND window = nullptr;
  bool started = false;
  std::string folder;

  Scene() {
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    if (mkdtemp(pattern) != nullptr && chdir(pattern) == 0) folder = pattern;
    app.CreateWindowObject();
    CAppManager::SetApp(&app, 0);
    CWindowCreateParams params;
    params.clientWidth = 800;
    params.clientHeight = 600;
    params.clientSize = true;
    app.GetWindow()->Create(params);
    window = app.GetHWnd();
    ShowWindow(window, SW_SHOW);
    app.PumpMessages();
    started = CDirect3D8Manager::Initialize(window);
  }
  ~Scene() {
    CDirect3D8Manager::Finalize(window);
    app.GetWindow()->Destroy();
    CAppManager::UnsetApp(&app);
    if (!folder.empty()) {
      std::string command = "rm -rf '" + folder + "'";
      if (std::system(command.c_str()) != 0) return;
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_TextImageLine(benchmark::State& state) {
  static bool tables = false;
  if (!tables) {
    InitBlendTables();
    tables = true;
  }
  const int style = static_cast<int>(state.range(0));
  CTextImage image;
  image.SetAutoRestore(false);
  image.GetFont()->SetSize(kHeight, 0);
  image.SetColor(0xFFFFFF);
  const double referenceNanos = TheReference().NanosPerLine();
  bool rendered = true;

  const double start = NowNanos();
  for (auto _ : state) {
    rendered &= image.Render(kLine, style, 32, false);
    benchmark::DoNotOptimize(image.GetAlphaBits());
  }
  const double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  if (!rendered) state.SkipWithError("the line did not render");
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextImageLine)->ArgName("style")->Arg(0)->Arg(6)->Arg(8)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_TextTextureLine(benchmark::State& state) {
  static bool tables = false;
  if (!tables) {
    InitBlendTables();
    tables = true;
  }
  if (!TheScene().started) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  const int style = static_cast<int>(state.range(0));
  CTextTexture texture;
  texture.GetFont()->SetSize(kHeight, 0);
  const double referenceNanos = TheReference().NanosPerLine();
  bool made = true;

  const double start = NowNanos();
  for (auto _ : state) {
    made &= texture.Create(kLine, style, D3DFMT_A8R8G8B8, false);
    benchmark::DoNotOptimize(texture.GetTile(0, 0));
  }
  const double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  if (!made) state.SkipWithError("the line did not make a texture");
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_TextTextureLine)->ArgName("style")->Arg(0)->Arg(6)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
