// One frame of a scene tree as a screen holds it: the scene manager's root, one scene, and in
// the scene's own task node a full-screen background and 20 sprites. With sprites whose draws
// only count, the reference is the same 21 objects updated and drawn from a plain array in the
// same run, and the tree reports its frame as a multiple of that loop (x_plain): the whole cost
// of ordering, flags and commits. With real pictures (an 800x600 background and 64x64 sprites
// with an alpha plane, cleared, begun, drawn and ended on the Direct3D renderer and on the
// software one), the reference is a copy of one 800x600x4 frame (x_memcpy); the Direct3D frame
// should stay within 8.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "engine/scene/SceneManager.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"

namespace {

constexpr int kSprites = 20;

using bench::Now;

class CCountingSprite : public CSceneObject {
 public:
  void Update() override { ++m_Frame; }
  void Draw() override { benchmark::DoNotOptimize(m_Drawn += m_Frame); }

 private:
  int m_Frame = 0;
  int m_Drawn = 0;
};

std::vector<std::unique_ptr<CSceneObject>> MakeObjects() {
  std::vector<std::unique_ptr<CSceneObject>> objects;
  for (int i = 0; i <= kSprites; ++i) objects.push_back(std::make_unique<CCountingSprite>());
  return objects;
}

// The scene: background at id 0, sprites above it, all in its own task node.
class CSpriteScene : public CSceneObject {
 public:
  CSpriteScene() : m_Objects(MakeObjects()) {
    for (int i = 0; i <= kSprites; ++i) m_Layers.AddObject(m_Objects[i].get(), i);
  }
  void Update() override { m_Layers.Update(); }
  void Draw() override { m_Layers.Draw(); }

 private:
  std::vector<std::unique_ptr<CSceneObject>> m_Objects;
  CTaskNode m_Layers;
};

class CSpriteSceneFactory : public ISceneFactory {
 public:
  CSceneObject* Create(int) override { return new CSpriteScene; }
  void Destroy(CSceneObject* object) override { delete object; }
};

void PlainFrame(const std::vector<std::unique_ptr<CSceneObject>>& objects) {
  for (const auto& object : objects) object->Update();
  for (const auto& object : objects) object->Draw();
}

// Seconds per plain frame, the fastest of several rounds.
double PlainSeconds() {
  static double seconds = [] {
    std::vector<std::unique_ptr<CSceneObject>> objects = MakeObjects();
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
      double start = Now();
      for (int i = 0; i < 10000; ++i) PlainFrame(objects);
      best = std::min(best, (Now() - start) / 10000);
    }
    return best;
  }();
  return seconds;
}

void BM_PlainLoop(benchmark::State& state) {
  std::vector<std::unique_ptr<CSceneObject>> objects = MakeObjects();
  for (auto _ : state) PlainFrame(objects);
}

void BM_SceneTreeFrame(benchmark::State& state) {
  CSpriteSceneFactory factory;
  CSceneManager manager;
  manager.SetSceneFactory(&factory);
  manager.ChangeScene(1);
  manager.StartTransition(0, 0);
  manager.Update();
  double start = Now();
  for (auto _ : state) {
    manager.Update();
    manager.Draw();
  }
  double perFrame = (Now() - start) / static_cast<double>(state.iterations());
  state.counters["x_plain"] = perFrame / PlainSeconds();
}

// ---- the same tree drawing real pictures ----

// The window in a private folder holding the pictures.
struct Pictures {
  bench::TempFolder folder;
  bench::Window window;

  Pictures() {
    bench::WriteFramePictures();
    InitBlendTables();
  }
};

class CPictureSprite : public CSceneObject {
 public:
  CPictureSprite(IImage* image, int x, int y) : m_Image(image), m_X(x), m_Y(y) {}
  void Draw() override { m_Image->Draw(m_X, m_Y, 0xFFFFFFFFu); }

 private:
  IImage* m_Image;
  int m_X, m_Y;
};

class CPictureScene : public CSceneObject {
 public:
  CPictureScene(IImage* background, IImage* sprite) {
    m_Objects.push_back(std::make_unique<CPictureSprite>(background, 0, 0));
    for (int i = 0; i < kSprites; ++i)
      m_Objects.push_back(std::make_unique<CPictureSprite>(sprite, 20 + i * 37, 40 + (i * 131) % 480));
    for (int i = 0; i <= kSprites; ++i) m_Layers.AddObject(m_Objects[i].get(), i);
  }
  void Update() override { m_Layers.Update(); }
  void Draw() override { m_Layers.Draw(); }

 private:
  std::vector<std::unique_ptr<CSceneObject>> m_Objects;
  CTaskNode m_Layers;
};

class CPictureSceneFactory : public ISceneFactory {
 public:
  CPictureSceneFactory(IImage* background, IImage* sprite) : m_Background(background), m_Sprite(sprite) {}
  CSceneObject* Create(int) override { return new CPictureScene(m_Background, m_Sprite); }
  void Destroy(CSceneObject* object) override { delete object; }

 private:
  IImage* m_Background;
  IImage* m_Sprite;
};

void PictureFrame(benchmark::State& state, bool direct3D) {
  static Pictures pictures;
  CGraphicsHandle graphics(direct3D);
  CScreenRenderer* renderer = graphics.GetRenderer();
  if (direct3D && renderer->AsDirect3D() == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  CImage background, sprite;
  if (!background.LoadFile("bg.bmp", false, false) || !sprite.LoadFile("sprite.bmp", false, false)) {
    state.SkipWithError("pictures not loaded");
    return;
  }
  CPictureSceneFactory factory(&background, &sprite);
  {
    CSceneManager manager;
    manager.SetSceneFactory(&factory);
    manager.ChangeScene(1);
    manager.StartTransition(0, 0);  // a scene shows once its transition, here none, has run
    manager.Update();
    bench::Interleaved(state, "memcpy", bench::CopyFrame, [&] {
      manager.Update();
      renderer->Clear(0xFF000000u);
      renderer->BeginScene();
      manager.Draw();
      renderer->EndScene();
    });
  }
}

void BM_SceneTreePicturesDirect3D(benchmark::State& state) { PictureFrame(state, true); }
void BM_SceneTreePicturesSoftware(benchmark::State& state) { PictureFrame(state, false); }

}  // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_SceneTreeFrame);
BENCHMARK(BM_SceneTreePicturesDirect3D)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneTreePicturesSoftware)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
