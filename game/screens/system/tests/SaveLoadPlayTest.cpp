// The real program on the sample data, headless and unpaced: a new game played into its second
// week is saved from the message window's save button into slot 1 (over the sample save there,
// through the overwrite question), the program is closed, started again, and slot 1 is loaded
// from the title menu. The game resumes in the hub of the second week with the play data it was
// saved with: the suspended game written as the second run closes holds the same play data as
// the slot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/shell/data/SaveData.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;
using testsupport::kVkSpace;

constexpr int kReadOn = 6;

// This source's literals are Shift-JIS at run time; the log is read back in UTF-8.

// Every int of the play data (the parameter block's included) of a save in the game folder.
struct Saved {
  bool loaded = false;
  uint8_t hasGame = 0;
  std::vector<int32_t> ints;
};

Saved ReadSave(const std::string& folder, const char* path) {
  Saved saved;
  char* previous = get_current_dir_name();
  if (chdir(folder.c_str()) == 0) {
    CSaveData save;
    saved.loaded = save.Load(path);
    saved.hasGame = save.m_HasGame;
    for (int i = 0; i < CPlayData::kIntCount; ++i) saved.ints.push_back(save.GetPlayData()->GetInt(i));
  }
  if (previous != nullptr && chdir(previous) != 0) saved.loaded = false;
  std::free(previous);
  return saved;
}

TEST(SaveLoadPlay, ASaveFromTheSecondWeekLoadsAfterARestartWithTheSamePlayData) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  const std::string out = testsupport::PlayOutputDir("save-load-play");

  // New game, the first month with the most food the purse affords, week 1's hub left at once,
  // then week 2's hub: the save button (the bar slides up under the pointer), slot 1, yes.
  InputScript first;
  first.EveryKey(20, kVkSpace).WaitFor("scene title menu").At(60).Click(clicks::kTitleNewGame).WaitFor("scene main game");
  first.EveryKey(kReadOn, kVkSpace).WaitFor("inner scene food");
  first.At(60).Click(clicks::kFoodPlusThousand).At(90).Click(clicks::kFoodDecide).At(150).Click(clicks::kFoodYes);
  first.EveryKey(kReadOn, kVkSpace);
  first.WaitFor("inner scene work hub").At(80).Click(clicks::kHubLeave).At(130).Click(clicks::kHubLeaveYes);
  first.EveryKey(kReadOn, kVkSpace);
  first.WaitFor("flow state 95").EveryKey(kReadOn, kVkSpace);
  first.WaitFor("inner scene work hub").At(60).Dump(out + "/week2-hub.png").At(80).Move(clicks::kMessageSaveApproach);
  first.At(84).Move(clicks::kMessageSave);
  first.At(140).Click(clicks::kMessageSave).WaitFor("scene save");
  first.At(60).Click(clicks::kSaveSlot1).At(120).Dump(out + "/overwrite-question.png");
  first.At(130).Click(clicks::kSaveOverwriteYes);
  first.At(160).Dump(out + "/saved.png").At(180).Close();

  testsupport::GameRun run(VELMORA_BINARY, game);
  run.Input(first).Env("VELMORA_TEST_NO_PACING=1");
  ASSERT_EQ(run.Run(240), 0) << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
  // A first start finds no settings.
  const std::vector<std::string> expected = {"設定ファイルが読み込めないため初期設定にします"};
  EXPECT_EQ(run.FailureLines(expected), std::vector<std::string>{}) << testsupport::JoinLines(run.FailureLines());

  const Saved slot = ReadSave(game, "save\\save01.sav");
  ASSERT_TRUE(slot.loaded) << "the slot's file is whole";
  EXPECT_EQ(slot.hasGame, 1);
  const int32_t state = slot.ints[2];
  EXPECT_TRUE(state == 70 || state == 80) << "saved in the hub's state: " << state;
  const std::string thumbnail = testsupport::ReadFileBytes(game + "/save/save01.bmp");
  ASSERT_EQ(thumbnail.size(), 54u + 200u * 150u * 3u) << "a whole 200 x 150 24-bit picture";
  EXPECT_EQ(thumbnail.substr(0, 2), "BM");
  const std::string savedBytes = testsupport::ReadFileBytes(game + "/save/save01.sav");
  // Only the second run may write the suspended game.
  std::remove((game + "/save/save00.sav").c_str());

  InputScript second;
  second.EveryKey(20, kVkSpace).WaitFor("scene title menu").At(60).Click(clicks::kTitleLoad).WaitFor("scene load");
  second.At(60).Click(clicks::kSaveSlot1).WaitFor("scene main game").At(120).Dump(out + "/resumed.png").At(130).Close();
  run.Input(second);
  ASSERT_EQ(run.Run(120), 0) << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
  const std::vector<std::string> trace = run.TraceLines();
  auto has = [&trace](const char* line) { return std::find(trace.begin(), trace.end(), line) != trace.end(); };
  EXPECT_TRUE(has("scene resume game") && has("inner scene work hub")) << testsupport::JoinLines(trace);
  EXPECT_EQ(testsupport::ReadFileBytes(game + "/save/save01.sav"), savedBytes) << "loading leaves the slot as it was";

  const Saved resumed = ReadSave(game, "save\\save00.sav");
  ASSERT_TRUE(resumed.loaded) << "the resumed game was suspended at the close";
  EXPECT_EQ(resumed.ints, slot.ints) << "the game resumed with the play data it was saved with";
}

}  // namespace
