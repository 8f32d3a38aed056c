// The real program on the sample data, headless and unpaced: "New Game" on the title menu plays
// the prologue and the opening movie, opens the first month (date card, report, happening, food,
// the settlement), runs the three working weeks, each through the work hub the script leaves at
// once, and the fourth week at home, into the second month's settlement, where the purse of a
// month without work buys too little food and the game is over. The run waits on the
// trace of flow states and inner scenes, so it follows the flow itself rather than a count of
// frames, and it leaves a frame dump of each named point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"

namespace {

using testsupport::InputScript;
using testsupport::kVkSpace;

// The title menu's "New Game" button; the food screen's +1000, its decide button and the send
// question's yes; the work hub's leave button and the leave question's yes.
constexpr int kNewGameX = 18, kNewGameY = 410;
constexpr int kFoodMostX = 482, kFoodMostY = 175;
constexpr int kFoodDecideX = 392, kFoodDecideY = 364;
constexpr int kFoodYesX = 340, kFoodYesY = 434;
constexpr int kHubLeaveX = 544, kHubLeaveY = 354;
constexpr int kHubLeaveYesX = 244, kHubLeaveYesY = 322;
// The home's leave button and the leave question's yes.
constexpr int kHomeLeaveX = 660, kHomeLeaveY = 258;
constexpr int kHomeLeaveYesX = 362, kHomeLeaveYesY = 322;

// Text is read on by tapping the decide key.
constexpr int kReadOn = 6;

std::string Png(const std::string& dir, const std::string& name) { return dir + "/" + name + ".png"; }

// From the start-up to the first frames of the main game screen.
InputScript& NewGame(InputScript& s) {
  return s.EveryKey(20, kVkSpace).WaitFor("scene title menu").At(60).Click(kNewGameX, kNewGameY).WaitFor("scene main game");
}

// The food screen: the most the purse affords, sent.
InputScript& SendFood(InputScript& s, const std::string& dir, const std::string& month) {
  return s.WaitFor("inner scene food")
      .At(60)
      .Click(kFoodMostX, kFoodMostY)
      .At(90)
      .Click(kFoodDecideX, kFoodDecideY)
      .At(120)
      .Dump(Png(dir, month + "-food"))
      .At(150)
      .Click(kFoodYesX, kFoodYesY)
      .EveryKey(kReadOn, kVkSpace);
}

// One working week from its hub: the hub left at once, the week's end read on.
InputScript& LeaveHub(InputScript& s, const std::string& dir, const std::string& week) {
  return s.WaitFor("inner scene work hub")
      .At(60)
      .Dump(Png(dir, week + "-hub"))
      .At(80)
      .Click(kHubLeaveX, kHubLeaveY)
      .At(130)
      .Click(kHubLeaveYesX, kHubLeaveYesY)
      .EveryKey(kReadOn, kVkSpace);
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) found.push_back(line);
  return found;
}

// Whether the lines hold wanted in this order (others may come between).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
  auto at = lines.begin();
  for (const std::string& w : wanted) {
    at = std::find(at, lines.end(), w);
    if (at == lines.end()) return false;
    ++at;
  }
  return true;
}

TEST(WeekPlay, ANewGameRunsAMonthOfWeeksAndTheHomeIntoTheSecondSettlementWhichAnEmptyPurseLoses) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleData(game));
  const std::string out = testsupport::PlayOutputDir("week-play");

  InputScript s;
  NewGame(s).EveryKey(kReadOn, kVkSpace);
  s.WaitFor("inner scene movie").At(60).Dump(Png(out, "prologue-movie")).EveryKey(kReadOn, kVkSpace);
  s.WaitFor("inner scene date card").At(40).Dump(Png(out, "month1-date-card")).EveryKey(kReadOn, kVkSpace);
  s.WaitFor("inner scene report").At(60).Dump(Png(out, "month1-report")).EveryKey(kReadOn, kVkSpace);
  SendFood(s, out, "month1");
  s.WaitFor("flow state 50").At(30).Dump(Png(out, "month1-settled")).EveryKey(kReadOn, kVkSpace);
  LeaveHub(s, out, "week1");
  s.WaitFor("flow state 95").EveryKey(kReadOn, kVkSpace);
  s.WaitFor("flow state 50").EveryKey(kReadOn, kVkSpace);
  LeaveHub(s, out, "week2");
  s.WaitFor("flow state 95").EveryKey(kReadOn, kVkSpace);
  LeaveHub(s, out, "week3");
  // The fourth week at home, left at once; the month's end leads into the second month.
  s.WaitFor("inner scene home")
      .At(60)
      .Dump(Png(out, "week4-home"))
      .At(80)
      .Click(kHomeLeaveX, kHomeLeaveY)
      .At(130)
      .Click(kHomeLeaveYesX, kHomeLeaveYesY)
      .EveryKey(kReadOn, kVkSpace);
  s.WaitFor("inner scene date card").At(40).Dump(Png(out, "month2-date-card")).EveryKey(kReadOn, kVkSpace);
  // Every hub was left without work, so the purse no longer buys the food the settlement needs:
  // the game is over, and its event leads back to the title.
  SendFood(s, out, "month2");
  s.WaitFor("flow state 160").EveryKey(kReadOn, kVkSpace);
  s.WaitFor("scene title menu").At(30).Dump(Png(out, "game-over-title")).At(40).Close();

  testsupport::GameRun run(VELMORA_BINARY, game);
  run.Input(s).Env("VELMORA_TEST_NO_PACING=1");
  ASSERT_EQ(run.Run(420), 0) << "the script's close ended the program\n"
                             << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
  EXPECT_EQ(run.SanitizerReport(), "");

  const std::vector<std::string> trace = run.TraceLines();
  const std::vector<std::string> states = Matching(trace, "flow state ");
  // A state's trace line comes as it is entered, before the inner scene it opens.
  EXPECT_TRUE(InOrder(trace, {"scene title menu", "scene start game", "scene main game", "flow state 10003", "flow state 10005",
                              "inner scene movie", "flow state 10007", "flow state 1", "flow state 10", "flow state 12",
                              "inner scene date card", "flow state 30", "inner scene report", "inner scene happening",
                              "flow state 41", "inner scene food", "flow state 42", "flow state 50", "flow state 60",
                              "flow state 70", "flow state 80", "inner scene work hub", "flow state 90", "flow state 95",
                              "inner scene letter", "flow state 50", "flow state 80", "inner scene work hub", "flow state 90",
                              "flow state 95", "flow state 50", "flow state 80", "inner scene work hub", "flow state 95",
                              "flow state 100", "flow state 110", "flow state 120", "flow state 125", "inner scene home",
                              "flow state 130", "flow state 140", "flow state 145", "flow state 10", "inner scene date card",
                              "inner scene report", "inner scene food", "flow state 42", "flow state 160", "flow state 161",
                              "flow state -1", "scene pause", "scene title menu"}))
      << testsupport::JoinLines(trace);
  EXPECT_EQ(std::count(states.begin(), states.end(), "flow state 160"), 1) << "the first month's food was enough, the second's not";
  // A first start finds no settings; the talk lines of the food screen and the hub carry no voice
  // and the talk scene still reports the empty name as missing.
  const std::vector<std::string> failures =
      run.FailureLines({"設定ファイルが読み込めないため初期設定にします", "CTalkScene::PlayVoice() ボイスがありません。<>"});
  EXPECT_EQ(failures, std::vector<std::string>{}) << testsupport::JoinLines(failures);
}

}  // namespace
