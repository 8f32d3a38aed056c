/*
 * Turns a help line number and the current simulation numbers into the text to show.
 * ComposeHubHelpLine chooses the template and its values, and FormatHelpLine fills them in. The
 * two tables load on first use and are then shared.
 */
#include "game/week/hub/BellHelpLines.h"

#include "engine/foundation/SystemUtil.h"
#include "game/shell/data/ParamBlock.h"

namespace {

// Play-data ints the lines read, by their number in the parameter block.
int RelationOf(const CParamBlock& params, int f) { return params.m_Experience[f]; }

}  // namespace

std::string FormatHelpLine(const std::string& line, std::span<const HelpValue> values) {
  std::string out;
  out.reserve(line.size() + 16);
  size_t next = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Both bytes are copied at once; i++ here and the loop's own step together move past the pair.
    if (SjisCharLength(line, i) == 2) {
      out.append(line, i++, 2);
      continue;
    }
    if (c == '*' && i + 1 < line.size() && (line[i + 1] == 'd' || line[i + 1] == 'c')) {
      const bool number = line[++i] == 'd';
      if (next < values.size()) {
        const HelpValue& value = values[next];
        if (number && std::holds_alternative<int>(value)) out += std::to_string(std::get<int>(value));
        if (!number && std::holds_alternative<std::string>(value)) out += std::get<std::string>(value);
      }
      // Counted even when nothing was filled in, so that later placeholders still get their own
      // values.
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

// Lines that tell how much is missing switch to another line once there is nothing left to reach;
// numbers without a rule return the table's text unformatted.
std::string ComposeHubHelpLine(const CHelpLineTable& table, const CParamBlock& params, int n) {
  auto format = [&](int k, std::initializer_list<HelpValue> values) {
    return FormatHelpLine(table.Line(k), std::span<const HelpValue>(values.begin(), values.size()));
  };
  if (n == 0) {
    if (params.GetRank() == 5) return table.Line(17);
    return format(0, {params.GetPointsToNextRank()});
  }
  // The distance to the next hundred: 237 gives 63. An exact multiple gives 100, never 0.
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
