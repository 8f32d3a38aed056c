// One frame of a scene tree as a screen holds it: the scene manager's root, one scene, and in
// the scene's own task node a full-screen background and 20 sprites whose draws only count.
// The reference is the same 21 objects updated and drawn from a plain array in the same run;
// the tree reports its frame as a multiple of that loop (x_plain), which is the whole cost of
// ordering, flags and commits.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/foundation/scene/SceneManager.h"

namespace {

constexpr int kSprites = 20;

// <chrono> cannot be compiled with Shift-JIS literals; the monotonic clock serves.
double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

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

}  // namespace

BENCHMARK(BM_PlainLoop);
BENCHMARK(BM_SceneTreeFrame);
BENCHMARK_MAIN();
