// Scripts: loading the largest sample script (read, parse, build the list, resolve the next
// pointers) beside reading the same file's bytes through the file layer, and running result-2
// commands through the interpreter beside a plain loop calling one virtual function per record.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/foundation/File.h"
#include "game/scenario/script/AdvCommandControl.h"
#include "tools/sample-data/lib/SampleScripts.h"

namespace {

// The sample scripts in a folder of their own; every command script is the largest.
class Scripts {
 public:
  Scripts() {
    sampledata::SampleDataWriter writer(m_Folder.Path());
    sampledata::AddScriptSamples(writer);
    writer.Write();
  }

 private:
  bench::TempFolder m_Folder;
};

void BM_LoadScript(benchmark::State& state) {
  Scripts scripts;
  const char* path = sampledata::kEveryCommandScript;
  std::vector<uint8_t> bytes;
  CAdvCommandControl control;
  bench::Interleaved(
      state, "file_read",
      [&] {
        CFile file;
        file.Open(path);
        bytes.resize(static_cast<size_t>(file.GetSize()));
        file.Read(bytes.data(), 1, static_cast<unsigned int>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
      },
      [&] {
        control.LoadScript(path);
        benchmark::DoNotOptimize(control.GetCurrent());
      });
  state.counters["commands"] = control.GetCount();
  state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadScript)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A command that only goes on. Never inlined: the reference makes a real call per record, as
// the interpreter does through the factory's pointer.
class GoOn : public IAdvTranslator {
 public:
  __attribute__((noinline)) int Execute(CAdvCommand* command) override {
    benchmark::DoNotOptimize(command);
    return kAdvDoneGoOn;
  }
};

class GoOnFactory : public IAdvTranslatorFactory {
 public:
  IAdvTranslator* Create(int) override { return &m_Translator; }
  void Release(IAdvTranslator*) override {}
  GoOn m_Translator;
};

void BM_ExecuteGoOnCommands(benchmark::State& state) {
  // A million commands as 500 runs of a script of 2,000 (a long script; one call runs at most
  // 100,000 commands).
  constexpr uint32_t kCommands = 2000;
  constexpr int kRuns = 500;
  GoOnFactory factory;
  CAdvCommandControl control(&factory);
  CAdvCommand start;
  start.nextId = 3;
  control.AddStartCommand(start);
  for (uint32_t id = 3; id < 3 + kCommands; ++id) {
    CAdvCommand command;
    command.id = id;
    command.nextId = id + 1 < 3 + kCommands ? id + 1 : 0;
    control.AddCommand(command);
  }
  std::vector<CAdvCommand*> records;
  for (int i = 1; i < control.GetCount(); ++i) records.push_back(control.GetCommandAt(i));
  IAdvTranslator* translator = &factory.m_Translator;
  benchmark::DoNotOptimize(translator);  // a call through the table, as the interpreter makes it
  bench::Interleaved(
      state, "virtual_loop",
      [&] {
        for (int run = 0; run < kRuns; ++run)
          for (CAdvCommand* record : records) benchmark::DoNotOptimize(translator->Execute(record));
      },
      [&] {
        uint32_t lastId = 0;
        for (int run = 0; run < kRuns; ++run) {
          control.JumpToId(1);
          control.Execute(&lastId);
        }
        benchmark::DoNotOptimize(lastId);
      });
  state.counters["commands"] = static_cast<double>(kCommands) * kRuns;
}
BENCHMARK(BM_ExecuteGoOnCommands)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
