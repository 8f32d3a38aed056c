/*
 * Keeps a game's state and the rules for changing it: calendar, money, ability values, friend
 * ratings, counters and the events already seen. The integer add methods take their sums in 64
 * bits before limiting them, while scores, ranks and grades are worked out from the stored fields
 * on request, so they cannot go stale. GetInt and SetInt reach the fields by number through a map
 * built on first use and apply none of those limits. Serialize walks the fields in an order of its
 * own, which differs from the numbering.
 */
#include "game/shell/data/ParamBlock.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/shell/data/ParamArithmetic.h"
#include "game/shell/data/RecordStream.h"

namespace {

using paramblock::Wrap;

constexpr int kMoneyLimit = 9999999;

// Values loaded from a save may be anything: sums are taken in 64 bits, then clamped or wrapped
// to 32, so no arithmetic here overflows.
int Clamp(int64_t value, int low, int high) {
  // low must not exceed high; the result then fits an int whatever the sum was.
  return static_cast<int>(value < low ? low : (value > high ? high : value));
}
// A float truncated toward zero, saturating (NaN reads 0).
int Truncate(float value) {
  // Casting a float outside the int range is undefined, so the bounds are tested first. NaN is the
  // one value unequal to itself. 2147483647.0f rounds up to 2^31, and the next float below,
  // 2147483520, still fits.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(value);
}

// Where each numbered int of the block lies, and what it holds.
enum class IntKind : uint8_t { kNone, kInt, kByte, kTwoBytes };
// offset counts bytes from the start of a CParamBlock; kNone, the default, marks a number with no
// field behind it.
struct IntSlot {
  uint32_t offset = 0;
  IntKind kind = IntKind::kNone;
};
using IntMap = std::array<IntSlot, CParamBlock::kIntCount>;

class IntMapBuilder {
 public:
  // The block serves only to measure offsets, which hold for other CParamBlock objects too; its
  // values are not read.
  IntMapBuilder(IntMap& map, const CParamBlock& block) : m_Map(map), m_Base(reinterpret_cast<const char*>(&block)) {}
  // Uses up numbers without a field: their slots stay kNone, so they read 0 and ignore writes.
  void Skip(int n) { m_Next += n; }
  template <class T>
  void Ints(const T* values, int n) {
    // Floats are mapped as kInt as well, since they also take 4 bytes and are moved as raw bits.
    static_assert(sizeof(T) == 4);
    for (int i = 0; i < n; ++i) _Put(&values[i], IntKind::kInt);
  }
  void Byte(const uint8_t* value) { _Put(value, IntKind::kByte); }
  void TwoBytes(const uint8_t* values) { _Put(values, IntKind::kTwoBytes); }
  int Count() const { return m_Next; }

 private:
  void _Put(const void* field, IntKind kind) {
    m_Map[static_cast<size_t>(m_Next++)] = {static_cast<uint32_t>(reinterpret_cast<const char*>(field) - m_Base), kind};
  }
  IntMap& m_Map;
  const char* m_Base;
  int m_Next = 0;
};

const IntMap& GetIntMap() {
  static const IntMap s_map = [] {
    IntMap map{};
    CParamBlock b;
    IntMapBuilder m(map, b);
    // This sequence fixes the numbering: 0 is skipped, m_Ints takes 1 to 100, 101 to 109 are
    // skipped, and m_Year, m_Month and m_Week follow as 110 to 112. Inserting or dropping a line
    // renumbers what comes after it.
    m.Skip(1);  // table pointer
    m.Ints(b.m_Ints, 100);
    m.Skip(9);  // three lists of three ints each
    m.Ints(&b.m_Year, 1);
    m.Ints(&b.m_Month, 1);
    m.Ints(&b.m_Week, 1);
    m.Ints(b.m_Params, CParamBlock::kParamSlots);
    for (const int32_t* v : {&b.m_Personality, &b.m_SecondTrait, &b.m_Mood}) m.Ints(v, 1);
    for (const float* v : {&b.m_ReadingBase, &b.m_SportBase, &b.m_ArtBase, &b.m_MusicBase, &b.m_HouseworkBase}) m.Ints(v, 1);
    for (const int32_t* v : {&b.m_Stamina, &b.m_Growth, &b.m_PercentBase, &b.m_SelfSufficiency}) m.Ints(v, 1);
    m.Ints(b.m_TallyA, 20);
    m.Ints(b.m_TallyB, 20);
    m.Ints(b.m_TallyC, 20);
    m.Ints(b.m_TallyD, 20);
    m.Ints(b.m_Flags, 34);
    m.Ints(b.m_TraitChange, 3);
    m.Ints(b.m_AbilityGain, 5);
    m.Ints(b.m_CountsA, 5);
    m.Ints(b.m_CountsB, 10);
    m.Ints(b.m_CountsC, 5);
    m.Ints(b.m_CountsD, 5);
    m.Ints(&b.m_PartTimeJobs, 1);
    m.Ints(b.m_MealCounts, 3);
    m.Ints(&b.m_LettersSent, 1);
    m.TwoBytes(b.m_Switches);
    for (const int32_t* v : {&b.m_Money, &b.m_FoodSent, &b.m_ActionPoints, &b.m_WorkAmount, &b.m_PendingPoints,
                             &b.m_LastWorkAmount, &b.m_LastPoints, &b.m_TotalPoints, &b.m_ReportCount, &b.m_JobValue,
                             &b.m_WorkGain})
      m.Ints(v, 1);
    m.Ints(b.m_ExperienceGain, 4);
    m.Ints(b.m_RatingGain, 4);
    for (const int32_t* v : {&b.m_TrainingGain, &b.m_JobPay, &b.m_JobPenalty, &b.m_MealRestore, &b.m_HomeSpare})
      m.Ints(v, 1);
    m.Ints(b.m_FriendValue, 4);
    m.Ints(b.m_Experience, 4);
    m.Ints(b.m_Rating, 4);
    m.Ints(&b.m_HappeningKind, 1);
    m.Byte(&b.m_HappeningResolved);
    m.Ints(b.m_HappeningValues, 3);
    m.Byte(&b.m_LastHappeningResolved);
    m.Ints(&b.m_MonthsWithoutHappening, 1);
    // If the fields do not add up to kIntCount, an empty map is used: GetInt then answers 0 and
    // SetInt does nothing, rather than reaching the wrong fields.
    return m.Count() == CParamBlock::kIntCount ? map : IntMap{};
  }();
  return s_map;
}

}  // namespace

void LastEventRecord::Serialize(CSerialStream& stream) { stream.Serialize(category).Serialize(number).Serialize(eventId); }

// A total on a threshold belongs to the higher rank: 299 gives 1 and 300 gives 2. Negative totals
// give 0. The tables in RankTier and PointsToNextRank repeat these limits and must change with
// them.
int RankOfTotal(int total) {
  if (total >= 2600) return 5;
  if (total >= 1200) return 4;
  if (total >= 600) return 3;
  if (total >= 300) return 2;
  if (total >= 50) return 1;
  return 0;
}

// Money paid per unit of work by SettleEarnings. The table needs one entry for each rank from 0 to
// 5.
int RankBonus(int total) {
  static const int kPay[6] = {2, 3, 4, 6, 8, 10};
  return kPay[RankOfTotal(total)];
}

int ActionPointsForRank(int total) {
  static const int kPoints[6] = {10, 14, 18, 22, 26, 30};
  return kPoints[RankOfTotal(total)];
}

void CParamBlock::Reset() {
  std::memset(m_Ints, 0, sizeof m_Ints);
  m_SeenEvents.clear();
  m_LastEvents.clear();
  m_Strings.clear();
  m_Year = m_Month = m_Week = 0;
  std::memset(m_Params, 0, sizeof m_Params);
  // These begin in the middle of the 0 to 100 range their add methods keep. Besides them, only
  // m_Money and m_ActionPoints start away from zero.
  m_Personality = m_SecondTrait = m_Mood = 50;
  m_ReadingBase = m_SportBase = m_ArtBase = m_MusicBase = m_HouseworkBase = 0.0f;
  m_Stamina = m_Growth = m_PercentBase = m_SelfSufficiency = 0;
  std::memset(m_TallyA, 0, sizeof m_TallyA);
  std::memset(m_TallyB, 0, sizeof m_TallyB);
  std::memset(m_TallyC, 0, sizeof m_TallyC);
  std::memset(m_TallyD, 0, sizeof m_TallyD);
  std::memset(m_Flags, 0, sizeof m_Flags);
  std::memset(m_TraitChange, 0, sizeof m_TraitChange);
  std::fill(std::begin(m_AbilityGain), std::end(m_AbilityGain), 0.0f);
  std::memset(m_CountsA, 0, sizeof m_CountsA);
  std::memset(m_CountsB, 0, sizeof m_CountsB);
  std::memset(m_CountsC, 0, sizeof m_CountsC);
  std::memset(m_CountsD, 0, sizeof m_CountsD);
  m_PartTimeJobs = 0;
  std::memset(m_MealCounts, 0, sizeof m_MealCounts);
  m_LettersSent = 0;
  m_Switches[0] = m_Switches[1] = 0;
  m_Money = 160;
  m_FoodSent = 0;
  m_ActionPoints = 30;
  m_WorkAmount = m_PendingPoints = m_LastWorkAmount = m_LastPoints = m_TotalPoints = m_ReportCount = 0;
  m_JobValue = m_WorkGain = 0;
  std::memset(m_ExperienceGain, 0, sizeof m_ExperienceGain);
  std::memset(m_RatingGain, 0, sizeof m_RatingGain);
  m_TrainingGain = m_JobPay = m_JobPenalty = m_MealRestore = m_HomeSpare = 0;
  std::memset(m_FriendValue, 0, sizeof m_FriendValue);
  std::memset(m_Experience, 0, sizeof m_Experience);
  std::memset(m_Rating, 0, sizeof m_Rating);
  m_HappeningKind = 0;
  m_HappeningResolved = 0;
  std::memset(m_HappeningValues, 0, sizeof m_HappeningValues);
  m_LastHappeningResolved = 0;
  m_MonthsWithoutHappening = 0;
}

// One routine reads and writes, so the order below is the save format. When loading, a count read
// from the stream sizes each list before its elements are filled; when storing, the counts come
// from the lists.
void CParamBlock::Serialize(CSerialStream& stream) {
  SerializeArray(stream, m_Ints);

  int count = static_cast<int>(m_SeenEvents.size());
  stream.SerializeCount(count, 4);
  if (stream.IsLoading()) m_SeenEvents.assign(static_cast<size_t>(count), 0);
  if constexpr (std::endian::native == std::endian::little) {
    // On a little-endian machine the ids move as one block, elsewhere one by one. The test avoids
    // passing the data() of an empty vector, which may be null.
    if (!m_SeenEvents.empty()) TransferArray(stream, m_SeenEvents.data(), m_SeenEvents.size(), sizeof(int32_t));
  } else {
    for (int32_t& id : m_SeenEvents) stream.Serialize(id);
  }

  count = static_cast<int>(m_LastEvents.size());
  stream.SerializeCount(count, 12);
  if (stream.IsLoading()) m_LastEvents.assign(static_cast<size_t>(count), LastEventRecord());
  for (LastEventRecord& record : m_LastEvents) stream.Serialize(record);

  count = static_cast<int>(m_Strings.size());
  stream.SerializeCount(count, 4);
  if (stream.IsLoading()) m_Strings.assign(static_cast<size_t>(count), std::string());
  for (std::string& text : m_Strings) stream.Serialize(text);

  stream.Serialize(m_Year).Serialize(m_Month).Serialize(m_Week);
  SerializeArray(stream, m_Params);
  stream.Serialize(m_Personality).Serialize(m_SecondTrait).Serialize(m_Mood);
  stream.Serialize(m_ReadingBase).Serialize(m_SportBase).Serialize(m_ArtBase).Serialize(m_MusicBase).Serialize(m_HouseworkBase);
  stream.Serialize(m_Stamina).Serialize(m_Growth).Serialize(m_PercentBase).Serialize(m_SelfSufficiency);
  SerializeArray(stream, m_TallyA);
  SerializeArray(stream, m_TallyB);
  SerializeArray(stream, m_TallyC);
  SerializeArray(stream, m_TallyD);
  SerializeArray(stream, m_Flags);
  SerializeArray(stream, m_TraitChange);
  SerializeArray(stream, m_AbilityGain);
  // These three come ahead of the fields declared before them.
  stream.Serialize(m_Money).Serialize(m_FoodSent).Serialize(m_ActionPoints);
  SerializeArray(stream, m_CountsA);
  SerializeArray(stream, m_CountsB);
  SerializeArray(stream, m_CountsC);
  SerializeArray(stream, m_CountsD);
  stream.Serialize(m_PartTimeJobs);
  SerializeArray(stream, m_MealCounts);
  stream.Serialize(m_LettersSent);
  SerializeArray(stream, m_Switches);
  stream.Serialize(m_WorkAmount).Serialize(m_PendingPoints).Serialize(m_LastWorkAmount).Serialize(m_LastPoints);
  stream.Serialize(m_TotalPoints).Serialize(m_ReportCount).Serialize(m_JobValue).Serialize(m_WorkGain);
  SerializeArray(stream, m_ExperienceGain);
  SerializeArray(stream, m_RatingGain);
  stream.Serialize(m_TrainingGain).Serialize(m_JobPay).Serialize(m_JobPenalty).Serialize(m_MealRestore);
  stream.Serialize(m_HomeSpare);
  SerializeArray(stream, m_FriendValue);
  SerializeArray(stream, m_Experience);
  SerializeArray(stream, m_Rating);
  stream.Serialize(m_HappeningKind).Serialize(m_HappeningResolved);
  SerializeArray(stream, m_HappeningValues);
  stream.Serialize(m_LastHappeningResolved).Serialize(m_MonthsWithoutHappening);
}

// Looks the number up in the map and reads the field at that offset from this; 110, for example,
// gives m_Year.
int32_t CParamBlock::GetInt(int k) const {
  if (k < 0 || k >= kIntCount) return 0;
  const IntSlot& slot = GetIntMap()[static_cast<size_t>(k)];
  const char* field = reinterpret_cast<const char*>(this) + slot.offset;
  int32_t value = 0;
  switch (slot.kind) {
    case IntKind::kNone:
      return 0;
    case IntKind::kInt:
      // A float field gives its bits unconverted: an ability base of 1.0f reads 1065353216.
      std::memcpy(&value, field, 4);
      return value;
    case IntKind::kByte:
      return static_cast<uint8_t>(field[0]);
    case IntKind::kTwoBytes:
      // The first byte is the low one on any machine: m_Switches of {1, 2} reads 1 + 2 * 256 =
      // 513.
      return static_cast<uint8_t>(field[0]) | static_cast<uint8_t>(field[1]) << 8;
  }
  return 0;
}

// Stores the value without the limits of the add methods, so keeping a field in its range is up to
// the caller.
void CParamBlock::SetInt(int k, int32_t value) {
  if (k < 0 || k >= kIntCount) return;
  const IntSlot& slot = GetIntMap()[static_cast<size_t>(k)];
  char* field = reinterpret_cast<char*>(this) + slot.offset;
  switch (slot.kind) {
    case IntKind::kNone:
      return;
    case IntKind::kInt:
      std::memcpy(field, &value, 4);
      return;
    case IntKind::kByte:
      // Only the low 8 bits are kept: 300 is stored as 44.
      field[0] = static_cast<char>(value & 0xFF);
      return;
    case IntKind::kTwoBytes:
      field[0] = static_cast<char>(value & 0xFF);
      field[1] = static_cast<char>((value >> 8) & 0xFF);
      return;
  }
}

// A negative amount spends, and stops at 0 instead of being refused: 50 with -80 leaves 0. A
// caller that needs the full price must compare it with m_Money first.
void CParamBlock::AddMoney(int amount) { m_Money = Clamp(int64_t{m_Money} + amount, 0, kMoneyLimit); }
// Moves m_Mood; m_PercentBase has its own method, AddPercentBase, with a ceiling of 999.
void CParamBlock::AddPercentStat(int amount) { m_Mood = Clamp(int64_t{m_Mood} + amount, 0, 100); }

// Index 34 lives in m_Ints[10], and index 31 shares m_Flags[30] with index 30. The others from 0
// to 33 use their own slot, and the rest are ignored. The value is capped at 1 but has no floor at
// 0.
void CParamBlock::RaiseFlagParam(int index, int amount) {
  int32_t* flag = nullptr;
  if (index == 34)
    flag = &m_Ints[10];
  else if (index == 31)
    flag = &m_Flags[30];
  else if (index >= 0 && index < 34)
    flag = &m_Flags[index];
  if (flag != nullptr) *flag = static_cast<int32_t>(std::min<int64_t>(int64_t{*flag} + amount, 1));
}

void CParamBlock::AddClamped300(int amount) { m_ActionPoints = Clamp(int64_t{m_ActionPoints} + amount, 0, 300); }
void CParamBlock::AddPercentBase(int amount) { m_PercentBase = Clamp(int64_t{m_PercentBase} + amount, 0, 999); }
void CParamBlock::AddClamped9999(int amount) { m_WorkAmount = Clamp(int64_t{m_WorkAmount} + amount, 0, 9999); }
// Pending points can be negative, so SettleEarnings can lower the total and with it the rank.
void CParamBlock::AddSigned9999(int amount) { m_PendingPoints = Clamp(int64_t{m_PendingPoints} + amount, -9999, 9999); }
void CParamBlock::AddCapped400(int amount) { m_JobValue = static_cast<int32_t>(std::min<int64_t>(int64_t{m_JobValue} + amount, 400)); }

void CParamBlock::AddExperience(int friendIndex, int amount) {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return;
  m_Experience[friendIndex] = Clamp(int64_t{m_Experience[friendIndex]} + amount, 0, 999);
}

void CParamBlock::AddKindRating(int friendIndex, int amount) {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return;
  m_Rating[friendIndex] = Clamp(int64_t{m_Rating[friendIndex]} + amount, 0, 100);
}

int CParamBlock::SetClamped100(int value) {
  m_Stamina = Clamp(value, 0, 100);
  return 100;
}

void CParamBlock::AddStamina(int amount) { m_Stamina = Clamp(int64_t{m_Stamina} + amount, 0, 100); }
void CParamBlock::AddPersonality(int amount) { m_Personality = Clamp(int64_t{m_Personality} + amount, 0, 100); }
void CParamBlock::AddSecondTrait(int amount) { m_SecondTrait = Clamp(int64_t{m_SecondTrait} + amount, 0, 100); }
void CParamBlock::AddGrowth(int amount) { m_Growth = Clamp(int64_t{m_Growth} + amount, 0, 200); }
void CParamBlock::AddSelfSufficiency(int amount) {
  // There is no floor at 0: a value of -30 stays stored, GetClamped200 shows it as 0, and later
  // gains must first make it good.
  m_SelfSufficiency = Clamp(int64_t{m_SelfSufficiency} + amount, INT32_MIN, 200);
}

namespace {
// An ability base after an add: not below 0, and its score (base + bonus) not above 999.
float AddAbility(float base, float amount, int bonus) {
  // base excludes the bonus, so the cap applies to their sum: 990 + 5 with a bonus of 20 would
  // score 1015 and is cut to 979, which scores 999. Testing for 1000 first keeps huge floats out
  // of the integer cast.
  float value = base + amount;
  // Written as a negated test so that NaN becomes 0 too.
  if (!(value >= 0.0f)) value = 0.0f;
  // The whole score decides, so 979.5 with a bonus of 20 (a score of 999) keeps its half.
  if (value >= 1000.0f || static_cast<int64_t>(value) + bonus >= 1000) value = 999.0f - static_cast<float>(bonus);
  return value;
}
}  // namespace

// The bonus is read from the flags at the time of the add. A flag changed later moves the score at
// once, without touching the base.
void CParamBlock::AddReadingBase(float amount) { m_ReadingBase = AddAbility(m_ReadingBase, amount, _ReadingBonus()); }
void CParamBlock::AddSportBase(float amount) { m_SportBase = AddAbility(m_SportBase, amount, _SportBonus()); }
void CParamBlock::AddArtBase(float amount) { m_ArtBase = AddAbility(m_ArtBase, amount, _ArtBonus()); }
void CParamBlock::AddMusicBase(float amount) { m_MusicBase = AddAbility(m_MusicBase, amount, _MusicBonus()); }
void CParamBlock::AddHouseworkBase(float amount) {
  m_HouseworkBase = AddAbility(m_HouseworkBase, amount, _HouseworkBonus());
}

void CParamBlock::SettleEarnings() {
  // Pay uses the rank held before the pending points are added, so a promotion counts from the
  // next settlement. With 20 work, a total of 290 and 30 pending, the pay is 20 * 3 = 60 and the
  // total becomes 320, rank 2.
  int64_t pay = int64_t{m_WorkAmount} * RankBonus(m_TotalPoints);
  m_Money = Clamp(m_Money + pay, 0, kMoneyLimit);
  m_TotalPoints = static_cast<int32_t>(std::min<int64_t>(int64_t{m_TotalPoints} + m_PendingPoints, 99999));
  // The settled amounts are copied before they are cleared; the other order would leave zeros in
  // the m_Last fields.
  m_LastWorkAmount = m_WorkAmount;
  m_LastPoints = m_PendingPoints;
  m_WorkAmount = 0;
  m_PendingPoints = 0;
}

// Week 4 of month 12 in year 1 becomes week 1 of month 1 in year 2; the early returns stop the
// carry. GetWeekIndex relies on the same 48 weeks a year.
void CParamBlock::AdvanceWeek() {
  m_Week = Wrap(int64_t{m_Week} + 1);
  if (m_Week <= 4) return;
  m_Week = 1;
  m_Month = Wrap(int64_t{m_Month} + 1);
  if (m_Month <= 12) return;
  m_Month = 1;
  m_Year = Wrap(int64_t{m_Year} + 1);
}

void CParamBlock::MarkEventSeen(int eventId) {
  // The search keeps repeats from growing the list, which is written to the save in full.
  if (!IsEventSeen(eventId)) m_SeenEvents.push_back(eventId);
}

bool CParamBlock::IsEventSeen(int eventId) const {
  return std::find(m_SeenEvents.begin(), m_SeenEvents.end(), eventId) != m_SeenEvents.end();
}

// Keeps one record per pair of category and number: a repeat overwrites the id in place, and a new
// pair is appended.
void CParamBlock::SetLastEvent(int category, int number, int eventId) {
  for (LastEventRecord& record : m_LastEvents) {
    if (record.category == category && record.number == number) {
      record.eventId = eventId;
      return;
    }
  }
  m_LastEvents.emplace_back(category, number, eventId);
}

// eventId must point to an int. It is set to 0 when there is no record, so the return value is
// what tells that from a stored 0.
bool CParamBlock::GetLastEvent(int category, int number, int32_t* eventId) const {
  for (const LastEventRecord& record : m_LastEvents) {
    if (record.category == category && record.number == number) {
      *eventId = record.eventId;
      return true;
    }
  }
  *eventId = 0;
  return false;
}

// Bonuses add up: flag 3 gives 20 and flag 2 gives 5, so both give 25.
int CParamBlock::_ReadingBonus() const { return (m_Flags[3] ? 20 : 0) + (m_Flags[2] ? 5 : 0); }
int CParamBlock::_SportBonus() const {
  return (m_Flags[9] ? 10 : 0) + (m_Flags[8] ? 5 : 0) + (m_Flags[7] ? 5 : 0) + (m_Flags[4] ? 5 : 0);
}
// The last 5 points are granted once, whether flag 17, the story flag or both are set. With
// everything set the bonus is 5 + 5 + 3 + 2 + 3 + 2 + 5 = 25.
int CParamBlock::_ArtBonus() const {
  return (m_Flags[16] ? 5 : 0) + (m_Flags[15] ? 5 : 0) + (m_Flags[14] ? 3 : 0) + (m_Flags[13] ? 2 : 0) +
         (m_Flags[11] ? 3 : 0) + (m_Flags[10] ? 2 : 0) + (m_Flags[17] > 0 || Get(pkey::kStoryFlag15.At(17)) > 0 ? 5 : 0);
}
int CParamBlock::_MusicBonus() const { return m_Flags[18] ? 5 : 0; }
int CParamBlock::_HouseworkBonus() const { return (m_Flags[1] ? 15 : 0) + (m_Flags[0] ? 10 : 0); }

// The base is truncated before the bonus is added, as AddAbility does when testing its cap. A base
// of 12.7 with a bonus of 5 gives 17 here and 17.7 from GetReadingScore.
int CParamBlock::GetReadingScoreInt() const { return Wrap(int64_t{Truncate(m_ReadingBase)} + _ReadingBonus()); }
int CParamBlock::GetSportScoreInt() const { return Wrap(int64_t{Truncate(m_SportBase)} + _SportBonus()); }
int CParamBlock::GetArtScoreInt() const { return Wrap(int64_t{Truncate(m_ArtBase)} + _ArtBonus()); }
int CParamBlock::GetMusicScoreInt() const { return Wrap(int64_t{Truncate(m_MusicBase)} + _MusicBonus()); }
int CParamBlock::GetHouseworkScoreInt() const { return Wrap(int64_t{Truncate(m_HouseworkBase)} + _HouseworkBonus()); }
float CParamBlock::GetReadingScore() const { return m_ReadingBase + static_cast<float>(_ReadingBonus()); }
float CParamBlock::GetSportScore() const { return m_SportBase + static_cast<float>(_SportBonus()); }
float CParamBlock::GetArtScore() const { return m_ArtBase + static_cast<float>(_ArtBonus()); }
float CParamBlock::GetMusicScore() const { return m_MusicBase + static_cast<float>(_MusicBonus()); }
float CParamBlock::GetHouseworkScore() const { return m_HouseworkBase + static_cast<float>(_HouseworkBonus()); }
// Stores the base that yields the wanted score under the present flags: 50 with a bonus of 15
// stores 35. A value below the bonus gives a negative base.
void CParamBlock::SetSportScore(int value) { m_SportBase = static_cast<float>(int64_t{value} - _SportBonus()); }
void CParamBlock::SetArtScore(int value) { m_ArtBase = static_cast<float>(int64_t{value} - _ArtBonus()); }

int CParamBlock::GetClamped200() const { return Clamp(m_SelfSufficiency, 0, 200); }

int CParamBlock::CalcPercentScore() const {
  // Integer division drops the remainder: an activity of 87 gives 8, and with a base of 40 and two
  // of the three categories set the score is 58.
  int64_t score = SumActivity() / 10 + int64_t{m_PercentBase};
  for (int category : {11, 12, 13})
    if (Get(category, 0) != 0) score += 5;
  return Clamp(score, 0, 100);
}

// Months count from 1 at year 1, month 1; year 2, month 3 gives 24 + 3 - 12 = 15. Year 0, as Reset
// leaves it, gives 0.
int CParamBlock::GetMonthIndex() const { return m_Year == 0 ? 0 : Wrap(int64_t{m_Year} * 12 + m_Month - 12); }
int CParamBlock::GetWeekIndex() const {
  // Week 1 of month 1 in year 1 is 48 + 4 + 1 - 52 = 1, and the same week a month later is 5.
  return m_Year == 0 ? 0 : Wrap(int64_t{m_Year} * 48 + int64_t{m_Month} * 4 + m_Week - 52);
}
int CParamBlock::GetRank() const { return RankOfTotal(m_TotalPoints); }

namespace {
// The bounds of the rank tier that holds a total below 2600.
void RankTier(int total, int* lower, int* upper) {
  static const int kThresholds[6] = {0, 50, 300, 600, 1200, 2600};
  // At rank 5, rank + 1 would read past the six entries, which is why both callers return early
  // from 2600 on.
  int rank = RankOfTotal(total);
  *lower = kThresholds[rank];
  *upper = kThresholds[rank + 1];
}
}  // namespace

// Looks only at the total it is given, so 250 leaves 50; GetPointsToNextRank counts the pending
// points as well.
int PointsToNextRank(int total) {
  static const int kNext[5] = {50, 300, 600, 1200, 2600};
  const int rank = RankOfTotal(total);
  return rank >= 5 ? 0 : Wrap(int64_t{kNext[rank]} - total);
}

int CParamBlock::GetRankProgress() const {
  if (m_TotalPoints >= 2600) return 0;
  int lower, upper;
  RankTier(m_TotalPoints, &lower, &upper);
  // A total of 450 lies in the tier from 300 to 600: 100 * 150 / 300 = 50.
  return static_cast<int>(100 * (int64_t{m_TotalPoints} - lower) / (upper - lower));
}

int CParamBlock::GetPointsToNextRank() const {
  if (m_TotalPoints >= 2600) return 0;
  int lower, upper;
  RankTier(m_TotalPoints, &lower, &upper);
  // The tier comes from the settled total, but pending points shorten the distance: 250 with 30
  // pending leaves 20. Pending points that reach the bound give 0, not the distance to the rank
  // after it.
  int64_t reached = int64_t{m_TotalPoints} + m_PendingPoints;
  return reached >= upper ? 0 : Wrap(upper - reached);
}

int CParamBlock::GetLevel400() const { return std::min(m_JobValue / 100 + 1, 5); }  // no overflow: |value / 100| is small

int CParamBlock::GetGainByLevel400() const {
  // Division truncates toward zero, so values from -99 to 99 give level 1 and -199 to -100 give
  // level 0.
  int level = m_JobValue / 100 + 1;
  if (level == 0 || level == 1) return 15;
  return level == 2 ? 6 : 3;
}

int CParamBlock::GetExperienceLevel(int friendIndex) const {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return 0;
  // AddExperience keeps the value within 0 to 999, which makes levels 0 to 9; 250 gives 2.
  return m_Experience[friendIndex] / 100;
}

int CParamBlock::GetExperienceGain(int friendIndex, bool flag) const {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return 0;
  static const int kNear[3][2] = {{35, 20}, {15, 8}, {6, 3}};  // friends 1 and 2
  static const int kFar[3][2] = {{15, 8}, {8, 4}, {6, 3}};     // friends 0 and 3
  // Levels above 2 share the last row, and the clamp keeps a negative value from a loaded save
  // inside the table. Friend 1 with 150 experience is level 1 and gains 15, or 8 with the flag;
  // friend 0 gains 8 or 4.
  int level = Clamp(GetExperienceLevel(friendIndex), 0, 2);
  const int(*table)[2] = friendIndex == 1 || friendIndex == 2 ? kNear : kFar;
  return table[level][flag ? 1 : 0];
}

// The index is not checked here; both grade methods reject a bad one before calling.
bool CParamBlock::_FriendFlag(int friendIndex) const {
  return Get(pkey::kFriendFlag[friendIndex]) != 0;
}

int CParamBlock::_Grade(int level, int rank, int rating, bool flag) {
  // The first matching test decides. Level 8, rank 5 and rating 80 with the flag stop here with 4,
  // although they also meet the test for 6; level 6 with the same values gets 6.
  if (level >= 7 && rank >= 5) return rating >= 100 && flag ? 7 : 4;
  if (level >= 4 && rank >= 4 && rating >= 70 && flag) return 6;
  if (level >= 4 && rank >= 3) return 3;
  if (level < 2) return level == 1 ? 1 : 0;
  if (rank < 3 || rating < 50) return 2;
  // Reached with level 2 or 3, rank 3 or more and rating 50 or more; higher levels with that rank
  // have already returned.
  return 5;
}

int CParamBlock::GetGradeOfKind(int friendIndex) const {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return 0;
  return _Grade(GetExperienceLevel(friendIndex), GetRank(), m_Rating[friendIndex], _FriendFlag(friendIndex));
}

int CParamBlock::GetReportGrade(int friendIndex, int level, int rating) const {
  if (friendIndex < 0 || friendIndex >= kFriendCount) return 0;
  // Level and rating are the caller's, but rank and friend flag are those the block holds now.
  return _Grade(level, GetRank(), rating, _FriendFlag(friendIndex));
}

namespace {
int JobTier(int jobs) {
  static const int kFrom[5] = {20, 40, 70, 110, 150};
  // Counts the thresholds reached: 19 jobs give tier 0, 20 give 1, 45 give 2, and 150 or more give
  // 5. The tier test must stay ahead of the table read it guards.
  int tier = 0;
  while (tier < 5 && jobs >= kFrom[tier]) ++tier;
  return tier;
}
}  // namespace

int CParamBlock::GetPartTimePay() const { return GetReportPartTimePay(m_PartTimeJobs); }
// 45 jobs are tier 2, so the pay is 150 and the matching penalty 10.
int CParamBlock::GetReportPartTimePay(int jobs) const { return 90 + 30 * JobTier(jobs); }
int CParamBlock::GetPartTimePenalty() const { return 6 + 2 * JobTier(m_PartTimeJobs); }

int CParamBlock::GetModeFactor() const {
  if (m_HappeningKind == 1) return 2;
  // Resolving a happening of kind 2 brings the factor from 8 back to the usual 4.
  if (m_HappeningKind == 2) return m_HappeningResolved ? 4 : 8;
  return 4;
}

int CParamBlock::GetFullnessPercent(int amount) const {
  const int need = GetFoodNeed();
  if (need <= 0) return 0;  // only a damaged block has no need
  // 75 against a need of 150 gives 50; larger amounts go past 100, up to 999.
  return static_cast<int>(std::min<int64_t>(int64_t{amount} * 100 / need, 999));
}

bool CParamBlock::IsLetterRead(const std::string& picture) const {
  return std::find(m_Strings.begin(), m_Strings.end(), picture) != m_Strings.end();
}

void CParamBlock::AddReadLetter(const std::string& picture) {
  if (!IsLetterRead(picture)) m_Strings.push_back(picture);
}

int CParamBlock::GetFoodNeed() const {
  // A growth of 80 gives 60 + 100 = 160. With kGoodMood at 0 that becomes 240, and a happening of
  // kind 6 doubles it to 480.
  int64_t amount = int64_t{m_Growth} * 3 / 4 + 100;
  if (Get(pkey::kGoodMood) == 0) amount = amount * 3 / 2;  // the same as x 1.5 truncated, in integers
  if (m_HappeningKind == 6) amount *= 2;
  return Wrap(std::min<int64_t>(amount, 9999));
}

namespace {
template <size_t N>
int Sum(const int32_t (&values)[N], size_t from, size_t to) {
  // Both bounds are inclusive, so to must be below N.
  int64_t sum = 0;
  for (size_t i = from; i <= to; ++i) sum += values[i];
  return Wrap(sum);
}
}  // namespace

int CParamBlock::SumActivity() const {
  // Slots outside these ranges do not count as activity: m_TallyB gives 18 of its 20, the others
  // their first 3, 6 and 2. CalcPercentScore builds on this sum.
  return Wrap(int64_t{SumTallyB()} + Sum(m_TallyA, 0, 2) + Sum(m_TallyC, 0, 5) + Sum(m_TallyD, 0, 1));
}
int CParamBlock::SumTallyB() const { return Sum(m_TallyB, 0, 17); }
int CParamBlock::SumTallyC() const { return Sum(m_TallyC, 0, 5); }
int CParamBlock::SumCountsA() const { return Sum(m_CountsA, 0, 3); }
// Adds two runs of four and leaves out indexes 4 and 9.
int CParamBlock::SumCountsB() const { return Wrap(int64_t{Sum(m_CountsB, 0, 3)} + Sum(m_CountsB, 5, 8)); }
int CParamBlock::SumCountsC() const { return Sum(m_CountsC, 0, 3); }
// The fifth entry counts here, unlike in SumCountsA and SumCountsC.
int CParamBlock::SumCountsD() const { return Sum(m_CountsD, 0, 4); }
