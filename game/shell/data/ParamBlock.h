// The raising simulation's numbers for one play-through: calendar, money and work, the
// heroine's traits and abilities, the friends, the month's happening, the events played and a
// 2000-slot array of story parameters. Data and scripts reach them by (category, index) keys
// through Get and Set; the week cycle also calls the modifiers and derived values directly, and
// its screens address the block as numbered 32-bit ints (GetInt/SetInt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/SerialStream.h"
#include "game/shell/data/PlayDataKeys.h"

class LastEventRecord : public CSerializable {
 public:
  LastEventRecord() = default;
  LastEventRecord(int32_t c, int32_t n, int32_t id) : category(c), number(n), eventId(id) {}
  void Serialize(CSerialStream& stream) override;

  int32_t category = 0;
  int32_t number = 0;
  int32_t eventId = 0;
};

// Rank level 0..5 of a cumulative points total, the pay rate of that level and the action
// points it gives each week.
int RankOfTotal(int total);
int RankBonus(int total);
int ActionPointsForRank(int total);

class CParamBlock : public CSerializable {
 public:
  static constexpr int kParamSlots = 2000;
  static constexpr int kFriendCount = 4;
  // The block's 32-bit ints as the screens number them (0 is the table pointer, 1..100 m_Ints, ...).
  static constexpr int kIntCount = 2321;
  // Its stored size with empty lists.
  static constexpr uint32_t kStoredSizeWithoutLists = 9248;

  CParamBlock() { Reset(); }
  CParamBlock(const CParamBlock&) = default;
  CParamBlock& operator=(const CParamBlock&) = default;
  ~CParamBlock() override = default;

  void Reset();
  void Serialize(CSerialStream& stream) override;

  // Keyed access: a key that does not exist reads 0; writing it, or a read-only key, does nothing.
  int32_t Get(int category, int index) const;
  void Set(int category, int index, int32_t value);
  int32_t Get(ParamKey key) const { return Get(key.category, key.index); }
  void Set(ParamKey key, int32_t value) { Set(key.category, key.index, value); }

  // Numbered ints: a float reads as its bit pattern, a byte as its value, two bytes sharing an
  // int as byte 0 + byte 1 x 256; the table pointer and the lists' ints read 0 and ignore writes.
  int32_t GetInt(int k) const;
  void SetInt(int k, int32_t value);

  // Modifiers: add, then clamp.
  void AddMoney(int amount);
  void AddPercentStat(int amount);
  void RaiseFlagParam(int index, int amount);
  void AddClamped300(int amount);
  // The percent score's base (written through (100, 11)) += amount, kept in 0..999.
  void AddPercentBase(int amount);
  void AddClamped9999(int amount);
  void AddSigned9999(int amount);
  void AddCapped400(int amount);
  void AddExperience(int friendIndex, int amount);
  void AddKindRating(int friendIndex, int amount);
  int SetClamped100(int value);
  void AddStamina(int amount);
  void AddPersonality(int amount);
  void AddSecondTrait(int amount);
  void AddGrowth(int amount);
  // Self-sufficiency += amount, at most 200 (no lower bound).
  void AddSelfSufficiency(int amount);
  void AddReadingBase(float amount);
  void AddSportBase(float amount);
  void AddArtBase(float amount);
  void AddMusicBase(float amount);
  void AddHouseworkBase(float amount);

  // The week cycle's own changes.
  void SettleEarnings();
  void AdvanceWeek();
  void MarkEventSeen(int eventId);
  bool IsEventSeen(int eventId) const;
  void SetLastEvent(int category, int number, int eventId);
  // The event started last for the pair: false (and *eventId 0) when none is recorded.
  bool GetLastEvent(int category, int number, int32_t* eventId) const;

  // Derived values.
  int GetReadingScoreInt() const;
  int GetSportScoreInt() const;
  int GetArtScoreInt() const;
  int GetMusicScoreInt() const;
  int GetHouseworkScoreInt() const;
  float GetReadingScore() const;
  float GetSportScore() const;
  float GetArtScore() const;
  float GetMusicScore() const;
  float GetHouseworkScore() const;
  void SetSportScore(int value);
  void SetArtScore(int value);
  int GetClamped200() const;
  int CalcPercentScore() const;
  int GetMonthIndex() const;
  int GetWeekIndex() const;
  int GetRank() const;
  int GetRankProgress() const;
  int GetPointsToNextRank() const;
  int GetLevel400() const;
  int GetGainByLevel400() const;
  int GetExperienceLevel(int friendIndex) const;
  int GetExperienceGain(int friendIndex, bool flag) const;
  int GetGradeOfKind(int friendIndex) const;
  int GetReportGrade(int friendIndex, int level, int rating) const;
  int GetPartTimePay() const;
  int GetReportPartTimePay(int jobs) const;
  int GetPartTimePenalty() const;
  int GetModeFactor() const;
  int GetFoodNeed() const;
  // The amount of food as a percentage of the food needed, at most 999.
  int GetFullnessPercent(int amount) const;
  // The read letters (m_Strings): picture paths in the order first read, each once.
  bool IsLetterRead(const std::string& picture) const;
  void AddReadLetter(const std::string& picture);
  int SumActivity() const;
  int SumTallyB() const;
  int SumTallyC() const;
  int SumCountsA() const;
  int SumCountsB() const;
  int SumCountsC() const;
  int SumCountsD() const;

  // Fields in declaration order (which the int numbering follows).
  int32_t m_Ints[100];
  std::vector<int32_t> m_SeenEvents;
  std::vector<LastEventRecord> m_LastEvents;
  std::vector<std::string> m_Strings;
  int32_t m_Year, m_Month, m_Week;
  int32_t m_Params[kParamSlots];
  int32_t m_Personality, m_SecondTrait, m_Mood;
  float m_ReadingBase, m_SportBase, m_ArtBase, m_MusicBase, m_HouseworkBase;
  int32_t m_Stamina, m_Growth, m_PercentBase, m_SelfSufficiency;
  // The home screen's actions of each kind, started as event category 26, 28, 41 and 46.
  int32_t m_TallyA[20], m_TallyB[20], m_TallyC[20], m_TallyD[20];
  int32_t m_Flags[34];
  int32_t m_TraitChange[3];
  float m_AbilityGain[5];
  // The work hub's work actions, meetings with friends, visits to friends and trainings.
  int32_t m_CountsA[5], m_CountsB[10], m_CountsC[5], m_CountsD[5];
  int32_t m_PartTimeJobs;
  int32_t m_MealCounts[3];
  int32_t m_LettersSent;
  uint8_t m_Switches[2];
  int32_t m_Money, m_FoodSent, m_ActionPoints, m_WorkAmount, m_PendingPoints, m_LastWorkAmount, m_LastPoints;
  int32_t m_TotalPoints, m_ReportCount, m_JobValue, m_WorkGain;
  int32_t m_ExperienceGain[kFriendCount], m_RatingGain[kFriendCount];
  int32_t m_TrainingGain, m_JobPay, m_JobPenalty, m_MealRestore, m_HomeSpare;
  int32_t m_FriendValue[kFriendCount], m_Experience[kFriendCount], m_Rating[kFriendCount];
  int32_t m_HappeningKind;
  uint8_t m_HappeningResolved;
  int32_t m_HappeningValues[3];
  uint8_t m_LastHappeningResolved;
  int32_t m_MonthsWithoutHappening;

 private:
  int _ReadingBonus() const;
  int _SportBonus() const;
  int _ArtBonus() const;
  int _MusicBonus() const;
  int _HouseworkBonus() const;
  bool _FriendFlag(int friendIndex) const;
  static int _Grade(int level, int rank, int rating, bool flag);

  // The keyed access's rules that set an ability score through its base.
  friend struct ParamKeyRules;
};

// The points a total still lacks to the next rank level; 0 from the top level on.
int PointsToNextRank(int total);
