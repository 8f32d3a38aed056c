// Loading the registry store grows with its size alone: one key of 40,000 values (what a long
// life of installs can leave) parsed and written back, against splitting the same text into
// lines, the least any reader does. Reports the ratio of the parse to that reference.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/registry/RegistryStore.h"

namespace {

std::string StoreText(int values) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Many]\n";
  for (int i = 0; i < values; ++i) text += "\"Value" + std::to_string(i) + "\"=\"" + std::to_string(i * 7) + "\"\n";
  return text;
}

size_t CountLines(std::string_view text) {
  size_t lines = 0;
  for (size_t start = 0; start <= text.size(); ++lines) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

void BM_SplitLinesReference(benchmark::State& state) {
  std::string text = StoreText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(CountLines(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseStore(benchmark::State& state) {
  std::string text = StoreText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(platform::RegistryStore::Parse(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_WriteStore(benchmark::State& state) {
  auto store = platform::RegistryStore::Parse(StoreText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(store->Serialize());
}

}  // namespace

BENCHMARK(BM_SplitLinesReference)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseStore)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteStore)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
