#include "game/week/hub/BellHelpLines.h"

#include "engine/foundation/CsvReader.h"
#include "engine/foundation/DebugLog.h"
#include "game/shell/data/ParamBlock.h"
#include "platform/text/Cp932.h"

namespace {

using platform::IsShiftJisLeadByte;

const std::string kEmpty;

// "\" becomes a line break; a double-byte character is copied whole.
std::string WithLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < text.size()) {
      out += text[i];
      out += text[++i];
    } else {
      out += c == '\\' ? '\n' : text[i];
    }
  }
  return out;
}

// Play-data ints the lines read, by their number in the parameter block.
int RelationOf(const CParamBlock& params, int f) { return params.m_Experience[f]; }

}  // namespace

bool CHelpLineTable::Load(const char* path) {
  m_Lines.clear();
  CCsvReader reader;
  if (!reader.LoadFile(path)) {
    DebugPrintf("CHelpLineTable::Load() %s cannot be read", path);
    return false;
  }
  reader.SetSpaceSeparates(false);
  reader.SetCollapseSpaces(false);
  std::string field;
  int dropped = 0;
  while (reader.ReadFields(1, &field)) {
    if (Count() < kLineCount) {
      m_Lines.push_back(WithLineBreaks(field));
    } else {
      ++dropped;
    }
  }
  if (dropped > 0) DebugPrintf("CHelpLineTable::Load() %s: %d lines past the %dth ignored", path, dropped, kLineCount);
  return true;
}

bool CHelpLineTable::LoadMemory(const void* data, uint32_t size) {
  m_Lines.clear();
  CCsvReader reader;
  if (!reader.LoadMemory(data, size)) return false;
  reader.SetSpaceSeparates(false);
  reader.SetCollapseSpaces(false);
  std::string field;
  while (Count() < kLineCount && reader.ReadFields(1, &field)) m_Lines.push_back(WithLineBreaks(field));
  return true;
}

const std::string& CHelpLineTable::Line(int k) const {
  if (k < 0 || k >= Count()) return kEmpty;
  return m_Lines[static_cast<size_t>(k)];
}

std::string FormatHelpLine(const std::string& line, std::span<const HelpValue> values) {
  std::string out;
  out.reserve(line.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (IsShiftJisLeadByte(c) && i + 1 < line.size()) {
      out += line[i];
      out += line[++i];
      continue;
    }
    if (c == '*' && i + 1 < line.size() && (line[i + 1] == 'd' || line[i + 1] == 'c')) {
      const bool number = line[++i] == 'd';
      if (next < values.size()) {
        const HelpValue& value = values[next];
        if (number && std::holds_alternative<int>(value)) out += std::to_string(std::get<int>(value));
        if (!number && std::holds_alternative<std::string>(value)) out += std::get<std::string>(value);
      }
      ++next;
      continue;
    }
    out += line[i];
  }
  return out;
}

const char* FriendName(int friendIndex) {
  static const char* const kNames[CParamBlock::kFriendCount] = {"サフィラ", "ロミカ", "ティエル", "ヨルネ"};
  return friendIndex >= 0 && friendIndex < CParamBlock::kFriendCount ? kNames[friendIndex] : "";
}

std::string ComposeHubHelpLine(const CHelpLineTable& table, const CParamBlock& params, int n) {
  auto format = [&](int k, std::initializer_list<HelpValue> values) {
    return FormatHelpLine(table.Line(k), std::span<const HelpValue>(values.begin(), values.size()));
  };
  if (n == 0) {
    if (params.GetRank() == 5) return table.Line(17);
    return format(0, {params.GetPointsToNextRank()});
  }
  if (n == 3) return format(3, {100 - params.m_JobValue % 100});
  if (n == 5) {
    const int jobs = params.m_PartTimeJobs;
    for (int threshold : {20, 40, 70, 110, 150})
      if (threshold > jobs) return format(5, {threshold - jobs});
    return table.Line(22);
  }
  if (n >= 10 && n <= 13) {
    const int f = n - 10;
    if (params.GetExperienceLevel(f) >= 9) return table.Line(n + 17);
    return format(n, {100 - RelationOf(params, f) % 100});
  }
  if (n >= 34 && n <= 41) {
    const int kind = n < 38 ? 0 : 1;
    const int f = n - (kind == 0 ? 34 : 38);
    const std::string name = FriendName(f);
    if (params.GetExperienceLevel(f) >= 9) return format(kind == 0 ? 36 : 37, {name});
    return format(kind == 0 ? 34 : 35,
                  {name, params.GetExperienceGain(f, kind == 1), name, 100 - RelationOf(params, f) % 100});
  }
  return table.Line(n);
}

const CHelpLineTable& HubHelpLines() {
  static const CHelpLineTable table = [] {
    CHelpLineTable t;
    t.Load("cfg\\bell_tutorial.txt");
    return t;
  }();
  return table;
}

const CHelpLineTable& ShopDescriptions() {
  static const CHelpLineTable table = [] {
    CHelpLineTable t;
    t.Load("cfg\\bell_shop_tutorial.txt");
    return t;
  }();
  return table;
}
