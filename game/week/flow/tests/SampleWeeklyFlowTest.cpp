/*
 * Plays the sample event table through the weekly flow and checks that the sample data is complete
 * enough to reach the ending. One test compares the table's script paths with the lists of scripts
 * the sample tools write. The other alternates the flow's Update with steps of the test screen
 * until the state in the play data says the flow has ended, noting the month of each settlement on
 * the way.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/flow/WeeklyFlow.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleEvents.h"
#include "tools/sample-data/lib/SampleScripts.h"
#include "tools/sample-data/lib/SampleWeeklyFlow.h"

namespace {

class SampleWeeklyFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string csv = sampledata::SampleEventCsv();
    ASSERT_TRUE(table_.LoadMemory(csv.data(), static_cast<uint32_t>(csv.size())));
    // Fixed seeds make the random choices the same in every run.
    table_.SeedRandom(3);
    SeedLeadingFriendRandom(3);
  }

  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CEventTable table_;
  CTestMainGameScreen screen_{host_, &table_};
};

TEST_F(SampleWeeklyFlow, EveryEventOfTheFlowsCategoriesHasAScript) {
  std::set<std::string> written;
  for (const std::string& p : sampledata::SampleScriptPaths()) written.insert(p);
  // A failed insert means that a path is listed twice, within this list or in both.
  for (const std::string& p : sampledata::WeeklyFlowScriptPaths()) EXPECT_TRUE(written.insert(p).second) << p;
  for (size_t i = 0; i < table_.GetCount(); ++i) {
    const EventRecord* r = table_.GetRecord(i);
    const bool flows = std::set<int>{0, 3, 5, 22, 24, 25, 49, 50, 51, 52, 53, 60, 90, 91}.count(r->category) != 0;
    if (flows) {
      EXPECT_TRUE(written.count(r->scriptPath)) << r->id << " " << r->scriptPath;
    }
  }
}

TEST_F(SampleWeeklyFlow, TheSampleYearEndsAfterThreeSettlementsWithoutAGameOver) {
  // Every scene hands straight back and every script is missing here, so each event ends at once;
  // the food screen is answered with enough food.
  CWeeklyFlow flow;
  std::vector<int> settled;
  std::set<std::string> scripts;
  // The limit of 2000 passes stops a flow that never ends; the state check after the loop then
  // fails.
  for (int i = 0; i < 2000 && host_.PlayData().GetInt(pd::kFlowState) != CWeeklyFlow::kEnded; ++i) {
    const int state = host_.PlayData().GetInt(pd::kFlowState);
    // The state is read before Update, so the answer is in place when the settlement is handled. A
    // settlement that lasted two passes would put its month into the list twice.
    if (state == CWeeklyFlow::kSettlement) {
      host_.Params().m_Ints[7] = 80;
      settled.push_back(host_.Params().Get(pkey::kMonth));
    }
    ASSERT_NE(state, CWeeklyFlow::kGameOver);
    flow.Update(screen_);
    // These steps let an event started by the Update end before the next pass.
    for (int k = 0; k < 2; ++k) screen_.Step();
  }
  EXPECT_EQ(host_.PlayData().GetInt(pd::kFlowState), CWeeklyFlow::kEnded);
  EXPECT_EQ(settled, (std::vector<int>{4, 5, 6}));
  for (const std::string& s : screen_.scripts) scripts.insert(s);
  for (const char* expected : {"scr\\category_000\\sc_000_002.txt", "scr\\category_000\\sc_000_001.txt",
                               "scr\\category_003\\sc_003_000.txt", "scr\\category_022\\sc_022_000.txt",
                               "scr\\category_060\\sc_060_000.txt", "scr\\category_053\\sc_053_000.txt",
                               "scr\\category_051\\sc_051_000.txt", "scr\\category_051\\sc_051_001.txt"})
    EXPECT_TRUE(scripts.count(expected)) << expected;
  EXPECT_EQ(host_.Params().Get(pkey::kMonth), 6) << "the ending comes at the end of June";
}

}  // namespace
