// The story events of cfg\event.csv: one record per event row, in file order, with the
// conditions, set-flags and choices its continuation rows add. The table finds events by id,
// chooses one for a (category, number) pair by conditions, priority and kind, and applies an
// event's set-flags to the parameter block once its script has ended.
//
// Cells hold two small languages over parameters [category-index]:
//   conditions  [10-3]>=2   5<=[1-2]   [10-3]<[10-4]   false      (== = != < <= > >=)
//   set-flags   [20-1]+=5   [20-1]-3   [20-1]=[20-2]   [7-0]/2    (= += - *= / %=)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/RandomMT.h"

class CCsvReader;
class CParamBlock;

// One condition or set-flag: each side a constant or a parameter (category, index).
struct EventCondition {
  int32_t leftIsConstant = 1;
  int32_t rightIsConstant = 1;
  int32_t left1 = 0, left2 = 0;
  int32_t right1 = 0, right2 = 0;
  // Conditions: 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=. Set-flags: 0 =, 1 +=, 2 -, 3 *=, 4 /, 5 %=.
  // -1 when the cell's operator was not recognised.
  int32_t op = -1;
};
using EventSetFlag = EventCondition;

struct EventChoice {
  std::string picture;
  int32_t target = 0;
};

enum EventContinuation : int32_t { kContinueNone = 0, kContinueMore = 1, kContinueJump = 2, kContinueSelect = 3 };

struct EventRecord {
  int32_t id = 0;
  int32_t category = 0;
  int32_t number = 0;
  int32_t kind = 0;
  std::string scriptPath;
  bool oneShot = false;
  int32_t priority = 0;
  std::vector<EventCondition> conditions;
  std::vector<EventSetFlag> setFlags;
  int32_t continuation = kContinueNone;
  std::vector<EventChoice> choices;
  int32_t jumpTarget = 0;
  int32_t letterGroup = 0;
  int32_t letterTone = 0;
  int32_t letterTopic = 0;
  // Written by FindEvent on the record it returns: the letter outcome's level, else 0.
  int32_t letterLevel = 0;
};

// The choice menu shows at most this many answers.
constexpr int kMaxEventChoices = 5;
// Longest row read; a longer one is skipped with a log line.
constexpr size_t kMaxEventLineBytes = 1024;
// The most events the table holds, many times what a story has; the rows after the last of them
// are not read, with one log line.
constexpr size_t kMaxEvents = 10000;
// The letter of the week is the event (23, 1); the runner raises or clears two parameter-block
// counters after it, and the letter selection reads them.
constexpr int kLetterCategory = 23, kLetterNumber = 1;

class CEventTable {
 public:
  CEventTable();
  virtual ~CEventTable();
  CEventTable(const CEventTable&) = delete;
  CEventTable& operator=(const CEventTable&) = delete;

  void Clear();
  // Replaces the contents with the file's rows; false only when the file cannot be read (the
  // table is then empty). Bad rows are skipped, each with one log line.
  bool Load(const char* path);
  // The same from bytes in memory.
  bool LoadMemory(const void* data, uint32_t size);

  static EventCondition _SetEventCondition(std::string cell);
  static EventSetFlag _SetEventSetFlag(std::string cell);

  const EventRecord* FindById(int id) const;
  std::string GetScriptPath(int id) const;
  size_t GetCount() const { return m_Records.size(); }
  const EventRecord* GetRecord(size_t i) const { return i < m_Records.size() ? m_Records[i].get() : nullptr; }

  // Every condition holds (an unrecognised operator counts as holding); none is always true.
  static bool AreConditionsMet(const CParamBlock& params, const EventRecord& record);
  static bool IsConditionMet(const CParamBlock& params, const EventCondition& condition);
  // In order; a constant left side, an unknown operator and a division or remainder by 0 are
  // skipped. 32-bit arithmetic with wrap-around.
  static void ApplySetFlags(CParamBlock& params, const std::vector<EventSetFlag>& setFlags);

  // The event to play for the pair now, or null. For (23, 1) this rolls the letter's outcome and
  // writes it into parameter-block ints 2..7.
  EventRecord* FindEvent(CParamBlock& params, int category, int number);
  // A random record of the list, never the one started last for the pair while another is
  // possible.
  EventRecord* PickRandom(const std::vector<EventRecord*>& list, const CParamBlock& params, int category, int number);

  // Fixes the generators' seeds (tests and benchmarks); otherwise each is seeded from the clock
  // on its first use.
  void SeedRandom(uint32_t seed);

 private:
  bool _Parse(CCsvReader& reader);
  EventRecord* _SelectLetter(CParamBlock& params);
  CRandomMT& _LetterRandom();
  CRandomMT& _PickRandom();

  std::vector<std::unique_ptr<EventRecord>> m_Records;
  std::optional<CRandomMT> m_LetterRandom;
  std::optional<CRandomMT> m_PickRandom;
};

// The script path of an event row: "scr\" + folder + "\" + file, '/' made '\', runs of '\'
// collapsed, lower-cased, ".txt" added when the path holds no '.'.
std::string MakeEventScriptPath(const std::string& folder, const std::string& file);

// One of the four friends chosen by their values: the flagged ones with the largest first
// value, then relation, then rating, then at random; -1 when no flag is set.
int PickLeadingFriend(const CParamBlock& params, const std::array<bool, 4>& flags);
void SeedLeadingFriendRandom(uint32_t seed);

// Makes the game object load its table from cfg\event.csv (the program calls it once at start).
void InstallEventTable();
