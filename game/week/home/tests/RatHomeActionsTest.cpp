/*
 * Runs home actions through the home container and checks what they cost and change. A test writes
 * its inputs into the play data, RunAction enters the action's type and updates until the home
 * screen is back, and the results are read from the same play data and the parameter block. That
 * data carries over between runs inside one test, so values are reset or read beforehand where it
 * matters. The fee rule and the ability limits are called directly, without a container.
 */
#include "game/week/home/RatHomeActions.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <bit>

#include "game/scenario/talk/TalkScene.h"
#include "game/week/home/RatHomeScreen.h"
#include "game/week/home/tests/HomeTestSupport.h"

namespace {

using hometest::HomeTest;

class RatHomeActionsTest : public HomeTest {
 protected:
  // Play data cells are integers, so a float is kept as its bit pattern; a numeric conversion here
  // would turn 12.0f's pattern into a huge number.
  float Float(int n) { return std::bit_cast<float>(Data().GetInt(n)); }
  void SetFloat(int n, float value) { Data().SetInt(n, std::bit_cast<int32_t>(value)); }
  // The action of home type t from its first step until it is back at the home screen.
  void RunAction(int type) {
    EnterType(type);
    // The limit of 40 updates makes a stuck action fail at the assertion below instead of hanging
    // the run.
    for (int i = 0; i < 40 && home_.GetCurrentType() == type; ++i) home_.Update();
    ASSERT_EQ(home_.GetCurrentType(), CRatHomeScene::kScreen) << "the action returns to the home screen";
  }
};

TEST_F(RatHomeActionsTest, HouseworkUnderAVisitorChargesTwoMoreAndKeepsTraitsInRange) {
  Data().SetInt(pd::kHouseworkChoice, 1);
  Data().SetInt(pd::kHappening, 7);
  Data().SetInt(pd::kStamina, 17);
  // Personality 1 and second trait 99 start one step from their limits, so a change of two or more
  // has to be cut to 0 and 100.
  Data().SetInt(pd::kPersonality, 1);
  Data().SetInt(pd::kSecondTrait, 99);
  Data().SetInt(pd::kGrowth, 30);
  Data().SetInt(pd::kHouseworkCounts + 1, 4);
  SetFloat(pd::kHouseworkBase, 10.0f);
  Params().Set(pkey::kHomeActionsThisMonth, 2);
  RunAction(CRatHomeScene::kHousework);

  EXPECT_EQ(Data().GetInt(pd::kStamina), 0) << "17 - 15 - 2";
  EXPECT_EQ(Data().GetInt(pd::kGrowth), 31);
  EXPECT_EQ(Data().GetInt(pd::kHouseworkCounts + 1), 5);
  EXPECT_EQ(Data().GetInt(pd::kHouseworkCounts), 0);
  EXPECT_EQ(Data().GetInt(pd::kPersonality), 0) << "not below 0";
  EXPECT_EQ(Data().GetInt(pd::kSecondTrait), 100) << "not above 100";
  EXPECT_FLOAT_EQ(Float(pd::kHouseworkBase), 12.0f);
  EXPECT_EQ(Params().Get(pkey::kHomeActionsThisMonth), 3);
  // Applying the result must also empty it; otherwise the same changes would still be pending when
  // the next action ends.
  for (int n = pd::kPendingResult; n < pd::kPendingResult + PendingResult::kFieldCount; ++n)
    EXPECT_EQ(Data().GetInt(n), 0) << "pending " << n;
}

TEST_F(RatHomeActionsTest, ThePendingResultWaitsUntilTheEventHasEnded) {
  Data().SetInt(pd::kHouseworkChoice, 0);
  Data().SetInt(pd::kStamina, 50);
  EnterType(CRatHomeScene::kHousework);
  home_.Update();  // step 0 staged the changes
  // The changes are staged in the play data itself, so they can be read here while stamina still
  // stands at 50.
  const PendingResult pending = PendingResult::Read(Data());
  EXPECT_EQ(pending.personality, -2);
  EXPECT_EQ(pending.value100_1, 2);
  EXPECT_FLOAT_EQ(pending.housework, 2.0f);
  EXPECT_EQ(Data().GetInt(pd::kStamina), 50) << "nothing applied yet";
}

TEST_F(RatHomeActionsTest, OutingsChangeWhatTheirDestinationStandsFor) {
  struct Case {
    int destination;
    int personality;
    float sport, housework, studies;
    int stamina;
  };
  // The studies column applies to reading, art and music alike. For destination 6 personality goes
  // from 50 to 53, those three from 100 to 99.75, and stamina from 100 to 80.
  const Case cases[] = {
      {13, 2, 3.0f, 0.0f, 0.0f, 25}, {6, 3, 0.0f, 0.0f, -0.25f, 20}, {11, 2, 1.0f, 2.0f, -0.25f, 25},
      {15, 2, 3.0f, 0.0f, -0.25f, 30}, {0, 1, 2.0f, 0.0f, -0.25f, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    Data().SetInt(pd::kDestination, c.destination);
    Data().SetInt(pd::kPersonality, 50);
    Data().SetInt(pd::kStamina, 100);
    Data().SetInt(pd::kHappening, 0);
    for (int n : {pd::kReadingBase, pd::kSportBase, pd::kArtBase, pd::kMusicBase, pd::kHouseworkBase})
      SetFloat(n, 100.0f);
    // The counters are not reset between cases, so the expected count is taken relative to the
    // value before the run.
    const int counter = Data().GetInt(pd::kOutingCounts + c.destination);
    RunAction(CRatHomeScene::kOuting);
    EXPECT_EQ(Data().GetInt(pd::kPersonality), 50 + c.personality);
    EXPECT_FLOAT_EQ(Float(pd::kSportBase), 100.0f + c.sport);
    EXPECT_FLOAT_EQ(Float(pd::kHouseworkBase), 100.0f + c.housework);
    for (int n : {pd::kReadingBase, pd::kArtBase, pd::kMusicBase}) EXPECT_FLOAT_EQ(Float(n), 100.0f + c.studies);
    EXPECT_EQ(Data().GetInt(pd::kStamina), 100 - c.stamina);
    EXPECT_EQ(Data().GetInt(pd::kOutingCounts + c.destination), counter + 1);
  }
}

TEST_F(RatHomeActionsTest, AChoiceOutsideItsRangeTouchesNoOtherCounter) {
  // A damaged save: housework choice 7 would count in the outing counters' neighbourhood.
  Data().SetInt(pd::kHouseworkChoice, 7);
  Data().SetInt(pd::kStamina, 50);
  // Seven cells past the first housework counter lies a cell of another counter. It starts at 0,
  // so an unchecked index would show as 1.
  Data().SetInt(pd::kHouseworkCounts + 7, 0);
  RunAction(CRatHomeScene::kHousework);
  EXPECT_EQ(Data().GetInt(pd::kHouseworkCounts + 7), 0);
  EXPECT_EQ(Data().GetInt(pd::kStamina), 35) << "its changes and costs still apply";

  // A negative destination would index before the outing counters. Unlike the housework choice
  // above, which still costs 15, it must leave stamina alone.
  Data().SetInt(pd::kDestination, -3);
  const int before = Data().GetInt(pd::kStamina);
  RunAction(CRatHomeScene::kOuting);
  EXPECT_EQ(Data().GetInt(pd::kStamina), before) << "an unknown destination costs nothing";
  EXPECT_EQ(Data().GetInt(pd::kOutingCounts - 3), 0);
}

TEST_F(RatHomeActionsTest, RoomPlayAndRelaxingApplyTheirChoiceOnly) {
  Data().SetInt(pd::kRoomPlayChoice, 2);
  Data().SetInt(pd::kStamina, 60);
  Data().SetInt(pd::kPersonality, 50);
  for (int n : {pd::kReadingBase, pd::kSportBase, pd::kArtBase, pd::kMusicBase, pd::kHouseworkBase}) SetFloat(n, 10.0f);
  RunAction(CRatHomeScene::kRoomPlay);
  EXPECT_FLOAT_EQ(Float(pd::kArtBase), 11.75f);
  EXPECT_FLOAT_EQ(Float(pd::kReadingBase), 10.0f);
  EXPECT_FLOAT_EQ(Float(pd::kSportBase), 9.5f);
  EXPECT_EQ(Data().GetInt(pd::kPersonality), 48);
  EXPECT_EQ(Data().GetInt(pd::kRoomPlayCounts + 2), 1);

  // The second action works on what the first one left: personality goes 50, 48, 47, and stamina
  // loses 25 in total.
  Data().SetInt(pd::kRelaxChoice, 1);
  Data().SetInt(pd::kMood, 50);
  RunAction(CRatHomeScene::kRelax);
  EXPECT_EQ(Data().GetInt(pd::kMood), 51);
  EXPECT_EQ(Data().GetInt(pd::kPersonality), 47);
  EXPECT_FLOAT_EQ(Float(pd::kHouseworkBase), 9.5f);
  EXPECT_EQ(Data().GetInt(pd::kRelaxCounts + 1), 1);
  EXPECT_EQ(Data().GetInt(pd::kStamina), 60 - 15 - 10);
}

TEST_F(RatHomeActionsTest, TheDoctorsFeeFollowsTheIllnessAndTheMoney) {
  struct Case {
    int kind, money, fee;
  };
  // Kind 3 costs 75 and kind 4 costs 50 when the money covers it. Below that, kind 3 takes half
  // rounded down, so 74 gives 37, and kind 4 about a third, so 40 gives 14. One coin still pays 1,
  // while no money, a debt or another kind pays 0.
  const Case cases[] = {{3, 3, 1},   {3, 1, 1},   {3, 74, 37}, {3, 75, 75}, {3, 500, 75}, {4, 40, 14},
                        {4, 49, 17}, {4, 50, 50}, {4, 1, 1},   {3, 0, 0},   {4, -5, 0},   {7, 100, 0}};
  for (const Case& c : cases) EXPECT_EQ(CNursingAction::DoctorsFee(c.kind, c.money), c.fee) << c.kind << " " << c.money;
}

TEST_F(RatHomeActionsTest, NursingPaysEndsTheIllnessAndEmptiesTheStamina) {
  Data().SetInt(pd::kHappening, 4);
  Data().SetInt(pd::kMoney, 40);
  Data().SetInt(pd::kStamina, 70);
  Data().SetInt(pd::kGrowth, 5);
  RunAction(CRatHomeScene::kNursing);
  // The fee for kind 4 with 40 in hand is 14, which leaves 26.
  EXPECT_EQ(Data().GetInt(pd::kMoney), 26);
  EXPECT_EQ(Data().GetInt(pd::kHappening), 0);
  EXPECT_EQ(Data().GetInt(pd::kStamina), 0);
  EXPECT_EQ(Data().GetInt(pd::kGrowth), 5) << "nursing adds no growth";
  EXPECT_EQ(Params().Get(pkey::kHappenedThisMonth), 1);
  EXPECT_EQ(Params().Get(pkey::kHappeningCuredThisMonth), 1);
}

TEST(HomeAbilityLimits, AnAbilityStopsWhereItsScoreWouldReachAThousand) {
  CParamBlock params;
  params.m_Flags[16] = params.m_Flags[15] = 1;  // 10
  params.m_Flags[14] = params.m_Flags[11] = 1;  // 6
  params.m_Flags[13] = params.m_Flags[10] = 1;  // 4: art bonuses of 20
  params.m_ArtBase = 975.5f;
  params.AddArtBase(5.0f);
  // 975.5 + 5 is 980.5, and with the bonuses of 20 the score would be 1000.5. The base is
  // therefore cut to 979, where the whole score is 999.
  EXPECT_FLOAT_EQ(params.m_ArtBase, 979.0f);
  params.m_ArtBase = 979.0f;
  params.AddArtBase(0.5f);
  EXPECT_FLOAT_EQ(params.m_ArtBase, 979.5f) << "a whole score of 999 keeps its fraction";
  params.m_ReadingBase = 0.5f;
  params.AddReadingBase(-3.0f);
  EXPECT_FLOAT_EQ(params.m_ReadingBase, 0.0f);
}

}  // namespace
