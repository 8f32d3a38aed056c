// The real program on the sample data, headless and unpaced: "New Game" on the title menu plays
// the prologue and the opening movie, opens the first month (date card, report, happening, food,
// the settlement), works once in each of the three working weeks at the work hub, spends the
// fourth week at home, and does the same in the second month, whose pay buys the food of the
// next: the run reaches the third month's settlement. It waits on the trace of flow states,
// inner scenes and hub scenes, so it follows the flow itself rather than a count of frames, and
// it leaves a frame dump of each named point.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::InputScript;
using testsupport::kVkSpace;

// Text is read on by tapping the decide key.
constexpr int kReadOn = 6;

// This source's literals are Shift-JIS at run time; the log is read back in UTF-8.

std::string Png(const std::string& dir, const std::string& name) { return dir + "/" + name + ".png"; }

// From the start-up to the first frames of the main game screen.
InputScript& NewGame(InputScript& s) {
  return s.EveryKey(20, kVkSpace).WaitFor("scene title menu").At(60).Click(clicks::kTitleNewGame).WaitFor("scene main game");
}

// The food screen: the most the purse affords, sent.
InputScript& SendFood(InputScript& s, const std::string& dir, const std::string& month) {
  return s.WaitFor("inner scene food")
      .At(60)
      .Click(clicks::kFoodPlusThousand)
      .At(90)
      .Click(clicks::kFoodDecide)
      .At(120)
      .Dump(Png(dir, month + "-food"))
      .At(150)
      .Click(clicks::kFoodYes)
      .EveryKey(kReadOn, kVkSpace);
}

// One working week that earns: work once (8 of the week's 10 action points), its event read on,
// then the hub left; the week's end is read on by clicks where a letter read before offers to
// show its result only.
InputScript& WorkAndLeaveHub(InputScript& s, const std::string& dir, const std::string& week) {
  s.WaitFor("inner scene work hub")
      .EveryOff()
      .At(60)
      .Click(clicks::kHubWork)
      .Pause(20)
      .Click(clicks::kHubWorkYes)
      .Move(clicks::kWeekNowhere);
  s.WaitFor("hub scene work").EveryKey(kReadOn, kVkSpace);
  return s.WaitFor("hub scene hub")
      .EveryOff()
      .At(60)
      .Dump(Png(dir, week + "-hub-worked"))
      .Click(clicks::kHubLeave)
      .Pause(50)
      .Click(clicks::kHubLeaveYes)
      .EveryClick(kReadOn * 2, clicks::kLetterResultOnly);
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

// The three working weeks of a month, each earning, and the fourth at home, left at once; the
// month's end leads into the next.
InputScript& WorkingMonth(InputScript& s, const std::string& dir, const std::string& month) {
  s.WaitFor("flow state 50").At(30).Dump(Png(dir, month + "-settled")).EveryKey(kReadOn, kVkSpace);
  for (const char* week : {"-week1", "-week2", "-week3"}) {
    // The week's event is read on by clicks where a question's first answer sits: May's weekly
    // event asks one, in whichever week the draw puts it.
    s.WaitFor("flow state 60").EveryClick(kReadOn * 2, clicks::kFirstAnswer);
    WorkAndLeaveHub(s, dir, month + week);
    s.WaitFor("flow state 95").EveryKey(kReadOn, kVkSpace);
  }
  return s.WaitFor("inner scene home")
      .At(60)
      .Dump(Png(dir, month + "-week4-home"))
      .At(80)
      .Click(clicks::kHomeLeave)
      .At(130)
      .Click(clicks::kHomeLeaveYes)
      .EveryKey(kReadOn, kVkSpace);
}

TEST(WeekPlay, ANewGameWorksThroughTwoMonthsOfWeeksAndTheHomeIntoTheThirdMonthsSettlement) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  const std::string out = testsupport::PlayOutputDir("week-play");

  InputScript s;
  NewGame(s).EveryKey(kReadOn, kVkSpace);
  s.WaitFor("inner scene movie").At(60).Dump(Png(out, "prologue-movie")).EveryKey(kReadOn, kVkSpace);
  for (const char* month : {"month1", "month2", "month3"}) {
    s.WaitFor("inner scene date card").At(40).Dump(Png(out, std::string(month) + "-date-card")).EveryKey(kReadOn, kVkSpace);
    s.WaitFor("inner scene report").At(60).Dump(Png(out, std::string(month) + "-report")).EveryKey(kReadOn, kVkSpace);
    SendFood(s, out, month);
    // Each working week's pay buys the next month's food.
    if (std::string(month) != "month3") WorkingMonth(s, out, month);
  }
  s.WaitFor("flow state 50").At(30).Dump(Png(out, "month3-settled")).At(40).Close();

  testsupport::GameRun run(VELMORA_BINARY, game);
  run.Input(s).Env("VELMORA_TEST_NO_PACING=1");
  ASSERT_EQ(run.Run(420), 0) << "the script's close ended the program\n"
                             << testsupport::JoinLines(run.TraceLines()) << run.SanitizerReport();
  EXPECT_EQ(run.SanitizerReport(), "");

  const std::vector<std::string> trace = run.TraceLines();
  const std::vector<std::string> states = Matching(trace, "flow state ");
  std::vector<std::string> month = {"flow state 10", "inner scene date card", "inner scene report", "inner scene happening",
                                    "inner scene food", "flow state 42", "flow state 50"};
  for (int week = 1; week <= 3; ++week)
    month.insert(month.end(), {"flow state 70", "inner scene work hub", "hub scene work", "hub scene hub", "flow state 90",
                               "flow state 95"});
  month.insert(month.end(), {"flow state 100", "flow state 120", "inner scene home", "flow state 145"});
  // A state's trace line comes as it is entered, before the inner scene it opens.
  std::vector<std::string> wanted = {"scene title menu", "scene start game", "scene main game", "flow state 10003",
                                     "inner scene movie", "flow state 1"};
  for (int m = 1; m <= 2; ++m) wanted.insert(wanted.end(), month.begin(), month.end());
  wanted.insert(wanted.end(), month.begin(), month.begin() + 7);
  EXPECT_TRUE(InOrder(trace, wanted)) << testsupport::JoinLines(trace);
  EXPECT_EQ(std::count(states.begin(), states.end(), "flow state 42"), 3) << "three settlements";
  EXPECT_EQ(std::count(states.begin(), states.end(), "flow state 160"), 0) << "the work paid for each month's food";
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "hub scene work"), 6) << "a work in each working week";
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                          [](const std::string& line) { return line.find(" of scr\\category_090\\") != std::string::npos; }))
      << "May's question was answered and its answer's event played";
  // A first start finds no settings.
  const std::vector<std::string> failures = run.FailureLines({"設定ファイルが読み込めないため初期設定にします"});
  EXPECT_EQ(failures, std::vector<std::string>{}) << testsupport::JoinLines(failures);
}

}  // namespace
