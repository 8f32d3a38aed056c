// The (category, index) keys of the parameter block: categories 0..16 and 111..143 name slots of
// the parameter array (among them some computed keys), 100..110 the named fields and derived
// values. A direct dispatch on the two numbers, without allocation: Get runs for every condition
// of every candidate event.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>

#include "game/shell/data/ParamBlock.h"

namespace {

constexpr int kMaxIndex = 76;
constexpr int kTableRows = 17 + 33;  // categories 0..16, then 111..143

// Row of the slot table for a category, -1 for a category without plain slots.
int TableRow(int category) {
  if (category >= 0 && category <= 16) return category;
  if (category >= 111 && category <= 143) return 17 + category - 111;
  return -1;
}

struct SlotRange {
  int16_t category, firstIndex, lastIndex, firstSlot;
};

// Keys that read and write a slot plainly.
constexpr SlotRange kPlainSlots[] = {
    {0, 0, 0, 0},       {1, 0, 9, 1},       {2, 0, 16, 11},     {3, 0, 10, 28},     {4, 0, 10, 39},
    {5, 0, 11, 50},     {6, 0, 1, 62},      {7, 0, 3, 64},      {8, 0, 3, 68},      {9, 0, 3, 72},
    {10, 0, 6, 76},     {11, 0, 12, 83},    {11, 13, 13, 1000}, {12, 0, 13, 96},    {12, 14, 17, 1001},
    {13, 0, 7, 110},    {13, 8, 14, 119},   {14, 0, 75, 126},   {15, 0, 33, 202},   {16, 0, 19, 236},
    {111, 0, 0, 256},   {113, 0, 2, 259},   {114, 0, 3, 262},   {115, 0, 1, 266},   {116, 0, 0, 268},
    {117, 0, 0, 269},   {118, 3, 4, 273},   {119, 0, 0, 275},   {120, 0, 2, 276},   {121, 0, 5, 279},
    {122, 0, 3, 285},   {123, 0, 2, 289},   {124, 0, 3, 292},   {125, 0, 6, 296},   {125, 8, 8, 304},
    {126, 0, 4, 305},   {126, 12, 15, 310}, {126, 17, 17, 314}, {126, 19, 22, 315}, {127, 0, 2, 320},
    {127, 4, 5, 323},   {129, 0, 2, 325},   {130, 0, 3, 328},   {131, 0, 0, 332},   {132, 0, 1, 333},
    {132, 7, 7, 335},   {132, 12, 15, 336}, {132, 17, 19, 341}, {132, 20, 20, 341}, {132, 21, 28, 345},
    {132, 29, 29, 341}, {132, 30, 32, 354}, {133, 0, 6, 357},   {134, 0, 15, 364},  {136, 0, 7, 380},
    {137, 0, 1, 388},   {138, 0, 5, 390},   {140, 1, 1, 396},   {141, 0, 0, 397},   {143, 0, 1, 398},
};

using SlotTable = std::array<std::array<int16_t, kMaxIndex>, kTableRows>;

const SlotTable& Slots() {
  static const SlotTable s_table = [] {
    SlotTable table;
    for (auto& row : table) row.fill(-1);
    for (const SlotRange& range : kPlainSlots)
      for (int i = range.firstIndex; i <= range.lastIndex; ++i)
        table[static_cast<size_t>(TableRow(range.category))][static_cast<size_t>(i)] =
            static_cast<int16_t>(range.firstSlot + i - range.firstIndex);
    return table;
  }();
  return s_table;
}

// The slot of a plain key, -1 when the key names none.
int PlainSlot(int category, int index) {
  int row = TableRow(category);
  if (row < 0 || index < 0 || index >= kMaxIndex) return -1;
  return Slots()[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }
int Yes(bool condition) { return condition ? 1 : 0; }
bool IsIn(int value, std::initializer_list<int> set) {
  for (int v : set)
    if (value == v) return true;
  return false;
}

}  // namespace

int32_t CParamBlock::Get(int category, int index) const {
  if (category >= 100 && category <= 143) {
    bool found = false;
    int32_t value = _GetComputed(category, index, &found);
    if (found) return value;
  }
  int slot = PlainSlot(category, index);
  return slot < 0 ? 0 : m_Params[slot];
}

int32_t CParamBlock::_GetComputed(int category, int index, bool* found) const {
  *found = true;
  const int month = m_Month;
  const int week = m_Week;
  switch (category) {
    case 100:
      switch (index) {
        case 0: return m_Personality;
        case 1: return m_SecondTrait;
        case 2: return m_Mood;
        case 3: return GetReadingScoreInt();
        case 4: return GetSportScoreInt();
        case 5: return GetArtScoreInt();
        case 6: return GetMusicScoreInt();
        case 7: return GetHouseworkScoreInt();
        case 8: return m_Ints[7];
        case 9: return m_Stamina;
        case 10: return m_Growth;
        case 11: return CalcPercentScore();
        case 12: return GetClamped200();
      }
      break;
    case 101: {
      auto add = [](std::initializer_list<int32_t> values) {
        int64_t sum = 0;
        for (int32_t v : values) sum += v;
        return static_cast<int32_t>(static_cast<uint32_t>(sum));
      };
      if (index == 0)
        return add({m_TallyA[1], m_TallyA[2], m_TallyB[4], m_TallyB[5], m_TallyC[4], m_TallyC[5], m_TallyD[1]});
      if (index == 1) return add({m_TallyA[0], m_TallyA[1], m_TallyA[2]});
      if (index >= 2 && index <= 4) return m_TallyA[index - 2];
      if (index == 5) return SumTallyB();
      if (index == 6) return m_TallyB[0];
      if (index == 7) return add({m_TallyB[14], m_TallyB[15]});
      if (index == 8) return add({m_TallyB[16], m_TallyB[17]});
      if (index >= 9 && index <= 19) return m_TallyB[index - 6];
      if (index == 20) return SumTallyC();
      if (index >= 21 && index <= 26) return m_TallyC[index - 21];
      if (index == 27) return add({m_TallyD[0], m_TallyD[1]});
      if (index >= 28 && index <= 29) return m_TallyD[index - 28];
      break;
    }
    case 102:
      if (index == 17) return Yes(m_Flags[17] > 0 || Get(15, 17) > 0);
      if (index == 19) return Yes(m_Flags[19] > 0 || Get(15, 19) > 0);
      if (index == 31) return m_Flags[30];
      if (index == 34) return m_Ints[10];
      if (index >= 0 && index <= 33) return m_Flags[index];
      break;
    case 103:
      switch (index) {
        case 0: return SumCountsA();
        case 1: return SumCountsB();
        case 2: return SumCountsC();
        case 3: return SumCountsD();
        case 4: return m_PartTimeJobs;
        case 5: return static_cast<int32_t>(static_cast<uint32_t>(int64_t{m_MealCounts[0]} + m_MealCounts[1] + m_MealCounts[2]));
        case 6: return m_LettersSent;
      }
      if (index >= 7 && index <= 11) return m_CountsA[index - 7];
      if (index >= 12 && index <= 15)
        return static_cast<int32_t>(static_cast<uint32_t>(int64_t{m_CountsB[index - 12]} + m_CountsB[index - 7]));
      if (index >= 17 && index <= 21) return m_CountsC[index - 17];
      if (index >= 22 && index <= 26) return m_CountsD[index - 22];
      break;
    case 104:
      switch (index) {
        case 0: return m_Money;
        case 1: return m_ActionPoints;
        case 2: return m_WorkAmount;
        case 3: return m_PendingPoints;
        case 4: return m_TotalPoints;
        case 5: return RankBonus(m_TotalPoints);
        case 6: return GetRank();
        case 7: return GetLevel400();
        case 8: return m_JobValue % 100;
        case 9: return m_ReportCount;
        case 10: return m_LastWorkAmount;
        case 11: return m_LastPoints;
        case 12:
          if (m_LastWorkAmount == 0) return 100;
          return static_cast<int32_t>(static_cast<uint32_t>(int64_t{m_WorkAmount} * 100 / m_LastWorkAmount));
        case 13: return RankOfTotal(static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_TotalPoints} + m_PendingPoints, INT32_MIN, INT32_MAX)));
      }
      break;
    case 105:
      if (index == 0) return GetPartTimePay();
      if (index == 1) return GetPartTimePenalty();
      break;
    case 106:
      if (index >= 0 && index <= 3) return m_FriendValue[index];
      if (index >= 4 && index <= 7) return m_Experience[index - 4];
      if (index >= 8 && index <= 11) return GetExperienceLevel(index - 8);
      if (index >= 12 && index <= 15) return m_Rating[index - 12];
      if (index >= 16 && index <= 19) return GetGradeOfKind(index - 16);
      if (index >= 20 && index <= 23) return Yes(IsIn(GetGradeOfKind(index - 20), {4, 7}));
      if (index >= 24 && index <= 27) return Yes(IsIn(GetGradeOfKind(index - 24), {3, 4, 6, 7}));
      if (index >= 28 && index <= 31) return Yes(IsIn(GetGradeOfKind(index - 28), {6, 7}));
      if (index >= 32 && index <= 35) return m_Experience[index - 32];
      break;
    case 107:
      if (index == 0) return m_HappeningKind;
      break;
    case 108:
      switch (index) {
        case 0: return GetModeFactor();
        case 1: return GetFoodNeed();
        case 2: return m_FoodSent;
        case 3: return m_Ints[7];
      }
      break;
    case 109:
      switch (index) {
        case 0: return m_Year;
        case 1: return m_Month;
        case 2: return m_Week;
        case 3: return GetMonthIndex();
        case 4: return GetWeekIndex();
      }
      break;
    case 110:
      switch (index) {
        case 0: return Yes(m_Mood >= 20);
        case 1: return Yes(IsIn(m_HappeningKind, {2, 3, 4, 6, 7, 8}));
        case 2: return Yes(m_Personality >= 50);
        case 3: return Yes(m_Personality <= 49);
        case 4: return Yes(m_SecondTrait <= 49);
        case 5: return Yes(m_SecondTrait >= 50);
      }
      break;
    case 112:
      if (index == 0) return Yes(m_Params[257] > 3);
      if (index == 1) return Yes(m_Params[258] > 1);
      break;
    case 118:
      if (index >= 0 && index <= 2) {
        static const int kGrowth[3] = {30, 60, 80};
        bool any = m_Growth >= kGrowth[index];
        for (int k = 0; k < kFriendCount; ++k) any = any || GetExperienceLevel(k) >= index + 1;
        return Yes(any);
      }
      break;
    case 125:
      if (index == 7) return Yes(IsIn(month, {9, 10, 11, 12, 1, 2}));
      break;
    case 126:
      if (index >= 5 && index <= 9) {
        const int scores[5] = {GetReadingScoreInt(), GetSportScoreInt(), GetArtScoreInt(), GetMusicScoreInt(),
                               GetHouseworkScoreInt()};
        bool lowest = true;
        for (int k = 0; k < 5; ++k) lowest = lowest && scores[index - 5] <= scores[k];
        return Yes(lowest);
      }
      if (index == 10 || index == 11) return Yes(IsIn(m_HappeningKind, {6, 7}));
      if (index == 16) return Yes(IsIn(month, {4, 9}));
      if (index == 18) return Yes(Get(132, 26) == 1 && (Get(11, 0) == 0 || Get(13, 0) == 0));
      if (index == 23) return Yes(IsIn(month, {5, 10}));
      break;
    case 127:
      if (index == 3) return Yes(GetRankProgress() >= 90);
      break;
    case 128:
      if (index >= 0 && index <= 3) return Yes(IsIn(GetGradeOfKind(index), {2, 5}));
      if (index >= 4 && index <= 7) return Yes(IsIn(GetGradeOfKind(index - 4), {3, 6}));
      if (index >= 8 && index <= 11) return Yes(IsIn(GetGradeOfKind(index - 8), {4, 7}));
      break;
    case 132:
      if (index >= 2 && index <= 6) {
        static const int kFlagKeys[5][2] = {{1, 4}, {2, 6}, {3, 4}, {4, 4}, {5, 4}};
        bool any = false;
        for (int k = 0; k < 5; ++k)
          if (k != index - 2) any = any || Get(kFlagKeys[k][0], kFlagKeys[k][1]) != 0;
        return Yes(any);
      }
      if (index >= 8 && index <= 11) return Yes(GetGradeOfKind(index - 8) >= 3);
      if (index == 16) {
        int weekIndex = Get(109, 4);
        return Yes((Get(1, 8) != 0 && weekIndex > Get(132, 31)) || (Get(132, 1) != 0 && weekIndex > Get(132, 32)));
      }
      break;
    case 133:
      if (index == 7) return Yes(Get(110, 0) == 0 || Get(110, 1) != 0);
      break;
    case 135:
      // "From month m week 2" is weeks 2 on of month m; "through month m week 2" its weeks 1 and 2.
      switch (index) {
        case 0: return Yes((month == 8 && week >= 2) || (month == 9 && week <= 2));
        case 1: return Yes((month == 7 && week >= 2) || (month == 8 && week <= 2));
        case 2: return Yes(month == 5 || (month == 6 && week == 1));
        case 3: return Yes((month == 11 && week >= 2) || (month == 12 && week <= 2));
      }
      break;
    case 139:
      if (index == 0) return Yes(Get(10, 0) != 0 || Get(138, 1) != 0);
      if (index == 1) return Yes(m_ReportCount == 0 && !(m_Year == 1 && month == 4 && week == 1));
      break;
    case 140:
      if (index == 2) return Yes(IsIn(m_HappeningKind, {3, 4, 6, 7, 8}));
      break;
    case 142:
      if (index == 0) return Yes(IsIn(GetGradeOfKind(1), {4, 6, 7}));
      break;
  }
  *found = false;
  return 0;
}

void CParamBlock::Set(int category, int index, int32_t value) {
  switch (category) {
    case 100:
      switch (index) {
        case 0: m_Personality = value; return;
        case 1: m_SecondTrait = value; return;
        case 2: m_Mood = value; return;
        // A score is set through its base, so that the integer score reads the value back.
        case 3: m_ReadingBase = static_cast<float>(int64_t{value} - _ReadingBonus()); return;
        case 4: SetSportScore(value); return;
        case 5: SetArtScore(value); return;
        case 6: m_MusicBase = static_cast<float>(int64_t{value} - _MusicBonus()); return;
        case 7: m_HouseworkBase = static_cast<float>(int64_t{value} - _HouseworkBonus()); return;
        case 9: m_Stamina = Clamp(value, 0, 100); return;
        case 10: m_Growth = value; return;
        case 11: m_PercentBase = value; return;
        case 12: m_SelfSufficiency = value > 200 ? 200 : value; return;
      }
      return;
    case 102:
      if (index == 31) {
        m_Flags[30] = Clamp(value, 0, 1);
      } else if (index == 34) {
        m_Ints[10] = Clamp(value, 0, 1);
      } else if (index >= 0 && index <= 33) {
        m_Flags[index] = Clamp(value, 0, 1);
      }
      return;
    case 104:
      switch (index) {
        case 0: m_Money = Clamp(value, 0, 9999999); return;
        case 1: m_ActionPoints = Clamp(value, 0, 300); return;
        case 2: m_WorkAmount = Clamp(value, 0, 9999); return;
        case 3: m_PendingPoints = Clamp(value, -9999, 9999); return;
        case 4: m_TotalPoints = value; return;
        case 8: m_JobValue = value > 400 ? 400 : value; return;
      }
      return;
    case 106:
      if (index >= 0 && index <= 3) m_FriendValue[index] = value < 0 ? 0 : value;
      if (index >= 12 && index <= 15) m_Rating[index - 12] = Clamp(value, 0, 100);
      if (index >= 32 && index <= 35) m_Experience[index - 32] = value;
      return;
    case 107:
      if (index == 0) m_HappeningKind = value;
      return;
    case 109:
      if (index == 0) m_Year = value;
      if (index == 1) m_Month = value;
      if (index == 2) m_Week = value;
      return;
    // Computed keys that still write a slot of their own.
    case 112:
      if (index == 0 || index == 1) m_Params[257 + index] = value;
      return;
    case 118:
      if (index >= 0 && index <= 2) {
        m_Params[270 + index] = value;
        return;
      }
      break;
    case 125:
      if (index == 7) {
        m_Params[303] = value;
        return;
      }
      break;
  }
  int slot = PlainSlot(category, index);
  if (slot >= 0) m_Params[slot] = value;
}
