// A 40-character Japanese line measured and drawn into a text image, the way every string the
// game shows is made: plain, outlined, and plain at four-times sampling; and the same line made
// into a text texture (the text image converted and copied into default-pool tiles), plain and
// outlined. Each figure carries its ratio to FreeType rendering the same line directly into an
// 8-bit bitmap (the anchor). The goal: the plain text texture within 3 of the anchor.
// Also a three-line message of text sprites: laid out (one texture per character), and one
// frame of it fully revealed (update and draw of every character) on the Direct3D renderer,
// each against the anchor drawing the same number of characters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/FreeTypeLine.h"
#include "engine/effects/TextImage.h"
#include "engine/effects/TextSprite.h"
#include "engine/effects/TextTexture.h"
#include "engine/graphics/Direct3D8.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"

namespace {

using namespace freetype_line;

// The application window with a graphics handle asking for Direct3D (so string images are
// textures), started in a private folder (the start-up writes info.txt there).
struct Scene {
  bench::TempFolder folder;
  bench::Window window;
  bool started = false;
  std::unique_ptr<CGraphicsHandle> graphics;
  CScreenRenderer* renderer = nullptr;

  Scene() {
    graphics = std::make_unique<CGraphicsHandle>(true);
    renderer = graphics->GetRenderer();
    started = renderer != nullptr && renderer->AsDirect3D() != nullptr && renderer->IsUsable();
  }
  ~Scene() { graphics.reset(); }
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

// A talk line as the message window shows it: three lines of 20 double-byte characters.
const std::string kMessage =
    "今日は朝から良い天気で、窓の外には青い空\n"
    "が広がっていた。町の人々も楽しそうに歩い\n"
    "ている。遠くで鐘の音が静かに響いていた。";
constexpr int kMessageCharacters = 60;

void MakeMessageSprite(CTextSprite& sprite) {
  sprite.GetFont()->SetSize(kHeight, 0);
  sprite.SetRenderStyle(8);
  sprite.SetCharsPerLine(64);
  sprite.SetAppearEffect(1);
  sprite.SetAppearDuration(10);
  sprite.SetPosition(36, 464);
}

bool StartTextScene(benchmark::State& state) {
  static bool tables = false;
  if (!tables) {
    InitBlendTables();
    tables = true;
  }
  if (!TheScene().started) {
    state.SkipWithError("no Direct3D device");
    return false;
  }
  return true;
}

// SetText: the layout, one outlined texture per character and two effect sprites each.
void BM_TextSpriteLayout(benchmark::State& state) {
  if (!StartTextScene(state)) return;
  CTextSprite sprite;
  MakeMessageSprite(sprite);
  const double referenceNanos = TheReference().NanosPerLine() * kMessageCharacters / 40.0;
  bool placed = true;

  const double start = NowNanos();
  for (auto _ : state) {
    sprite.SetText(kMessage);
    placed &= sprite.GetGlyphCount() == kMessageCharacters;
  }
  const double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  if (!placed) state.SkipWithError("the message was not laid out whole");
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * kMessageCharacters);
}
BENCHMARK(BM_TextSpriteLayout)->Unit(benchmark::kMicrosecond);

// One frame of the revealed message: Update and Draw with every character visible.
void BM_TextSpriteFrame(benchmark::State& state) {
  if (!StartTextScene(state)) return;
  CScreenRenderer* renderer = TheScene().renderer;
  CTextSprite sprite;
  MakeMessageSprite(sprite);
  sprite.SetText(kMessage);
  sprite.Appear();
  for (int frame = 0; frame < 200 && sprite.IsAnimating(); ++frame) sprite.Update();
  if (sprite.GetGlyphCount() != kMessageCharacters || !sprite.IsVisible() || sprite.IsAnimating()) {
    state.SkipWithError("the message was not revealed");
    return;
  }
  const double referenceNanos = TheReference().NanosPerLine() * kMessageCharacters / 40.0;
  bool drawn = true;

  const double start = NowNanos();
  for (auto _ : state) {
    drawn &= renderer->BeginScene();
    sprite.Update();
    sprite.Draw();
    drawn &= renderer->EndScene();
  }
  const double nanos = (NowNanos() - start) / static_cast<double>(state.iterations());
  if (!drawn) state.SkipWithError("the frame was not drawn");
  state.counters["x_freetype"] = nanos / referenceNanos;
  state.SetItemsProcessed(state.iterations() * kMessageCharacters);
}
BENCHMARK(BM_TextSpriteFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
