// Writing the settings file and one save beside zlib's compress2 of the same payload, run
// interleaved in the same loop. The write path forces every file to the disc before its rename,
// so the ratio covers the serialising and packing (what the game does beyond the compression);
// the whole Save, fsync included, is timed on its own for reference. A zero-extended save of 1 GiB
// at start and exit is timed, and its peak memory taken, beside a save the game wrote.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/MemoryCompressor.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/RecordStream.h"
#include "game/shell/data/SaveData.h"

namespace {

// Seconds on the monotonic clock (<chrono> does not build with this tree's Shift-JIS literals).
double Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A folder of its own, so that the records' files land nowhere else.
class BenchFolder {
 public:
  BenchFolder() : m_Previous(std::filesystem::current_path()) {
    m_Path = std::filesystem::temp_directory_path() / ("velmora_playdata_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_Path);
    std::filesystem::current_path(m_Path);
  }
  ~BenchFolder() {
    std::filesystem::current_path(m_Previous);
    std::filesystem::remove_all(m_Path);
  }

 private:
  std::filesystem::path m_Previous;
  std::filesystem::path m_Path;
};

// A play-through well under way: seen pictures and replays, a talk log and picture layers.
void FillConfig(CConfigData& config) {
  for (int i = 0; i < 3000; i += 3) config.m_CgSeen[static_cast<size_t>(i)] = 1;
  for (int i = 0; i < 500; i += 7) config.m_ReplaySeen[static_cast<size_t>(i)] = 1;
  for (int i = 0; i < 3000; i += 5) config.m_VariantMasks[static_cast<size_t>(i)] = 0x1F;
}

void FillSave(CSaveData& save) {
  CParamBlock& params = save.GetPlayData()->params;
  for (int i = 0; i < 400; ++i) params.m_Params[i] = i % 3;
  for (int i = 0; i < 300; ++i) params.MarkEventSeen(1000 + i);
  for (int i = 0; i < 40; ++i) params.SetLastEvent(i % 8, i, 2000 + i);
  CScriptState& state = *save.GetScriptState();
  state.scriptPath = "scr\\main\\e0123.txt";
  TalkRecord line;
  line.name = "ルカ";
  line.text = "今日はいい天気ですね。市場へ行ってみましょうか。";
  line.voice = "voice\\lu5_0123.ogg";
  state.log.assign(100, line);
  for (int i = 0; i < 6; ++i) {
    auto layer = std::make_unique<TalkCgLayerRecord>();
    layer->key = 100 + i;
    layer->file = "obj\\c001_00" + std::to_string(i) + ".bmp";
    state.layers.push_back(std::move(layer));
  }
}

template <class Record>
void SerializeAndPack(benchmark::State& state, Record& record) {
  double ours = 0, reference = 0;
  std::vector<uint8_t> payload;
  for (auto _ : state) {
    double t0 = Now();
    CSerialStream stream(true);
    record.Serialize(stream);
    CMemoryCompressor packer;
    packer.SetPackSource(stream.GetBuffer().data(), static_cast<uint32_t>(stream.GetBuffer().size()));
    benchmark::DoNotOptimize(packer.Pack(9));
    double t1 = Now();
    payload = stream.GetBuffer();
    double t2 = Now();
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::unique_ptr<Bytef[]> out(new Bytef[size]);
    benchmark::DoNotOptimize(compress2(out.get(), &size, payload.data(), static_cast<uLong>(payload.size()), 9));
    double t3 = Now();
    ours += t1 - t0;
    reference += t3 - t2;
    state.SetIterationTime(t1 - t0);
  }
  state.counters["payload_bytes"] = static_cast<double>(payload.size());
  state.counters["compress2_us"] = reference * 1e6 / static_cast<double>(state.iterations());
  state.counters["vs_compress2"] = reference > 0 ? ours / reference : 0;
}

void BM_ConfigSerializePack(benchmark::State& state) {
  BenchFolder folder;
  CConfigData config;
  config.SetAutoSave(false);
  FillConfig(config);
  SerializeAndPack(state, config);
}

void BM_SaveSerializePack(benchmark::State& state) {
  BenchFolder folder;
  CSaveData save;
  FillSave(save);
  SerializeAndPack(state, save);
}

// The whole write: serialise, pack, temporary file, fsync, rename.
void BM_ConfigSaveWhole(benchmark::State& state) {
  BenchFolder folder;
  CConfigData config;
  config.SetAutoSave(false);
  FillConfig(config);
  for (auto _ : state) benchmark::DoNotOptimize(config.Save());
}

void BM_SaveSaveWhole(benchmark::State& state) {
  BenchFolder folder;
  CSaveData save;
  FillSave(save);
  for (auto _ : state) benchmark::DoNotOptimize(save.Save("save\\save01.sav"));
}

// Peak resident memory less what was resident before, in MB, over one call of work (the
// kernel's peak reset first); its time in *seconds.
template <class Work>
double PeakGrowthMb(Work&& work, double* seconds) {
  auto status = [](const char* key) {
    std::ifstream file("/proc/self/status");
    std::string line;
    while (std::getline(file, line))
      if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024;
    return 0.0;
  };
  std::ofstream("/proc/self/clear_refs") << "5";
  const double before = status("VmRSS:");
  const double start = Now();
  work();
  *seconds = Now() - start;
  return status("VmHWM:") - before;
}

// What a save costs at start (its load) and at exit (the check before it is written over), for a
// 1 GiB zero-extended save00.sav, against the same for a save the game wrote, interleaved.
void BM_OversizedSaveAtStartAndExit(benchmark::State& state) {
  BenchFolder folder;
  std::filesystem::create_directories("save");
  CSaveData written;
  FillSave(written);
  written.Save("save\\save01.sav");
  { std::ofstream("save/save00.sav"); }
  std::filesystem::resize_file("save/save00.sav", uintmax_t{1} << 30);
  auto startAndExit = [](const std::string& name) {
    const std::string path = "save\\" + name, hostPath = "save/" + name;
    CSaveData save;
    benchmark::DoNotOptimize(save.Load(path.c_str()));
    benchmark::DoNotOptimize(KeepUnreadableFileAside(path.c_str(), "bench"));
    // Put back where the check set it aside, for the next round.
    std::error_code ignored;
    std::filesystem::rename(hostPath + ".damaged", hostPath, ignored);
  };
  double ours = 0, reference = 0, oursPeak = 0, referencePeak = 0;
  bool referenceFirst = true;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isReference = (turn == 0) == referenceFirst;
      double seconds = 0;
      const double peak = PeakGrowthMb([&] { startAndExit(isReference ? "save01.sav" : "save00.sav"); }, &seconds);
      (isReference ? reference : ours) += seconds;
      double& most = isReference ? referencePeak : oursPeak;
      most = std::max(most, peak);
      if (!isReference) state.SetIterationTime(seconds);
    }
    referenceFirst = !referenceFirst;
  }
  state.counters["written_save_us"] = reference * 1e6 / static_cast<double>(state.iterations());
  state.counters["x_written_save"] = reference > 0 ? ours / reference : 0;
  state.counters["peak_mb"] = oursPeak;
  state.counters["written_save_peak_mb"] = referencePeak;
}

}  // namespace

BENCHMARK(BM_OversizedSaveAtStartAndExit)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConfigSerializePack)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSerializePack)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConfigSaveWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSaveWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
