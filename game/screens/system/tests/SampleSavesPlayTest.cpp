// The sample set's save slots resume where their memos and figures say. Each slot that holds a
// game is a point of a real play of the sample game: loading it from the title comes back to that
// place, and playing the sample game to that point (seeded clock, every question given its first
// answer) stores what the slot holds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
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
using testsupport::kVkEscape;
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

// The play from the title to the second week's hub, and on to the month's end at home.
void PlayAWeek(InputScript& s, const char* end) {
  s.EveryClick(8, clicks::kFirstAnswer).WaitFor("inner scene work hub");
  s.EveryClick(20, {clicks::kHubWork, clicks::kHubWorkYes}).WaitFor("スクリプト再生:");
  s.EveryClick(20, {clicks::kHubLeave, clicks::kHubLeaveYes}).WaitFor("flow state 90");
  s.EveryKey(8, kVkSpace).WaitFor("inner scene letter");
  s.At(60).EveryClick(8, clicks::kLetterAgainNo).WaitFor(end);
  s.EveryKey(8, kVkSpace);
}

InputScript PlayTo(bool home) {
  InputScript s;
  s.EveryKey(10, kVkSpace).WaitFor("scene title").EveryClick(30, clicks::kTitleNewGame);
  s.WaitFor("scene title menu").EveryClick(30, clicks::kTitleNewGame);
  s.WaitFor("scene main game").EveryKey(8, kVkSpace);
  s.WaitFor("inner scene movie").EveryKey(20, kVkEscape);
  s.WaitFor("flow state 10006").EveryKey(8, kVkSpace);
  s.WaitFor("inner scene food").EveryClick(40, {clicks::kFoodDecide, clicks::kFoodYes}).WaitFor("flow state 42");
  PlayAWeek(s, "flow state 50");
  if (!home) {
    s.EveryClick(8, clicks::kFirstAnswer).WaitFor("inner scene work hub").EveryOff();
    s.WaitFor("hub scene hub").At(110).Close();
    return s;
  }
  PlayAWeek(s, "flow state 50");
  PlayAWeek(s, "flow state 100");
  s.WaitFor("flow state 110").WaitFor("inner scene home").At(131).Close();
  return s;
}

// The point as the generator's table writes it, for a person bringing the sample up to date.
std::string Describe(CSaveData& save) {
  std::ostringstream out;
  CPlayData fresh;
  CPlayData& data = *save.GetPlayData();
  out << "ints:";
  for (int n = 0; n < CPlayData::kIntCount; ++n)
    if (data.GetInt(n) != fresh.GetInt(n)) out << " {" << n << ", " << data.GetInt(n) << "}";
  out << "\nseen:";
  for (int32_t id : data.GetParams().m_SeenEvents) out << " " << id;
  out << "\nlast:";
  for (const LastEventRecord& e : data.GetParams().m_LastEvents)
    out << " {" << e.category << ", " << e.number << ", " << e.eventId << "}";
  const CScriptState& talk = *save.GetScriptState();
  out << "\nscript: " << talk.scriptPath << "\nlayers:";
  for (const auto& layer : talk.layers) out << " {" << layer->key << ", " << layer->kind << ", " << layer->file << "}";
  out << "\nmusic: " << talk.sounds[0].fileName << "\n";
  return out.str();
}

TEST(SampleSavesPlay, APlayToEachSlotsPointStoresWhatTheSlotHolds) {
  for (const SlotCase& c : kSlots) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir(false);
    const std::string game = dir.File("game");
    ASSERT_TRUE(sampledata::WriteSampleGame(game));
    testsupport::GameRun run(VELMORA_BINARY, game);
    run.Input(PlayTo(c.week == 4)).Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
    ASSERT_EQ(run.Run(900), 0) << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();

    CSaveData played, sample;
    ASSERT_TRUE(ReadSave(game, kSuspendSavePath, &played));
    sampledata::StorePlayPoint(c.point, &sample);
    const std::string described = Describe(played);
    CPlayData& a = *played.GetPlayData();
    CPlayData& b = *sample.GetPlayData();
    for (int n = 0; n < CPlayData::kIntCount; ++n) EXPECT_EQ(a.GetInt(n), b.GetInt(n)) << "int " << n << "\n" << described;
    EXPECT_EQ(a.GetParams().m_SeenEvents, b.GetParams().m_SeenEvents) << described;
    ASSERT_EQ(a.GetParams().m_LastEvents.size(), b.GetParams().m_LastEvents.size()) << described;
    for (size_t i = 0; i < a.GetParams().m_LastEvents.size(); ++i) {
      const LastEventRecord &x = a.GetParams().m_LastEvents[i], &y = b.GetParams().m_LastEvents[i];
      EXPECT_TRUE(x.category == y.category && x.number == y.number && x.eventId == y.eventId) << described;
    }
    EXPECT_EQ(a.GetParams().m_Strings, b.GetParams().m_Strings) << "the letters read";

    const CScriptState &talk = *played.GetScriptState(), &stored = *sample.GetScriptState();
    EXPECT_EQ(talk.scriptPath, stored.scriptPath) << described;
    EXPECT_EQ(talk.message.name, stored.message.name);
    EXPECT_EQ(talk.message.text, stored.message.text);
    EXPECT_EQ(talk.windowShown, stored.windowShown);
    ASSERT_EQ(talk.layers.size(), stored.layers.size()) << described;
    for (size_t i = 0; i < talk.layers.size(); ++i) {
      EXPECT_EQ(talk.layers[i]->key, stored.layers[i]->key);
      EXPECT_EQ(talk.layers[i]->kind, stored.layers[i]->kind);
      EXPECT_EQ(talk.layers[i]->file, stored.layers[i]->file);
      EXPECT_EQ(talk.layers[i]->colour, stored.layers[i]->colour);
    }
    EXPECT_EQ(talk.sounds[0].fileName, stored.sounds[0].fileName) << "the music playing";
    EXPECT_EQ(talk.sounds[0].looping, stored.sounds[0].looping);
    EXPECT_EQ(talk.sounds[0].volume, stored.sounds[0].volume);
  }
}

}  // namespace
