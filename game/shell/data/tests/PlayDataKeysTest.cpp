/*
 * Checks the named constants for play-data ints, parameter keys and once-only flags against the
 * data they are meant to reach. Each test writes by one route and reads by another: a numbered int
 * against the struct's field, a key against the numbered int, or a raised flag against both. The
 * numbered ints span the whole play data, while keys are resolved by the parameter block inside
 * it, so the tests also pin where that block begins. A fresh object for each table row keeps one
 * name's write from hiding another's mistake.
 */
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/shell/data/ParamBlock.h"
#include "game/shell/data/SaveData.h"

namespace {

using FieldOf = std::function<int32_t(const CPlayData&)>;

// Copies the float's bytes into an int of the same size, because the numbered ints expose float
// fields as raw bits. Converting the value instead would turn the tiny float whose bits are 1 into
// 0, and the rows for float bases would fail.
int32_t Bits(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Each named play-data int reaches the field its name says: written by number, read by field.
TEST(PlayDataKeys, SlotsAddressTheFieldsTheyName) {
  // The slot is the constant under test, and the function reads the struct member directly without
  // going through the numbering. A constant that has slipped by one therefore shows up as a field
  // that was not written.
  struct Case {
    const char* name;
    int slot;
    FieldOf field;
  };
  // Members that are not plain ints are brought to int32_t in their row: bools are widened and
  // floats go through Bits. Rows for arrays name the first element or one fixed element, such as
  // flowE[10] for the work step, so a change in an array's layout has to be followed here.
  const Case cases[] = {
      {"inner scene", pd::kInnerScene, [](const CPlayData& d) { return d.innerScene; }},
      {"flow state", pd::kFlowState, [](const CPlayData& d) { return d.flowState; }},
      {"event id", pd::kEventId, [](const CPlayData& d) { return d.eventId; }},
      {"choice open", pd::kChoiceOpen, [](const CPlayData& d) { return int32_t{d.choiceOpen}; }},
      {"choice count", pd::kChoiceCount, [](const CPlayData& d) { return d.choiceCount; }},
      {"choice result", pd::kChoiceResult, [](const CPlayData& d) { return d.choiceResult; }},
      {"event running", pd::kEventRunning, [](const CPlayData& d) { return int32_t{d.eventRunning}; }},
      {"event phase", pd::kEventPhase, [](const CPlayData& d) { return d.choiceState; }},
      {"event category", pd::kEventCategory, [](const CPlayData& d) { return d.eventCategory; }},
      {"event number", pd::kEventNumber, [](const CPlayData& d) { return d.eventNumber; }},
      {"report phase", pd::kReportPhase, [](const CPlayData& d) { return d.flowA[0]; }},
      {"happening follow-up", pd::kHappeningFollowUp, [](const CPlayData& d) { return int32_t{d.flowB}; }},
      {"happening event pending", pd::kHappeningEventPending, [](const CPlayData& d) { return int32_t{d.flowD}; }},
      {"weekly event step", pd::kWeeklyEventStep, [](const CPlayData& d) { return d.flowE[0]; }},
      {"month-end 50 number", pd::kMonthEnd50Number, [](const CPlayData& d) { return d.flowE[6]; }},
      {"work step", pd::kWorkStep, [](const CPlayData& d) { return d.flowE[10]; }},
      {"training variant", pd::kTrainingVariant, [](const CPlayData& d) { return d.flowE[18]; }},
      {"send letter step", pd::kSendLetterStep, [](const CPlayData& d) { return d.flowE[22]; }},
      {"shop visited", pd::kShopVisited, [](const CPlayData& d) { return int32_t{d.flowF}; }},
      {"housework step", pd::kHouseworkStep, [](const CPlayData& d) { return d.flowG[1]; }},
      {"relax choice", pd::kRelaxChoice, [](const CPlayData& d) { return d.flowG[8]; }},
      {"nursing step", pd::kNursingStep, [](const CPlayData& d) { return d.flowG[9]; }},
      {"second letter", pd::kSecondLetter, [](const CPlayData& d) { return d.params.m_Ints[0]; }},
      {"fullness", pd::kFullness, [](const CPlayData& d) { return d.params.m_Ints[7]; }},
      {"hint panel", pd::kHintPanel, [](const CPlayData& d) { return d.params.m_Ints[11]; }},
      {"year", pd::kYear, [](const CPlayData& d) { return d.params.m_Year; }},
      {"month", pd::kMonth, [](const CPlayData& d) { return d.params.m_Month; }},
      {"week", pd::kWeek, [](const CPlayData& d) { return d.params.m_Week; }},
      {"rank counter 4", pd::kRankCounter4, [](const CPlayData& d) { return d.params.m_Params[257]; }},
      {"rank counter 2", pd::kRankCounter2, [](const CPlayData& d) { return d.params.m_Params[273]; }},
      {"personality", pd::kPersonality, [](const CPlayData& d) { return d.params.m_Personality; }},
      {"mood", pd::kMood, [](const CPlayData& d) { return d.params.m_Mood; }},
      {"reading base", pd::kReadingBase, [](const CPlayData& d) { return Bits(d.params.m_ReadingBase); }},
      {"housework base", pd::kHouseworkBase, [](const CPlayData& d) { return Bits(d.params.m_HouseworkBase); }},
      {"stamina", pd::kStamina, [](const CPlayData& d) { return d.params.m_Stamina; }},
      {"self-sufficiency", pd::kSelfSufficiency, [](const CPlayData& d) { return d.params.m_SelfSufficiency; }},
      {"outings", pd::kOutingCounts, [](const CPlayData& d) { return d.params.m_TallyB[0]; }},
      {"companion outings", pd::kCompanionOutings, [](const CPlayData& d) { return d.params.m_TallyB[10]; }},
      {"relax counts", pd::kRelaxCounts, [](const CPlayData& d) { return d.params.m_TallyD[0]; }},
      {"flags", pd::kFlags, [](const CPlayData& d) { return d.params.m_Flags[0]; }},
      {"pending result", pd::kPendingResult, [](const CPlayData& d) { return d.params.m_TraitChange[0]; }},
      {"pending mood", pd::kPendingMood, [](const CPlayData& d) { return d.params.m_TraitChange[2]; }},
      {"work counts", pd::kWorkCounts, [](const CPlayData& d) { return d.params.m_CountsA[0]; }},
      {"visit counts", pd::kVisitCounts, [](const CPlayData& d) { return d.params.m_CountsC[0]; }},
      {"part-time jobs", pd::kPartTimeJobs, [](const CPlayData& d) { return d.params.m_PartTimeJobs; }},
      {"letters sent", pd::kLettersSent, [](const CPlayData& d) { return d.params.m_LettersSent; }},
      {"money", pd::kMoney, [](const CPlayData& d) { return d.params.m_Money; }},
      {"food sent", pd::kFoodSent, [](const CPlayData& d) { return d.params.m_FoodSent; }},
      {"action points", pd::kActionPoints, [](const CPlayData& d) { return d.params.m_ActionPoints; }},
      {"pending points", pd::kPendingPoints, [](const CPlayData& d) { return d.params.m_PendingPoints; }},
      {"rank points", pd::kRankPoints, [](const CPlayData& d) { return d.params.m_TotalPoints; }},
      {"report count", pd::kReportCount, [](const CPlayData& d) { return d.params.m_ReportCount; }},
      {"job value", pd::kJobValue, [](const CPlayData& d) { return d.params.m_JobValue; }},
      {"work gain", pd::kWorkGain, [](const CPlayData& d) { return d.params.m_WorkGain; }},
      {"rating gain", pd::kRatingGain, [](const CPlayData& d) { return d.params.m_RatingGain[0]; }},
      {"meal restore", pd::kMealRestore, [](const CPlayData& d) { return d.params.m_MealRestore; }},
      {"friend value", pd::kFriendValue, [](const CPlayData& d) { return d.params.m_FriendValue[0]; }},
      {"friend experience", pd::kFriendExperience, [](const CPlayData& d) { return d.params.m_Experience[0]; }},
      {"friend rating", pd::kFriendRating, [](const CPlayData& d) { return d.params.m_Rating[0]; }},
      {"happening", pd::kHappening, [](const CPlayData& d) { return d.params.m_HappeningKind; }},
      {"stolen money", pd::kHappeningStolenMoney, [](const CPlayData& d) { return d.params.m_HappeningValues[0]; }},
      {"stolen stamina", pd::kHappeningStolenStamina,
       [](const CPlayData& d) { return d.params.m_HappeningValues[1]; }},
      {"last happening", pd::kLastHappening, [](const CPlayData& d) { return d.params.m_HappeningValues[2]; }},
      {"months without", pd::kMonthsWithoutHappening,
       [](const CPlayData& d) { return d.params.m_MonthsWithoutHappening; }},
  };
  for (const Case& c : cases) {
    CPlayData data;
    // The value is 1 because bool fields can hold it as well as ints; a larger number would not
    // come back unchanged from a bool.
    data.SetInt(c.slot, 1);
    EXPECT_EQ(c.field(data), 1) << c.name;
    // Slots from this number on belong to the parameter block, which has a numbering of its own.
    // ParamInt translates the play-data number into the block's, and both must reach the same
    // value. Slots below it have no counterpart in the block and skip the check.
    if (c.slot >= pd::kParamBlockFirst) {
      EXPECT_EQ(data.params.GetInt(pd::ParamInt(c.slot)), 1) << c.name;
    }
  }
  // The boundary is defined in two places, and all the translated numbers above would be off if
  // only one of them moved.
  EXPECT_EQ(pd::kParamBlockFirst, CPlayData::kParamBlockFirstInt);
}

// A key that names a field reads (and, where it writes, writes) the same value as the field's
// play-data int.
TEST(PlayDataKeys, FieldKeysMatchTheirInts) {
  // writes tells whether setting the key reaches the field. It is false only for fullness, whose
  // key reads the field but leaves it alone when set.
  struct Case {
    const char* name;
    ParamKey key;
    int slot;
    bool writes;
  };
  const Case cases[] = {
      {"money", pkey::kMoney, pd::kMoney, true},          {"rank points", pkey::kRankPoints, pd::kRankPoints, true},
      {"happening", pkey::kHappening, pd::kHappening, true}, {"year", pkey::kYear, pd::kYear, true},
      {"month", pkey::kMonth, pd::kMonth, true},          {"week", pkey::kWeek, pd::kWeek, true},
      {"fullness", pkey::kFullness, pd::kFullness, false}, {"stamina", pkey::kStamina, pd::kStamina, true},
      {"mood", pkey::kMood, pd::kMood, true},
      {"self-sufficiency", pkey::kSelfSufficiency, pd::kSelfSufficiency, true},
  };
  for (const Case& c : cases) {
    CPlayData data;
    // The two directions use different values: 7 goes in by number and comes out by key, then 9
    // goes in by key and comes out by number. A read-only key still shows 7 after the second step,
    // so a write that is ignored cannot be mistaken for one that worked.
    data.SetInt(c.slot, 7);
    EXPECT_EQ(data.params.Get(c.key), 7) << c.name;
    data.params.Set(c.key, 9);
    EXPECT_EQ(data.GetInt(c.slot), c.writes ? 9 : 7) << c.name;
  }
}

// The story keys the game keeps counts and marks in store what they are given; the computed
// ones read what they are made of.
TEST(PlayDataKeys, StoryKeysStoreAndDerivedKeysCompute) {
  // At(n) gives the key n places further along in the same category, so one named key can stand
  // for a run of them. The entries with At check that later places in a run store their values
  // too, as with the fifteenth place after kYearStoryCounters.
  const ParamKey stored[] = {pkey::kStoryOpened,         pkey::kStoryFlag15.At(17),    pkey::kPoorFoodMonths,
                             pkey::kHappenedThisMonth,   pkey::kHappeningCuredThisMonth, pkey::kHomeActionsThisMonth,
                             pkey::kYearEndStoryCount,   pkey::kEndingGoesOn,          pkey::kCompanionJoins,
                             pkey::kCompanionJoins.At(2), pkey::kYearStoryCounters.At(15), pkey::kYearStoryCounters2,
                             pkey::kYearStoryCounters2.At(3), pkey::kTrainingJobValue,  pkey::kShopTutorialSeen,
                             pkey::kStoryFlag10,          pkey::kStoryAnswer,           pkey::kSecondFollowUpOpen,
                             pkey::kFollowUpAfterWeek,    pkey::kSecondFollowUpAfterWeek, pkey::kFriendFlag[0],
                             pkey::kFriendFlag[3],        pkey::kFifthFriendFlag,       pkey::kHouseFlag37,
                             pkey::kHouseFlag40,          pkey::kHouseFlag41,           pkey::kHouseFlag50,
                             pkey::kHouseFlag57};
  for (const ParamKey& key : stored) {
    CParamBlock block;
    // 5 tells a plain store from a flag: a key that kept or reported only whether it was set would
    // give 1 here. The block is new for each key, so two names that share a slot would not be
    // noticed by this loop.
    block.Set(key, 5);
    EXPECT_EQ(block.Get(key), 5) << key.category << "," << key.index;
  }

  CPlayData data;
  data.params.Set(pkey::kYear, 2);
  data.params.Set(pkey::kMonth, 5);
  data.params.Set(pkey::kWeek, 3);
  // The index keys must agree with the block's own methods. The expected numbers are not written
  // out here, so this holds the two routes together rather than pinning the formula.
  EXPECT_EQ(data.params.Get(pkey::kMonthIndex), data.params.GetMonthIndex());
  EXPECT_EQ(data.params.Get(pkey::kWeekIndex), data.params.GetWeekIndex());
  // 20 is the lowest mood that counts as good, and 19 just below it checks the edge from the other
  // side.
  data.SetInt(pd::kMood, 20);
  EXPECT_EQ(data.params.Get(pkey::kGoodMood), 1);
  data.SetInt(pd::kMood, 19);
  EXPECT_EQ(data.params.Get(pkey::kGoodMood), 0);
  // The computed keys read what they are made of.
  data.SetInt(pd::kMealCounts + 1, 2);
  data.SetInt(pd::kMealCounts + 2, 3);
  EXPECT_EQ(data.params.Get(pkey::kMealsTaken), 5);
  // The offset 3 picks the same friend in both runs of counts, and the key adds the two, 4 + 6 =
  // 10. An offset that differed between the runs would mix two friends.
  data.SetInt(pd::kFriendTimeCounts + 3, 4);
  data.SetInt(pd::kFriendTimeKindOneCounts + 3, 6);
  EXPECT_EQ(data.params.Get(pkey::kFriendTimeBothKinds.At(3)), 10);
  EXPECT_EQ(data.params.Get(pkey::kHardHappening), 0);
  // The key read 0 just before, with no happening set, so the 1 that follows comes from this kind
  // alone.
  data.SetInt(pd::kHappening, 4);
  EXPECT_EQ(data.params.Get(pkey::kHardHappening), 1);
  data.params.m_TotalPoints = 0;
  EXPECT_EQ(data.params.Get(pkey::kPayRate), 2);
  // The rank counters' keys read only whether the stored count passed 3 (and 1); (118, 3) reads it.
  data.SetInt(pd::kRankCounter4, 4);
  data.SetInt(pd::kRankCounter3, 2);
  data.SetInt(pd::kRankCounter2, 6);
  EXPECT_EQ(data.params.Get(pkey::kRankCounter4), 1);
  EXPECT_EQ(data.params.Get(pkey::kRankCounter3), 1);
  EXPECT_EQ(data.params.Get(pkey::kRankCounter2), 6);
}

// The once-only flags raise the play-data ints their names say, and read back through their keys.
TEST(PlayDataKeys, OnceOnlyFlagsRaiseTheirInts) {
  // flag is the number handed to RaiseFlagParam and slot the play-data int it should end up in.
  // The first two slots are counted from the start of the flag run, while the third has a name of
  // its own, since a flag number need not lead into that run.
  const struct {
    const char* name;
    int flag;
    int slot;
  } cases[] = {
      {"cold resolved", onceflag::kColdResolved, pd::kFlags + 32},
      {"epidemic resolved", onceflag::kEpidemicResolved, pd::kFlags + 33},
      {"poverty helped", onceflag::kPovertyHelped, pd::kPovertyHelped},
  };
  for (const auto& c : cases) {
    CPlayData data;
    data.params.RaiseFlagParam(c.flag, 1);
    EXPECT_EQ(data.GetInt(c.slot), 1) << c.name;
    // Reading through the key with the same flag number shows that raising and reading agree on
    // where the flag is kept, including the one stored outside the run.
    EXPECT_EQ(data.params.Get(pkey::kFlag.At(c.flag)), 1) << c.name;
  }
}

}  // namespace
