// The picture gallery, on the game object without Direct3D (the CPU renderer), in a private
// folder holding the system and gallery screens' pictures with the first category's 24 cells
// of page 1 seen: opening the gallery (its pictures loaded, the category's list read with every
// seen cell's thumbnail and layers decoded, and the first page drawn) against decoding the same
// thumbnail files with the picture facade alone (x_decode; goal within 1.5).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/screens/gallery/CgGalleryScene.h"
#include "game/shell/GameMain.h"
#include "tools/sample-data/lib/SampleGallery.h"
#include "tools/sample-data/lib/SampleScreens.h"
#include "tools/sample-data/lib/SampleSystem.h"

namespace {

struct Stage {
  Stage() {
    InitBlendTables();
    sampledata::SampleDataWriter writer(folder.Path());
    sampledata::AddSystemPictures(writer);
    sampledata::AddGalleryPictures(writer);
    sampledata::AddScreenPictures(writer);
    writer.Write();
    GameDevices devices;
    devices.direct3D = false;
    game = std::make_unique<CGameMain>(std::move(devices));
    game->UpdateInput();
    // Opened from the title menu, which holds the menu backdrop the screen is drawn over.
    game->AcquireMenuBackdrop(true, true);
    game->GetConfig()->SetAutoSave(false);
    // The first seen row of each of page 1's cells.
    for (int n : {111, 121, 141}) game->GetConfig()->m_CgSeen[static_cast<size_t>(n)] = 1;
    for (int k = 4; k <= 24; ++k) game->GetConfig()->m_CgSeen[static_cast<size_t>(200 + k)] = 1;
    for (const auto& entry : LoadCgCategory(CgCategoryPath(0), *game->GetConfig(), false)) {
      for (const CCgPictureRow& row : entry->rows) {
        if (!row.seen) continue;
        thumbnails.push_back(CgThumbnailPath(row.picture));
        for (size_t i = 0; i < row.layers.size() && i < 9; ++i) thumbnails.push_back(CgThumbnailPath(row.layers[i]));
        break;
      }
    }
  }
  bench::TempFolder folder;
  std::unique_ptr<CGameMain> game;
  std::vector<std::string> thumbnails;
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

void OpenGalleryPage(benchmark::State& state) {
  Stage& stage = GetStage();
  CScreenRenderer* renderer = stage.game->GetRenderer();
  bench::Interleaved(
      state, "decode",
      [&] {
        for (const std::string& path : stage.thumbnails) {
          CImage thumbnail;
          thumbnail.LoadFile(path, false, false);
          benchmark::DoNotOptimize(thumbnail.IsCreated());
        }
      },
      [&] {
        CCgGalleryScene screen;
        screen.SetGame(stage.game.get());
        screen.Start();
        if (renderer != nullptr && renderer->BeginScene()) {
          screen.Draw();
          renderer->EndScene();
        }
        benchmark::DoNotOptimize(screen.EntryCount());
      });
  state.counters["thumbnail_files"] = static_cast<double>(stage.thumbnails.size());
}

}  // namespace

BENCHMARK(OpenGalleryPage)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
