/*
 * Checks what each hub action does to the parameters and play data, and which event scripts it
 * plays. Most tests set the starting values, run one action from the hub until it comes back, then
 * compare the results; the chance and gain formulas are tested directly, without a screen. Two
 * tests step the frames themselves because they look at an action halfway through. Starting values
 * sit close to a limit in many cases, so that caps and floors show in the result.
 */
#include "game/week/hub/BellActions.h"

#include <gtest/gtest.h>

#include "engine/foundation/RandomMT.h"
#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/PlayDataKeys.h"
#include "game/week/hub/tests/HubTestSupport.h"

namespace {


// An action entered straight from the hub (as the transit scene does) and run to its end.
class HubActions : public hubtest::HubTest {
 protected:
  explicit HubActions(const std::string& extra = "") : HubTest(extra) {}

  // One frame makes the requested action current; then up to 50 frames are run, so an action that
  // hangs fails the test instead of blocking it. A failed ASSERT here leaves only this helper, and
  // the test body goes on. Once the hub is back, action_ refers to a scene that is no longer
  // current and should not be followed.
  void RunAction(int type) {
    EnterHub();
    Bell().ChangeSubScene(type, 0, 0);
    Frame();
    ASSERT_EQ(Type(), type);
    action_ = Current<CBellAction>();
    ASSERT_NE(action_, nullptr);
    for (int i = 0; i < 50 && Type() == type; ++i) Frame();
    EXPECT_EQ(Type(), kBellHub) << "the action returns to the hub";
  }
  std::vector<std::string> Scripts() const { return screen_.scripts; }

  CBellAction* action_ = nullptr;
};

class SpecialEvents : public HubActions {
 protected:
  // Adds one work event and one training event to the event table; the tests below expect their
  // scripts, w4 and r5, to be the ones played.
  SpecialEvents() : HubActions("w4,604,6,4,0,c,w4\nr5,1505,15,5,0,c,r5\n") {}
};

// Friend 0 has high experience and rating, yet the work amount and the pending points both rise by
// the base 10 alone.
TEST_F(SpecialEvents, WorkWithItsSpecialEventGainsTheBaseOnlyAndCountsNoVariant) {
  Params().m_ActionPoints = 8;
  Params().m_JobValue = 250;  // level 3: base 10
  Params().m_Experience[0] = 300;
  Params().m_Rating[0] = 95;
  RunAction(kBellWork);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\w4.txt"}));
  EXPECT_EQ(Params().m_WorkAmount, 10);
  EXPECT_EQ(Params().m_PendingPoints, 10);
  EXPECT_EQ(Params().m_ActionPoints, 0);
  EXPECT_EQ(Data().GetInt(pd::kWorkGain), 0);
  // Variant 5 has no count: neither the five work counts nor the slot past them move.
  for (int k = pd::kWorkCounts; k <= pd::kWorkCounts + 5; ++k) EXPECT_EQ(Data().GetInt(k), 0) << k;
}

// Training adds 3 at this level: 390 becomes 393 in both values. Each run costs 5 action points,
// here 30 to 25.
TEST_F(SpecialEvents, TrainingNearTheTopSetsTheValueToComeButStopsTheAbilityAt400) {
  Params().m_ActionPoints = 30;
  Params().m_JobValue = 390;
  Params().m_PartTimeJobs = 7;
  RunAction(kBellTraining);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\r5.txt"}));
  EXPECT_GE(Params().Get(pkey::kTrainingJobValue), 393);
  EXPECT_EQ(Params().m_JobValue, 393);
  EXPECT_EQ(Params().m_ActionPoints, 25);
  EXPECT_EQ(Data().GetInt(pd::kPartTimeJobs), 7) << "variant 5 does not count as a part-time job";
  for (int k = pd::kTrainingCounts; k < pd::kTrainingCounts + 5; ++k) EXPECT_EQ(Data().GetInt(k), 0) << k;

  // One short of the top, 399 + 3 gives 402 for the value to come, while the ability itself stops
  // at 400.
  Params().m_JobValue = 399;
  RunAction(kBellTraining);
  EXPECT_EQ(Params().Get(pkey::kTrainingJobValue), 402) << "the value to come, before its cap";
  EXPECT_EQ(Params().m_JobValue, 400);
}

TEST_F(HubActions, WorkAloneCountsVariantFourAndEndsAtZeroPoints) {
  Params().m_ActionPoints = 8;  // no friend qualifies: friend 0 needs level 2 and rating 20, 1 and 2 grade 0 at chance 6
  Params().m_Rating[1] = -1;
  Params().m_Rating[2] = -1;
  RunAction(kBellWork);
  EXPECT_EQ(action_ == nullptr, false);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\w0.txt"}));
  // The gain is 8 at the starting job value, against 10 at job value 250 in the special event
  // test.
  EXPECT_EQ(Params().m_WorkAmount, 8);
  EXPECT_EQ(Data().GetInt(pd::kWorkCounts + kAloneVariant), 1);
  EXPECT_EQ(Params().m_ActionPoints, 0);
}

TEST(HubChances, RatingBonusAndGrades) {
  // The ratings are chosen around the steps of the table: 19 still gives nothing and 20 gives 2,
  // while 90 and 100 share the highest bonus.
  const int ratings[] = {0, 19, 20, 35, 50, 89, 90, 100};
  const int bonuses[] = {0, 0, 2, 4, 8, 14, 16, 16};
  for (size_t i = 0; i < std::size(ratings); ++i) EXPECT_EQ(RatingBonus(ratings[i]), bonuses[i]) << ratings[i];
  CParamBlock params;
  EXPECT_EQ(WorkChance(params, 1), 6) << "grade 0 gets no rating bonus";
  EXPECT_EQ(WorkChance(params, 3), 0) << "friend 3 never works along";
  EXPECT_EQ(TrainingChance(params, 0), 0) << "friend 0 of grade 0 trains alone";
  params.m_Experience[1] = 100;  // level 1: grade 1
  params.m_Rating[1] = 40;
  // Grade 1 brings a chance of 8, and a rating of 40 adds 6, a step between the 4 at 35 and the 8
  // at 50.
  EXPECT_EQ(WorkChance(params, 1), 8 + 6);
  EXPECT_EQ(TrainingChance(params, 1), 8 + 6);
  EXPECT_EQ(WorkGain(params, 1), 8 + 3);
  EXPECT_EQ(TrainingGain(params, 1), 15 + 1);
  // A chance of 0 must fail and one of 101 must succeed on each of the 50 draws. The fixed seed
  // makes the draws the same on each run.
  CRandomMT random(7);
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(PercentRoll(random, 0));
    EXPECT_TRUE(PercentRoll(random, 101));
  }
}

// Both limits are met at once: the price is more than the 10 in hand, so money stops at 0, and the
// relation stops at 999 instead of passing it from 995.
TEST_F(HubActions, TimeOfKindZeroCostsMoneyNeverBelowZeroAndRelationStopsAt999) {
  Params().m_ActionPoints = 6;
  Params().m_Money = 10;
  Params().m_Experience[2] = 995;
  Data().SetInt(pd::kChosenFriend, 2);
  Data().SetInt(pd::kChosenKind, 0);
  RunAction(kBellFriendTime);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\t3.txt"}));
  EXPECT_EQ(Params().m_Money, 0);
  EXPECT_EQ(Params().m_Experience[2], 999);
  EXPECT_EQ(Params().m_ActionPoints, 0);
  EXPECT_EQ(Data().GetInt(pd::kFriendTimeCounts + 2), 1);
}

// The same friend plays t7 here and t3 for kind 0. The four earlier visits of kind 0 and this one
// of kind 1 make the 5 in the combined parameter, while the kind's own count is 1.
TEST_F(HubActions, TimeOfKindOneIsFreeAndCountedApart) {
  Params().m_ActionPoints = 20;
  Params().m_Money = 10;
  Data().SetInt(pd::kChosenFriend, 2);
  Data().SetInt(pd::kChosenKind, 1);
  Data().SetInt(pd::kFriendTimeCounts + 2, 4);
  RunAction(kBellFriendTime);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\t7.txt"}));
  EXPECT_EQ(Params().m_Money, 10);
  EXPECT_EQ(Params().m_Experience[2], 20);
  EXPECT_EQ(Data().GetInt(pd::kFriendTimeKindOneCounts + 2), 1);
  EXPECT_EQ(Params().Get(pkey::kFriendTimeBothKinds.At(2)), 5) << "both kinds' counts";
}

// Total points of 0 add nothing and 2600 add 5, while a rating of 99 stops at 100. The play data
// is kept between the cases, so the visit count reaches 3 at the end.
TEST_F(HubActions, AVisitAddsTheRankToTheRating) {
  const struct {
    int total;
    int rating;
    int expected;
  } cases[] = {{0, 10, 10}, {2600, 10, 15}, {300, 99, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    screen_.scripts.clear();
    Params().m_ActionPoints = 6;
    Params().m_TotalPoints = c.total;
    Params().m_Rating[3] = c.rating;
    Data().SetInt(pd::kVisitFriend, 3);
    RunAction(kBellHelpVisit);
    EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\v4.txt"}));
    EXPECT_EQ(Params().m_Rating[3], c.expected);
    EXPECT_EQ(Data().GetInt(pd::kRatingGain + 3), 0);
  }
  EXPECT_EQ(Data().GetInt(pd::kVisitCounts + 3), 3);
}

// The twentieth job is still paid at the old rate of 90; the count then reaches 20 and the pay
// becomes 120. The second job shows the new rate, 90 + 120 = 210, and plays no raise script.
TEST_F(HubActions, TheTwentiethJobPaysNinetyThenAnnouncesTheRaise) {
  Params().m_ActionPoints = 10;
  Params().m_Money = 0;
  Params().m_PendingPoints = 0;
  Params().m_PartTimeJobs = 19;
  RunAction(kBellPartTimeJob);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\j0.txt", "scr\\c\\j1.txt"}));
  EXPECT_EQ(Params().m_Money, 90);
  EXPECT_EQ(Params().m_PendingPoints, -6);
  EXPECT_EQ(Params().m_PartTimeJobs, 20);
  EXPECT_EQ(Params().m_ActionPoints, 0);
  EXPECT_EQ(Params().GetPartTimePay(), 120);

  screen_.scripts.clear();
  Params().m_ActionPoints = 10;
  RunAction(kBellPartTimeJob);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\j0.txt"})) << "no raise this time";
  EXPECT_EQ(Params().m_Money, 210);
  EXPECT_EQ(Params().m_PendingPoints, -14);
}

TEST_F(HubActions, AJobTakesItsPointsOnlyAfterThePayRaiseEvent) {
  Params().m_ActionPoints = 10;
  Params().m_Money = 0;
  Params().m_PartTimeJobs = 19;
  EnterHub();
  Bell().ChangeSubScene(kBellPartTimeJob, 0, 0);
  Frame();
  bool sawRaise = false;
  // Steps frame by frame because the state in question exists only during step 6, the raise event.
  // sawRaise makes the test fail if that step is never met, since the checks inside would then be
  // skipped silently.
  for (int i = 0; i < 50 && Type() != kBellHub; ++i) {
    Frame();
    if (auto* job = Current<CPartTimeJobAction>(); job != nullptr && job->GetStep() == 6) {
      EXPECT_EQ(Params().m_Money, 90) << "money changed after the first event";
      EXPECT_EQ(Params().m_ActionPoints, 10) << "points not yet";
      sawRaise = true;
    }
  }
  EXPECT_TRUE(sawRaise);
  EXPECT_EQ(Params().m_ActionPoints, 0);
}

// Meal kind 2 costs 300 and would carry 295 points past the limit, so they stop at 300. The meal's
// mark is 256, in the byte above the letter's 1, and must leave that one set.
TEST_F(HubActions, AMealBuysPointsUpTo300AndMarksTheWeek) {
  Params().m_ActionPoints = 295;
  Params().m_Money = 300;
  Data().SetInt(pd::kChosenMeal, 2);
  Data().SetInt(pd::kWeeklyFlags, 1);  // a letter was sent
  RunAction(kBellMeal);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\m3.txt"}));
  EXPECT_EQ(Params().m_Money, 0);
  EXPECT_EQ(Params().m_ActionPoints, 300);
  EXPECT_EQ(Data().GetInt(pd::kMealCounts + 2), 1);
  EXPECT_EQ(Data().GetInt(pd::kWeeklyFlags), 1 + 256) << "both weekly bytes";
  EXPECT_EQ(Params().Get(pkey::kMealsTaken), 1);
}

class CommonMeal : public HubActions {
 protected:
  CommonMeal() : HubActions("m0,1800,18,0,0,c,m0\n") {}
};

// The script is the common m0, but kind 1 still sets the terms: 500 - 120 = 380 money and 20
// points gained.
TEST_F(CommonMeal, TheCommonMealEventReplacesEveryKindButPriceAndPointsFollowTheKind) {
  Params().m_ActionPoints = 0;
  Params().m_Money = 500;
  Data().SetInt(pd::kChosenMeal, 1);
  RunAction(kBellMeal);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\m0.txt"}));
  EXPECT_EQ(Params().m_Money, 380);
  EXPECT_EQ(Params().m_ActionPoints, 20);
}

// Mood stops at 100 from 98, and the letter leaves its mark of 1 in the weekly flags.
TEST_F(HubActions, ALetterSteadiesTheMoodUpTo100) {
  Params().m_ActionPoints = 2;
  Params().m_Money = 5;
  Params().m_Mood = 98;
  RunAction(kBellLetter);
  EXPECT_EQ(Scripts(), (std::vector<std::string>{"scr\\c\\l0.txt"}));
  EXPECT_EQ(Params().m_Mood, 100);
  EXPECT_EQ(Params().m_Money, 0);
  EXPECT_EQ(Params().m_ActionPoints, 0);
  EXPECT_EQ(Params().m_LettersSent, 1);
  EXPECT_EQ(Data().GetInt(pd::kWeeklyFlags), 1);
}

// Friend 9 does not exist, so the visit goes to friend 0 and a message is logged. A total of 60
// points is enough to add 1 to the rating, which shows who was visited.
TEST_F(HubActions, ABadChoiceInASaveIsReadAsTheFirstFriend) {
  LogCapture log;
  Params().m_ActionPoints = 6;
  Data().SetInt(pd::kVisitFriend, 9);
  Params().m_TotalPoints = 60;
  RunAction(kBellHelpVisit);
  EXPECT_EQ(Params().m_Rating[0], 1);
  EXPECT_GE(log.CountFrom("CHelpVisitAction"), 1u);
}

TEST_F(HubActions, AGameSavedInsideAnActionResumesItsStep) {
  Params().m_ActionPoints = 30;
  EnterHub();
  Bell().ChangeSubScene(kBellTraining, 0, 0);
  Frame();  // step 0 ran: the event started
  auto* training = Current<CTrainingAction>();
  ASSERT_NE(training, nullptr);
  ASSERT_EQ(training->GetStep(), 1);
  const int variant = training->GetVariant();
  CPlayData saved;
  saved.CopyFrom(Data());
  Bell().SaveState(&saved);
  EXPECT_EQ(saved.GetInt(pd::kHubSubScene), kBellTraining);
  EXPECT_EQ(saved.GetInt(pd::kTrainingStep), 1);
  EXPECT_EQ(saved.GetInt(pd::kTrainingVariant), variant);

  std::unique_ptr<CGameScene> loaded = MakeBellScene();
  loaded->SetOwner(&screen_);
  // The saved variant is overwritten so that a match below proves it was read from the save, not
  // carried over from the first action.
  saved.SetInt(pd::kTrainingVariant, kAloneVariant);
  loaded->LoadState(&saved);
  auto& bell = static_cast<CBellScene&>(*loaded);
  // No frame is run after the load: the action must already be the current scene, at its saved
  // step.
  auto* resumed = dynamic_cast<CTrainingAction*>(bell.GetManager().GetCurrentScene());
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->GetStep(), 1);
  EXPECT_EQ(resumed->GetVariant(), kAloneVariant) << "a loaded action keeps its saved variant";
}

}  // namespace
