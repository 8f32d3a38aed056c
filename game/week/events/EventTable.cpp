/*
 * Turns the rows of a CSV file into event records and evaluates their conditions and set-flags. A
 * row that names a script file begins a record; a row without one adds conditions, set-flags or
 * answers to the record above it. Each small expression is parsed once, at load time, into two
 * sides and an operator number, which IsConditionMet and ApplySetFlags later apply to the
 * parameters. The records are owned through unique_ptr, so pointers handed out stay valid while
 * the table grows but not after Clear or another load.
 */
#include "game/week/events/EventTable.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtil.h"
#include "engine/foundation/SystemUtil.h"
#include "game/shell/GameMain.h"
#include "game/shell/data/GameHelpers.h"
#include "game/shell/data/ParamBlock.h"

namespace {

// One more than the highest column. Column 0 has no name here and gives no value, but it counts
// toward a row's length.
constexpr int kFieldCount = 17;
enum Column {
  kColId = 1,
  kColCategory = 2,
  kColNumber = 3,
  kColKind = 4,
  kColFolder = 5,
  kColFile = 6,
  kColOneShot = 7,
  kColPriority = 8,
  kColCondition = 9,
  kColSetFlag = 10,
  kColContinuation = 11,
  kColChoicePicture = 12,
  kColTarget = 13,
  kColLetterGroup = 14,
  kColLetterTone = 15,
  kColLetterTopic = 16,
};

// Direct comparisons do not depend on the locale and accept negative chars, such as double-byte
// lead bytes, for which isspace is undefined.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An integer cell as a "%d" scan reads it: leading blanks and a sign, then digits, the rest
// ignored. Empty or blank reads 0; a cell without digits or outside 32 bits is refused.
bool ReadIntCell(const std::string& cell, int32_t* value) {
  size_t i = 0;
  while (i < cell.size() && IsBlank(cell[i])) ++i;
  *value = 0;
  if (i == cell.size()) return true;
  bool negative = false;
  if (cell[i] == '+' || cell[i] == '-') negative = cell[i++] == '-';
  // A sign with no digit after it is refused, while "12abc" reads as 12.
  if (i == cell.size() || !IsDigit(cell[i])) return false;
  int64_t n = 0;
  for (; i < cell.size() && IsDigit(cell[i]); ++i) {
    n = n * 10 + (cell[i] - '0');
    // One above INT32_MAX is let through so that "-2147483648" survives until the sign is applied;
    // the test after the loop refuses it when positive. Stopping here also keeps a long run of
    // digits from overflowing n.
    if (n > int64_t{INT32_MAX} + 1) return false;
  }
  if (negative) n = -n;
  if (n > INT32_MAX || n < INT32_MIN) return false;
  *value = static_cast<int32_t>(n);
  return true;
}

// The digit strings of the two small languages: a run of digits, 0 when empty. One too long
// for 32 bits saturates and marks the cell bad.
struct Digits {
  int64_t value = 0;
  bool overflow = false;
  void Add(char c) {
    value = value * 10 + (c - '0');
    // Clamping after each digit keeps the next multiplication well inside 64 bits, however long
    // the run is.
    if (value > INT32_MAX) {
      value = INT32_MAX;
      overflow = true;
    }
  }
};

// "false" in any letter case: the cell that never holds. Compared in place, as a double-byte
// character (its lead byte is no ASCII letter) can never match.
bool IsFalseCell(const std::string& cell) {
  constexpr std::string_view kFalse = "false";
  if (cell.size() != kFalse.size()) return false;
  for (size_t i = 0; i < kFalse.size(); ++i) {
    const char c = cell[i] >= 'A' && cell[i] <= 'Z' ? static_cast<char>(cell[i] - 'A' + 'a') : cell[i];
    if (c != kFalse[i]) return false;
  }
  return true;
}

// The walk both languages share: which side and which of its two numbers the next digits fill,
// and the operator text so far. Double-byte characters are skipped whole, so a trail byte never
// acts as a sign.
class CellWalk {
 public:
  void Variable() { m_Constant[m_Side] = 0; }
  void SecondNumber() { m_Second = true; }
  void RightSide() {
    m_Side = 1;
    m_Second = false;
  }
  void Digit(char c) { m_Digits[m_Side][m_Second ? 1 : 0].Add(c); }
  // Called once per character, so ">=" moves to the right side twice; the second move changes
  // nothing.
  void Operator(char c) {
    m_Op += c;
    RightSide();
  }
  const std::string& Op() const { return m_Op; }
  bool Overflow() const {
    for (const auto& side : m_Digits)
      for (const Digits& d : side)
        if (d.overflow) return true;
    return false;
  }
  EventCondition Result(int32_t op) const {
    EventCondition c;
    c.leftIsConstant = m_Constant[0];
    c.rightIsConstant = m_Constant[1];
    c.left1 = static_cast<int32_t>(m_Digits[0][0].value);
    c.left2 = static_cast<int32_t>(m_Digits[0][1].value);
    c.right1 = static_cast<int32_t>(m_Digits[1][0].value);
    c.right2 = static_cast<int32_t>(m_Digits[1][1].value);
    c.op = op;
    return c;
  }

 private:
  // Both sides begin as the constant 0, and only a '[' turns a side into a variable.
  int32_t m_Constant[2] = {1, 1};
  Digits m_Digits[2][2];
  int m_Side = 0;
  bool m_Second = false;
  std::string m_Op;
};

struct OperatorName {
  const char* text;
  int32_t op;
};
constexpr OperatorName kConditionOperators[] = {{"==", 0}, {"=", 0}, {"!=", 1}, {"<", 2},
                                                {"<=", 3}, {">", 4}, {">=", 5}};
constexpr OperatorName kSetFlagOperators[] = {{"=", 0}, {"+=", 1}, {"-", 2}, {"*=", 3}, {"/", 4}, {"%=", 5}};

// The whole operator text must match, so "=<" finds nothing. The -1 has a meaning for the
// evaluators: such a condition holds, and such a set-flag changes nothing.
template <size_t N>
int32_t FindOperator(const OperatorName (&names)[N], const std::string& text) {
  for (const OperatorName& name : names)
    if (text == name.text) return name.op;
  return -1;
}

template <class Step>
void WalkCell(const std::string& cell, Step step) {
  for (size_t i = 0, n = 0; i < cell.size(); i += n) {
    n = SjisCharLength(cell, i);
    if (n == 1) step(cell[i]);
  }
}

// In "[3-2]>=10" the '[' makes the left side a variable, 3 and 2 become its two numbers, ']' moves
// to the right side, ">=" is gathered as operator 5 and 10 becomes the right constant. Characters
// with no role, such as spaces, are passed over.
EventCondition ParseCondition(const std::string& cell, bool* overflow) {
  *overflow = false;
  if (IsFalseCell(cell)) {
    EventCondition never;
    never.op = 1;  // 0 != 0
    return never;
  }
  CellWalk walk;
  WalkCell(cell, [&](char c) {
    if (c == '[') {
      walk.Variable();
    } else if (c == '-' || c == '_') {
      // A minus always leads to the side's second number here and is never a sign, so a condition
      // cannot hold a negative constant.
      walk.SecondNumber();
    } else if (IsDigit(c)) {
      walk.Digit(c);
    } else if (c == ']') {
      walk.RightSide();
    } else if (c == '!' || c == '<' || c == '=' || c == '>') {
      walk.Operator(c);
    }
  });
  *overflow = walk.Overflow();
  const int32_t op = FindOperator(kConditionOperators, walk.Op());
  if (op < 0) DebugPrintf("CEventTable::_SetEventCondition() 例外処理");
  return walk.Result(op);
}

// Differs from a condition in that '-' and '_' have two roles: inside brackets they part the two
// numbers, outside they are operator text. "[3-2]+=5" adds 5 to variable 3, 2, and "[3]-5"
// subtracts 5 from variable 3, 0.
EventSetFlag ParseSetFlag(const std::string& cell, bool* overflow) {
  CellWalk walk;
  bool inside = false;
  WalkCell(cell, [&](char c) {
    if (c == '[') {
      walk.Variable();
      inside = true;
    } else if (c == ']') {
      inside = false;
      walk.RightSide();
    } else if ((c == '-' || c == '_') && inside) {
      walk.SecondNumber();
    } else if (c == '-' || c == '_' || c == '%' || c == '*' || c == '+' || c == '/' || c == '=') {
      walk.Operator(c);
    } else if (IsDigit(c)) {
      walk.Digit(c);
    }
  });
  *overflow = walk.Overflow();
  const int32_t op = FindOperator(kSetFlagOperators, walk.Op());
  if (op < 0) DebugPrintf("CEventTable::_SetEventSetFlag() 例外処理");
  return walk.Result(op);
}

// A constant is its first number alone; the second matters only for a variable.
int32_t SideValue(const CParamBlock& params, int32_t isConstant, int32_t first, int32_t second) {
  return isConstant != 0 ? first : params.Get(first, second);
}

int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

// The new value of a set-flag, or nothing when it is to be skipped.
std::optional<int32_t> SetFlagResult(int32_t op, int32_t left, int32_t right) {
  // Unsigned arithmetic wraps modulo 2^32 where signed overflow would be undefined: INT32_MAX plus
  // 1 becomes INT32_MIN.
  const uint32_t l = static_cast<uint32_t>(left), r = static_cast<uint32_t>(right);
  switch (op) {
    case 0:
      return right;
    case 1:
      return Wrap(l + r);
    case 2:
      return Wrap(l - r);
    case 3:
      return Wrap(l * r);
    case 4:
      // By 0 the variable keeps its value; INT_MIN / -1 wraps to INT_MIN rather than trapping.
      if (right == 0) return std::nullopt;
      if (right == -1) return Wrap(0u - l);
      return left / right;
    case 5:
      if (right == 0) return std::nullopt;
      // The remainder by -1 is 0 for every value, and INT_MIN % -1 must not be computed, as it is
      // undefined.
      if (right == -1) return 0;
      return left % right;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string MakeEventScriptPath(const std::string& folder, const std::string& file) {
  // An empty folder would leave two backslashes in a row, hence the collapse.
  return MakePath(CollapseBackslashes("scr\\" + ToBackslashes(folder) + "\\" + file), "scr", "txt");
}

CEventTable::CEventTable() = default;

CEventTable::~CEventTable() { Clear(); }

void CEventTable::Clear() { m_Records.clear(); }

// Clears first, so a file that cannot be read leaves an empty table, not the old events. False
// means only that: rows refused by _Parse are logged and skipped without changing the answer.
bool CEventTable::Load(const char* path) {
  Clear();
  CCsvReader reader;
  if (!reader.LoadFile(path)) return false;
  const bool parsed = _Parse(reader);
  // Without a single event the story has nothing to play: said once, as the table loads once.
  if (m_Records.empty()) DebugPrintf("CEventTable::Load() イベントが1件もありません。<%s>", path != nullptr ? path : "");
  return parsed;
}

bool CEventTable::LoadMemory(const void* data, uint32_t size) {
  Clear();
  CCsvReader reader;
  if (!reader.LoadMemory(data, size)) return false;
  return _Parse(reader);
}

// Drops the overflow mark and keeps the saturated number, whereas _Parse refuses the whole row.
EventCondition CEventTable::_SetEventCondition(std::string cell) {
  bool overflow = false;
  return ParseCondition(cell, &overflow);
}

EventSetFlag CEventTable::_SetEventSetFlag(std::string cell) {
  bool overflow = false;
  return ParseSetFlag(cell, &overflow);
}

bool CEventTable::_Parse(CCsvReader& reader) {
  reader.SetSpaceSeparates(false);
  reader.SetCommaSeparates(true);
  // Columns are found by position, so an empty cell must keep its place; merging commas would
  // shift every later cell.
  reader.SetCollapseSpaces(false);
  reader.SetCollapseCommas(false);

  std::string f[kFieldCount];
  // Set while the rows below a refused event row are skipped with it, so that its conditions,
  // set-flags and choices never land on the event above.
  bool skippingContinuation = false;
  while (reader.ReadFields(kFieldCount, f)) {
    const int row = reader.GetReadCount();
    int last = -1;
    // Starts at 16 for the commas between the 17 cells, so the sum measures the row and not just
    // its text.
    size_t bytes = kFieldCount - 1;
    for (int i = 0; i < kFieldCount; ++i) {
      if (!f[i].empty()) last = i;
      bytes += f[i].size();
    }
    if (last < 0) continue;
    const bool continuation = f[kColFile].empty();
    // Nothing to continue yet: none of its cells is read, so none can complain.
    if (continuation && m_Records.empty()) continue;
    if (bytes > kMaxEventLineBytes) {
      DebugPrintf("CEventTable::Load() %d件目: 行が長すぎるため読み飛ばします", row);
      // Only an event row sets the flag. An overlong continuation row is dropped alone, and the
      // rows after it still belong to the same event.
      skippingContinuation |= !continuation;
      continue;
    }
    // The script file cell is empty in such a row, so it can only be a continuation, and one with
    // nothing in the columns it could add from.
    if (last < kColFile) {
      DebugPrintf("CEventTable::Load() %d件目: 項目が足りないため読み飛ばします", row);
      continue;
    }

    bool conditionOverflow = false, setFlagOverflow = false;
    std::optional<EventCondition> condition;
    std::optional<EventSetFlag> setFlag;
    if (!f[kColCondition].empty()) condition = ParseCondition(f[kColCondition], &conditionOverflow);
    if (!f[kColSetFlag].empty()) setFlag = ParseSetFlag(f[kColSetFlag], &setFlagOverflow);
    bool numbersGood = !conditionOverflow && !setFlagOverflow;

    if (continuation) {
      if (skippingContinuation) {
        DebugPrintf("CEventTable::Load() %d件目: 読み飛ばしたイベントの続きのため読み飛ばします", row);
        continue;
      }
      EventRecord& record = *m_Records.back();
      // A target on any other kind of event is ignored, even when it is not a number.
      const bool addsChoice = record.continuation == kContinueSelect && !f[kColTarget].empty();
      int32_t target = 0;
      if (addsChoice) numbersGood &= ReadIntCell(f[kColTarget], &target);
      // Everything is checked before anything is stored, so a bad row adds neither its condition
      // nor its answer.
      if (!numbersGood) {
        DebugPrintf("CEventTable::Load() %d件目: 数値が正しくないため読み飛ばします", row);
        continue;
      }
      if (condition) record.conditions.push_back(*condition);
      if (setFlag) record.setFlags.push_back(*setFlag);
      if (addsChoice) {
        // Only the surplus answer is dropped; the row's condition and set-flag have already been
        // added.
        if (record.choices.size() >= static_cast<size_t>(kMaxEventChoices)) {
          DebugPrintf("CEventTable::Load() %d件目: 選択肢は%d個までのため読み飛ばします", row, kMaxEventChoices);
        } else {
          record.choices.push_back({MakePath(f[kColChoicePicture], "obj\\selection", "bmp"), target});
        }
      }
      continue;
    }

    if (m_Records.size() >= kMaxEvents) {
      DebugPrintf("CEventTable::Load() イベントが多すぎるため%d件目以降を読みません", row);
      // Reading stops instead of skipping, so continuation rows further down cannot land on the
      // last event kept.
      break;
    }
    auto record = std::make_unique<EventRecord>();
    const std::string& keyword = f[kColContinuation];
    // The target cell is read only for these two keywords; text in it does no harm to other
    // events.
    const bool hasTarget = keyword == "jump" || keyword == "select";
    int32_t target = 0;
    const std::pair<Column, int32_t*> numbers[] = {
        {kColId, &record->id},           {kColCategory, &record->category},
        {kColNumber, &record->number},   {kColKind, &record->kind},
        {kColPriority, &record->priority}, {kColLetterGroup, &record->letterGroup},
        {kColLetterTone, &record->letterTone}, {kColLetterTopic, &record->letterTopic}};
    // "&=" does not short-circuit, so each cell is read even after a bad one.
    for (const auto& [column, into] : numbers) numbersGood &= ReadIntCell(f[column], into);
    if (hasTarget) numbersGood &= ReadIntCell(f[kColTarget], &target);
    if (!numbersGood) {
      DebugPrintf("CEventTable::Load() %d件目: 数値が正しくないため読み飛ばします", row);
      skippingContinuation = true;
      continue;
    }
    skippingContinuation = false;
    record->scriptPath = MakeEventScriptPath(f[kColFolder], f[kColFile]);
    record->oneShot = f[kColOneShot] == "1";
    if (condition) record->conditions.push_back(*condition);
    if (setFlag) record->setFlags.push_back(*setFlag);
    if (keyword.empty()) {
      record->continuation = kContinueNone;
    } else if (keyword == "more") {
      record->continuation = kContinueMore;
    } else if (keyword == "jump") {
      record->continuation = kContinueJump;
      record->jumpTarget = target;
    } else if (keyword == "select") {
      record->continuation = kContinueSelect;
      // The first answer is on the event's own row, so a select event has at least one; the rows
      // below add the others.
      record->choices.push_back({MakePath(f[kColChoicePicture], "obj\\selection", "bmp"), target});
    } else {
      DebugPrintf("CEventTable::Load() 例外処理001");
      record->continuation = kContinueNone;
    }
    m_Records.push_back(std::move(record));
  }
  return true;
}

// When an id occurs twice, the record earlier in the file is found.
const EventRecord* CEventTable::FindById(int id) const {
  for (const auto& record : m_Records)
    if (record->id == id) return record.get();
  return nullptr;
}

std::string CEventTable::GetScriptPath(int id) const {
  const EventRecord* record = FindById(id);
  return record != nullptr ? record->scriptPath : std::string();
}

bool CEventTable::IsConditionMet(const CParamBlock& params, const EventCondition& c) {
  const int32_t left = SideValue(params, c.leftIsConstant, c.left1, c.left2);
  const int32_t right = SideValue(params, c.rightIsConstant, c.right1, c.right2);
  switch (c.op) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return left < right;
    case 3:
      return left <= right;
    case 4:
      return left > right;
    case 5:
      return left >= right;
    default:
      return true;
  }
}

// All conditions must hold, and an event without any qualifies.
bool CEventTable::AreConditionsMet(const CParamBlock& params, const EventRecord& record) {
  for (const EventCondition& condition : record.conditions)
    if (!IsConditionMet(params, condition)) return false;
  return true;
}

// Runs in file order, each flag seeing what the ones before it wrote: "[1]=5" followed by
// "[2]=[1]" sets both to 5.
void CEventTable::ApplySetFlags(CParamBlock& params, const std::vector<EventSetFlag>& setFlags) {
  for (const EventSetFlag& s : setFlags) {
    const int32_t right = SideValue(params, s.rightIsConstant, s.right1, s.right2);
    // A constant on the left names no variable to write to.
    if (s.leftIsConstant != 0) continue;
    const std::optional<int32_t> value = SetFlagResult(s.op, params.Get(s.left1, s.left2), right);
    if (value) params.Set(s.left1, s.left2, *value);
  }
}

void InstallEventTable() {
  EventTableHooks hooks;
  hooks.load = [](const char* path) {
    auto table = std::make_unique<CEventTable>();
    table->Load(path);
    // The table is returned even when loading failed, simply without events. Ownership passes out
    // with the pointer, and the destroy hook below is its counterpart.
    return table.release();
  };
  hooks.destroy = [](CEventTable* table) { std::default_delete<CEventTable>()(table); };
  InstallEventTableHooks(hooks);
}
