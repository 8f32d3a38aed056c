/*
 * These tests drive a parameter block through its fields, its modifiers, its (category, index)
 * keys and its int numbers, and compare what one route writes with what another reads. A
 * default-constructed block already holds the starting values, such as 160 money and a mood of 50,
 * so most tests set just the fields they need. Storing the block to bytes serves as a whole-block
 * comparison wherever a stray write must be noticed. The last two tests sweep the full key range,
 * first with extreme values and then folding the results into one figure.
 */
#include "game/shell/data/ParamBlock.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/foundation/SerialStream.h"

// These tests check the block's numbering itself: its (category, index) keys, its int numbers
// and its flag indexes, so they name them by number on purpose.
namespace {

// Returns the bytes the block stores. The parameter is not const because the same Serialize call
// also loads, with the stream's direction deciding which.
std::vector<uint8_t> Stored(CParamBlock& block) {
  CSerialStream stream(true);
  block.Serialize(stream);
  return stream.GetBuffer();
}

TEST(ParamBlock, ResetValuesAndWhatFollowsFromThem) {
  CParamBlock block;
  // A slot and a list are dirtied first, so the zero and the empty list below prove that Reset
  // clears them and does not rely on a fresh block.
  block.m_Params[7] = 9;
  block.m_SeenEvents.push_back(3);
  block.Reset();
  EXPECT_EQ(block.m_Money, 160);
  EXPECT_EQ(block.m_ActionPoints, 30);
  EXPECT_EQ(block.m_Personality, 50);
  EXPECT_EQ(block.m_SecondTrait, 50);
  EXPECT_EQ(block.m_Mood, 50);
  EXPECT_EQ(block.m_Params[7], 0);
  EXPECT_TRUE(block.m_SeenEvents.empty());
  EXPECT_EQ(block.GetRank(), 0);
  EXPECT_EQ(block.GetLevel400(), 1);
  EXPECT_EQ(block.Get(104, 5), 2);  // pay rate
  EXPECT_EQ(block.GetPointsToNextRank(), 50);
  EXPECT_EQ(block.m_Year, 0);
}

TEST(ParamBlock, StoredSizeIsFixedPlusTheLists) {
  CParamBlock block;
  EXPECT_EQ(Stored(block).size(), CParamBlock::kStoredSizeWithoutLists);
  EXPECT_EQ(Stored(block).size(), 9248u);
  block.m_SeenEvents = {1, 2};
  block.m_LastEvents.emplace_back(3, 4, 5);
  block.m_Strings = {"obj\\letter_01.bmp"};
  // The two seen events take 4 bytes each, the last event takes three ints, and the string takes a
  // 4-byte length plus its 17 characters: 8 + 12 + 21 = 41 bytes beyond the fixed size.
  EXPECT_EQ(Stored(block).size(), 9248u + 2 * 4 + 12 + 4 + 17);
}

TEST(ParamBlock, StoreOrderPutsMoneyAheadOfTheCounts) {
  CParamBlock block;
  block.m_Ints[0] = 0x11111111;
  block.m_Money = 0x22222222;
  block.m_MonthsWithoutHappening = 0x33333333;
  std::vector<uint8_t> bytes = Stored(block);
  auto at = [&](size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
  };
  EXPECT_EQ(at(0), 0x11111111);
  // m_Ints, 3 counts, calendar, params, traits, abilities, 4 ints, tallies, flags, staged changes.
  size_t money = 400 + 12 + 12 + 8000 + 12 + 20 + 16 + 320 + 136 + 12 + 20;
  // The sum gives offset 8960. The 8000 bytes in it are the 2000 parameters, so resizing any block
  // ahead of the money moves this offset and breaks files already stored.
  EXPECT_EQ(at(money), 0x22222222);
  EXPECT_EQ(at(bytes.size() - 4), 0x33333333);
}

TEST(ParamBlock, LoadReplacesEveryFieldAndList) {
  CParamBlock a;
  a.m_SeenEvents = {10, 20};
  a.m_LastEvents.emplace_back(1, 2, 3);
  a.m_Strings = {"x", ""};
  a.m_Params[1999] = -7;
  a.m_ArtBase = 12.5f;
  a.m_Switches[1] = 1;
  a.m_HappeningResolved = 1;
  std::vector<uint8_t> bytes = Stored(a);

  CParamBlock b;
  // The target starts with more seen events than the source, so a load that appended, or left the
  // tail of the old list in place, would fail the comparison below.
  b.m_SeenEvents = {99, 98, 97};
  b.m_Strings = {"old"};
  CSerialStream in(false);
  in.GetBuffer() = bytes;
  in.SetDirection(false);
  b.Serialize(in);
  // Loading must use up exactly the bytes that storing wrote; a field handled in one direction
  // only would leave the position short of the end or past it.
  EXPECT_EQ(in.GetPosition(), bytes.size());
  EXPECT_EQ(b.m_SeenEvents, (std::vector<int32_t>{10, 20}));
  ASSERT_EQ(b.m_LastEvents.size(), 1u);
  EXPECT_EQ(b.m_LastEvents[0].eventId, 3);
  EXPECT_EQ(b.m_Strings, (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(b.m_Params[1999], -7);
  EXPECT_EQ(b.m_ArtBase, 12.5f);
  // Storing the loaded block again covers the stored fields that have no check of their own above.
  EXPECT_EQ(Stored(b), bytes);
}

TEST(ParamBlock, RankProgressAndPointsToTheNextRank) {
  struct Case {
    int total, pending, progress, toNext;
  };
  // Progress is the percentage of the current rank's span and ignores pending points, while the
  // distance to the next rank subtracts them and stops at 0. With 250 points and 20 pending, the
  // span runs from 50 to 300: progress is 200 * 100 / 250 = 80 and the distance is 300 - 250 - 20
  // = 30. From 2600 on there is no further rank, so both read 0.
  const Case cases[] = {
      {0, 0, 0, 50},       {49, 0, 98, 1},    {50, 0, 0, 250},     {2599, 0, 99, 1},  {2600, 0, 0, 0},
      {290, 20, 96, 0},    {250, 20, 80, 30}, {1199, 5, 99, 0},    {99999, 9999, 0, 0}, {-50, 0, -100, 100},
  };
  for (const Case& c : cases) {
    CParamBlock block;
    block.m_TotalPoints = c.total;
    block.m_PendingPoints = c.pending;
    EXPECT_EQ(block.GetRankProgress(), c.progress) << c.total;
    EXPECT_EQ(block.GetPointsToNextRank(), c.toNext) << c.total;
  }
  EXPECT_EQ(RankOfTotal(49), 0);
  EXPECT_EQ(RankOfTotal(300), 2);
  EXPECT_EQ(RankOfTotal(2600), 5);
  EXPECT_EQ(RankBonus(1200), 8);
  // The most negative total still falls to the lowest bonus, with no underflow on the way.
  EXPECT_EQ(RankBonus(INT_MIN), 2);
}

TEST(ParamBlock, ModifiersClampOrCap) {
  CParamBlock block;
  block.AddMoney(-500);
  EXPECT_EQ(block.m_Money, 0);
  // The largest int is added to a balance of 0 here and stops at the cap of 9999999.
  block.AddMoney(INT_MAX);
  EXPECT_EQ(block.m_Money, 9999999);
  block.AddExperience(2, 1000);
  EXPECT_EQ(block.m_Experience[2], 999);
  // The level is the hundreds of the experience, so the cap of 999 also keeps it at 9 or below.
  EXPECT_EQ(block.GetExperienceLevel(2), 9);
  block.AddExperience(4, 10);  // no such friend
  block.AddKindRating(1, 150);
  EXPECT_EQ(block.m_Rating[1], 100);
  // Flag 31 has no slot of its own: it is kept in the slot of flag 30, and m_Flags[31] stays
  // untouched.
  block.RaiseFlagParam(31, 1);
  EXPECT_EQ(block.m_Flags[30], 1);
  EXPECT_EQ(block.m_Flags[31], 0);
  // Flag 34 lies past the 34 entries of m_Flags and is kept in m_Ints[10] instead. The raise by 5
  // stops at 1.
  block.RaiseFlagParam(34, 5);
  EXPECT_EQ(block.m_Ints[10], 1);
  block.RaiseFlagParam(3, -4);
  EXPECT_EQ(block.m_Flags[3], -4);  // no lower bound
  block.AddCapped400(1000);
  EXPECT_EQ(block.m_JobValue, 400);
  block.AddSigned9999(-20000);
  EXPECT_EQ(block.m_PendingPoints, -9999);
  // The call returns the value after clamping and also stores it, in m_Stamina.
  EXPECT_EQ(block.SetClamped100(250), 100);
  EXPECT_EQ(block.m_Stamina, 100);
  block.AddGrowth(500);
  EXPECT_EQ(block.m_Growth, 200);
}

TEST(ParamBlock, WeekCycleChanges) {
  CParamBlock block;
  block.m_Year = 1;
  block.m_Month = 12;
  block.m_Week = 4;
  // A month has four weeks, so week 4 of month 12 carries into both the month and the year.
  block.AdvanceWeek();
  EXPECT_EQ(block.m_Year, 2);
  EXPECT_EQ(block.m_Month, 1);
  EXPECT_EQ(block.m_Week, 1);

  block.m_WorkAmount = 100;
  block.m_TotalPoints = 99990;  // rank 5: pay rate 10
  block.m_PendingPoints = 50;
  // Settling pays work amount times pay rate, 100 * 10 = 1000, on top of the starting 160. The
  // total would reach 99990 + 50 = 100040 and is cut to 99999, yet m_LastPoints keeps the full 50
  // that were earned. The amounts settled are then zeroed so that they cannot be paid twice.
  block.SettleEarnings();
  EXPECT_EQ(block.m_Money, 160 + 1000);
  EXPECT_EQ(block.m_TotalPoints, 99999);
  EXPECT_EQ(block.m_LastWorkAmount, 100);
  EXPECT_EQ(block.m_LastPoints, 50);
  EXPECT_EQ(block.m_WorkAmount, 0);
  EXPECT_EQ(block.m_PendingPoints, 0);

  block.MarkEventSeen(5);
  // Marking an event again adds no second entry, and the list keeps the order of first marking
  // rather than sorting.
  block.MarkEventSeen(5);
  block.MarkEventSeen(2);
  EXPECT_EQ(block.m_SeenEvents, (std::vector<int32_t>{5, 2}));
  block.SetLastEvent(1, 2, 30);
  // The first two numbers together form the entry's key: the same pair replaces the event id,
  // while (1, 3) adds an entry.
  block.SetLastEvent(1, 2, 31);
  block.SetLastEvent(1, 3, 40);
  ASSERT_EQ(block.m_LastEvents.size(), 2u);
  EXPECT_EQ(block.m_LastEvents[0].eventId, 31);
  int32_t id = -1;
  EXPECT_TRUE(block.GetLastEvent(1, 3, &id));
  EXPECT_EQ(id, 40);
  // The pair is ordered, so (3, 1) does not match (1, 3). A failed lookup writes 0 over the 40
  // left in id, so callers cannot count on a default they put there.
  EXPECT_FALSE(block.GetLastEvent(3, 1, &id));
  EXPECT_EQ(id, 0);

  block.m_SelfSufficiency = 199;
  block.AddSelfSufficiency(3);
  EXPECT_EQ(block.m_SelfSufficiency, 200);
  block.AddSelfSufficiency(-250);
  EXPECT_EQ(block.m_SelfSufficiency, -50);  // no lower bound
  block.m_SelfSufficiency = INT32_MIN + 1;
  // With no lower limit on the value itself, the addition has to stop at the smallest int instead
  // of wrapping round to a large positive one.
  block.AddSelfSufficiency(-5);
  EXPECT_EQ(block.m_SelfSufficiency, INT32_MIN);
}

TEST(ParamBlock, FoodNeedAndUnitPrice) {
  struct Case {
    int growth, mood, kind, need;
  };
  // The need starts at 100 and grows by three quarters of the growth; a low mood then adds half,
  // and kind 6 doubles the result. For growth 200, mood 0 and kind 6 that is 250, then 375, then
  // 750. The last row shows that even the largest growth ends at the cap of 9999 without overflow.
  const Case cases[] = {{0, 50, 0, 100}, {0, 10, 0, 150}, {0, 10, 6, 300}, {200, 50, 0, 250},
                        {3, 19, 0, 153}, {200, 0, 6, 750}, {INT_MAX, 50, 6, 9999}};
  for (const Case& c : cases) {
    CParamBlock block;
    block.m_Growth = c.growth;
    block.m_Mood = c.mood;
    block.m_HappeningKind = c.kind;
    EXPECT_EQ(block.GetFoodNeed(), c.need) << c.growth << " " << c.mood << " " << c.kind;
    EXPECT_EQ(block.Get(108, 1), c.need);
  }
  CParamBlock block;
  block.m_HappeningKind = 2;
  EXPECT_EQ(block.GetModeFactor(), 8);
  // Resolving the happening halves the factor from 8 to 4 for kind 2, and the flag is still set
  // when kind 1 gives 2 below.
  block.m_HappeningResolved = 1;
  EXPECT_EQ(block.GetModeFactor(), 4);
  block.m_HappeningKind = 1;
  EXPECT_EQ(block.GetModeFactor(), 2);
}

TEST(ParamBlock, FriendGradesAndGains) {
  CParamBlock block;
  block.m_Experience[0] = 999;
  block.m_TotalPoints = 2600;
  block.m_Rating[0] = 100;
  EXPECT_EQ(block.GetGradeOfKind(0), 4);
  // Experience, rank points and rating are already high here, yet the grade stays at 4 until this
  // flag is set and lifts it to 7.
  block.Set(2, 6, 1);  // friend 0's flag
  EXPECT_EQ(block.GetGradeOfKind(0), 7);
  EXPECT_EQ(block.Get(106, 16), 7);
  EXPECT_EQ(block.Get(106, 20), 1);
  EXPECT_EQ(block.GetReportGrade(0, 5, 60), 3);  // level 5, rank 5, rating below 70
  block.m_Experience[1] = 150;
  EXPECT_EQ(block.GetGradeOfKind(1), 1);
  block.m_Experience[1] = 250;
  // With 250 experience a rating of 49 gives grade 2. A rating of 50 gives grade 5 below, even
  // though the rank points drop from 2600 to 600 in the same step.
  block.m_Rating[1] = 49;
  EXPECT_EQ(block.GetGradeOfKind(1), 2);
  block.m_Rating[1] = 50;
  block.m_TotalPoints = 600;
  EXPECT_EQ(block.GetGradeOfKind(1), 5);
  EXPECT_EQ(block.Get(128, 1), 1);

  EXPECT_EQ(block.GetExperienceGain(1, false), 6);  // level 2 and above
  block.m_Experience[2] = 0;
  // The gain shrinks as experience grows, and the second argument picks a lower column: without
  // experience it is 35 or 20. An index with no friend behind it gains 0.
  EXPECT_EQ(block.GetExperienceGain(2, false), 35);
  EXPECT_EQ(block.GetExperienceGain(2, true), 20);
  block.m_Experience[3] = 120;
  EXPECT_EQ(block.GetExperienceGain(3, true), 4);
  EXPECT_EQ(block.GetExperienceGain(7, true), 0);

  // Both figures rise together in steps, the pay being fifteen times the penalty in each row. 19
  // and 20 jobs sit on either side of the first step.
  for (auto [jobs, pay, penalty] : {std::tuple{0, 90, 6}, {19, 90, 6}, {20, 120, 8}, {109, 180, 12}, {150, 240, 16}}) {
    block.m_PartTimeJobs = jobs;
    EXPECT_EQ(block.GetPartTimePay(), pay) << jobs;
    EXPECT_EQ(block.GetPartTimePenalty(), penalty) << jobs;
  }
  // The pairs 99/100 and 199/200 pin the edges of the bands. Below zero, -199 still gains 15,
  // while -200 drops to the lowest gain of 3.
  for (auto [value, gain] : {std::pair{-199, 15}, {99, 15}, {100, 6}, {199, 6}, {200, 3}, {-200, 3}}) {
    block.m_JobValue = value;
    EXPECT_EQ(block.GetGainByLevel400(), gain) << value;
  }
}

TEST(ParamBlockKeys, KeysThatDoNotExistReadZeroAndIgnoreWrites) {
  CParamBlock block;
  // With 77 in the whole parameter array, a missing key that strayed into a neighbouring slot
  // would read 77 instead of 0.
  for (int& slot : block.m_Params) slot = 77;
  std::vector<uint8_t> before = Stored(block);
  const std::pair<int, int> missing[] = {{0, 1},   {17, 0},  {99, 0},  {144, 0}, {103, 16}, {140, 0}, {-1, 0},
                                         {13, 15}, {14, 76}, {100, 13}, {110, 6}, {126, 24}, {135, 4}, {INT_MIN, INT_MAX}};
  for (auto [category, index] : missing) {
    EXPECT_EQ(block.Get(category, index), 0) << category << "," << index;
    block.Set(category, index, 12345);
  }
  // Read-only keys.
  for (auto [category, index] : {std::pair{101, 0}, {103, 4}, {104, 9}, {105, 0}, {108, 2}, {110, 2}, {126, 5}}) {
    block.Set(category, index, 12345);
  }
  // Comparing the stored bytes shows that neither the missing nor the read-only keys changed
  // anything that is saved.
  EXPECT_EQ(Stored(block), before);
}

TEST(ParamBlockKeys, SlotsOfTheParameterArray) {
  CParamBlock block;
  block.Set(13, 8, 4);
  EXPECT_EQ(block.m_Params[119], 4);
  EXPECT_EQ(block.m_Params[118], 0);
  block.Set(11, 13, 6);
  EXPECT_EQ(block.m_Params[1000], 6);
  block.Set(12, 17, 8);
  EXPECT_EQ(block.m_Params[1004], 8);
  // 75 is the last index of category 14; (14, 76) is among the missing keys above, so a longer run
  // here would also change that test.
  block.Set(14, 75, 9);
  EXPECT_EQ(block.m_Params[201], 9);
  block.Set(143, 1, 10);
  EXPECT_EQ(block.m_Params[399], 10);
  EXPECT_EQ(block.Get(143, 1), 10);

  // Indexes 17, 20 and 29 of category 132 share one slot, so a write through one shows through the
  // others.
  block.Set(132, 20, 5);
  EXPECT_EQ(block.Get(132, 17), 5);
  EXPECT_EQ(block.Get(132, 29), 5);
  block.Set(102, 31, 1);
  EXPECT_EQ(block.Get(102, 30), 1);

  // This key stores the count but reads back only whether it is above 3: 4 reads as 1 and 3 as 0.
  block.Set(112, 0, 4);
  EXPECT_EQ(block.Get(112, 0), 1);
  block.Set(112, 0, 3);
  EXPECT_EQ(block.Get(112, 0), 0);
  block.Set(118, 0, 1);
  EXPECT_EQ(block.m_Params[270], 1);
  EXPECT_EQ(block.Get(118, 0), 0);
  // The write lands in slot 303, although the calendar test finds this same key reading 1 in month
  // 1 with nothing written.
  block.Set(125, 7, 1);
  EXPECT_EQ(block.m_Params[303], 1);
}

TEST(ParamBlockKeys, NamedFieldsWithTheirLimits) {
  CParamBlock block;
  block.Set(104, 0, -1);
  EXPECT_EQ(block.m_Money, 0);
  block.Set(104, 3, -20000);
  EXPECT_EQ(block.Get(104, 3), -9999);
  // A negative value is stored as it is, but the key reads it as 0, so the field and its key
  // disagree below zero.
  block.Set(100, 12, -5);
  EXPECT_EQ(block.m_SelfSufficiency, -5);
  EXPECT_EQ(block.Get(100, 12), 0);
  block.Set(100, 12, 500);
  EXPECT_EQ(block.m_SelfSufficiency, 200);
  block.Set(100, 9, 101);
  EXPECT_EQ(block.m_Stamina, 100);
  block.Set(104, 8, 450);
  EXPECT_EQ(block.m_JobValue, 400);
  EXPECT_EQ(block.Get(104, 8), 0);
  // One field serves two keys: for 345, (104, 8) reads the remainder 45 and (104, 7) the level 345
  // / 100 + 1 = 4. That is why 400 read 0 just above.
  block.Set(104, 8, 345);
  EXPECT_EQ(block.Get(104, 8), 45);
  EXPECT_EQ(block.Get(104, 7), 4);
  block.Set(106, 2, -3);
  EXPECT_EQ(block.m_FriendValue[2], 0);
  block.Set(106, 33, 1500);  // plain, no clamp
  EXPECT_EQ(block.m_Experience[1], 1500);
  EXPECT_EQ(block.Get(106, 5), 1500);
  block.Set(102, 5, 7);
  EXPECT_EQ(block.m_Flags[5], 1);
  block.Set(102, 34, 3);
  EXPECT_EQ(block.m_Ints[10], 1);
  EXPECT_EQ(block.Get(102, 34), 1);

  // Without a previous work amount there is nothing to divide by, and the key gives 100. Against
  // 200 the amount 777 is 388.5 percent, cut to 388.
  block.m_LastWorkAmount = 0;
  block.m_WorkAmount = 777;
  EXPECT_EQ(block.Get(104, 12), 100);
  block.m_LastWorkAmount = 200;
  EXPECT_EQ(block.Get(104, 12), 388);

  // A score set through its key reads back whatever the flags.
  block.Set(102, 3, 1);
  // Flag 3 adds 20 to this score, so the key's write subtracts it and stores a base of 20 for a
  // score of 40. Storing 40 directly would make the key read 60.
  block.Set(100, 3, 40);
  EXPECT_EQ(block.m_ReadingBase, 20.0f);
  EXPECT_EQ(block.Get(100, 3), 40);
  block.Set(100, 3, 50);
  EXPECT_EQ(block.m_ReadingBase, 30.0f);
  block.Set(15, 17, 1);  // the parameter that also gives the art bonus
  block.Set(100, 5, 12);
  EXPECT_EQ(block.m_ArtBase, 7.0f);
  EXPECT_EQ(block.Get(100, 5), 12);
  EXPECT_EQ(block.Get(102, 17), 1);
}

TEST(ParamBlockKeys, CalendarKeys) {
  CParamBlock block;
  EXPECT_EQ(block.Get(109, 3), 0);
  EXPECT_EQ(block.Get(109, 4), 0);
  block.Set(109, 0, 1);
  block.Set(109, 1, 4);
  block.Set(109, 2, 1);
  // The month index counts from 1 in year 1, and the week index is (4 - 1) * 4 + 1 = 13. Year 0,
  // checked above, gives 0 for both.
  EXPECT_EQ(block.Get(109, 3), 4);
  EXPECT_EQ(block.Get(109, 4), 13);
  EXPECT_EQ(block.Get(139, 1), 0);  // the first week of play has had no report yet
  block.m_Week = 2;
  EXPECT_EQ(block.Get(139, 1), 1);
  struct Case {
    int month, week, key, expected;
  };
  // Rows sit on both sides of the window edges: key 0 opens in week 2 of month 8 and has closed
  // again by week 3 of month 9.
  const Case windows[] = {{8, 1, 0, 0}, {8, 2, 0, 1}, {9, 2, 0, 1}, {9, 3, 0, 0}, {6, 1, 2, 1}, {6, 2, 2, 0},
                          {5, 4, 2, 1}, {12, 2, 3, 1}, {11, 1, 3, 0}, {7, 4, 1, 1}};
  for (const Case& c : windows) {
    block.m_Month = c.month;
    block.m_Week = c.week;
    EXPECT_EQ(block.Get(135, c.key), c.expected) << c.month << "/" << c.week << " " << c.key;
  }
  block.m_Month = 1;
  EXPECT_EQ(block.Get(125, 7), 1);
  block.m_Month = 3;
  EXPECT_EQ(block.Get(125, 7), 0);
}

TEST(ParamBlockKeys, ComputedFlags) {
  CParamBlock block;
  // (132, 2..6): any of the five friend flags but the one in that position.
  block.Set(2, 6, 1);
  EXPECT_EQ(block.Get(132, 3), 0);
  EXPECT_EQ(block.Get(132, 2), 1);
  EXPECT_EQ(block.Get(132, 6), 1);
  // (126, 5..9): the lowest ability, ties counting.
  EXPECT_EQ(block.Get(126, 5), 1);
  // All five abilities tied for lowest before this; raising one removes only that one from the
  // tie.
  block.m_ReadingBase = 1.5f;
  EXPECT_EQ(block.Get(126, 5), 0);
  EXPECT_EQ(block.Get(126, 6), 1);
  // (132, 16): a flag set before the stored week.
  block.m_Year = 1;
  block.m_Month = 5;
  block.m_Week = 1;  // week index 17
  block.Set(1, 8, 1);
  // The current week index is 17, and the stored week must be smaller for the key to read 1: 17
  // does not count, 16 does.
  block.Set(132, 31, 17);
  EXPECT_EQ(block.Get(132, 16), 0);
  block.Set(132, 31, 16);
  EXPECT_EQ(block.Get(132, 16), 1);
  // Percent score: a tenth of the activity, the base and 5 for each of three parameters.
  block.m_TallyB[0] = 95;
  block.Set(100, 11, 3);
  block.Set(12, 0, 1);
  EXPECT_EQ(block.Get(100, 11), 9 + 3 + 5);
  block.Set(100, 11, -100);
  EXPECT_EQ(block.Get(100, 11), 0);
  EXPECT_EQ(block.Get(110, 0), 1);
  block.m_Mood = 19;
  EXPECT_EQ(block.Get(110, 0), 0);
  EXPECT_EQ(block.Get(133, 7), 1);
}

// The screens' numbering of the block's ints.
TEST(ParamBlock, NumberedInts) {
  CParamBlock block;
  EXPECT_EQ(block.GetInt(113), 0);
  block.SetInt(113, 5);
  // The 2000 parameters fill ints 113 to 2112, so the personality follows at 2113. Inserting a
  // field shifts the numbers after it.
  EXPECT_EQ(block.m_Params[0], 5);
  block.SetInt(11, 1);
  EXPECT_EQ(block.m_Ints[10], 1);
  EXPECT_EQ(block.GetInt(110), block.m_Year);
  EXPECT_EQ(block.GetInt(2113), 50);  // personality
  block.m_Stamina = 42;
  EXPECT_EQ(block.GetInt(2121), 42);
  EXPECT_EQ(block.GetInt(2278), 160);  // money
  block.m_Flags[3] = 1;
  EXPECT_EQ(block.GetInt(2208), 1);
  block.m_HappeningKind = 6;
  EXPECT_EQ(block.GetInt(2314), 6);
  block.m_MonthsWithoutHappening = 9;
  EXPECT_EQ(block.GetInt(2320), 9);
  block.m_ReadingBase = 2.5f;
  int32_t bits;
  std::memcpy(&bits, &block.m_ReadingBase, 4);
  // A float is read as its raw bits and not converted: 2.5 does not come back as 2.
  EXPECT_EQ(block.GetInt(2116), bits);
  // Two one-byte switches share this int, the low byte being the first, so 0x0100 sets only the
  // second.
  block.SetInt(2277, 0x0100);
  EXPECT_EQ(block.m_Switches[0], 0);
  EXPECT_EQ(block.m_Switches[1], 1);
  block.m_HappeningResolved = 1;
  EXPECT_EQ(block.GetInt(2315), 1);
  // The table pointer and the lists' ints are not values.
  block.m_SeenEvents = {4};
  for (int k : {0, 101, 105, 109, -1, CParamBlock::kIntCount}) {
    block.SetInt(k, 99);
    EXPECT_EQ(block.GetInt(k), 0) << k;
  }
  EXPECT_EQ(block.m_SeenEvents, std::vector<int32_t>{4});
}

// Values a damaged save may hold reach every key without overflow (the sanitizers watch).
TEST(ParamBlockKeys, ExtremeValuesReachEveryKeySafely) {
  for (int32_t extreme : {INT_MIN, INT_MAX, -1}) {
    CParamBlock block;
    for (int k = 0; k < CParamBlock::kIntCount; ++k) block.SetInt(k, extreme);
    // The not-a-number goes in after the loop, which would otherwise overwrite it. Turning it, or
    // 1e30, straight into an int is undefined, so the score keys have to handle both.
    block.m_ReadingBase = std::nanf("");
    block.m_SportBase = 1e30f;
    for (int category = -1; category <= 145; ++category)
      for (int index = -1; index <= 80; ++index) (void)block.Get(category, index);
    block.AdvanceWeek();
    block.SettleEarnings();
    block.AddMoney(extreme);
    block.AddReadingBase(1.0f);
    (void)block.GetReadingScore();
    (void)block.GetReportPartTimePay(extreme);
  }
}

// The whole map of keys at once: what every key reads on a block whose every int differs, and
// which ints every key's write changes, folded into one pinned figure. A key that reads or
// writes anything else than before changes the figure.
TEST(ParamBlockKeys, EveryKeyReadsAndWritesWhatItAlwaysHas) {
  auto filled = [] {
    CParamBlock block;
    // Each seventh int is negative, so that clamps at zero show as well: int 1 becomes 18 and int
    // 7 becomes -96. Int 0 is left out because it holds no value.
    for (int k = 1; k < CParamBlock::kIntCount; ++k) block.SetInt(k, k % 7 == 0 ? -(k * 13 + 5) : k * 13 + 5);
    return block;
  };
  // The starting value and the multiplier below are those of the 64-bit FNV-1a hash. The result
  // depends on order, so changing the loops or the three written values changes the figure too.
  uint64_t hash = 0xCBF29CE484222325ull;
  auto fold = [&hash](int64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= static_cast<uint8_t>(value >> (8 * i));
      hash *= 0x100000001B3ull;
    }
  };
  const CParamBlock base = filled();
  std::vector<int32_t> before(CParamBlock::kIntCount);
  for (int k = 0; k < CParamBlock::kIntCount; ++k) before[static_cast<size_t>(k)] = base.GetInt(k);
  for (int category = -1; category <= 145; ++category) {
    for (int index = -1; index <= 80; ++index) {
      fold(base.Get(category, index));
      for (int32_t value : {-123456, 1, 654321}) {
        // Each write starts from a fresh copy, so an int changed by one key cannot be counted
        // again for the next.
        CParamBlock block = base;
        block.Set(category, index, value);
        for (int k = 0; k < CParamBlock::kIntCount; ++k) {
          if (block.GetInt(k) == before[static_cast<size_t>(k)]) continue;
          // The int's number goes in beside its new value, so the same value landing in another
          // slot still changes the figure.
          fold(k);
          fold(block.GetInt(k));
        }
      }
    }
  }
  // A mismatch does not say which key moved. The message prints the new figure, which should
  // replace the pinned one only after an intended change to the keys.
  EXPECT_EQ(hash, 0x43D813D35058CC52ull) << std::hex << "the keys now give 0x" << hash;
}

}  // namespace
