// The report the talk scene asks the game for: the main game screen's play data and the event
// the screen runs or names.
#include <gtest/gtest.h>
#include "game/shell/data/PlayDataKeys.h"

#include <string>

#include "game/shell/tests/support/HeadlessGame.h"
#include "game/week/events/EventRunner.h"
#include "game/week/events/ResultReport.h"
#include "tests/support/TempDir.h"

namespace {

TEST(CurrentResultReport, IsTheNamedEventsReportOverTheGamesPlayData) {
  testsupport::TempDir dir;
  CHeadlessGame host;
  CPlayData& data = host.PlayData();
  data.SetInt(pd::kWorkAmount, 9990);
  data.SetInt(pd::kWorkGain, 20);
  data.SetInt(pd::kEventCategory, 6);
  data.SetInt(pd::kEventNumber, 2);
  const std::string script = "scr\\x\\y.txt";
  const std::string expected = BuildResultReport(data, nullptr, script).text;
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(CurrentResultReport(&host.Game(), nullptr, script).text, expected);
  EXPECT_EQ(CurrentResultReport(nullptr, nullptr, script).text, "");

  // The record named gives the set-flag lines, whatever the play data says runs.
  data.SetInt(pd::kEventCategory, 23);
  data.SetInt(pd::kEventNumber, 0);
  data.SetInt(pd::kEventRunning, 0);
  EventRecord named;
  named.category = 23;
  named.setFlags.push_back(CEventTable::_SetEventSetFlag("[106-13]+=7"));
  EXPECT_EQ(CurrentResultReport(&host.Game(), nullptr, script).text, "");
  EXPECT_EQ(CurrentResultReport(&host.Game(), &named, script).text, "ロミカの恩義が 7 (+7) になりました。");
}

}  // namespace
