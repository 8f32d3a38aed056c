/*
 * Runs the weekly flow one Update at a time from a chosen state and checks which scenes, event
 * scripts and sounds it starts, what it changes in the parameters and which state it names next.
 * The state number lives in the play data, so Run can put the flow anywhere; the test screen
 * records what was started, and its Step lets a started scene or event end. Which events are due
 * depends on the table loaded in SetUp and on the parameters, so tests set the calendar, the food
 * or an ending's key before the call. The tests of whole paths call Update and Step in turn
 * instead of Run, which keeps the records of the earlier states.
 */
#include "game/week/flow/WeeklyFlow.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/OuterSceneTable.h"
#include "game/shell/Scene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/flow/tests/EventScriptPath.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"

namespace {

using Change = CTestMainGameScreen::Change;

// One event for each pair the flow asks for; (53, 0) and (51, 0) only when [2-0] is 1, the
// ending's game going on when [2-1] is 1.
// The key [2-0] the table's ending and farewell events ask for.
constexpr ParamKey kFlowTableEndingKey{2, 0};
// In each row the third and fourth fields are the pair an event is asked for by, followed by the
// script's folder and name; a condition, where there is one, comes last. The row with 51,1 is thus
// the event whose path is EventScriptPath(51, 1).
const char kFlowEvents[] =
    "prologue,1,0,0,0,category_000,sc_000_000,0,0\r\n"
    "after the movie,2,0,1,0,category_000,sc_000_001,0,0\r\n"
    "food,300,3,0,0,category_003,sc_003_000,0,0\r\n"
    "weekly,500,5,0,0,category_005,sc_005_000,0,0\r\n"
    "week end,2200,22,0,0,category_022,sc_022_000,0,0\r\n"
    "friend day,2404,24,4,0,category_024,sc_024_004,0,0\r\n"
    "evening,2504,25,0,0,category_025,sc_025_004,0,0\r\n"
    "companions,4907,49,0,0,category_049,sc_049_007,0,0\r\n"
    "month end,5004,50,4,0,category_050,sc_050_004,0,0\r\n"
    "ending,5100,51,0,0,category_051,sc_051_000,0,0,[2-0]==1\r\n"
    "after the ending,5101,51,1,0,category_051,sc_051_001,0,0\r\n"
    "game over,5200,52,0,0,category_052,sc_052_000,0,0\r\n"
    "farewell,5300,53,0,0,category_053,sc_053_000,0,0,[2-0]==1\r\n"
    "market,6000,60,0,0,category_060,sc_060_000,0,0\r\n";

// Stand-ins for the title side's screens the flow leaves to (their rooms lie above this one).
class StandInScene : public CScene {};
// A game over ends at kPause and the ending path at kEnd. The tests check just the type of scene
// reached, so an empty scene is enough.
const OuterSceneRow kStandInRows[] = {
    {OuterSceneType::kPause, "pause stand-in", MakeOuterScene<StandInScene>, kNoTransition},
    {OuterSceneType::kEnd, "end stand-in", MakeOuterScene<StandInScene>, kNoTransition},
};

class WeeklyFlow : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the rows are not added again for each test.
  static void SetUpTestSuite() { COuterSceneTable::Add(kStandInRows); }
  void SetUp() override {
    // The size less one leaves out the literal's closing zero byte.
    table_.LoadMemory(kFlowEvents, sizeof kFlowEvents - 1);
    // A fixed seed makes the table's draws the same in each run.
    table_.SeedRandom(1);
    // A plain week: not the game's first, which has no weekly event, and not in January or
    // December, when yearly counters are cleared.
    SetCalendar(1, 5, 2);
  }
  CPlayData& Data() { return host_.PlayData(); }
  CParamBlock& Params() { return host_.Params(); }
  int State() { return Data().GetInt(pd::kFlowState); }
  void SetCalendar(int year, int month, int week) {
    Params().Set(pkey::kYear, year);
    Params().Set(pkey::kMonth, month);
    Params().Set(pkey::kWeek, week);
  }
  // One call of the flow from the state, with nothing recorded before it.
  void Run(int state) {
    // The records are cleared, but an event still running is not ended. A test that runs several
    // states has to call Step in between where the next one would wait for it.
    screen_.changes.clear();
    screen_.scripts.clear();
    Data().SetInt(pd::kFlowState, state);
    flow_.Update(screen_);
  }

  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CEventTable table_;
  // Declared after the host and the table it is built from, so it is constructed after them and
  // destroyed before them.
  CTestMainGameScreen screen_{host_, &table_};
  CWeeklyFlow flow_;
};

// What one call of each state starts and which state it names next (year 1, month 5, week 2;
// the conditional events absent).
struct StateCase {
  int state;
  int next;
  std::vector<Change> changes;
  // Empty where the state asks for no event, and also where the event it asks for is not due.
  std::vector<std::string> scripts;
};

TEST_F(WeeklyFlow, EachStateStartsItsSceneOrEventAndNamesItsSuccessor) {
  // States 125 and 150 expect this change without a script: the playback scene is started even
  // though the condition on [2-0] keeps their events from being found.
  const Change playback{2, 0, 0};
  // The five states left out, 1, 42, 95, 145 and 161, have tests of their own below.
  const StateCase cases[] = {
      {0, 10003, {playback}, {EventScriptPath(0, 0)}},
      {10003, 10004, {}, {}},
      {10004, 10005, {{19, 0, 0}}, {}},
      {10005, 10006, {}, {}},
      {10006, 10007, {playback}, {EventScriptPath(0, 1)}},
      {10007, 1, {}, {}},
      {10, 11, {{1, 1, 30}}, {}},
      {11, 12, {{4, 1, 30}}, {}},
      {12, 13, {}, {}},
      {13, 20, {}, {}},
      {20, 21, {}, {}},
      {21, 30, {{5, 1, 30}}, {}},
      {30, 35, {{6, 0, 0}}, {}},
      {35, 40, {playback}, {EventScriptPath(60, 0)}},
      {40, 41, {{15, 0, 0}}, {}},
      {41, 42, {playback}, {EventScriptPath(3, 0)}},
      {50, 60, {{7, 0, 0}}, {}},
      {60, 70, {{8, 0, 0}}, {}},
      {70, 80, {{16, 0, 0}}, {}},
      {80, 90, {playback}, {EventScriptPath(22, 0)}},
      {90, 95, {{13, 0, 0}}, {}},
      {100, 110, {{9, 0, 0}}, {}},
      {110, 120, {{10, 0, 0}}, {}},
      {120, 125, {{17, 0, 0}}, {}},
      {125, 130, {playback}, {}},
      {130, 140, {{11, 0, 0}}, {}},
      {140, 145, {{12, 0, 0}}, {}},
      {150, 152, {playback}, {}},
      {152, 154, {playback}, {EventScriptPath(51, 1)}},
      {154, 155, {{14, 1, 150}}, {}},
      {155, 156, {}, {}},
      {156, 170, {}, {}},
      {170, 171, {}, {}},
      {171, 171, {}, {}},
      {160, 161, {playback}, {EventScriptPath(52, 0)}},
      {-1, -1, {}, {}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    Run(c.state);
    EXPECT_EQ(State(), c.next);
    EXPECT_EQ(screen_.changes, c.changes);
    EXPECT_EQ(screen_.scripts, c.scripts);
    for (int i = 0; i < 3; ++i) screen_.Step();  // every event ends: its script is missing
  }
}

TEST_F(WeeklyFlow, EveryStateOfTheTableHasARowAndOnlyTheListedOnesShowTheTalkScene) {
  const std::vector<int> talk = {10, 30, 35, 40, 41, 42, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140,
                                 150, 152, 154, 160, 161, 10003, 10004, 10005, 10006, 10007};
  std::vector<int> shown;
  for (const CWeeklyFlow::StateRow& row : CWeeklyFlow::Rows()) {
    ASSERT_NE(row.work, nullptr);
    // Each successor must have a row itself, or the flow would drop into the fallback for unknown
    // states, which goes back to the month's start.
    EXPECT_NE(CWeeklyFlow::FindState(row.next), nullptr) << row.state << " names " << row.next;
    if (row.showsTalkScene) shown.push_back(row.state);
  }
  // The rows need not stand in numeric order, while the list they are compared with does.
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(shown, talk);
  // The number changes with each row added or removed; the list of talk states above may need the
  // same change.
  EXPECT_EQ(CWeeklyFlow::Rows().size(), 41u);
  EXPECT_FALSE(CWeeklyFlow::ShowsTalkScene(12345));
}

TEST_F(WeeklyFlow, TheWaitingStatesStayWhileAnEventRuns) {
  for (int state : {10003, 10007}) {
    SCOPED_TRACE(state);
    // The event stays active through the first Run, so the state is kept. Step ends it, and the
    // second Run moves on, from 10003 to 10004 for example.
    ASSERT_TRUE(screen_.StartEvent(0, 0));
    Run(state);
    EXPECT_EQ(State(), state);
    screen_.Step();
    Run(state);
    EXPECT_NE(State(), state);
  }
}

TEST_F(WeeklyFlow, ANewGameWaitsForTheOuterChangeAndBeginsFromBlack) {
  host_.Game().ChangeScene(OuterSceneType::kMainGame, kFade30);
  host_.Step();
  // The wait can be seen only while the change of outer scene is still under way, so it is checked
  // under this condition.
  if (host_.Game().IsSceneBusy()) {
    Run(0);
    EXPECT_EQ(State(), 0);
    EXPECT_TRUE(screen_.scripts.empty());
  }
  // The limit of 40 steps makes a change that never finishes fail the test instead of hanging it.
  for (int i = 0; i < 40 && host_.Game().IsSceneBusy(); ++i) host_.Step();
  Run(0);
  EXPECT_EQ(State(), 10003);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{EventScriptPath(0, 0)}));
  // The black the prologue's first transition fades in from.
  EXPECT_EQ(screen_.GetTalkScene()->GetState().layers.size(), 1u);
}

TEST_F(WeeklyFlow, TheFirstCalendarIsYearOneAprilWeekOne) {
  // A calendar far from the start shows that state 1 overwrites year, month and week whatever they
  // held.
  SetCalendar(7, 9, 3);
  Run(1);
  EXPECT_EQ(State(), 10);
  EXPECT_EQ(Params().Get(pkey::kYear), 1);
  EXPECT_EQ(Params().Get(pkey::kMonth), 4);
  EXPECT_EQ(Params().Get(pkey::kWeek), 1);
}

TEST_F(WeeklyFlow, TheMonthStartMovesTheHappeningToLastMonthAndCountsMonthsWithoutOne) {
  Data().SetInt(pd::kHappening, 3);
  Data().SetInt(pd::kHappeningResolved, 1);
  Data().SetInt(pd::kHappeningStolenMoney, 40);
  Data().SetInt(pd::kHappeningStolenStamina, 20);
  Data().SetInt(pd::kMonthsWithoutHappening, 5);
  // The first call finds happening 3: its kind and its resolved flag move to last month's keys,
  // the count of 5 falls to 0, and the current month's keys are cleared.
  Run(10);
  EXPECT_EQ(Data().GetInt(pd::kLastHappening), 3);
  EXPECT_EQ(Data().GetInt(pd::kLastHappeningResolved), 1);
  EXPECT_EQ(Data().GetInt(pd::kMonthsWithoutHappening), 0);
  for (int k : {2373, 2374, 2375, 2376}) EXPECT_EQ(Data().GetInt(k), 0) << k;
  // The second call finds the happening already cleared, so last month's becomes 0 and the count
  // goes from 0 to 1.
  Run(10);
  EXPECT_EQ(Data().GetInt(pd::kLastHappening), 0);
  EXPECT_EQ(Data().GetInt(pd::kMonthsWithoutHappening), 1);
}

TEST_F(WeeklyFlow, TheDateCardClearsTheYearsCountersInJanuaryAndOneMoreInDecember) {
  struct Case {
    int month;
    bool yearCleared;
    bool decemberCleared;
  };
  // January clears the year's counters and the December one, December just its own, and May none.
  for (const Case& c : {Case{1, true, true}, Case{12, false, true}, Case{5, false, false}}) {
    SCOPED_TRACE(c.month);
    SetCalendar(2, c.month, 1);
    for (int i = 0; i <= 15; ++i) Params().Set(134, i, 9);
    // Filled from index 0 although clearing starts at 4, so that index 3, read below as At(-1),
    // can show that the neighbour keeps its 9.
    for (int i = 0; i <= 7; ++i) Params().Set(136, i, 9);
    Params().Set(pkey::kYearEndStoryCount, 9);
    Run(11);
    EXPECT_EQ(Params().Get(pkey::kYearStoryCounters), c.yearCleared ? 0 : 9);
    EXPECT_EQ(Params().Get(pkey::kYearStoryCounters.At(15)), c.yearCleared ? 0 : 9);
    EXPECT_EQ(Params().Get(pkey::kYearStoryCounters2), c.yearCleared ? 0 : 9);
    EXPECT_EQ(Params().Get(pkey::kYearStoryCounters2.At(3)), c.yearCleared ? 0 : 9);
    EXPECT_EQ(Params().Get(pkey::kYearStoryCounters2.At(-1)), 9) << "only 4 to 7";
    EXPECT_EQ(Params().Get(pkey::kYearEndStoryCount), c.decemberCleared ? 0 : 9);
  }
}

// The settlement by the food sent (percent of the need).
TEST_F(WeeklyFlow, TheSettlementEndsTheGameBelowTenPercentOfFood) {
  Params().Set(pkey::kMood, 50);
  // Entry 7 holds the food percentage. At 9 the game is over and state 160 follows; 10 is already
  // enough to go on to 50.
  Params().m_Ints[7] = 9;
  Run(42);
  EXPECT_EQ(State(), 160);
  EXPECT_EQ(Params().Get(pkey::kMood), 50) << "nothing else is settled";
  Params().m_Ints[7] = 10;
  Run(42);
  EXPECT_EQ(State(), 50);
  Run(160);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{EventScriptPath(52, 0)}));
}

TEST_F(WeeklyFlow, TheSettlementMovesMoodPoorMonthsTheGoodMonthValueAndStamina) {
  struct Case {
    int food;
    int mood;
    int poorMonths;
    int goodValue;
    int stamina;
  };
  // Each case starts from mood 50 and two poor months. Food above 40 adds 1 to the mood and sets
  // the poor months to 0; 40 or less takes 2 and adds a month, giving 48 and 3. Stamina becomes
  // the food, at most 100. The good month's value is 0 at 49, 1 at 79, 2 at 99 and 3 from 100.
  const Case cases[] = {
      {41, 51, 0, 0, 41}, {40, 48, 3, 0, 40}, {100, 51, 0, 3, 100}, {99, 51, 0, 2, 99},
      {79, 51, 0, 1, 79}, {49, 51, 0, 0, 49}, {999, 51, 0, 3, 100}, {10, 48, 3, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.food);
    // The settlement adds to m_PercentBase, so without the reset a case would start from the sum
    // left by those before it.
    Data().Reset();
    Params().Set(pkey::kMood, 50);
    Params().Set(pkey::kPoorFoodMonths, 2);
    Params().m_Ints[7] = c.food;
    Run(42);
    EXPECT_EQ(State(), 50);
    EXPECT_EQ(Params().Get(pkey::kMood), c.mood);
    EXPECT_EQ(Params().Get(pkey::kPoorFoodMonths), c.poorMonths);
    EXPECT_EQ(Params().m_PercentBase, c.goodValue);
    EXPECT_EQ(Params().Get(pkey::kStamina), c.stamina);
  }
  // Kept in their ranges.
  Data().Reset();
  Params().Set(pkey::kMood, 1);
  Params().m_PercentBase = 998;
  Params().m_Ints[7] = 30;
  // Poor food takes 2 from a mood of 1, which stops at 0 instead of going to -1.
  Run(42);
  EXPECT_EQ(Params().Get(pkey::kMood), 0);
  Params().m_Ints[7] = 100;
  // Full food adds 3 to 998, which stops at 999.
  Run(42);
  EXPECT_EQ(Params().m_PercentBase, 999);
}

TEST_F(WeeklyFlow, TheSettlementResetsTheMonthsFlagsAndTheHubsWeeklyFlags) {
  Params().m_Ints[7] = 60;
  Params().Set(pkey::kEndingGoesOn, 1);
  Params().Set(pkey::kHappeningCuredThisMonth, 1);
  Params().Set(pkey::kHomeActionsThisMonth, 1);
  // kWeeklyFlags reads these two switches as one number, so its 0 below means that both are off.
  Params().m_Switches[0] = Params().m_Switches[1] = 1;
  // Zero months without a happening means that last month had one, so the settlement sets the
  // flag; the 2 further down clears it.
  Data().SetInt(pd::kMonthsWithoutHappening, 0);
  Run(42);
  EXPECT_EQ(Params().Get(pkey::kEndingGoesOn), 0);
  EXPECT_EQ(Params().Get(pkey::kHappenedThisMonth), 1) << "last month had a happening";
  EXPECT_EQ(Params().Get(pkey::kHappeningCuredThisMonth), 0);
  EXPECT_EQ(Params().Get(pkey::kHomeActionsThisMonth), 0);
  EXPECT_EQ(Data().GetInt(pd::kWeeklyFlags), 0);
  EXPECT_EQ(Params().m_Switches[0] + Params().m_Switches[1], 0);
  Data().SetInt(pd::kMonthsWithoutHappening, 2);
  Run(42);
  EXPECT_EQ(Params().Get(pkey::kHappenedThisMonth), 0);
}

TEST_F(WeeklyFlow, TheSettlementRaisesTheRankCountersUpToTen) {
  // Stored counts; (112, 0) and (112, 1) read back as "above 3" and "above 1".
  Params().m_Ints[7] = 60;
  Params().Set(pkey::kRankCounter4, 3);
  Params().Set(pkey::kRankCounter3, 10);
  Params().Set(pkey::kRankCounter2, 0);
  // GetInt reads the stored count, where Get on the same key would answer the comparison instead.
  ASSERT_EQ(Params().GetInt(pd::ParamInt(pd::kRankCounter4)), 3);
  ASSERT_EQ(Params().GetInt(pd::ParamInt(pd::kRankCounter3)), 10);
  Params().m_TotalPoints = 1200;  // rank 4
  ASSERT_EQ(Params().GetRank(), 4);
  // Rank 4 raises all three counters: 3 becomes 4, 10 stays at its limit, and 0 becomes 1.
  Run(42);
  EXPECT_EQ(Params().GetInt(pd::ParamInt(pd::kRankCounter4)), 4);
  EXPECT_EQ(Params().Get(pkey::kRankCounter4), 1) << "now above 3";
  EXPECT_EQ(Params().GetInt(pd::ParamInt(pd::kRankCounter3)), 10) << "at most 10";
  EXPECT_EQ(Params().Get(pkey::kRankCounter2), 1);
  Params().m_TotalPoints = 300;  // rank 2: only (118, 3)
  Run(42);
  EXPECT_EQ(Params().GetInt(pd::ParamInt(pd::kRankCounter4)), 4);
  EXPECT_EQ(Params().Get(pkey::kRankCounter2), 2);
  // With no points the rank is too low for any of the counters, so the 2 stays.
  Params().m_TotalPoints = 0;
  Run(42);
  EXPECT_EQ(Params().Get(pkey::kRankCounter2), 2);
}

TEST_F(WeeklyFlow, AVisitorHappeningTakesStaminaButLeavesAtLeastTen) {
  struct Case {
    int food;
    int stamina;
    int taken;
  };
  // Food of 70 and 50 loses 50, which leaves 20 and 0. Food of 30, 11 and 10 loses just what lies
  // above 10, that is 20, 1 and 0.
  for (const Case& c : {Case{70, 20, 50}, Case{30, 10, 20}, Case{10, 10, 0}, Case{50, 0, 50}, Case{11, 10, 1}}) {
    SCOPED_TRACE(c.food);
    Data().SetInt(pd::kHappening, 8);
    // The -1 marks the key as not yet written, so a recorded 0, as with food 10, can be told from
    // no record at all.
    Data().SetInt(pd::kHappeningStolenStamina, -1);
    Params().m_Ints[7] = c.food;
    Run(42);
    EXPECT_EQ(Params().Get(pkey::kStamina), c.stamina);
    EXPECT_EQ(Data().GetInt(pd::kHappeningStolenStamina), c.taken);
  }
  Data().SetInt(pd::kHappening, 7);
  Data().SetInt(pd::kHappeningStolenStamina, -1);
  Params().m_Ints[7] = 70;
  Run(42);
  EXPECT_EQ(Params().Get(pkey::kStamina), 70);
  EXPECT_EQ(Data().GetInt(pd::kHappeningStolenStamina), -1) << "another kind takes nothing";
}

TEST_F(WeeklyFlow, TheFirstWeekOfTheGameHasNoWeeklyEvent) {
  SetCalendar(1, 4, 1);
  Run(60);
  EXPECT_EQ(State(), 70);
  EXPECT_TRUE(screen_.changes.empty());
  // Each of these dates differs from the first week in one field alone, the week, the year or the
  // month, so all three have to match for the event to be left out.
  for (const auto& [year, month, week] : {std::tuple{1, 4, 2}, std::tuple{2, 4, 1}, std::tuple{1, 5, 1}}) {
    SetCalendar(year, month, week);
    Run(60);
    EXPECT_EQ(screen_.changes, (std::vector<Change>{{8, 0, 0}}));
  }
}

TEST_F(WeeklyFlow, TheWorkHubWeekAddsTheRanksActionPointsUpTo300) {
  struct Case {
    int total;
    int before;
    int after;
  };
  // The amount grows with the rank: 10 at 0 and 49 points, 14 at 50, 26 at 1200 and 30 at 2600.
  // From 290 the 26 would give 316, which is held at 300.
  for (const Case& c : {Case{0, 0, 10}, Case{49, 5, 15}, Case{50, 0, 14}, Case{1200, 100, 126}, Case{1200, 290, 300},
                        Case{2600, 0, 30}}) {
    SCOPED_TRACE(c.total);
    Params().m_TotalPoints = c.total;
    Params().m_ActionPoints = c.before;
    Run(70);
    // Set through the parameter block's field and read through the play data's key: both reach the
    // same value.
    EXPECT_EQ(Data().GetInt(pd::kActionPoints), c.after);
  }
}

TEST_F(WeeklyFlow, TheWeekAdvancesToTheMonthEndAfterTheThirdWeek) {
  struct Case {
    int week;
    int next;
  };
  // The week before the advance decides: week 3 becomes 4 and week 4 wraps to 1, yet both go to
  // the month's end at 100.
  for (const Case& c : {Case{1, 50}, Case{2, 50}, Case{3, 100}, Case{4, 100}}) {
    SCOPED_TRACE(c.week);
    SetCalendar(1, 6, c.week);
    Params().m_Switches[0] = Params().m_Switches[1] = 1;
    Run(95);
    EXPECT_EQ(State(), c.next);
    EXPECT_EQ(Params().Get(pkey::kWeek), c.week == 4 ? 1 : c.week + 1);
    // Two switches of 1 read as one number give 1 + 256 = 257. They are cleared on the way to
    // another working week and left alone on the way to the month's end.
    EXPECT_EQ(Data().GetInt(pd::kWeeklyFlags), c.next == 50 ? 0 : 257) << "the hub's weekly flags";
  }
}

TEST_F(WeeklyFlow, TheCalendarAdvancesAcrossWeeksMonthsAndYears) {
  struct Case {
    int year, month, week;
    int nextYear, nextMonth, nextWeek;
  };
  // The last week of December carries into both month and year, the last week of April into the
  // month alone, and a second week into neither.
  for (const Case& c : {Case{1, 12, 4, 2, 1, 1}, Case{1, 4, 4, 1, 5, 1}, Case{3, 3, 2, 3, 3, 3}}) {
    SetCalendar(c.year, c.month, c.week);
    Params().AdvanceWeek();
    EXPECT_EQ(Params().Get(pkey::kYear), c.nextYear);
    EXPECT_EQ(Params().Get(pkey::kMonth), c.nextMonth);
    EXPECT_EQ(Params().Get(pkey::kWeek), c.nextWeek);
  }
  // The month's end without an ending due goes into the next month's start.
  SetCalendar(1, 12, 4);
  Run(145);
  EXPECT_EQ(State(), 10);
  EXPECT_EQ(Params().Get(pkey::kYear), 2);
  EXPECT_EQ(Params().Get(pkey::kMonth), 1);
  EXPECT_EQ(Params().Get(pkey::kWeek), 1);
}

TEST_F(WeeklyFlow, TheFarewellEventFadesTheMusicOnlyWhenItIsDue) {
  Run(125);
  EXPECT_TRUE(screen_.scripts.empty());
  // Remembers how many sound calls there were, so that the search below covers just those made by
  // the second run.
  const size_t before = host_.SoundCalls().size();
  Params().Set(kFlowTableEndingKey, 1);
  Run(125);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{EventScriptPath(53, 0)}));
  ASSERT_GT(host_.SoundCalls().size(), before);
  EXPECT_NE(std::find(host_.SoundCalls().begin() + static_cast<long>(before), host_.SoundCalls().end(),
                      "StopGroup 0 800"),
            host_.SoundCalls().end());
}

TEST_F(WeeklyFlow, AnEndingThatLetsTheGameGoOnStartsTheNextMonth) {
  // This key makes the ending due, so state 145 goes to 150 and not to 10, and does not advance
  // the calendar.
  Params().Set(kFlowTableEndingKey, 1);  // an ending is due
  SetCalendar(2, 3, 4);
  Run(145);
  EXPECT_EQ(State(), 150);
  EXPECT_EQ(Params().Get(pkey::kMonth), 3) << "the calendar stays";
  Run(150);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{EventScriptPath(51, 0)}));
  // Lets the ending's event finish before the state after it runs.
  screen_.Step();
  // With this flag state 152 goes to the next month's start instead of to 154. It starts no (51,
  // 1) event and makes up the advance that 145 held back, from month 3 week 4 to month 4 week 1.
  Params().Set(pkey::kEndingGoesOn, 1);
  Run(152);
  EXPECT_EQ(State(), 10);
  EXPECT_TRUE(screen_.scripts.empty());
  EXPECT_EQ(Params().Get(pkey::kYear), 2);
  EXPECT_EQ(Params().Get(pkey::kMonth), 4);
  EXPECT_EQ(Params().Get(pkey::kWeek), 1);
}

TEST_F(WeeklyFlow, TheEndingPathRunsToTheEndScreen) {
  host_.Game().ChangeScene(OuterSceneType::kMainGame, kNoTransition);
  // A change of scene is carried out by the host's next step, here and again after the loop.
  host_.Step();
  ASSERT_EQ(host_.CurrentScene(), ToSceneId(OuterSceneType::kMainGame));
  Params().Set(kFlowTableEndingKey, 1);
  SetCalendar(2, 3, 4);
  // Set directly, since Run would clear the records at each state and the last change is looked up
  // after the loop.
  Data().SetInt(pd::kFlowState, 145);
  std::vector<int> states;
  for (int i = 0; i < 12 && State() != 171; ++i) {
    flow_.Update(screen_);
    // The state is noted after the update, so the list begins with 150, the successor of 145.
    // Seven updates reach 171, well within the limit of 12.
    states.push_back(State());
    for (int k = 0; k < 2; ++k) screen_.Step();
  }
  EXPECT_EQ(states, (std::vector<int>{150, 152, 154, 155, 156, 170, 171}));
  EXPECT_EQ(screen_.changes.back(), (Change{14, 1, 150}));
  const std::vector<std::string>& sounds = host_.SoundCalls();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "StopGroup 0 0"), sounds.end());
  host_.Step();
  EXPECT_EQ(host_.CurrentScene(), ToSceneId(OuterSceneType::kEnd));
  // State 171 names itself, so the flow rests there once the end screen has been asked for.
  flow_.Update(screen_);
  EXPECT_EQ(State(), 171);
}

TEST_F(WeeklyFlow, AGameOverGoesBackToTheTitleAndWaits) {
  host_.Game().ChangeScene(OuterSceneType::kMainGame, kNoTransition);
  host_.Step();
  // Money and the saved-game mark are given values of their own so that the reset can be seen.
  Params().m_Money = 500;
  host_.Game().GetSaveData()->m_HasGame = 1;
  Run(161);
  EXPECT_EQ(State(), -1);
  EXPECT_EQ(screen_.resets, 1);
  // Compared with a fresh block, so the test holds whatever amount a new game starts with.
  EXPECT_EQ(Params().m_Money, CParamBlock().m_Money);
  EXPECT_EQ(host_.Game().GetSaveData()->m_HasGame, 0);
  const std::vector<std::string>& sounds = host_.SoundCalls();
  for (const char* call : {"StopGroup 0 900", "StopGroup 1 900", "StopGroup 2 900"})
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), call), sounds.end()) << call;
  // The way to the title takes a number of steps; the limit of 70 ends the loop if it never gets
  // there.
  for (int i = 0; i < 70 && host_.CurrentScene() != ToSceneId(OuterSceneType::kPause); ++i) host_.Step();
  EXPECT_EQ(host_.CurrentScene(), ToSceneId(OuterSceneType::kPause));
  Run(-1);
  EXPECT_EQ(State(), -1);
}

TEST_F(WeeklyFlow, AStateNoRowKnowsGoesBackToTheMonthStartWithALogLine) {
  // The list includes numbers right beside known states, such as 172 after 171, 10002 before 10003
  // and -2 below -1.
  for (int state : {7, 99, 10002, 172, -2}) {
    SCOPED_TRACE(state);
    // A new capture in each pass, so the single line expected belongs to this state's run.
    LogCapture log;
    Run(state);
    EXPECT_EQ(State(), 10);
    EXPECT_TRUE(screen_.changes.empty());
    EXPECT_EQ(log.lines.size(), 1u);
  }
}

TEST_F(WeeklyFlow, ThreeMonthsRunThroughEveryScheduledScene) {
  // Every scene hands straight back; every event ends at once.
  Data().SetInt(pd::kFlowState, 1);
  // No food is sent in this run, and below 10 the first settlement would end the game.
  Params().m_Ints[7] = 100;
  std::vector<int> settlements;
  // State 1 sets the calendar to April, so stopping at month 7 gives three whole months. The count
  // of 400 is there to end a run that never arrives.
  for (int i = 0; i < 400 && Params().Get(pkey::kMonth) < 7; ++i) {
    // Taken before the update, which settles the month and has already moved the state on when it
    // returns.
    const int state = State();
    flow_.Update(screen_);
    if (state == 42) settlements.push_back(Params().Get(pkey::kMonth));
    for (int k = 0; k < 2; ++k) screen_.Step();
  }
  EXPECT_EQ(settlements, (std::vector<int>{4, 5, 6}));
  int runners = 0, hubs = 0, homes = 0, cards = 0;
  for (const Change& c : screen_.changes) {
    // Type 8 is the weekly runner; 9 to 12 are the four that states 100, 110, 130 and 140 start at
    // the month's end.
    runners += c.type >= 8 && c.type <= 12;
    hubs += c.type == 16;
    homes += c.type == 17;
    cards += c.type == 4;
  }
  EXPECT_EQ(cards, 3);
  EXPECT_EQ(hubs, 9) << "three working weeks a month";
  EXPECT_EQ(homes, 3);
  // Three months of three working weeks give nine weekly runners, less the game's first week: 8.
  // With 3 * 4 at the month ends that makes 20.
  EXPECT_EQ(runners, 8 + 3 * 4) << "weekly runners but the first, four month-end runners a month";
  // The calendar reaches July in state 145, before the next month's start has run, which is why
  // there are three date cards and not four.
  EXPECT_EQ(State(), 10);
}

TEST_F(WeeklyFlow, TheViewerPlaysTheListedScriptsInTurnAndNothingElse) {
  host_.Game().EnterViewerMode();
  host_.Game().m_ViewerScripts = {"scr\\a.txt", "scr\\b.txt", "scr\\c.txt"};
  // The counter is the index of the script played last. Each call raises it and plays the entry it
  // then points to, until 3 equals the length of the list.
  screen_.SetScriptCounter(0);  // the screen's Start played the first
  Run(42);
  EXPECT_EQ(screen_.GetScriptCounter(), 1);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{"scr\\b.txt"}));
  EXPECT_EQ(screen_.changes, (std::vector<Change>{{2, 0, 0}}));
  EXPECT_EQ(State(), 42) << "the flow's own states do not run";
  Run(42);
  EXPECT_EQ(screen_.scripts, (std::vector<std::string>{"scr\\c.txt"}));
  // The list is exhausted: the game is asked to quit and nothing more plays.
  Run(42);
  EXPECT_EQ(screen_.GetScriptCounter(), 3);
  EXPECT_TRUE(screen_.scripts.empty());
  EXPECT_TRUE(screen_.changes.empty());
}

TEST_F(WeeklyFlow, TheScriptToolWithNothingLeftToPlayOnlyQuits) {
  // This process was not started by the tool: its link holds no script arguments.
  CGameMain::SetToolModeQuery([] { return true; });
  Run(42);
  // The query is shared by the whole process, so it is taken back right after the one call;
  // otherwise later tests would run in tool mode too.
  CGameMain::SetToolModeQuery(nullptr);
  EXPECT_EQ(State(), 42);
  EXPECT_TRUE(screen_.scripts.empty());
  EXPECT_TRUE(screen_.changes.empty());
}

TEST_F(WeeklyFlow, AReplayWaitsForItsChainAndThenReturnsOnce) {
  screen_.replay = true;
  host_.Game().BeginReplay();
  // No row knows state 7, yet it is kept here: during a replay the number is not looked up in the
  // flow's table.
  Run(7);
  EXPECT_EQ(State(), 7) << "the chain still plays";
  EXPECT_TRUE(host_.Game().IsReplaying());

  // From the title: the sound fades out.
  host_.Game().ClearMainScreenUsers();
  const size_t before = host_.SoundCalls().size();
  // State 0 ends the replay and leaves 1 behind as the mark that the return has been made, so the
  // next call does nothing more.
  Run(0);
  EXPECT_EQ(State(), 1);
  EXPECT_FALSE(host_.Game().IsReplaying());
  std::vector<std::string> calls(host_.SoundCalls().begin() + static_cast<long>(before), host_.SoundCalls().end());
  for (const char* call : {"StopGroup 0 500", "StopGroup 1 500", "StopGroup 2 500"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
  EXPECT_TRUE(screen_.changes.empty());
  Run(1);
  EXPECT_EQ(State(), 1) << "once";

  // Over a running game: its talk scene brings its own sound back instead.
  CTalkScene underneath(&host_.Game(), nullptr, false);
  screen_.persistentTalk = &underneath;
  // A user of the main screen makes the second replay one over a running game; the first group's
  // fade must then be absent from the calls made since.
  host_.Game().AddMainScreenUser();
  host_.Game().BeginReplay();
  const size_t before2 = host_.SoundCalls().size();
  Run(0);
  EXPECT_EQ(State(), 1);
  EXPECT_FALSE(host_.Game().IsReplaying());
  std::vector<std::string> calls2(host_.SoundCalls().begin() + static_cast<long>(before2), host_.SoundCalls().end());
  EXPECT_EQ(std::find(calls2.begin(), calls2.end(), "StopGroup 0 500"), calls2.end());
}

}  // namespace
