// Pictures through the Direct3D layer against the work they cannot avoid, measured in the same
// run: loading an 800x600 24-bit BMP with its .alp plane from a .pak into a tiled image, against
// a plain copy of the picture's bytes plus reading them out of the archive (the inflate); and
// drawing an 800x600 tiled picture opaque, alpha-blended and faded, against a memory copy of the
// frame and against the device drawing the same picture as one texture quad. Each reports its
// time as a multiple of its reference (x_reference over the whole run, x_reference_median of the
// back-to-back pairs). The goals: the load within 4, the opaque draw
// within 2 of the copy, the blended and faded draws within 1.1 of the single quad.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/File.h"
#include "bench/BenchSupport.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/Direct3D8.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

using bench::Now;

// The fastest of several rounds of fn, in seconds.
template <class Fn>
double Fastest(Fn&& fn, int rounds = 15) {
  double best = 1e9;
  for (int i = 0; i < rounds; ++i) {
    double start = Now();
    fn();
    best = std::min(best, Now() - start);
  }
  return best;
}

uint32_t Colour(int x, int y) {
  return (static_cast<uint32_t>(x * 255 / kWidth) << 16) | (static_cast<uint32_t>(y * 255 / kHeight) << 8) |
         static_cast<uint32_t>((x ^ y) & 0xFF);
}

// The application window with its device, in a private folder holding the pictures.
struct Scene {
  bench::TempFolder folder;
  bench::Window window;
  CD3DDevice* device = nullptr;
  CD3DTiledImage opaque, blended;
  CD3DTexture opaqueQuad, blendedQuad;

  Scene() {
    sampledata::SampleDataWriter writer(folder.Path());
    writer.AddToDirectoryPak("bg", "picture.bmp", sampledata::MakeBmp24(kWidth, kHeight, Colour));
    writer.AddToDirectoryPak("bg", "picture.alp", sampledata::MakeAlphaPlane(kWidth, kHeight, [](int x, int y) {
                               return static_cast<uint8_t>((x + y) & 0xFF);
                             }));
    writer.AddToDirectoryPak("bg", "solid.bmp", sampledata::MakeBmp24(kWidth, kHeight, Colour));
    writer.Write();
    if (!CDirect3D8Manager::Initialize(window.GetHWnd())) return;
    device = CAppManager::GetD3DDevice(nullptr);
    opaque.LoadFromFile("bg\\solid.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    blended.LoadFromFile("bg\\picture.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    // The same pictures as single textures (the device takes any size), for the device's own figure.
    opaqueQuad.CreateFromFile("bg\\solid.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false);
    blendedQuad.CreateFromFile("bg\\picture.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false);
  }
  ~Scene() {
    opaque.Release();
    blended.Release();
    opaqueQuad.Release();
    blendedQuad.Release();
    CDirect3D8Manager::Finalize(window.GetHWnd());
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The picture's bytes through the archive (inflate) and a copy of them: what any load must do.
double LoadReferenceSeconds() {
  static double seconds = [] {
    TheScene();
    std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * 4 + 4096), copy(bytes.size());
    double inflate = Fastest([&] {
      for (const char* name : {"bg\\picture.bmp", "bg\\picture.alp"}) {
        CFile file;
        file.Open(name);
        file.Read(bytes.data(), 1, static_cast<unsigned int>(file.GetSize()));
      }
    });
    size_t pictureBytes = static_cast<size_t>(kWidth) * kHeight * 3 + static_cast<size_t>(kWidth) * kHeight;
    double memcpy = Fastest([&] {
      std::memcpy(copy.data(), bytes.data(), pictureBytes);
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    });
    return inflate + memcpy;
  }();
  return seconds;
}

template <class Fn>
void Measure(benchmark::State& state, double reference, Fn&& fn) {
  if (TheScene().device == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  double start = Now();
  for (auto _ : state) fn();
  double perIteration = (Now() - start) / static_cast<double>(state.iterations());
  state.counters["reference_us"] = reference * 1e6;
  state.counters["x_reference"] = perIteration / reference;
}

void BM_LoadTiledPictureFromPak(benchmark::State& state) {
  Measure(state, LoadReferenceSeconds(), [] {
    CD3DTiledImage image;
    image.LoadFromFile("bg\\picture.bmp", false, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false);
    benchmark::DoNotOptimize(image.IsCreated());
  });
}
BENCHMARK(BM_LoadTiledPictureFromPak)->Unit(benchmark::kMillisecond);

void DrawFrame(CD3DImage* tiled, CD3DTexture* quad, D3DCOLOR color) {
  CD3DDevice* device = TheScene().device;
  device->BeginScene();
  if (tiled != nullptr) tiled->Draw(0, 0, color, nullptr, nullptr);
  if (quad != nullptr) quad->Draw(0, 0, color, nullptr, nullptr);
  device->EndScene();
}

// The reference and the work back to back; "x_reference" is the work's share.
template <class Reference, class Work>
void Interleaved(benchmark::State& state, Reference&& reference, Work&& work) {
  if (TheScene().device == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  bench::Interleaved(state, "reference", reference, work);
}

using bench::CopyFrame;

// Opaque: against a memory copy of the frame.
void BM_DrawTiledOpaque(benchmark::State& state) {
  Interleaved(state, CopyFrame, [] { DrawFrame(&TheScene().opaque, nullptr, 0xFFFFFFFFu); });
}
BENCHMARK(BM_DrawTiledOpaque)->UseManualTime();

// The device's own figure for the same opaque picture as one quad, against the same copy.
void BM_DrawSingleQuadOpaque(benchmark::State& state) {
  Interleaved(state, CopyFrame, [] { DrawFrame(nullptr, &TheScene().opaqueQuad, 0xFFFFFFFFu); });
}
BENCHMARK(BM_DrawSingleQuadOpaque)->UseManualTime();

// Blended and faded: against the device drawing the same picture as one quad.
void BM_DrawTiledBlended(benchmark::State& state) {
  Interleaved(
      state, [] { DrawFrame(nullptr, &TheScene().blendedQuad, 0xFFFFFFFFu); },
      [] { DrawFrame(&TheScene().blended, nullptr, 0xFFFFFFFFu); });
}
BENCHMARK(BM_DrawTiledBlended)->UseManualTime();

void BM_DrawTiledFaded(benchmark::State& state) {
  Interleaved(
      state, [] { DrawFrame(nullptr, &TheScene().opaqueQuad, 0x80FFFFFFu); },
      [] { DrawFrame(&TheScene().opaque, nullptr, 0x80FFFFFFu); });
}
BENCHMARK(BM_DrawTiledFaded)->UseManualTime();

// The fixed cost of one textured draw call of the engine (states, the call, the unbinding): a
// tiled picture pays it once per tile it touches.
void BM_DrawCallOverhead(benchmark::State& state) {
  static CD3DTexture pixel;
  if (!pixel.IsCreated()) pixel.Create(1, 1, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, false, false);
  CD3DDevice* device = TheScene().device;
  if (device == nullptr) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  device->BeginScene();
  for (auto _ : state) pixel.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
  device->EndScene();
}
BENCHMARK(BM_DrawCallOverhead);

}  // namespace

BENCHMARK_MAIN();
