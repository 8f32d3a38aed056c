/*
 * Drives the report screen over the headless game and checks its phases, figures, events, saved
 * state and music. The fixture supplies six events and a calendar past the first week; a test then
 * sets the month's figures, starts the report and runs frames to a phase or until the report
 * returns to the flow. Figures on the page are worked out from the new point total, while the
 * settlement pays by the old one, so many tests compare the counters with the play data. The last
 * suite records each phase change along three routes.
 */
#include "game/week/month/ReportScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "game/week/month/tests/MonthTestSupport.h"

namespace {

// Every event of the report, each with its own script.
const std::string kReportEvents = monthtest::EventRow(100, 1, 0, "r0") + monthtest::EventRow(101, 1, 1, "r1") +
                                  monthtest::EventRow(102, 1, 2, "r2") + monthtest::EventRow(103, 1, 3, "r3") +
                                  monthtest::EventRow(104, 1, 4, "r4") + monthtest::EventRow(105, 1, 5, "r5");

class ReportTest : public monthtest::MonthTest {
 protected:
  // Events replaces screen_, so it has to run before Started hands that screen to a report; called
  // later, it would leave the report with a pointer to a destroyed owner. The calendar set here
  // keeps the report off its first-week route.
  void SetUp() override {
    MonthTest::SetUp();
    Events(kReportEvents);
    Calendar(2, 5, 4);
  }
  // The total is the one before this month's points are added: 290 with 20 points makes a new
  // total of 310.
  void Month(int money, int work, int points, int total) {
    Data().SetInt(pd::kMoney, money);
    Data().SetInt(pd::kWorkAmount, work);
    Data().SetInt(pd::kPendingPoints, points);
    Data().SetInt(pd::kRankPoints, total);
  }
  // The owner is set before Start because the report reaches the play data and the talk scene
  // through it. The fixture keeps ownership of the screen.
  std::unique_ptr<CReportScreen> Started() {
    auto report = std::make_unique<CReportScreen>();
    report->SetOwner(screen_.get());
    report->Start();
    return report;
  }
  // The events the report played, as their script names.
  std::vector<std::string> Played() const {
    // Keeps what follows the last backslash. Without a backslash rfind gives npos, and npos + 1
    // wraps to 0, so the whole name is kept.
    std::vector<std::string> names;
    for (const std::string& path : screen_->scripts) names.push_back(path.substr(path.rfind('\\') + 1));
    return names;
  }
  // Frames until the phase is reached, at most limit.
  bool RunTo(CReportScreen& report, int phase, int limit = 500) {
    // Runs one frame at a time and looks at the phase before each, so a report already there gets
    // no further frame. A phase entered and left within one frame would be missed and end in
    // false. No decide input is pressed here, unlike in RunToFlow with pressEvery_ set.
    for (int i = 0; i < limit && report.GetPhase() != phase; ++i) Frames(report, 1);
    return report.GetPhase() == phase;
  }
};

// The new total 290 + 20 = 310 has rate 4, so the page shows 100 * 4 = 400 earned and 1000 + 400 =
// 1400 money. The settlement still uses the rate of 290, which is 3, and stores 1000 + 300 = 1300.
TEST_F(ReportTest, APageShowsTheRateOfTheNewTotalWhileTheSettlementPaysTheOldOne) {
  Month(1000, 100, 20, 290);
  auto report = Started();
  ASSERT_TRUE(RunTo(*report, 11));
  EXPECT_EQ(report->GetCounter(CReportScreen::kWork).GetValue(), 100);
  EXPECT_EQ(report->GetCounter(CReportScreen::kRate).GetValue(), 4);
  EXPECT_EQ(report->GetCounter(CReportScreen::kEarnings).GetValue(), 400);
  EXPECT_EQ(report->GetCounter(CReportScreen::kMoney).GetValue(), 1400);
  EXPECT_EQ(report->GetCounter(CReportScreen::kTotal).GetValue(), 310);
  // The count has already gone up by the time the page waits in phase 11, before the rank card can
  // reset it.
  EXPECT_EQ(Data().GetInt(pd::kReportCount), 1);

  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*report));
  EXPECT_EQ(Data().GetInt(pd::kMoney), 1300) << "credited at the old rate 3";
  EXPECT_EQ(Data().GetInt(pd::kRankPoints), 310);
  EXPECT_EQ(Data().GetInt(pd::kLastWorkAmount), 100);
  EXPECT_EQ(Data().GetInt(pd::kLastPoints), 20);
  EXPECT_EQ(Data().GetInt(pd::kWorkAmount), 0);
  EXPECT_EQ(Data().GetInt(pd::kPendingPoints), 0);
  // 290 -> 310 moves from level 1 to level 2: the rank card runs with the rising event.
  EXPECT_EQ(Played(), (std::vector<std::string>{"r0.txt", "r1.txt", "r2.txt", "r3.txt", "r4.txt"}));
  EXPECT_EQ(Data().GetInt(pd::kReportCount), 0) << "the rank card resets the count";
  EXPECT_EQ(report->GetPhase(), 35);
  EXPECT_EQ(screen_->panels, (std::vector<int>{20}));
}

// 100 + 5 = 105 stays on the same level, so r2, r3 and r5 are left out and the count goes from 4
// to 5. Ten units of work at rate 3 bring the money from 500 to 530.
TEST_F(ReportTest, WithoutAChangeOfLevelThereIsNoCardAndTheCountGoesOn) {
  Month(500, 10, 5, 100);
  Data().SetInt(pd::kReportCount, 4);
  auto report = Started();
  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*report));
  EXPECT_EQ(Played(), (std::vector<std::string>{"r0.txt", "r1.txt", "r4.txt"}));
  EXPECT_EQ(Data().GetInt(pd::kReportCount), 5);
  EXPECT_EQ(Data().GetInt(pd::kMoney), 530);
}

// 60 - 20 = 40 drops a level. The card's opening event r2 is the same as for a rise, but r5 takes
// the place of r3, and the closing r4 still comes last.
TEST_F(ReportTest, FallingPointsRunTheCardWithTheFallingEvent) {
  Month(500, 0, -20, 60);
  auto report = Started();
  pressEvery_ = 3;
  ASSERT_TRUE(RunToFlow(*report));
  EXPECT_EQ(Played(), (std::vector<std::string>{"r0.txt", "r1.txt", "r2.txt", "r5.txt", "r4.txt"}));
  EXPECT_EQ(Data().GetInt(pd::kRankPoints), 40);
}

// A counter holds the magnitude and a separate sign: -5 is kept as 5 and negative, and the new
// total -10 - 5 = -15 as 15 and negative. By phase 8 the figures are set, so the test needn't wait
// for the counters to roll.
TEST_F(ReportTest, NegativeFiguresPutTheMinusSignLeftOfTheirLastPosition) {
  Month(500, 0, -5, -10);
  auto report = Started();
  ASSERT_TRUE(RunTo(*report, 8));
  CRollingCounter& points = report->GetCounter(CReportScreen::kPoints);
  EXPECT_TRUE(points.IsNegative());
  EXPECT_EQ(points.GetValue(), 5);
  EXPECT_EQ(points.GetMinusPosition().x, 482);
  EXPECT_EQ(points.GetMinusPosition().y, 159);
  CRollingCounter& total = report->GetCounter(CReportScreen::kTotal);
  EXPECT_TRUE(total.IsNegative());
  EXPECT_EQ(total.GetValue(), 15);
  EXPECT_EQ(total.GetMinusPosition().x, 477);
  EXPECT_EQ(total.GetMinusPosition().y, 281);
  EXPECT_FALSE(report->GetCounter(CReportScreen::kMoney).IsNegative());
}

// Row one: 99990 + 50 = 100040 is cut to 99999. Row two: 100 units of work push 9999990 past the
// limit, so 9999999 remains. Row three stays below both limits: 2600 + 9999 = 12599, and 9999 * 10
// = 99990. In each row the shown and the stored values agree.
TEST_F(ReportTest, TheTotalAndTheMoneyAreCapped) {
  const struct {
    int money, work, points, total;
    int shownTotal, shownMoney, storedTotal, storedMoney;
  } cases[] = {
      {100, 0, 50, 99990, 99999, 100, 99999, 100},
      {9999990, 100, 0, 3000, 3000, 9999999, 3000, 9999999},
      {0, 9999, 9999, 2600, 12599, 99990, 12599, 99990},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    Month(c.money, c.work, c.points, c.total);
    const CReportScreen::Figures f = CReportScreen::ComputeFigures(Data());
    EXPECT_EQ(f.total, c.shownTotal);
    EXPECT_EQ(f.money, c.shownMoney);
    // ComputeFigures has to come first, because settling overwrites the total and the money it
    // reads.
    Data().params.SettleEarnings();
    EXPECT_EQ(Data().GetInt(pd::kRankPoints), c.storedTotal);
    EXPECT_EQ(Data().GetInt(pd::kMoney), c.storedMoney);
  }
}

TEST_F(ReportTest, AFigureLongerThanItsPlacesGoesOnLeftwards) {
  Month(0, 9999, 9999, 2600);  // earnings 99,990 and a new total of 12,599 on four places each
  auto report = Started();
  ASSERT_TRUE(RunTo(*report, 8));
  CRollingCounter& earnings = report->GetCounter(CReportScreen::kEarnings);
  EXPECT_EQ(earnings.GetValue(), 99990);
  // Positions count from the ones place, so index 4 is the fifth digit. It lies 21 pixels left of
  // index 3, from 500 to 479, which carries the spacing of the places on past the fourth.
  EXPECT_EQ(earnings.GetDigitPosition(3).x, 500);
  EXPECT_EQ(earnings.GetDigitPosition(4).x, 479);
  EXPECT_EQ(earnings.GetDigitPosition(4).y, 321);
  EXPECT_EQ(report->GetCounter(CReportScreen::kTotal).GetDigitPosition(4).x, 480);
  EXPECT_EQ(report->GetCounter(CReportScreen::kTotal).GetMinusPosition().x, 477) << "the sign keeps its place";
}

// Year 1, month 4, week 1 starts at phase 100 instead of 0 and ends at 104. Work, money and count
// keep their values although there are 50 units of work to pay, and no page is prepared.
TEST_F(ReportTest, TheFirstWeekOfTheGameShowsOnlyTheClosingEventAndSettlesNothing) {
  Calendar(1, 4, 1);
  Month(160, 50, 30, 0);
  auto report = Started();
  EXPECT_EQ(report->GetPhase(), 100);
  ASSERT_TRUE(RunToFlow(*report));
  EXPECT_EQ(report->GetPhase(), 104);
  EXPECT_EQ(Played(), (std::vector<std::string>{"r4.txt"}));
  EXPECT_EQ(Data().GetInt(pd::kMoney), 160);
  EXPECT_EQ(Data().GetInt(pd::kWorkAmount), 50);
  EXPECT_EQ(Data().GetInt(pd::kReportCount), 0);
  EXPECT_FALSE(report->IsPagePrepared());
}

TEST_F(ReportTest, ThePagesPicturesAreReadAsTheScreenStartsNotAsThePageComesIn) {
  Month(1000, 100, 20, 290);
  auto report = Started();
  EXPECT_FALSE(report->IsPagePrepared());
  // Deleting the files after Start makes any later read fail, so a page prepared by phase 11 must
  // rest on pictures already in memory. The check on remove also proves that the files were there.
  for (const char* name : {"r000_000.bmp", "r000_001.bmp", "r000_002.bmp", "r000_003.bmp", "r000_004.bmp", "p001_000.bmp"})
    ASSERT_EQ(std::remove(dir_.File(std::string("obj/") + name).c_str()), 0) << name;
  ASSERT_TRUE(RunTo(*report, 11));
  EXPECT_TRUE(report->IsPagePrepared());
}

// Roll only asks for the roll and the next update begins it. The twelve updates after that raise
// the shown value by 120 / 12 = 10 each, so frame 3 shows 30 and frame 12 the full 120.
TEST_F(ReportTest, CountersRollOnceFromZeroOverTwelveFrames) {
  CRollingCounter counter;
  counter.SetFigure(120);
  EXPECT_EQ(counter.GetShown(), 0);
  counter.Update();
  EXPECT_FALSE(counter.IsStarted()) << "idle until rolled";
  counter.Roll();
  counter.Update();
  EXPECT_TRUE(counter.IsRolling());
  for (int frame = 1; frame <= CRollingCounter::kRollFrames; ++frame) {
    counter.Update();
    EXPECT_EQ(counter.GetShown(), 10 * frame) << frame;
  }
  EXPECT_TRUE(counter.HasRolled());
  counter.Roll();
  EXPECT_TRUE(counter.HasRolled()) << "a counter rolls only once";
  EXPECT_EQ(counter.GetShown(), 120);
}

// A phase within a page goes back to where that page comes in: 11 to 7 and 29 to 25. Others move
// to a neighbouring phase that can be entered afresh, as 12 to 13, 19 to 18 and 30 to 31, and 22
// goes on to the second page at 25.
TEST_F(ReportTest, ASavedPhaseResumesWhereTheTableSays) {
  const struct {
    int saved, resumed;
    bool pagePrepared;
  } cases[] = {
      {7, 7, false},   {11, 7, false},  {12, 13, false}, {13, 13, false}, {18, 18, false}, {19, 18, false},
      {22, 25, true},  {29, 25, true},  {30, 31, false}, {31, 31, false}, {20, 20, false}, {33, 33, false},
      {102, 102, false},
      // Out of range, from a damaged save: the report starts over.
      {2, 0, false},   {-4, 0, false},  {99, 0, false},  {105, 0, false},
  };
  Month(500, 10, 5, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    // The saved phase is written after Start, so that LoadState alone decides where the report
    // goes on.
    auto report = Started();
    Data().SetInt(pd::kReportPhase, c.saved);
    report->LoadState(&Data());
    EXPECT_EQ(report->GetPhase(), c.resumed);
    EXPECT_EQ(report->IsPagePrepared(), c.pagePrepared);
    if (c.pagePrepared) {
      for (int i = 0; i < CReportScreen::kCounterCount; ++i)
        EXPECT_FALSE(report->GetCounter(i).IsStarted()) << "the new screen's counters wait to roll";
      // An empty save shows that SaveState itself writes the phase, and that it writes the resumed
      // 25 and not the 22 or 29 that was loaded.
      CPlayData saved;
      report->SaveState(&saved);
      EXPECT_EQ(saved.GetInt(pd::kReportPhase), 25);
    }
  }
  // One entry for each of the four rejected phases 2, -4, 99 and 105; the valid ones log nothing.
  EXPECT_EQ(log_.CountFrom("CReportScreen"), 4u);

  // A report saved after it had left leaves again at once.
  screen_->changes.clear();
  auto left = Started();
  Data().SetInt(pd::kReportPhase, 35);
  left->LoadState(&Data());
  EXPECT_EQ(screen_->changes, (std::vector<CTestMainGameScreen::Change>{{0, 0, 0}}));
}

TEST_F(ReportTest, TheMusicStartsUnlessItAlreadyPlays) {
  host_.Sounds().PretendPlaying(true);  // its channels play as a sound device's would
  auto first = Started();
  EXPECT_EQ(Talk().GetState().sounds[0].fileName, "bgm\\bgm_002.ogg");
  ASSERT_TRUE(host_.Sounds().IsPlaying(0, 0));
  // Calls from this index on belong to the second start, which is the one that must leave the
  // music alone.
  const size_t calls = host_.SoundCalls().size();
  auto second = Started();
  // The stage's reset closes the other channels; music channel 0 is left alone.
  for (size_t i = calls; i < host_.SoundCalls().size(); ++i) {
    const std::string& call = host_.SoundCalls()[i];
    EXPECT_EQ(call.find("bgm_002"), std::string::npos) << call;
    // With start position 0, rfind can match only at the beginning, so this tests for a prefix.
    EXPECT_NE(call.rfind("Play 0 0 ", 0), 0u) << call;
    EXPECT_NE(call, "Close 0 0");
  }
  EXPECT_EQ(Talk().GetState().sounds[0].fileName, "bgm\\bgm_002.ogg");
}

// The food screen fades the same music out just before: its name stays in the talk scene's
// state, but the report plays it again.
TEST_F(ReportTest, MusicFadedOutBeforeStartsAgain) {
  host_.Sounds().PretendPlaying(true);
  auto first = Started();
  ASSERT_TRUE(host_.Sounds().IsPlaying(0, 0));
  Talk().StopSoundKind(0, 800);
  ASSERT_EQ(Talk().GetState().sounds[0].fileName, "bgm\\bgm_002.ogg");
  // Cleared so that the Play call found below can come only from the second start.
  host_.Sounds().ClearCalls();
  auto second = Started();
  EXPECT_NE(std::find(host_.SoundCalls().begin(), host_.SoundCalls().end(), "Play 0 0 0 0 0"), host_.SoundCalls().end());
  EXPECT_TRUE(host_.Sounds().IsPlaying(0, 0));
}

// Each path through the report, phase by phase, on a fresh game: the page fades, the rank
// card's turns and every event's wait come in their order and none is skipped.
struct ReportPath {
  // The test stops at the last entry of phases, so that entry must be the phase where the route
  // ends. PrintTo lets a failure show the route's name.
  const char* name;
  int calendarYear, calendarMonth, calendarWeek;
  int points, total;
  std::vector<int> phases;
  friend void PrintTo(const ReportPath& path, std::ostream* os) { *os << path.name; }
};

class ReportPathTest : public ReportTest, public testing::WithParamInterface<ReportPath> {};

// Notes the phase after each frame whenever it differs from the last one noted. A phase skipped,
// repeated or passed within a single frame therefore changes the list and fails the comparison.
// Decide is pressed on every third frame to get past the waits.
TEST_P(ReportPathTest, PassesItsPhasesInOrder) {
  const ReportPath& path = GetParam();
  Calendar(path.calendarYear, path.calendarMonth, path.calendarWeek);
  Month(500, 10, path.points, path.total);
  auto report = Started();
  std::vector<int> phases{report->GetPhase()};
  for (int i = 0; i < 2000 && report->GetPhase() != path.phases.back(); ++i) {
    if (i % 3 == 0) host_.Press(0x20);
    Frames(*report, 1);
    if (report->GetPhase() != phases.back()) phases.push_back(report->GetPhase());
  }
  EXPECT_EQ(phases, path.phases);
}

// 290 + 20 crosses a level and passes through 16 to 24, the rank card. 100 + 5 doesn't, and goes
// from 15 straight to 25. The first week has phases of its own.
INSTANTIATE_TEST_SUITE_P(
    Paths, ReportPathTest,
    testing::Values(ReportPath{"RankRises", 2, 5, 4, 20, 290, {0,  1,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                                                 27, 28, 29, 30, 31, 32, 33, 34, 35}},
                    ReportPath{"RankStays", 2, 5, 4, 5, 100, {0,  1,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                                25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35}},
                    ReportPath{"FirstWeek", 1, 4, 1, 30, 0, {100, 101, 102, 103, 104}}),
    [](const testing::TestParamInfo<ReportPath>& info) { return std::string(info.param.name); });

}  // namespace
