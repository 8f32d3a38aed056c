// The sample cfg\event.csv: it loads without a complaint and holds every form the table knows.
#include <gtest/gtest.h>

#include <set>

#include "engine/foundation/tests/LogCapture.h"
#include "game/shell/data/ParamBlock.h"
#include "game/week/events/EventTable.h"
#include "game/week/events/tests/EventTestSupport.h"
#include "tools/sample-data/lib/SampleEvents.h"

// Guards the sample table against losing coverage. One pass over the records gathers the values in
// use into sets and flags, which are compared with the expected forms afterwards, so a form
// dropped from the sample fails here.
TEST(SampleEventTable, LoadsCleanlyAndHoldsEveryForm) {
  LogCapture log;
  CEventTable table;
  ASSERT_TRUE(LoadTable(table, sampledata::SampleEventCsv()));
  // The streamed message is evaluated on failure only, so front() is not reached while the list is
  // empty.
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();

  std::set<int> kinds, conditionOps, setFlagOps, continuations, letterGroups, ids;
  bool constantLeft = false, twoVariables = false, never = false, answers = false, oneShot = false;
  std::set<std::string> scripts;
  for (size_t i = 0; i < table.GetCount(); ++i) {
    const EventRecord& r = *table.GetRecord(i);
    // insert reports false in second for an id already seen, which makes a duplicate id fail.
    EXPECT_TRUE(ids.insert(r.id).second) << r.id;
    kinds.insert(r.kind);
    continuations.insert(r.continuation);
    oneShot |= r.oneShot;
    if (r.category == 23 && r.number == 1) letterGroups.insert(r.letterGroup);
    for (const EventCondition& c : r.conditions) {
      conditionOps.insert(c.op);
      constantLeft |= c.leftIsConstant && !c.rightIsConstant;
      twoVariables |= !c.leftIsConstant && !c.rightIsConstant;
      never |= c.leftIsConstant && c.rightIsConstant && c.op == 1;
    }
    for (const EventSetFlag& s : r.setFlags) {
      setFlagOps.insert(s.op);
      twoVariables |= !s.rightIsConstant;
    }
    answers |= r.choices.size() >= 3;
    // Jump and choice targets are ids, and each must resolve to a record in this same table.
    if (r.continuation == kContinueJump) {
      EXPECT_NE(table.FindById(r.jumpTarget), nullptr);
    }
    for (const EventChoice& c : r.choices) EXPECT_NE(table.FindById(c.target), nullptr);
    EXPECT_EQ(r.scriptPath.rfind("scr\\category_", 0), 0u) << r.scriptPath;
    scripts.insert(r.scriptPath);
  }
  // Kinds are checked one by one, so further kinds would pass; the sets below must match exactly.
  for (int k = 0; k <= 13; ++k) EXPECT_TRUE(kinds.count(k)) << "kind " << k;
  EXPECT_TRUE(kinds.count(20));
  EXPECT_EQ(conditionOps, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(setFlagOps, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(continuations, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(letterGroups, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(constantLeft && twoVariables && never && answers && oneShot);
  const std::vector<std::string> listed = sampledata::SampleEventScripts();
  // Compared as sets, so order and repeats do not matter, but a script missing on either side
  // fails.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), scripts);

  // A new game's first week asks for (5, 0): the opening event, then its "more".
  CParamBlock params;
  params.m_Year = 1;
  params.m_Month = 4;
  params.m_Week = 1;
  // A fixed seed keeps any random choice in FindEvent repeatable.
  table.SeedRandom(1);
  EventRecord* first = table.FindEvent(params, 5, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 500);
}
