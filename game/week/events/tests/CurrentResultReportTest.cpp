// The report the talk scene asks the game for: the main game screen's play data and, while an
// event runs, that event.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventRunner.h"
#include "game/week/events/ResultReport.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CurrentResultReport, IsTheRunningEventsReportOverTheGamesPlayData) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  CPlayData& data = host.PlayData();
  data.SetInt(2340, 9990);
  data.SetInt(2347, 20);
  data.SetInt(CEventRunner::kPdCategory, 6);
  data.SetInt(CEventRunner::kPdNumber, 2);
  const std::string script = "scr\\x\\y.txt";
  const std::string expected = BuildResultReport(data, nullptr, script).text;
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(CurrentResultReport(&host.Game(), script).text, expected);
  // No table: the running flag names nothing to look up.
  data.SetInt(CEventRunner::kPdEventRunning, 1);
  data.SetInt(CEventRunner::kPdEventId, 12345);
  EXPECT_EQ(CurrentResultReport(&host.Game(), script).text, expected);
  EXPECT_EQ(CurrentResultReport(nullptr, script).text, "");
}

}  // namespace
