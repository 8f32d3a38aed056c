#include "game/week/flow/WeeklyFlow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/tests/LogCapture.h"
#include "game/scenario/talk/TalkScene.h"
#include "game/shell/data/SaveData.h"
#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventTable.h"
#include "game/week/scene/tests/support/TestMainGameScreen.h"
#include "tests/support/TempDir.h"

namespace {

using Change = CTestMainGameScreen::Change;

// One event for each pair the flow asks for; (53, 0) and (51, 0) only when [2-0] is 1, the
// ending's game going on when [2-1] is 1.
const char kFlowEvents[] =
    "prologue,1,0,0,0,category_000,sc_000_000,0,0\r\n"
    "after the movie,2,0,1,0,category_000,sc_000_001,0,0\r\n"
    "food,300,3,0,0,category_003,sc_003_000,0,0\r\n"
    "weekly,500,5,0,0,category_005,sc_005_000,0,0\r\n"
    "week end,2200,22,0,0,category_022,sc_022_000,0,0\r\n"
    "friend day,2404,24,4,0,category_024,sc_024_004,0,0\r\n"
    "evening,2504,25,0,0,category_025,sc_025_004,0,0\r\n"
    "companions,4907,49,0,0,category_049,sc_049_007,0,0\r\n"
    "month end,5004,50,4,0,category_050,sc_050_004,0,0\r\n"
    "ending,5100,51,0,0,category_051,sc_051_000,0,0,[2-0]==1\r\n"
    "after the ending,5101,51,1,0,category_051,sc_051_001,0,0\r\n"
    "game over,5200,52,0,0,category_052,sc_052_000,0,0\r\n"
    "farewell,5300,53,0,0,category_053,sc_053_000,0,0,[2-0]==1\r\n"
    "market,6000,60,0,0,category_060,sc_060_000,0,0\r\n";

std::string Script(int category, int number) {
  char path[64];
  std::snprintf(path, sizeof path, "scr\\category_%03d\\sc_%03d_%03d.txt", category, category, number);
  return path;
}

class WeeklyFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    table_.LoadMemory(kFlowEvents, sizeof kFlowEvents - 1);
    table_.SeedRandom(1);
    SetCalendar(1, 5, 2);
  }
  CPlayData& Data() { return host_.PlayData(); }
  CParamBlock& Params() { return host_.Params(); }
  int State() { return Data().GetInt(2); }
  void SetCalendar(int year, int month, int week) {
    Params().Set(109, 0, year);
    Params().Set(109, 1, month);
    Params().Set(109, 2, week);
  }
  // One call of the flow from the state, with nothing recorded before it.
  void Run(int state) {
    screen_.changes.clear();
    screen_.scripts.clear();
    Data().SetInt(2, state);
    flow_.Update(screen_);
  }

  testsupport::TempDir dir_;
  CHeadlessGame host_;
  CEventTable table_;
  CTestMainGameScreen screen_{host_, &table_};
  CWeeklyFlow flow_;
};

TEST_F(WeeklyFlow, Probe) {
  EXPECT_TRUE(screen_.StartEvent(3, 0));
  EXPECT_TRUE(screen_.IsEventRunning());
  for (int i = 0; i < 3; ++i) screen_.Step();
  EXPECT_FALSE(screen_.IsEventRunning());
}

}  // namespace
