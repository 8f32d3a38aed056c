// The save and load screen, on the game object without Direct3D (the CPU renderer), in a private
// folder holding the system screens' pictures and 36 full slots with their thumbnails:
//   opening the load screen (every slot's save read, the memo boxes made, the pictures loaded and
//   the first page's thumbnails decoded by its first draw) against decoding the same thumbnails
//   with the picture facade alone (x_decode; a report, no goal);
//   one save into a slot with its thumbnail against writing the same bytes through the
//   temporary-file path (x_write; goal within 2): the same game saved again (every write finds
//   its bytes already there), and a game that moved on (SaveChangedGame: the save's bytes change).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/foundation/PlainFile.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/BlendTables.h"
#include "game/screens/system/SaveLoadScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"
#include "tools/sample-data/lib/SampleScreens.h"
#include "tools/sample-data/lib/SampleSystem.h"

namespace {

std::string SlotFile(int slot, bool thumbnail) {
  std::string path;
  if (thumbnail)
    CSaveData::GetSlotThumbnailPath(slot + 1, &path);
  else
    CSaveData::GetSlotPath(slot + 1, &path);
  return path;
}

std::string HostBytes(const std::string& windowsPath) {
  std::string host = windowsPath;
  for (char& c : host)
    if (c == '\\') c = '/';
  std::ifstream in(host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folder, the game object and 36 full slots, made once for the run.
struct Stage {
  Stage() {
    InitBlendTables();
    sampledata::SampleDataWriter writer(folder.Path());
    sampledata::AddSystemPictures(writer);
    sampledata::AddScreenPictures(writer);
    writer.Write();
    GameDevices devices;
    devices.direct3D = false;
    game = std::make_unique<CGameMain>(std::move(devices));
    game->UpdateInput();
    // Opened from the title menu, which holds the menu backdrop the screen is drawn over.
    game->AcquireMenuBackdrop(true, true);
    game->AddMainScreenUser();
    const std::string thumbnail = HostBytes("obj\\c001_000.bmp");
    for (int slot = 0; slot < CSaveData::kSlotCount; ++slot) {
      CSaveData save;
      save.m_Memo = "ベンチマークのメモ";
      save.GetPlayData()->SetInt(pd::kMoney, 1000 + slot);
      save.SaveWithTime(SlotFile(slot, false).c_str());
      std::ofstream("save/save" + std::string(slot < 9 ? "0" : "") + std::to_string(slot + 1) + ".bmp",
                    std::ios::binary)
          << thumbnail;
    }
  }
  bench::TempFolder folder;
  std::unique_ptr<CGameMain> game;
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

void OpenLoadScreen(benchmark::State& state) {
  Stage& stage = GetStage();
  CScreenRenderer* renderer = stage.game->GetRenderer();
  bench::Interleaved(
      state, "decode",
      [&] {
        for (int slot = 0; slot < 4; ++slot) {
          CImage thumbnail;
          thumbnail.LoadFile(SlotFile(slot, true), false, false);
          benchmark::DoNotOptimize(thumbnail.IsCreated());
        }
      },
      [&] {
        CSaveLoadScene screen(true, false);
        screen.SetGame(stage.game.get());
        screen.Start();
        if (renderer != nullptr && renderer->BeginScene()) {
          screen.Draw();
          renderer->EndScene();
        }
        benchmark::DoNotOptimize(screen.IsThumbnailDamaged(0));
      });
}

void SaveIntoSlot(benchmark::State& state) {
  Stage& stage = GetStage();
  CSaveLoadScene screen(false, false);
  screen.SetGame(stage.game.get());
  screen.Start();
  screen.WriteSlot(5);
  const std::string save = HostBytes(SlotFile(5, false)), thumbnail = HostBytes(SlotFile(5, true));
  bench::Interleaved(
      state, "write",
      [&] {
        CPlainFile::WriteReplacing(SlotFile(6, false).c_str(), {{save.data(), save.size()}});
        CPlainFile::WriteReplacing(SlotFile(6, true).c_str(), {{thumbnail.data(), thumbnail.size()}});
      },
      [&] { benchmark::DoNotOptimize(screen.WriteSlot(5)); });
}

// As a player saves: the game has moved on since the last save, so the slot's file changes. The
// reference writes the same bytes, just written, through the temporary-file path, to two other
// slots in turn (each then receives bytes it does not hold yet, as a real write must). Reading
// the written bytes back is counted in the save's time.
void SaveChangedGame(benchmark::State& state) {
  Stage& stage = GetStage();
  CSaveLoadScene screen(false, false);
  screen.SetGame(stage.game.get());
  screen.Start();
  // The running game is the main game screen's; its play data is stored into the save.
  CPlayData& running = *stage.game->GetMainGameScreen()->GetPlayData();
  int32_t moves = 0;
  std::string save, thumbnail;
  int turn = 0;
  bench::Interleaved(
      state, "write",
      [&] {
        if (save.empty()) return;
        const int slot = 7 + (turn++ & 1);
        CPlainFile::WriteReplacing(SlotFile(slot, false).c_str(), {{save.data(), save.size()}});
        CPlainFile::WriteReplacing(SlotFile(slot, true).c_str(), {{thumbnail.data(), thumbnail.size()}});
      },
      [&] {
        running.SetInt(pd::kMoney, ++moves);
        benchmark::DoNotOptimize(screen.WriteSlot(5));
        save = HostBytes(SlotFile(5, false));
        thumbnail = HostBytes(SlotFile(5, true));
      });
}

}  // namespace

BENCHMARK(OpenLoadScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SaveIntoSlot)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(SaveChangedGame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
