// The (category, index) keys of the parameter block as one table. Each row maps a run of
// indexes of one category to what Get reads and what Set writes: a run of slots of the
// parameter array, a field (or a run of an array's entries) with the limits Set applies, or a
// rule computed on the spot; a row without a writer is read-only. Categories 0..16 and 111..143
// name the parameter array (computed keys among the latter), 100..110 the named fields and the
// derived values. Get and Set find a key's row through an index built from the table once: a
// direct dispatch without allocation, as Get runs for every condition of every candidate event.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "game/shell/data/ParamArithmetic.h"
#include "game/shell/data/ParamBlock.h"

using P = CParamBlock;
using paramblock::Wrap;

namespace {

// What a row reads and writes; i is the key's index less the row's first index.
using KeyRead = int32_t (*)(const P& block, int i);
using KeyWrite = void (*)(P& block, int i, int32_t value);

struct KeyRow {
  int16_t category;
  int16_t firstIndex, lastIndex;
  KeyRead get;
  KeyWrite set;  // null: read-only
};

constexpr KeyWrite kReadOnly = nullptr;
constexpr int32_t kNoBound = INT32_MIN;  // as a lower bound
constexpr int32_t kNoTop = INT32_MAX;    // as an upper bound

int32_t Clamp(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }
int32_t Yes(bool condition) { return condition ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// Plain readers and writers

// Slots kSlot.. of the parameter array.
template <int kSlot>
int32_t Slots(const P& b, int i) {
  return b.m_Params[kSlot + i];
}
template <int kSlot>
void SetSlots(P& b, int i, int32_t v) {
  b.m_Params[kSlot + i] = v;
}

// A field.
template <auto kField>
int32_t Field(const P& b, int) {
  return b.*kField;
}
template <auto kField, int32_t kLow = kNoBound, int32_t kHigh = kNoTop>
void SetField(P& b, int, int32_t v) {
  b.*kField = Clamp(v, kLow, kHigh);
}

// Entries kFirst.. of an array field.
template <auto kArray, int kFirst = 0>
int32_t Entries(const P& b, int i) {
  return (b.*kArray)[kFirst + i];
}
template <auto kArray, int kFirst = 0, int32_t kLow = kNoBound, int32_t kHigh = kNoTop>
void SetEntries(P& b, int i, int32_t v) {
  (b.*kArray)[kFirst + i] = Clamp(v, kLow, kHigh);
}

// Entry kFirst + i plus entry kSecond + i of an array field.
template <auto kArray, int kFirst, int kSecond>
int32_t EntryPairs(const P& b, int i) {
  return Wrap(int64_t{(b.*kArray)[kFirst + i]} + (b.*kArray)[kSecond + i]);
}

// A derived value of the block.
template <auto kGetter>
int32_t Derived(const P& b, int) {
  return (b.*kGetter)();
}

// ---------------------------------------------------------------------------------------------
// Rules

bool IsIn(int32_t value, std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), value) != set.end(); }

int32_t HomeActionsTotal(const P& b, int) {
  return Wrap(int64_t{b.m_TallyA[1]} + b.m_TallyA[2] + b.m_TallyB[4] + b.m_TallyB[5] + b.m_TallyC[4] + b.m_TallyC[5] +
              b.m_TallyD[1]);
}
int32_t FirstHomeActionsTotal(const P& b, int) {
  return Wrap(int64_t{b.m_TallyA[0]} + b.m_TallyA[1] + b.m_TallyA[2]);
}
int32_t MealsTotal(const P& b, int) {
  return Wrap(int64_t{b.m_MealCounts[0]} + b.m_MealCounts[1] + b.m_MealCounts[2]);
}

// Flags 17 and 19 also count as on when the story parameter of the same number in category 15 is.
template <int kFlag>
int32_t FlagOrStoryFlag(const P& b, int) {
  return Yes(b.m_Flags[kFlag] > 0 || b.Get(pkey::kStoryFlag15.At(kFlag)) > 0);
}

int32_t PayRate(const P& b, int) { return RankBonus(b.m_TotalPoints); }
int32_t JobValueInLevel(const P& b, int) { return b.m_JobValue % 100; }
int32_t WorkAgainstLastPercent(const P& b, int) {
  if (b.m_LastWorkAmount == 0) return 100;
  return Wrap(int64_t{b.m_WorkAmount} * 100 / b.m_LastWorkAmount);
}
int32_t RankWithPendingPoints(const P& b, int) {
  return RankOfTotal(static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.m_TotalPoints} + b.m_PendingPoints, INT32_MIN,
                                                              INT32_MAX)));
}

// Per friend i.
int32_t ExperienceLevel(const P& b, int i) { return b.GetExperienceLevel(i); }
int32_t FriendGrade(const P& b, int i) { return b.GetGradeOfKind(i); }
template <int32_t... kGrades>
int32_t FriendGradeIs(const P& b, int i) {
  return Yes(IsIn(b.GetGradeOfKind(i), {kGrades...}));
}
int32_t FriendGradeAtLeast3(const P& b, int i) { return Yes(b.GetGradeOfKind(i) >= 3); }
int32_t SecondFriendGradeIs467(const P& b, int) { return Yes(IsIn(b.GetGradeOfKind(1), {4, 6, 7})); }

int32_t MoodAtLeast20(const P& b, int) { return Yes(b.m_Mood >= 20); }
int32_t ActivePersonality(const P& b, int) { return Yes(b.m_Personality >= 50); }
int32_t QuietPersonality(const P& b, int) { return Yes(b.m_Personality <= 49); }
int32_t LowSecondTrait(const P& b, int) { return Yes(b.m_SecondTrait <= 49); }
int32_t HighSecondTrait(const P& b, int) { return Yes(b.m_SecondTrait >= 50); }

template <int32_t... kKinds>
int32_t HappeningIs(const P& b, int) {
  return Yes(IsIn(b.m_HappeningKind, {kKinds...}));
}
template <int32_t... kMonths>
int32_t MonthIs(const P& b, int) {
  return Yes(IsIn(b.m_Month, {kMonths...}));
}

template <int kSlot, int32_t kAbove>
int32_t SlotAbove(const P& b, int) {
  return Yes(b.m_Params[kSlot] > kAbove);
}

// Index i of 0..2: grown past 30, 60, 80, or some friend at experience level i + 1.
int32_t GrownOrFriendLevel(const P& b, int i) {
  static const int32_t kGrowth[3] = {30, 60, 80};
  bool any = b.m_Growth >= kGrowth[i];
  for (int k = 0; k < P::kFriendCount; ++k) any = any || b.GetExperienceLevel(k) >= i + 1;
  return Yes(any);
}

// Ability i has an integer score no higher than every other's (ties count as lowest).
int32_t LowestAbility(const P& b, int i) {
  const int scores[5] = {b.GetReadingScoreInt(), b.GetSportScoreInt(), b.GetArtScoreInt(), b.GetMusicScoreInt(),
                         b.GetHouseworkScoreInt()};
  return Yes(std::all_of(std::begin(scores), std::end(scores), [&](int score) { return scores[i] <= score; }));
}

int32_t SupplyCheckDue(const P& b, int) {
  return Yes(b.Get(pkey::kCompanionJoins.At(1)) == 1 &&
             (b.Get(pkey::kCompanionMet[0]) == 0 || b.Get(pkey::kCompanionMet[2]) == 0));
}
int32_t NearNextRank(const P& b, int) { return Yes(b.GetRankProgress() >= 90); }

// Index i of 0..4: any of the five friend flags other than the one in position i.
int32_t OtherFriendFlagSet(const P& b, int i) {
  static constexpr ParamKey kFlagKeys[5] = {pkey::kFifthFriendFlag, pkey::kFriendFlag[0], pkey::kFriendFlag[1],
                                            pkey::kFriendFlag[2], pkey::kFriendFlag[3]};
  bool any = false;
  for (int k = 0; k < 5; ++k)
    if (k != i) any = any || b.Get(kFlagKeys[k]) != 0;
  return Yes(any);
}

int32_t FollowUpWeekPassed(const P& b, int) {
  const int32_t weekIndex = b.Get(pkey::kWeekIndex);
  return Yes((b.Get(pkey::kLaterHomeActions) != 0 && weekIndex > b.Get(pkey::kFollowUpAfterWeek)) ||
             (b.Get(pkey::kSecondFollowUpOpen) != 0 && weekIndex > b.Get(pkey::kSecondFollowUpAfterWeek)));
}
int32_t LowMoodOrHardMonth(const P& b, int) {
  return Yes(b.Get(pkey::kGoodMood) == 0 || b.Get(pkey::kHardHappening) != 0);
}

// The season windows: "from month m week 2" is weeks 2 on of month m, "through month m week 2"
// its weeks 1 and 2.
int32_t SeasonWindow(const P& b, int i) {
  const int32_t month = b.m_Month, week = b.m_Week;
  switch (i) {
    case 0: return Yes((month == 8 && week >= 2) || (month == 9 && week <= 2));
    case 1: return Yes((month == 7 && week >= 2) || (month == 8 && week <= 2));
    case 2: return Yes(month == 5 || (month == 6 && week == 1));
    default: return Yes((month == 11 && week >= 2) || (month == 12 && week <= 2));
  }
}

int32_t StoryFlagOrAnswer(const P& b, int) {
  return Yes(b.Get(pkey::kStoryFlag10) != 0 || b.Get(pkey::kStoryAnswer) != 0);
}
int32_t NoReportSinceRankChange(const P& b, int) {
  return Yes(b.m_ReportCount == 0 && !(b.m_Year == 1 && b.m_Month == 4 && b.m_Week == 1));
}

}  // namespace

// The rules that reach the block's private bonuses.
struct ParamKeyRules {
  static int32_t AbilityScore(const P& b, int i) {
    switch (i) {
      case 0: return b.GetReadingScoreInt();
      case 1: return b.GetSportScoreInt();
      case 2: return b.GetArtScoreInt();
      case 3: return b.GetMusicScoreInt();
      default: return b.GetHouseworkScoreInt();
    }
  }
  // A score is set through its base, so that the integer score reads the value back.
  static void SetAbilityScore(P& b, int i, int32_t v) {
    switch (i) {
      case 0: b.m_ReadingBase = static_cast<float>(int64_t{v} - b._ReadingBonus()); break;
      case 1: b.SetSportScore(v); break;
      case 2: b.SetArtScore(v); break;
      case 3: b.m_MusicBase = static_cast<float>(int64_t{v} - b._MusicBonus()); break;
      default: b.m_HouseworkBase = static_cast<float>(int64_t{v} - b._HouseworkBonus()); break;
    }
  }
};

namespace {

using R = ParamKeyRules;

const KeyRow kKeys[] = {
    // The parameter array.
    {0, 0, 0, Slots<0>, SetSlots<0>},
    {1, 0, 9, Slots<1>, SetSlots<1>},
    {2, 0, 16, Slots<11>, SetSlots<11>},
    {3, 0, 10, Slots<28>, SetSlots<28>},
    {4, 0, 10, Slots<39>, SetSlots<39>},
    {5, 0, 11, Slots<50>, SetSlots<50>},
    {6, 0, 1, Slots<62>, SetSlots<62>},
    {7, 0, 3, Slots<64>, SetSlots<64>},
    {8, 0, 3, Slots<68>, SetSlots<68>},
    {9, 0, 3, Slots<72>, SetSlots<72>},
    {10, 0, 6, Slots<76>, SetSlots<76>},
    {11, 0, 12, Slots<83>, SetSlots<83>},
    {11, 13, 13, Slots<1000>, SetSlots<1000>},
    {12, 0, 13, Slots<96>, SetSlots<96>},
    {12, 14, 17, Slots<1001>, SetSlots<1001>},
    {13, 0, 7, Slots<110>, SetSlots<110>},
    {13, 8, 14, Slots<119>, SetSlots<119>},  // slot 118 is skipped
    {14, 0, 75, Slots<126>, SetSlots<126>},
    {15, 0, 33, Slots<202>, SetSlots<202>},
    {16, 0, 19, Slots<236>, SetSlots<236>},

    // Traits, abilities, stamina, growth.
    {100, 0, 0, Field<&P::m_Personality>, SetField<&P::m_Personality>},
    {100, 1, 1, Field<&P::m_SecondTrait>, SetField<&P::m_SecondTrait>},
    {100, 2, 2, Field<&P::m_Mood>, SetField<&P::m_Mood>},
    {100, 3, 7, R::AbilityScore, R::SetAbilityScore},
    {100, 8, 8, Entries<&P::m_Ints, 7>, kReadOnly},
    {100, 9, 9, Field<&P::m_Stamina>, SetField<&P::m_Stamina, 0, 100>},
    {100, 10, 10, Field<&P::m_Growth>, SetField<&P::m_Growth>},
    {100, 11, 11, Derived<&P::CalcPercentScore>, SetField<&P::m_PercentBase>},
    {100, 12, 12, Derived<&P::GetClamped200>, SetField<&P::m_SelfSufficiency, kNoBound, 200>},

    // The home screen's actions by event category (A 26, B 28, C 41, D 46).
    {101, 0, 0, HomeActionsTotal, kReadOnly},
    {101, 1, 1, FirstHomeActionsTotal, kReadOnly},
    {101, 2, 4, Entries<&P::m_TallyA>, kReadOnly},
    {101, 5, 5, Derived<&P::SumTallyB>, kReadOnly},
    {101, 6, 6, Entries<&P::m_TallyB>, kReadOnly},
    {101, 7, 7, EntryPairs<&P::m_TallyB, 14, 15>, kReadOnly},
    {101, 8, 8, EntryPairs<&P::m_TallyB, 16, 17>, kReadOnly},
    {101, 9, 19, Entries<&P::m_TallyB, 3>, kReadOnly},
    {101, 20, 20, Derived<&P::SumTallyC>, kReadOnly},
    {101, 21, 26, Entries<&P::m_TallyC>, kReadOnly},
    {101, 27, 27, EntryPairs<&P::m_TallyD, 0, 1>, kReadOnly},
    {101, 28, 29, Entries<&P::m_TallyD>, kReadOnly},

    // On/off flags; flag 31 is stored in flag 30, flag 34 in general value 10.
    {102, 0, 16, Entries<&P::m_Flags>, SetEntries<&P::m_Flags, 0, 0, 1>},
    {102, 17, 17, FlagOrStoryFlag<17>, SetEntries<&P::m_Flags, 17, 0, 1>},
    {102, 18, 18, Entries<&P::m_Flags, 18>, SetEntries<&P::m_Flags, 18, 0, 1>},
    {102, 19, 19, FlagOrStoryFlag<19>, SetEntries<&P::m_Flags, 19, 0, 1>},
    {102, 20, 30, Entries<&P::m_Flags, 20>, SetEntries<&P::m_Flags, 20, 0, 1>},
    {102, 31, 31, Entries<&P::m_Flags, 30>, SetEntries<&P::m_Flags, 30, 0, 1>},
    {102, 32, 33, Entries<&P::m_Flags, 32>, SetEntries<&P::m_Flags, 32, 0, 1>},
    {102, 34, 34, Entries<&P::m_Ints, 10>, SetEntries<&P::m_Ints, 10, 0, 1>},

    // The work hub's action counts.
    {103, 0, 0, Derived<&P::SumCountsA>, kReadOnly},
    {103, 1, 1, Derived<&P::SumCountsB>, kReadOnly},
    {103, 2, 2, Derived<&P::SumCountsC>, kReadOnly},
    {103, 3, 3, Derived<&P::SumCountsD>, kReadOnly},
    {103, 4, 4, Field<&P::m_PartTimeJobs>, kReadOnly},
    {103, 5, 5, MealsTotal, kReadOnly},
    {103, 6, 6, Field<&P::m_LettersSent>, kReadOnly},
    {103, 7, 11, Entries<&P::m_CountsA>, kReadOnly},
    {103, 12, 15, EntryPairs<&P::m_CountsB, 0, 5>, kReadOnly},
    {103, 17, 21, Entries<&P::m_CountsC>, kReadOnly},
    {103, 22, 26, Entries<&P::m_CountsD>, kReadOnly},

    // Money, work and rank.
    {104, 0, 0, Field<&P::m_Money>, SetField<&P::m_Money, 0, 9999999>},
    {104, 1, 1, Field<&P::m_ActionPoints>, SetField<&P::m_ActionPoints, 0, 300>},
    {104, 2, 2, Field<&P::m_WorkAmount>, SetField<&P::m_WorkAmount, 0, 9999>},
    {104, 3, 3, Field<&P::m_PendingPoints>, SetField<&P::m_PendingPoints, -9999, 9999>},
    {104, 4, 4, Field<&P::m_TotalPoints>, SetField<&P::m_TotalPoints>},
    {104, 5, 5, PayRate, kReadOnly},
    {104, 6, 6, Derived<&P::GetRank>, kReadOnly},
    {104, 7, 7, Derived<&P::GetLevel400>, kReadOnly},
    {104, 8, 8, JobValueInLevel, SetField<&P::m_JobValue, kNoBound, 400>},
    {104, 9, 9, Field<&P::m_ReportCount>, kReadOnly},
    {104, 10, 10, Field<&P::m_LastWorkAmount>, kReadOnly},
    {104, 11, 11, Field<&P::m_LastPoints>, kReadOnly},
    {104, 12, 12, WorkAgainstLastPercent, kReadOnly},
    {104, 13, 13, RankWithPendingPoints, kReadOnly},
    {105, 0, 0, Derived<&P::GetPartTimePay>, kReadOnly},
    {105, 1, 1, Derived<&P::GetPartTimePenalty>, kReadOnly},

    // The friends 0..3.
    {106, 0, 3, Entries<&P::m_FriendValue>, SetEntries<&P::m_FriendValue, 0, 0>},
    {106, 4, 7, Entries<&P::m_Experience>, kReadOnly},
    {106, 8, 11, ExperienceLevel, kReadOnly},
    {106, 12, 15, Entries<&P::m_Rating>, SetEntries<&P::m_Rating, 0, 0, 100>},
    {106, 16, 19, FriendGrade, kReadOnly},
    {106, 20, 23, FriendGradeIs<4, 7>, kReadOnly},
    {106, 24, 27, FriendGradeIs<3, 4, 6, 7>, kReadOnly},
    {106, 28, 31, FriendGradeIs<6, 7>, kReadOnly},
    {106, 32, 35, Entries<&P::m_Experience>, SetEntries<&P::m_Experience>},

    // The month's happening, food and calendar.
    {107, 0, 0, Field<&P::m_HappeningKind>, SetField<&P::m_HappeningKind>},
    {108, 0, 0, Derived<&P::GetModeFactor>, kReadOnly},
    {108, 1, 1, Derived<&P::GetFoodNeed>, kReadOnly},
    {108, 2, 2, Field<&P::m_FoodSent>, kReadOnly},
    {108, 3, 3, Entries<&P::m_Ints, 7>, kReadOnly},
    {109, 0, 0, Field<&P::m_Year>, SetField<&P::m_Year>},
    {109, 1, 1, Field<&P::m_Month>, SetField<&P::m_Month>},
    {109, 2, 2, Field<&P::m_Week>, SetField<&P::m_Week>},
    {109, 3, 3, Derived<&P::GetMonthIndex>, kReadOnly},
    {109, 4, 4, Derived<&P::GetWeekIndex>, kReadOnly},
    {110, 0, 0, MoodAtLeast20, kReadOnly},
    {110, 1, 1, HappeningIs<2, 3, 4, 6, 7, 8>, kReadOnly},
    {110, 2, 2, ActivePersonality, kReadOnly},
    {110, 3, 3, QuietPersonality, kReadOnly},
    {110, 4, 4, LowSecondTrait, kReadOnly},
    {110, 5, 5, HighSecondTrait, kReadOnly},

    // The parameter array again, with computed keys among its slots. A computed key that Set
    // writes stores into a slot its Get does not read.
    {111, 0, 0, Slots<256>, SetSlots<256>},
    {112, 0, 0, SlotAbove<257, 3>, SetSlots<257>},
    {112, 1, 1, SlotAbove<258, 1>, SetSlots<258>},
    {113, 0, 2, Slots<259>, SetSlots<259>},
    {114, 0, 3, Slots<262>, SetSlots<262>},
    {115, 0, 1, Slots<266>, SetSlots<266>},
    {116, 0, 0, Slots<268>, SetSlots<268>},
    {117, 0, 0, Slots<269>, SetSlots<269>},
    {118, 0, 2, GrownOrFriendLevel, SetSlots<270>},
    {118, 3, 4, Slots<273>, SetSlots<273>},
    {119, 0, 0, Slots<275>, SetSlots<275>},
    {120, 0, 2, Slots<276>, SetSlots<276>},
    {121, 0, 5, Slots<279>, SetSlots<279>},
    {122, 0, 3, Slots<285>, SetSlots<285>},
    {123, 0, 2, Slots<289>, SetSlots<289>},
    {124, 0, 3, Slots<292>, SetSlots<292>},
    {125, 0, 6, Slots<296>, SetSlots<296>},
    {125, 7, 7, MonthIs<9, 10, 11, 12, 1, 2>, SetSlots<303>},
    {125, 8, 8, Slots<304>, SetSlots<304>},
    {126, 0, 4, Slots<305>, SetSlots<305>},
    {126, 5, 9, LowestAbility, kReadOnly},
    {126, 10, 11, HappeningIs<6, 7>, kReadOnly},
    {126, 12, 15, Slots<310>, SetSlots<310>},
    {126, 16, 16, MonthIs<4, 9>, kReadOnly},
    {126, 17, 17, Slots<314>, SetSlots<314>},
    {126, 18, 18, SupplyCheckDue, kReadOnly},
    {126, 19, 22, Slots<315>, SetSlots<315>},
    {126, 23, 23, MonthIs<5, 10>, kReadOnly},
    {127, 0, 2, Slots<320>, SetSlots<320>},
    {127, 3, 3, NearNextRank, kReadOnly},
    {127, 4, 5, Slots<323>, SetSlots<323>},
    {128, 0, 3, FriendGradeIs<2, 5>, kReadOnly},
    {128, 4, 7, FriendGradeIs<3, 6>, kReadOnly},
    {128, 8, 11, FriendGradeIs<4, 7>, kReadOnly},
    {129, 0, 2, Slots<325>, SetSlots<325>},
    {130, 0, 3, Slots<328>, SetSlots<328>},
    {131, 0, 0, Slots<332>, SetSlots<332>},
    {132, 0, 1, Slots<333>, SetSlots<333>},
    {132, 2, 6, OtherFriendFlagSet, kReadOnly},
    {132, 7, 7, Slots<335>, SetSlots<335>},
    {132, 8, 11, FriendGradeAtLeast3, kReadOnly},
    {132, 12, 15, Slots<336>, SetSlots<336>},
    {132, 16, 16, FollowUpWeekPassed, kReadOnly},
    {132, 17, 19, Slots<341>, SetSlots<341>},
    {132, 20, 20, Slots<341>, SetSlots<341>},  // the same storage as (132,17)
    {132, 21, 28, Slots<345>, SetSlots<345>},
    {132, 29, 29, Slots<341>, SetSlots<341>},  // the same storage as (132,17)
    {132, 30, 32, Slots<354>, SetSlots<354>},
    {133, 0, 6, Slots<357>, SetSlots<357>},
    {133, 7, 7, LowMoodOrHardMonth, kReadOnly},
    {134, 0, 15, Slots<364>, SetSlots<364>},
    {135, 0, 3, SeasonWindow, kReadOnly},
    {136, 0, 7, Slots<380>, SetSlots<380>},
    {137, 0, 1, Slots<388>, SetSlots<388>},
    {138, 0, 5, Slots<390>, SetSlots<390>},
    {139, 0, 0, StoryFlagOrAnswer, kReadOnly},
    {139, 1, 1, NoReportSinceRankChange, kReadOnly},
    {140, 1, 1, Slots<396>, SetSlots<396>},
    {140, 2, 2, HappeningIs<3, 4, 6, 7, 8>, kReadOnly},
    {141, 0, 0, Slots<397>, SetSlots<397>},
    {142, 0, 0, SecondFriendGradeIs467, kReadOnly},
    {143, 0, 1, Slots<398>, SetSlots<398>},
};

// The index: for each category and index, the row that holds the key.
constexpr int kLowCategories = 17;                   // 0..16
constexpr int kHighFirst = 100, kHighLast = 143;     // 100..143
constexpr int kCategoryRows = kLowCategories + kHighLast - kHighFirst + 1;
constexpr int kIndexes = 76;                         // 0..75, the longest category (14)
constexpr uint8_t kNoRow = 0xFF;
static_assert(std::size(kKeys) < kNoRow);

int CategoryRow(int category) {
  if (category >= 0 && category < kLowCategories) return category;
  if (category >= kHighFirst && category <= kHighLast) return kLowCategories + category - kHighFirst;
  return -1;
}

using KeyIndex = std::array<std::array<uint8_t, kIndexes>, kCategoryRows>;

const KeyIndex& Index() {
  static const KeyIndex s_index = [] {
    KeyIndex index;
    for (auto& row : index) row.fill(kNoRow);
    for (size_t r = 0; r < std::size(kKeys); ++r)
      for (int i = kKeys[r].firstIndex; i <= kKeys[r].lastIndex; ++i)
        index[static_cast<size_t>(CategoryRow(kKeys[r].category))][static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    return index;
  }();
  return s_index;
}

const KeyRow* Find(int category, int index) {
  const int row = CategoryRow(category);
  if (row < 0 || index < 0 || index >= kIndexes) return nullptr;
  const uint8_t at = Index()[static_cast<size_t>(row)][static_cast<size_t>(index)];
  return at == kNoRow ? nullptr : &kKeys[at];
}

}  // namespace

int32_t CParamBlock::Get(int category, int index) const {
  const KeyRow* row = Find(category, index);
  return row != nullptr ? row->get(*this, index - row->firstIndex) : 0;
}

void CParamBlock::Set(int category, int index, int32_t value) {
  const KeyRow* row = Find(category, index);
  if (row != nullptr && row->set != nullptr) row->set(*this, index - row->firstIndex, value);
}
