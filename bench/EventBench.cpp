// The event table. Loading the sample cfg\event.csv against reading the same bytes through the
// CSV reader alone, every line split into its 17 cells (x_csv; goal within 3). And one FindEvent
// over a generated table of 5,000 events of one pair, each with one condition that holds, against
// a plain scan of the same rows evaluating one comparison each (x_scan; goal within 20).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/foundation/CsvReader.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/events/EventTable.h"
#include "tools/sample-data/lib/SampleEvents.h"

namespace {

void BM_EventTableLoad(benchmark::State& state) {
  const std::string csv = sampledata::SampleEventCsv();
  CEventTable table;
  bench::Interleaved(
      state, "csv",
      [&] {
        CCsvReader reader;
        reader.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
        reader.SetSpaceSeparates(false);
        reader.SetCollapseSpaces(false);
        std::string cells[17];
        int lines = 0;
        while (reader.ReadFields(17, cells)) ++lines;
        benchmark::DoNotOptimize(lines);
      },
      [&] {
        table.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
        benchmark::DoNotOptimize(table.GetCount());
      });
  state.counters["events"] = static_cast<double>(table.GetCount());
}

constexpr int kGeneratedEvents = 5000;

// One pair, every kind, a condition on a story parameter that holds.
std::string GeneratedTable() {
  std::string csv;
  for (int i = 0; i < kGeneratedEvents; ++i)
    csv += "e," + std::to_string(i + 1) + ",5,0," + std::to_string(i % 14) + ",gen,sc_" + std::to_string(i) +
           ",0,0,[1-" + std::to_string(i % 10) + "]>=0\r\n";
  return csv;
}

void BM_FindEvent(benchmark::State& state) {
  const std::string csv = GeneratedTable();
  CEventTable table;
  table.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
  table.SeedRandom(1);
  CParamBlock params;
  struct Row {
    int category, index, value;
  };
  std::vector<Row> rows;
  for (int i = 0; i < kGeneratedEvents; ++i) rows.push_back({1, i % 10, 0});
  bench::Interleaved(
      state, "scan",
      [&] {
        int holding = 0;
        for (const Row& row : rows) holding += params.Get(row.category, row.index) >= row.value;
        benchmark::DoNotOptimize(holding);
      },
      [&] {
        EventRecord* record = table.FindEvent(params, 5, 0);
        benchmark::DoNotOptimize(record);
        params.SetLastEvent(5, 0, record != nullptr ? record->id : 0);
      });
  state.counters["events"] = static_cast<double>(table.GetCount());
}

}  // namespace

BENCHMARK(BM_EventTableLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEvent)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
