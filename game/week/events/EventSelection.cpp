// Choosing the event of a (category, number) pair: conditions, one-shot, lowest priority, the
// kind cascade and a random pick; the letter of the week (23, 1) rolls its outcome first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/shell/data/ParamBlock.h"
#include "game/week/events/EventTable.h"

namespace {

using Candidates = std::vector<EventRecord*>;

// Copies pointers in their order; the records stay owned by the table.
template <class Keep>
Candidates Filter(const Candidates& from, Keep keep) {
  Candidates out;
  for (EventRecord* r : from)
    if (keep(*r)) out.push_back(r);
  return out;
}

// The smallest number wins, and equals stay together: 3, 1, 1 keeps both 1s. An empty list gives
// an empty list.
Candidates LowestPriority(const Candidates& from) {
  int32_t lowest = INT32_MAX;
  for (const EventRecord* r : from) lowest = std::min(lowest, r->priority);
  return Filter(from, [&](const EventRecord& r) { return r.priority == lowest; });
}

// A float truncated toward zero, saturating (NaN reads 0).
int Truncate(float value) {
  // Only NaN differs from itself. The limits are tested before the cast, which is undefined for
  // values that do not fit; 2147483647.0f is really 2147483648, so ">=" catches the first float
  // too large.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int>(value);
}

bool IsVisitorHappening(int kind) { return kind >= 5 && kind <= 8; }

// One generator for the whole process, apart from the table's two, so a tie drawn here does not
// shift their sequences.
CRandomMT& LeadingFriendRandom() {
  static CRandomMT random;
  return random;
}

}  // namespace

// Letter rolls and picks get separate streams. Calling it again replaces both generators and so
// restarts their sequences.
void CEventTable::SeedRandom(uint32_t seed) {
  m_LetterRandom.emplace(seed);
  m_PickRandom.emplace(seed + 1);
}

CRandomMT& CEventTable::_LetterRandom() {
  if (!m_LetterRandom) m_LetterRandom.emplace();
  return *m_LetterRandom;
}

CRandomMT& CEventTable::_PickRandom() {
  if (!m_PickRandom) m_PickRandom.emplace();
  return *m_PickRandom;
}

void SeedLeadingFriendRandom(uint32_t seed) { LeadingFriendRandom().Seed(seed); }

// Compares the flagged friends by value, then experience, then rating, keeping only those equal to
// the best each time. Values 30, 30, 10 with experiences 5 and 8 for the first two choose friend 1
// in the second round. A random draw is made only when a tie survives all three; no flag at all
// gives -1.
int PickLeadingFriend(const CParamBlock& params, const std::array<bool, 4>& flags) {
  std::vector<int> left;
  for (int i = 0; i < 4; ++i)
    if (flags[static_cast<size_t>(i)]) left.push_back(i);
  if (left.empty()) return -1;
  for (int first : {pd::ParamInt(pd::kFriendValue), pd::ParamInt(pd::kFriendExperience), pd::ParamInt(pd::kFriendRating)}) {
    if (left.size() == 1) return left[0];
    int32_t best = INT32_MIN;
    for (int i : left) best = std::max(best, params.GetInt(first + i));
    std::erase_if(left, [&](int i) { return params.GetInt(first + i) != best; });
  }
  if (left.size() == 1) return left[0];
  return left[LeadingFriendRandom().NextBelow(static_cast<uint32_t>(left.size()))];
}

EventRecord* CEventTable::PickRandom(const Candidates& list, const CParamBlock& params, int category, int number) {
  if (list.empty()) return nullptr;
  // A lone candidate is returned even when it was the pair's last event, and no random number is
  // used.
  if (list.size() == 1) return list[0];
  int32_t last = 0;
  const bool found = params.GetLastEvent(category, number, &last);
  CRandomMT& random = _PickRandom();
  const uint32_t size = static_cast<uint32_t>(list.size());
  // Only duplicate ids in the file can make every candidate the remembered one: then any will do.
  const bool allLast = found && std::all_of(list.begin(), list.end(), [&](const EventRecord* r) { return r->id == last; });
  // Drawing again on a repeat keeps the other candidates equally likely. The loop can end because,
  // unless allLast is set, at least one candidate has another id.
  while (true) {
    EventRecord* record = list[random.NextBelow(size)];
    if (!found || allLast || record->id != last) return record;
  }
}

EventRecord* CEventTable::FindEvent(CParamBlock& params, int category, int number) {
  // 1. Conditions, one-shot and the lowest priority.
  Candidates candidates;
  int32_t lowest = INT32_MAX;
  for (const auto& owned : m_Records) {
    EventRecord* r = owned.get();
    if (r->category != category || r->number != number) continue;
    const bool holds = AreConditionsMet(params, *r);
    if (r->oneShot && params.IsEventSeen(r->id)) continue;
    // The bound only falls during the walk, so earlier entries can be left above it: priorities 5,
    // 3, 4 push 5 and 3 and pass over 4, and the erase below then removes 5.
    if (holds && r->priority <= lowest) {
      lowest = r->priority;
      candidates.push_back(r);
    }
  }
  std::erase_if(candidates, [&](const EventRecord* r) { return r->priority > lowest; });
  if (candidates.empty()) return nullptr;

  // 2. The letter: a fixed letter (group 0) is played before the computed selection runs.
  if (category == kLetterCategory && number == kLetterNumber) {
    if (params.GetInt(pd::ParamInt(pd::kSecondLetter)) != 0)
      std::erase_if(candidates, [](const EventRecord* r) { return r->letterGroup == 0; });
    const bool fixed = std::any_of(candidates.begin(), candidates.end(), [](const EventRecord* r) { return r->letterGroup == 0; });
    // The computed selection walks the whole table again, because the priority cut above may have
    // removed letters of the groups it looks for.
    if (!fixed) return _SelectLetter(params);
    std::erase_if(candidates, [](const EventRecord* r) { return r->letterGroup != 0; });
  }

  // 3. The kind cascade: the first stage with candidates picks among them.
  auto pick = [&](const Candidates& list) {
    EventRecord* r = PickRandom(list, params, category, number);
    // Records keep their letterLevel between selections, so it is cleared here lest an old level
    // be paid out as a bonus later.
    if (r != nullptr) r->letterLevel = 0;
    return r;
  };
  auto ofKinds = [&](int low, int high) {
    return Filter(candidates, [&](const EventRecord& r) { return r.kind >= low && r.kind <= high; });
  };

  if (Candidates first = ofKinds(1, 1); !first.empty()) return pick(first);

  if (Candidates friends = ofKinds(2, 5); !friends.empty()) {
    std::array<bool, 4> flags{};
    // Kinds 2..5 stand for friends 0..3, hence the offset of 2 here and in the filter below. Only
    // friends with a qualifying event compete.
    for (const EventRecord* r : friends) flags[static_cast<size_t>(r->kind - 2)] = true;
    const int leader = PickLeadingFriend(params, flags);
    if (friends.size() == 1) {
      friends[0]->letterLevel = 0;
      return friends[0];
    }
    return pick(Filter(friends, [&](const EventRecord& r) { return r.kind == leader + 2; }));
  }

  if (Candidates tenth = ofKinds(10, 10); !tenth.empty()) return pick(tenth);

  if (Candidates companions = ofKinds(11, 13); !companions.empty()) {
    const int32_t c0 = params.GetInt(pd::ParamInt(pd::kCompanionOutings)), c1 = params.GetInt(pd::ParamInt(pd::kCompanionOutings) + 1),
                  c2 = params.GetInt(pd::ParamInt(pd::kCompanionOutings) + 2);
    int leader = -1;
    // The comparisons are strict, so a shared top names no leader and all the companions' events
    // stay in the pick: 2, 5, 1 gives kind 12, while 4, 4, 1 gives none.
    if (c2 > c0 && c2 > c1) {
      leader = 13;
    } else if (c1 > c0 && c1 > c2) {
      leader = 12;
    } else if (c0 > c1 && c0 > c2) {
      leader = 11;
    }
    if (leader >= 0) return pick(Filter(companions, [&](const EventRecord& r) { return r.kind == leader; }));
    return pick(companions);
  }

  for (int kind : {0, 6, 7, 8, 9})
    if (Candidates stage = ofKinds(kind, kind); !stage.empty()) return pick(stage);
  // Reached only when the candidates all have kinds outside 0..13.
  return pick(candidates);
}

// Rolls the letter's outcome, stores it in the parameters, then looks for a record that fits it.
// All rolls come from one generator, so under a given seed adding, removing or reordering a draw
// changes every later roll. Priority is applied only at the end, within the group the outcome asks
// for.
EventRecord* CEventTable::_SelectLetter(CParamBlock& params) {
  Candidates candidates;
  for (const auto& owned : m_Records) {
    EventRecord* r = owned.get();
    if (r->category != kLetterCategory || r->number != kLetterNumber) continue;
    if (r->oneShot && params.IsEventSeen(r->id)) continue;
    if (AreConditionsMet(params, *r)) candidates.push_back(r);
  }
  CRandomMT& random = _LetterRandom();
  auto draw = [&](uint32_t n) { return static_cast<int64_t>(random.NextBelow(n)); };
  auto in = [&](int k) { return int64_t{params.GetInt(k)}; };
  const bool visitor = IsVisitorHappening(params.GetInt(pd::ParamInt(pd::kHappening)));

  // First roll: did the letter's work succeed.
  float a = static_cast<float>(in(pd::ParamInt(pd::kFullness)) / 2 + in(pd::ParamInt(pd::kSecondTrait)) + in(pd::ParamInt(pd::kMood)) - 50) * 0.5f *
            (static_cast<float>(in(pd::ParamInt(pd::kLetterCounter1))) * 0.05f + 1.0f);
  if (visitor) a *= 0.8f;
  // Fullness 80, second trait 40, mood 60 and a first counter of 2 give (40 + 40 + 60 - 50) * 0.5
  // * 1.1 = 49.5, cut to 49; with a visitor it is 39.
  const int t1 = Truncate(a);
  // The roll is 10..80 and is repeated when it equals the score, so a score of 10 or less always
  // fails and one of 80 or more always succeeds.
  int64_t r = 10 + draw(71);
  while (r == t1) r = 10 + draw(71);
  const bool success = t1 > r;

  // Second roll: the kind of work.
  const int64_t personality = in(pd::ParamInt(pd::kPersonality));
  const bool outgoing = personality >= 50;
  // The draw is 0..99, so an outgoing personality gives active work in 76 cases of 100 and any
  // other in 24.
  const bool active = outgoing ? draw(100) <= 75 : draw(100) > 75;

  // Third roll: the level.
  const int sport = Truncate(params.GetSportScore());
  const int housework = Truncate(params.GetHouseworkScore());
  // Both halves of the personality scale start from 0: 70 counts as 20, 30 counts as 30.
  const int64_t base = in(pd::ParamInt(pd::kFullness)) + personality - (outgoing ? 50 : 0);
  float b = static_cast<float>(base);
  if (outgoing)
    b += active ? static_cast<float>(sport) * 0.1f : static_cast<float>(housework) * 0.05f;
  else
    b += active ? static_cast<float>(sport) * 0.05f : static_cast<float>(housework) * 0.1f;
  float b2 = b * 0.5f * (static_cast<float>(in(pd::ParamInt(pd::kLetterCounter1)) + in(pd::ParamInt(pd::kLetterCounter2))) * 0.1f + 1.0f);
  if (visitor) b2 *= 0.8f;
  const int t2 = Truncate(b2);
  // Rolls 5..80, again without ties: a score of 5 or less always gives level 0, one of 80 or more
  // always level 1.
  r = 5 + draw(76);
  while (r == t2) r = 5 + draw(76);
  int level = t2 > r ? 1 : 0;

  // The heroine's favourite work.
  bool favourite = false;
  // Equal scores favour sport: at 20 and 20 active work is raised to level 2, the other kind is
  // not.
  if (level == 1 && ((active && sport >= 20 && sport >= housework) || (!active && housework >= 20 && housework > sport))) {
    level = 2;
    favourite = true;
  }

  // Companion help.
  bool joins[3];
  int m = 0;
  for (int i = 0; i < 3; ++i) {
    joins[i] = params.Get(pkey::kCompanionJoins.At(i)) != 0;
    m += joins[i] ? 1 : 0;
  }
  bool help = false;
  if (m > 0) {
    // One companion with 30 outings gives 20 + 15 = 35, which 36 of the 100 draws satisfy. Two
    // start from 40, but three from 80 rather than 60.
    int64_t t = m == 3 ? 80 : 20 * m;
    for (int i = 0; i < 3; ++i)
      if (joins[i]) t += in(pd::ParamInt(pd::kCompanionOutings) + i) / 2;
    help = draw(100) <= t;
  }

  // Companion draws, always made: C0..C2 and J (all three together).
  static constexpr uint32_t kRanges[3][3] = {{26, 21, 31}, {31, 26, 21}, {21, 31, 26}};
  // The rows are for failure, active success and other success; the widest range (0..30) goes to
  // companion 2, 0 and 1 in turn.
  const uint32_t* ranges = kRanges[!success ? 0 : (active ? 1 : 2)];
  int64_t c[3];
  for (int i = 0; i < 3; ++i) c[i] = draw(ranges[i]) + in(pd::ParamInt(pd::kCompanionOutings) + i) / 2;
  // A sixth of the sum is the average of the three halves used above, which keeps this value on
  // the same scale as the single ones.
  const int64_t j = draw(31) + (in(pd::ParamInt(pd::kCompanionOutings)) + in(pd::ParamInt(pd::kCompanionOutings) + 1) + in(pd::ParamInt(pd::kCompanionOutings) + 2)) / 6;
  // Values by topic: 0..2 the companions, 3 all of them; void ones are left out.
  struct Value {
    int topic;
    int64_t value;
    bool valid;
  };
  const Value byTopic[4] = {{0, c[0], joins[0]}, {1, c[1], joins[1]}, {2, c[2], joins[2]},
                            {3, j, joins[0] && joins[1] && joins[2]}};
  int64_t top = INT64_MIN;
  for (const Value& v : byTopic)
    if (v.valid) top = std::max(top, v.value);
  static constexpr int kOrders[3][4] = {{3, 0, 1, 2}, {3, 2, 1, 0}, {3, 2, 0, 1}};
  // The order only settles ties for the top value; topic 3, all companions together, comes first
  // in each.
  const int* order = kOrders[success ? (active ? 0 : 1) : 2];
  // Stays 4 when no companion joins. Help needs at least one who does, so whenever help is set s
  // is 0..3.
  int s = 4;
  for (int k = 0; k < 4; ++k) {
    const Value& v = byTopic[order[k]];
    if (v.valid && v.value == top) {
      s = v.topic;
      break;
    }
  }

  // The level is 1 or 2 on entry, so favourite work with all three companions reaches the maximum,
  // 2 + 2 = 4.
  if (help && success && level > 0) {
    if ((s == 0 && active) || (s == 1 && !active)) level += 1;
    if (s == 3) level += 2;
  }

  const int outcome[6] = {success, active, level, help, s, favourite};
  // Stored before any record is looked for, so the outcome is there even when no letter fits it.
  for (int i = 0; i < 6; ++i) params.SetInt(pd::ParamInt(pd::kLetterOutcome) + i, outcome[i]);

  const int droppedTone = active ? 1 : 2, reverseDroppedTone = active ? 2 : 1;
  auto toneRule = [&](const EventRecord& e) { return e.letterTone != droppedTone; };
  auto reverseToneRule = [&](const EventRecord& e) { return e.letterTone != reverseDroppedTone; };
  auto topicRule = [&](const EventRecord& e) {
    // With help the topic must be s + 1, that is 1..4; without help it must be 5. Topic 0 fits
    // either way.
    return e.letterTopic == 0 || e.letterTopic == (help ? s + 1 : 5);
  };
  auto finish = [&](const Candidates& pool, int letterLevel) {
    EventRecord* e = PickRandom(LowestPriority(pool), params, kLetterCategory, kLetterNumber);
    // The level waits on the record until the event's flags are applied, where it becomes the
    // self-sufficiency bonus.
    if (e != nullptr) e->letterLevel = letterLevel;
    return e;
  };

  if (success) {
    const int group = level == 0 ? 3 : 2;
    // A helped success of level 0 takes letters of any topic.
    const bool testTopic = !(help && level == 0);
    auto pool = [&](auto tone) {
      return Filter(candidates, [&](const EventRecord& e) {
        return e.letterGroup == group && (!testTopic || topicRule(e)) && tone(e);
      });
    };
    Candidates first = pool(toneRule);
    // The other tone is tried only when no letter has the fitting one, whatever the priorities.
    if (first.empty()) first = pool(reverseToneRule);
    return finish(first, level);
  }

  Candidates first = LowestPriority(
      Filter(candidates, [&](const EventRecord& e) { return e.letterGroup == 1 && toneRule(e) && topicRule(e); }));
  // Needs no tone or topic, so it can stand in when the first list is empty. When both lists have
  // letters, the mean of fullness and mood decides: 70 and 50 give 60, which 61 of the 101 draws
  // do not exceed.
  Candidates second = LowestPriority(Filter(candidates, [](const EventRecord& e) { return e.letterGroup == 4; }));
  if (!first.empty() && !second.empty())
    return finish((in(pd::ParamInt(pd::kFullness)) + in(pd::ParamInt(pd::kMood))) / 2 >= draw(101) ? first : second, 0);
  if (!first.empty()) return finish(first, 0);
  if (!second.empty()) return finish(second, 0);
  // The last resort after a failure; an empty pool makes the result null.
  return finish(Filter(candidates,
                       [&](const EventRecord& e) {
                         return e.letterGroup == 3 && toneRule(e) && (e.letterTopic == 0 || e.letterTopic == 5);
                       }),
                0);
}
