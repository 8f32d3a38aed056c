// The sample set's save slots resume where their memos and figures say: each slot that holds a
// game, a point of a real play of the sample game, comes back to that place when it is loaded
// from the title.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/data/PlayDataKeys.h"
#include "game/shell/data/SaveData.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"
#include "tools/sample-data/lib/SampleSaves.h"

namespace {

using testsupport::InputScript;
using testsupport::kVkSpace;

// This source's literals are Shift-JIS at run time; the trace is read back in UTF-8.

// A save of the game folder, read as the game reads it; false when it does not load.
bool ReadSave(const std::string& folder, const char* path, CSaveData* save) {
  char* previous = get_current_dir_name();
  bool loaded = chdir(folder.c_str()) == 0 && save->Load(path);
  if (previous == nullptr || chdir(previous) != 0) loaded = false;
  std::free(previous);
  return loaded;
}

struct SlotCase {
  const char* name;
  clicks::Point slot;
  const sampledata::PlayPoint& point;
  const char* scene;  // the trace line of the place it resumes at
  int week;
};

const SlotCase kSlots[] = {
    {"slot 1: April's second week at the work hub", clicks::kSaveSlot1, sampledata::SecondWeekAtTheHub(),
     "hub scene hub", 2},
    {"slot 3: April's month's end at home", clicks::kSaveSlot3, sampledata::MonthEndAtHome(), "home scene 0", 4},
};

TEST(SampleSavesPlay, EachSlotResumesWhereItsMemoAndFiguresSay) {
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir(false);
    const std::string game = dir.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(game));
    InputScript s;
    s.EveryKey(20, kVkSpace).WaitFor("scene title menu").EveryOff().At(60).Click(clicks::kTitleLoad);
    s.WaitFor("scene load").At(60).Click(c.slot).WaitFor(c.scene).At(60).Close();
    testsupport::GameRun run(VELMORA_BINARY, game);
    run.Input(s).Env("VELMORA_TEST_NO_PACING=1");
    ASSERT_EQ(run.Run(240), 0) << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
    const std::vector<std::string> trace = run.TraceLines();
    const auto load = std::find(trace.begin(), trace.end(), "scene load");
    ASSERT_NE(load, trace.end());
    EXPECT_EQ(std::find(load, trace.end(), "inner scene movie"), trace.end()) << "no new game's prologue";
    EXPECT_NE(std::find(load, trace.end(), c.scene), trace.end()) << testsupport::JoinLines(trace);
    // A first start finds no settings.
    EXPECT_EQ(run.FailureLines({"設定ファイルが読み込めないため初期設定にします"}), std::vector<std::string>{});

    CSaveData suspended;
    ASSERT_TRUE(ReadSave(game, kSuspendSavePath, &suspended)) << "the resumed game was suspended at the close";
    const CPlayData& data = *suspended.GetPlayData();
    EXPECT_EQ(data.GetInt(pd::kYear), 1);
    EXPECT_EQ(data.GetInt(pd::kMonth), 4);
    EXPECT_EQ(data.GetInt(pd::kWeek), c.week);
  }
}

}  // namespace
