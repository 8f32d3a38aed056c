/*
 * Checks which happening a month draws, what it does to the play data and how the happening screen
 * and the event runner pass their steps. Chance is replaced by a Draws list, while the event rows
 * of SetUp decide which events exist at all. Month and Friend have to be called before Started,
 * because the kind is already drawn when the screen starts. The scripts and scene changes recorded
 * by the shared test screen then show what was played and when the flow went back.
 */
#include "game/week/month/HappeningScreen.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/week/month/tests/MonthTestSupport.h"

namespace {

using H = CHappeningScreen;

// Draws answered from a list (then n - 1, which fails every roll below 100), counted.
struct Draws {
  std::vector<uint32_t> values;
  size_t next = 0;
  int calls = 0;
  // The function keeps a pointer to this object, so the Draws must stay in place and outlive the
  // screen that uses it; the tests declare it before the screen for that reason.
  DrawBelow Fn() {
    return [this](uint32_t n) {
      ++calls;
      // A listed value is reduced to the range asked for. Past the end of the list a roll of 100
      // gets 99, and the call is still counted.
      return next < values.size() ? values[next++] % n : n - 1;
    };
  }
};

class HappeningTest : public monthtest::MonthTest {
 protected:
  void SetUp() override {
    MonthTest::SetUp();
    // The second and third arguments are the pair an event is found by. A kind's help event stands
    // 8 after its own: the thief has (2, 4) and (2, 12), the good harvest (2, 0) and (2, 8). The
    // pair (4, 0) is the week's opening.
    Events(monthtest::EventRow(200, 2, 0, "h0") + monthtest::EventRow(201, 2, 1, "h1") +
           monthtest::EventRow(204, 2, 4, "h4") + monthtest::EventRow(205, 2, 5, "h5") +
           monthtest::EventRow(208, 2, 8, "h8") + monthtest::EventRow(209, 2, 9, "h9") +
           monthtest::EventRow(212, 2, 12, "h12") + monthtest::EventRow(400, 4, 0, "w0"));
    // By default it is a December of the third year, the month in which the thief can come.
    Month(3, 12, 50);
  }
  void Month(int year, int month, int mood) {
    Calendar(year, month, 4);
    // Five months without a happening are enough for a new draw; the cases with 0 or 1 further
    // down draw nothing.
    Data().SetInt(pd::kMonthsWithoutHappening, 5);
    Data().SetInt(pd::kMood, mood);
  }
  // Friend k helps with the chance 10 + rating bonus (grade 2).
  void Friend(int k, int rating) {
    // An experience of 200 without rank points is grade 2, the lowest here that helps. A rating of
    // 95 then gives a chance of 35, a rating of 10 none.
    Params().m_Experience[k] = 200;
    Data().SetInt(pd::kFriendRating + k, rating);
  }
  std::unique_ptr<H> Started(Draws& draws) {
    auto screen = std::make_unique<H>();
    screen->SetOwner(screen_.get());
    // The random source goes in before Start, which draws the kind with it.
    screen->SetRandom(draws.Fn());
    screen->Start();
    return screen;
  }
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    // Keeps what follows the last backslash; without one, rfind gives npos, and adding 1 wraps it
    // to 0, so the whole path stays.
    for (const std::string& path : screen_->scripts) names.push_back(path.substr(path.rfind('\\') + 1));
    return names;
  }
};

TEST_F(HappeningTest, SomeMonthsNeverDrawAndDrawNoRoll) {
  const struct {
    // The rows cover, in turn, the first year, the second year up to March, September and
    // November, too few months since the last happening, and a mood too low for the month's kind.
    int year, month, monthsWithout, mood;
  } cases[] = {
      {1, 12, 5, 50}, {1, 5, 5, 50}, {2, 1, 5, 50},  {2, 2, 5, 50},  {2, 3, 5, 50},
      {3, 9, 5, 50},  {3, 11, 5, 50}, {3, 5, 1, 50}, {3, 5, 0, 50},  {3, 12, 5, 19},
      {3, 3, 5, 19},  {3, 4, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << " " << c.monthsWithout << " mood " << c.mood);
    Month(c.year, c.month, c.mood);
    Data().SetInt(pd::kMonthsWithoutHappening, c.monthsWithout);
    // Zeros would pass a chance roll, so an empty result here cannot come from bad luck; the count
    // of 0 calls then proves that the month was ruled out before the first draw.
    Draws draws{{0, 0, 0}};
    EXPECT_EQ(H::DrawKind(Data(), draws.Fn()), H::kNone);
    EXPECT_EQ(draws.calls, 0);
  }
}

TEST_F(HappeningTest, EachMonthDrawsItsKindAfterTheRolls) {
  const struct {
    // The first draw decides whether something happens: 24 passes, 30 fails and exactly 25 is
    // drawn again. Kinds with a mood threshold need a second draw below it, with the same repeat
    // on an equal value: for a cold at mood 100, 79 passes and 80 is repeated. In October the
    // second draw picks the good or the bad harvest, and a mood of 19 rules out the bad one after
    // it is drawn.
    int month, mood;
    std::vector<uint32_t> draws;
    int kind;
  } cases[] = {
      {12, 20, {24}, H::kThief},          {12, 20, {25, 26}, H::kNone},     // 25 is drawn again
      {1, 100, {0, 79}, H::kCold},        {1, 100, {0, 80, 81}, H::kNone},  // threshold 80
      {7, 100, {0, 59}, H::kClingingGod}, {7, 100, {0, 60, 61}, H::kNone},  // threshold 60
      {5, 0, {0, 99}, H::kEpidemic},      {6, 50, {0, 89}, H::kEpidemic},   {3, 50, {0, 79}, H::kPovertyGod},
      {8, 0, {10}, H::kStrangeMan},       {10, 50, {0, 0}, H::kGoodHarvest}, {10, 50, {0, 1}, H::kBadHarvest},
      {10, 19, {0, 1}, H::kNone},         {10, 19, {0, 0}, H::kGoodHarvest}, {2, 50, {30}, H::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "month " << c.month << " mood " << c.mood);
    Month(3, c.month, c.mood);
    Draws draws{c.draws};
    EXPECT_EQ(H::DrawKind(Data(), draws.Fn()), c.kind);
    // The count must match the list exactly: a missing repeat leaves a value unused, and a draw
    // too many is answered from beyond the list.
    EXPECT_EQ(draws.calls, static_cast<int>(c.draws.size()));
  }
  EXPECT_EQ(H::MoodThreshold(H::kCold, 100), 80);
  EXPECT_EQ(H::MoodThreshold(H::kClingingGod, 100), 60);
  EXPECT_EQ(H::MoodThreshold(H::kEpidemic, 0), 100);
  // -1 marks a kind without a mood threshold, which is why the thief needs only one draw above.
  EXPECT_EQ(H::MoodThreshold(H::kThief, 50), -1);
}

TEST_F(HappeningTest, AFriendsHelpDependsOnGradeAndRating) {
  const struct {
    // In grade 2 the rating adds to a base of 10: 40 adds 2, 50 adds 5, 89 adds 20 and 95 adds 25.
    // Below 40 the chance is 0, the base included.
    int experience, total, rating, chance;
  } cases[] = {
      {100, 0, 95, 0},    // grade 1 never helps
      {200, 0, 95, 35},   {200, 0, 39, 0}, {200, 0, 40, 12}, {200, 0, 50, 15}, {200, 0, 89, 30},
      {200, 600, 60, 25},  // grade 5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.experience << " " << c.total << " " << c.rating);
    Params().m_Experience[3] = c.experience;
    Data().SetInt(pd::kRankPoints, c.total);
    Data().SetInt(pd::kFriendRating + 3, c.rating);
    EXPECT_EQ(H::HelpChance(Params(), 3), c.chance);
    // A draw of 0 passes a chance above 0, so the result shows only whether there was a chance;
    // with none, no number may be drawn.
    Draws never{{0}};
    EXPECT_EQ(H::RollHelp(Params(), 3, never.Fn()), c.chance > 0);
    EXPECT_EQ(never.calls, c.chance > 0 ? 1 : 0);
  }
}

TEST_F(HappeningTest, TheThiefTakesASixthAndAFriendsHelpGivesItBack) {
  Friend(3, 95);
  Data().SetInt(pd::kMoney, 100);
  // The first 0 brings the thief and the second makes the friend help.
  Draws draws{{0, 0}};
  auto screen = Started(draws);
  EXPECT_EQ(screen->GetKind(), H::kThief);
  EXPECT_EQ(Data().GetInt(pd::kHappening), 0) << "written once the event has played";
  pressEvery_ = 2;
  ASSERT_TRUE(RunToFlow(*screen));
  EXPECT_EQ(Played(), (std::vector<std::string>{"h4.txt", "h12.txt"}));
  EXPECT_TRUE(screen->HasFollowUp());
  EXPECT_EQ(Data().GetInt(pd::kHappening), H::kThief);
  // 100 / 6 is 16 in whole numbers. The amount stays on record after the help has returned it, so
  // the purse goes from 100 to 84 and back to 100.
  EXPECT_EQ(Data().GetInt(pd::kHappeningStolenMoney), 16);
  EXPECT_EQ(Data().GetInt(pd::kMoney), 100);
  EXPECT_EQ(Data().GetInt(pd::kHappeningResolved), 1);
  EXPECT_EQ(Data().GetInt(pd::kMonthsWithoutHappening), 0);
  EXPECT_EQ(screen->GetStep(), 101);
  EXPECT_EQ(screen_->panels, (std::vector<int>{0}));
}

TEST_F(HappeningTest, WithoutHelpTheMoneyStaysTakenAndASmallPurseLosesNothing) {
  const struct {
    // A sixth is cut to whole numbers: 5 loses nothing and 6 loses 1.
    int money, stolen, left;
  } cases[] = {{100, 16, 84}, {5, 0, 5}, {6, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.money);
    // The test screen is shared by the cases and its list of scripts keeps growing, so it is
    // emptied before each one.
    screen_->scripts.clear();
    Friend(3, 10);  // too low a rating to help
    Data().SetInt(pd::kMoney, c.money);
    Draws draws{{0}};
    auto screen = Started(draws);
    pressEvery_ = 2;
    ASSERT_TRUE(RunToFlow(*screen));
    EXPECT_EQ(Played(), (std::vector<std::string>{"h4.txt"}));
    EXPECT_EQ(Data().GetInt(pd::kHappeningStolenMoney), c.stolen);
    EXPECT_EQ(Data().GetInt(pd::kMoney), c.left);
    EXPECT_EQ(Data().GetInt(pd::kHappeningResolved), 0);
    // The happening just played set the months without one to 0, and the next case would draw
    // nothing; Month puts them back to 5.
    Month(3, 12, 50);
  }
}

TEST_F(HappeningTest, TheFollowUpPanelShowsOnlyWhenAHelpEventExistsAndNeverForAGoodHarvest) {
  const struct {
    int month;
    std::vector<uint32_t> draws;
    int kind;
    bool followUp;
  } cases[] = {
      {10, {0, 0}, H::kGoodHarvest, false},  // (2, 8) exists, yet no panel
      {10, {0, 1}, H::kBadHarvest, true},    // (2, 9)
      {1, {0, 0}, H::kCold, false},          // no (2, 11)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Month(3, c.month, 50);
    Draws draws{c.draws};
    auto screen = Started(draws);
    ASSERT_EQ(screen->GetKind(), c.kind);
    Frames(*screen, 1);
    EXPECT_EQ(screen->GetPanel(H::kPicture).state, H::kAppearing);
    // The follow-up picture is loaded ahead for the cold too, although it has no help event;
    // whether the panel is shown is settled later.
    EXPECT_EQ(screen->GetPanel(H::kFollowUp).image.IsCreated(), c.kind != H::kGoodHarvest);
    // One frame has already run. The turn ends with frame 30, the countdown takes 200 more and
    // frame 231 moves to step 2, so frame 233 in all finds step 3.
    Frames(*screen, 30 + 200 + 2);
    EXPECT_EQ(screen->GetStep(), 3);
    EXPECT_EQ(screen->HasFollowUp(), c.followUp);
    EXPECT_EQ(screen->GetPanel(H::kFollowUp).state != H::kHidden, c.followUp);
  }
}

TEST_F(HappeningTest, TheCountdownsCountOnlyFramesWithThePanelShown) {
  Draws draws{{0, 0}};
  // In January, with draws of 0, the cold comes at any mood; its threshold at mood 100 is still
  // 80.
  Month(3, 1, 100);
  auto screen = Started(draws);
  Frames(*screen, 30);  // step 0 and the picture's turn, 30 frames
  EXPECT_EQ(screen->GetPanel(H::kPicture).state, H::kShown);
  EXPECT_EQ(screen->GetStep(), 1);
  // 200 frames shown count the countdown down; the next one moves on.
  Frames(*screen, 200);
  EXPECT_EQ(screen->GetStep(), 1);
  Frames(*screen, 1);
  EXPECT_EQ(screen->GetStep(), 2);
}

TEST_F(HappeningTest, AMonthWithoutAHappeningGoesBackAtOnce) {
  // The first year rules out a happening, so the screen passes from step 0 over -1 to -2 and hands
  // back without a panel or an event.
  Month(1, 12, 50);
  Draws draws;
  auto screen = Started(draws);
  Frames(*screen, 3);
  EXPECT_EQ(screen->GetStep(), -2);
  EXPECT_EQ(screen_->changes, (std::vector<CTestMainGameScreen::Change>{{0, 0, 0}}));
  EXPECT_TRUE(screen_->panels.empty());
  EXPECT_TRUE(Played().empty());
}

TEST_F(HappeningTest, ASavedStepComesBackAsTheTableSays) {
  const struct {
    int step, kind;
    // Step 1 starts over at 0, step 3 goes back to 2 with the picture already shown, and 5 and 100
    // are kept. An unknown kind or an unknown step drops the happening and starts at 0.
    int resumed, kindAfter;
    int pictureState;
    bool leaves;
  } cases[] = {
      {1, H::kCold, 0, H::kCold, H::kHidden, false},
      {2, H::kCold, 2, H::kCold, H::kShown, false},
      {3, H::kCold, 2, H::kCold, H::kShown, false},
      {5, H::kThief, 5, H::kThief, H::kHidden, false},
      {100, H::kCold, 100, H::kCold, H::kHidden, true},
      // From a damaged save: no happening.
      {3, 9, 0, H::kNone, H::kHidden, false},
      {3, -1, 0, H::kNone, H::kHidden, false},
      {55, H::kCold, 0, H::kNone, H::kHidden, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << " " << c.kind);
    screen_->changes.clear();
    H screen;
    screen.SetOwner(screen_.get());
    Data().SetInt(pd::kHappeningStep, c.step);
    Data().SetInt(pd::kHappeningSavedKind, c.kind);
    Data().SetInt(pd::kHappeningFollowUp, 0);
    screen.LoadState(&Data());
    EXPECT_EQ(screen.GetStep(), c.resumed);
    EXPECT_EQ(screen.GetKind(), c.kindAfter);
    EXPECT_EQ(screen.GetPanel(H::kPicture).state, c.pictureState);
    EXPECT_EQ(screen.GetPanel(H::kPicture).image.IsCreated(), c.kindAfter != H::kNone);
    // No frame has run yet: for step 100 LoadState itself asks for the way back.
    EXPECT_EQ(!screen_->changes.empty(), c.leaves);
    CPlayData saved;
    screen.SaveState(&saved);
    // Saving writes the step resumed at, so a damaged step is not carried into the next save.
    EXPECT_EQ(saved.GetInt(pd::kHappeningStep), c.resumed);
  }
  // One log entry for each of the three damaged rows, and none for the sound ones.
  EXPECT_EQ(log_.CountFrom("CHappeningScreen"), 3u);
}

TEST_F(HappeningTest, TheWeeksOpeningEventPlaysAndGoesBack) {
  // Without a pending help the runner plays the event (4, 0) and ends at step 8.
  CHappeningEventScene runner;
  runner.SetOwner(screen_.get());
  runner.Start();
  ASSERT_TRUE(RunToFlow(runner));
  EXPECT_EQ(Played(), (std::vector<std::string>{"w0.txt"}));
  EXPECT_EQ(runner.GetStep(), 8);
  CPlayData saved;
  runner.SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kHappeningEventStep), 8);
}

TEST_F(HappeningTest, ASavedPendingRunnerPlaysTheHelpAndResolvesTheHappening) {
  Data().SetInt(pd::kHappening, H::kThief);
  Data().SetInt(pd::kHappeningStolenMoney, 16);
  Data().SetInt(pd::kMoney, 84);
  CHappeningEventScene runner;
  runner.SetOwner(screen_.get());
  // These keys stand in for a saved game and have to be written before LoadState reads them; the
  // pending mark sends the runner to the help event.
  Data().SetInt(pd::kHappeningEventStep, 0);
  Data().SetInt(pd::kHappeningEventPending, 1);
  runner.LoadState(&Data());
  ASSERT_TRUE(RunToFlow(runner));
  EXPECT_EQ(Played(), (std::vector<std::string>{"h12.txt"}));
  // The 16 stolen are added to the 84 left.
  EXPECT_EQ(Data().GetInt(pd::kMoney), 100);
  EXPECT_EQ(Data().GetInt(pd::kHappeningResolved), 1);

  // A step beyond the runner's own starts it over.
  Data().SetInt(pd::kHappeningEventStep, 40);
  runner.LoadState(&Data());
  EXPECT_EQ(runner.GetStep(), 0);
  EXPECT_EQ(log_.CountFrom("CHappeningEventScene"), 1u);
}

// The runner's two paths, frame by frame: each step waits for the event the one before started,
// and the resolution comes after the help event, before the way back.
TEST_F(HappeningTest, TheEventRunnerPassesItsStepsInOrder) {
  const struct {
    const char* name;
    bool pending;
    // The opening passes steps 5 to 8 and the pending help steps 1 to 4, so the two paths share no
    // step after 0 and each has its own last one.
    std::vector<std::string> seen;
  } cases[] = {
      {"week opening", false, {"step 5", "plays w0.txt", "step 6", "step 7", "back", "step 8"}},
      {"pending help", true, {"step 1", "plays h12.txt", "step 2", "step 3", "resolved", "back", "step 4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The changes and scripts of the case before would otherwise still be in the lists of the
    // shared screen.
    screen_->changes.clear();
    screen_->scripts.clear();
    Data().SetInt(pd::kHappening, H::kThief);
    Data().SetInt(pd::kHappeningResolved, 0);
    Data().SetInt(pd::kHappeningEventStep, 0);
    Data().SetInt(pd::kHappeningEventPending, c.pending);
    CHappeningEventScene runner;
    runner.SetOwner(screen_.get());
    runner.LoadState(&Data());
    std::vector<std::string> seen;
    // Until a few frames after the runner stays at its last step.
    int after = 0;
    for (int i = 0; i < 200 && after < 3; ++i) {
      // 4 and 8 are the last steps of the two paths. Three more frames are run there, so that a
      // second event or a second way back would show up in the list.
      if (runner.GetStep() == 4 || runner.GetStep() == 8) ++after;
      // The state before the frame is kept, and the comparisons after it turn what changed into
      // entries. Within one frame the entries come in the fixed order event, resolution, way back,
      // step, whatever order the runner worked in.
      const size_t scripts = screen_->scripts.size(), changes = screen_->changes.size();
      const int step = runner.GetStep();
      const bool resolved = Data().GetInt(pd::kHappeningResolved) != 0;
      Frames(runner, 1);
      for (size_t k = scripts; k < screen_->scripts.size(); ++k) seen.push_back("plays " + Played()[k]);
      if (!resolved && Data().GetInt(pd::kHappeningResolved) != 0) seen.push_back("resolved");
      if (screen_->changes.size() > changes) seen.push_back("back");
      if (runner.GetStep() != step) seen.push_back("step " + std::to_string(runner.GetStep()));
    }
    EXPECT_EQ(seen, c.seen);
  }
}

// What the runner's resolution gives back or marks for each kind.
TEST_F(HappeningTest, TheEventRunnerResolvesEachKind) {
  const struct {
    int kind;
    // The thief's 16 go back to the money (84 to 100) and the strange man's 15 to the stamina (40
    // to 55). Cold and epidemic set their own flag and leave the happening unresolved; the poverty
    // god changes nothing here.
    int resolved, money, stamina, coldFlag, epidemicFlag;
  } cases[] = {
      {H::kBadHarvest, 1, 84, 40, 0, 0}, {H::kEpidemic, 0, 84, 40, 0, 1}, {H::kCold, 0, 84, 40, 1, 0},
      {H::kThief, 1, 100, 40, 0, 0},     {H::kPovertyGod, 0, 84, 40, 0, 0}, {H::kStrangeMan, 1, 84, 55, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The flags live in the shared play data, so without the reset the epidemic's flag would still
    // be set when the cold is checked.
    Data().Reset();
    Data().SetInt(pd::kHappening, c.kind);
    Data().SetInt(pd::kHappeningStolenMoney, 16);
    Data().SetInt(pd::kHappeningStolenStamina, 15);
    Data().SetInt(pd::kMoney, 84);
    Data().SetInt(pd::kStamina, 40);
    Data().SetInt(pd::kHappeningEventStep, 0);
    Data().SetInt(pd::kHappeningEventPending, 1);
    CHappeningEventScene runner;
    runner.SetOwner(screen_.get());
    runner.LoadState(&Data());
    ASSERT_TRUE(RunToFlow(runner));
    EXPECT_EQ(Data().GetInt(pd::kHappeningResolved), c.resolved);
    EXPECT_EQ(Data().GetInt(pd::kMoney), c.money);
    EXPECT_EQ(Data().GetInt(pd::kStamina), c.stamina);
    // The cold has no help event among the rows, and the runner still gets through and sets the
    // flag.
    EXPECT_EQ(Data().GetInt(pd::kFlags + onceflag::kColdResolved), c.coldFlag);
    EXPECT_EQ(Data().GetInt(pd::kFlags + onceflag::kEpidemicResolved), c.epidemicFlag);
    EXPECT_EQ(Data().GetInt(pd::kPovertyHelped), 0) << "the help flag is the happening screen's alone";
  }
}

// Each path through the happening, step by step, on a fresh game.
struct HappeningPath {
  const char* name;
  int month, mood, friendRating;
  std::vector<uint32_t> draws;
  std::vector<int> steps;
  // Lets GoogleTest print the path by its name in a failure message.
  friend void PrintTo(const HappeningPath& path, std::ostream* os) { *os << path.name; }
};

class HappeningPathTest : public HappeningTest, public testing::WithParamInterface<HappeningPath> {};

TEST_P(HappeningPathTest, PassesItsStepsInOrder) {
  const HappeningPath& path = GetParam();
  Month(3, path.month, path.mood);
  // Friend 3 is the one who helps against the thief, so the rating decides between the two thief
  // paths and does nothing for the cold.
  Friend(3, path.friendRating);
  Draws draws{path.draws};
  auto screen = Started(draws);
  std::vector<int> steps{screen->GetStep()};
  for (int i = 0; i < 3000 && screen->GetStep() != path.steps.back(); ++i) {
    // Space is pressed on every second frame to read through the events' text; without it the
    // screen could wait at an event until the limit.
    if (i % 2 == 0) host_.Press(0x20);
    Frames(*screen, 1);
    // Steps are noted once per frame, so the lists hold the steps that stand at a frame's end,
    // without repeats.
    if (screen->GetStep() != steps.back()) steps.push_back(screen->GetStep());
  }
  EXPECT_EQ(steps, path.steps);
}

// Help adds steps 8 to 10 to the thief's path before 100 and 101. The cold goes from 6 straight to
// 100 despite the rating of 95, and November draws nothing, so its list of draws is empty.
INSTANTIATE_TEST_SUITE_P(
    Paths, HappeningPathTest,
    testing::Values(HappeningPath{"ThiefWithHelp", 12, 50, 95, {0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 101}},
                    HappeningPath{"ThiefWithoutHelp", 12, 50, 10, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 100, 101}},
                    HappeningPath{"ColdWithoutAFriend", 1, 100, 95, {0, 0}, {0, 1, 2, 3, 4, 5, 6, 100, 101}},
                    HappeningPath{"NoHappening", 11, 50, 95, {}, {0, -1, -2}}),
    [](const testing::TestParamInfo<HappeningPath>& info) { return std::string(info.param.name); });

}  // namespace
