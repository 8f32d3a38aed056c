// The weekly flow: a fresh game advanced through twelve months (from the new game's prologue to
// the next April's start) headless, every screen answering at once and the hubs skipped, the
// events chosen from the sample cfg\event.csv (without its ending) and each playing a script
// that ends at once. Against the same number of memcpys of one 800x600x4 frame, timed in the
// same run (x_memcpy: the per-frame ratio; goal within 10).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "bench/BenchMainScreen.h"
#include "bench/BenchSupport.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/GameMain.h"
#include "game/shell/MainGameScreen.h"
#include "game/shell/data/SaveData.h"
#include "game/week/events/EventRunner.h"
#include "game/week/events/EventTable.h"
#include "game/week/flow/WeeklyFlow.h"
#include "game/week/scene/GameScene.h"
#include "game/week/scene/InnerSceneType.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleEvents.h"
#include "tools/sample-data/lib/SampleScripts.h"

namespace {

// The main game screen reduced to what the flow drives: its talk scene and event runner; every
// inner scene hands back in the frame after it was entered (the food screen sends all the food
// needed), the script playback once the chain has ended.
class FlowOnlyScreen : public bench::MainScreen, private IEventHost {
 public:
  FlowOnlyScreen(CGameMain& game, CEventTable& table)
      : MainScreen(game, *game.GetMainGameScreen()->GetPlayData()), m_Runner(&table, &m_Data, this) {}

  // One frame of the screen.
  void Frame() {
    m_Talk->UpdateFrame();
    m_Runner.Update(m_Talk->IsScriptEnded(), true);
    if (m_Scene == 0) {
      m_Flow.Update(*this);
    } else if (m_Scene != ToSceneId(InnerSceneType::kScriptPlayback) || !IsEventRunning()) {
      ReturnToFlow();
    }
  }

  void ChangeScene(int type, int, int) override {
    m_Data.SetInt(pd::kInnerScene, type);
    m_Scene = type;
    if (type == ToSceneId(InnerSceneType::kFood)) m_Data.params.m_Ints[7] = 100;
  }
  void ReturnToFlow() override { ChangeScene(0, 0, 0); }
  void FadeToBlankQuick() override { ChangeScene(1, 1, 30); }
  void FadeToBlankSlow() override { ChangeScene(1, 1, 120); }
  bool StartEvent(int category, int number) override { return m_Runner.StartEvent(category, number); }
  bool StartEventById(int id) override { return m_Runner.StartEventById(id); }
  bool StartEventInContext(int id, int category, int number) override {
    return m_Runner.StartEventInContext(id, category, number);
  }
  bool IsEventRunning() override { return m_Runner.GetCurrent() != nullptr || !m_Talk->IsScriptEnded(); }
  bool IsEventDefined(int category, int number) override { return m_Runner.IsEventDefined(category, number); }
  const EventRecord* FindEvent(int category, int number) override { return m_Runner.FindEvent(category, number); }
  const EventRecord* FindEventById(int id) override { return m_Runner.FindEventById(id); }
  void ApplyEventFlagsById(int id) override { m_Runner.ApplyEventFlagsById(id); }
  // The screen's and the runner's at once.
  bool RunScript(const std::string& path) override { return MainScreen::RunScript(path); }
  void ChangeSceneAndUpdate(int type) override { ChangeScene(type, 0, 0); }
  void Reset() override {
    m_Data.Reset();
    m_Talk->ResetAll();
    m_Runner.Clear();
    m_Scene = 0;
  }

 private:
  void OpenChoiceMenu(int, const std::string&) override {}

  CEventRunner m_Runner;
  CWeeklyFlow m_Flow;
  int m_Scene = 0;
};

// The sample table without its ending, so that the year runs on.
std::string TableWithoutEnding() {
  std::istringstream in(sampledata::SampleEventCsv());
  std::string csv, line, skipping;
  bool inEnding = false;
  while (std::getline(in, line)) {
    std::istringstream cells(line);
    std::string label, id, category;
    std::getline(cells, label, ',');
    std::getline(cells, id, ',');
    std::getline(cells, category, ',');
    if (!id.empty()) inEnding = category == "51";
    if (!inEnding) csv += line + "\n";
  }
  return csv;
}

// Frames from a new game to the start of the thirteenth month.
int RunYear(FlowOnlyScreen& screen, CPlayData& data) {
  screen.Reset();
  int frames = 0;
  while (frames < 100000) {
    screen.Frame();
    ++frames;
    const CParamBlock& p = data.params;
    if (p.m_Year == 2 && p.m_Month == 4 && data.GetInt(pd::kFlowState) == CWeeklyFlow::kMonthStart) break;
  }
  return frames;
}

void BM_WeeklyFlowYear(benchmark::State& state) {
  bench::PinVideoDriver();
  bench::TempFolder folder;
  const std::string csv = TableWithoutEnding();
  CEventTable table;
  table.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size()));
  table.SeedRandom(1);
  SeedLeadingFriendRandom(1);
  // Every event's script: only its start command.
  sampledata::SampleDataWriter writer(folder.Path());
  for (size_t i = 0; i < table.GetCount(); ++i)
    sampledata::AddScript(writer, table.GetRecord(i)->scriptPath, sampledata::ScriptBuilder());
  if (folder.Path().empty() || !writer.Write()) {
    state.SkipWithError("no sample scripts");
    return;
  }
  GameDevices devices;
  devices.direct3D = false;
  CGameMain game(std::move(devices));
  FlowOnlyScreen screen(game, table);
  CPlayData& data = *game.GetMainGameScreen()->GetPlayData();
  const int frames = RunYear(screen, data);
  if (data.params.m_Year != 2) {
    state.SkipWithError("the year did not run through");
    return;
  }
  bench::Interleaved(
      state, "memcpy",
      [&] {
        for (int i = 0; i < frames; ++i) bench::CopyFrame();
      },
      [&] { benchmark::DoNotOptimize(RunYear(screen, data)); });
  state.counters["frames"] = frames;
}
BENCHMARK(BM_WeeklyFlowYear)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
