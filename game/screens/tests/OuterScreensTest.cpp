// Every row of the outer scene table, once every family has added its rows as the program
// does: each type has one row that names it, and each screen runs a frame on the sample data.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/screens/OuterScreens.h"
#include "game/shell/GameMain.h"
#include "game/shell/OuterSceneTable.h"
#include "game/shell/tests/support/GameHarness.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

TEST(OuterScreens, EveryRowNamesItsOwnTypeAndMakesItsScreen) {
  RegisterOuterScreens();
  std::vector<OuterSceneRow> rows = COuterSceneTable::Rows();
  ASSERT_FALSE(rows.empty());
  std::set<std::string> names;
  for (const OuterSceneRow& row : rows) {
    EXPECT_EQ(COuterSceneTable::Find(ToSceneId(row.type))->type, row.type);
    EXPECT_NE(row.make, nullptr) << row.name;
    EXPECT_TRUE(names.insert(row.name).second) << "a second row called " << row.name;
  }
  for (OuterSceneType built : {OuterSceneType::kBoot, OuterSceneType::kTitleMenu, OuterSceneType::kEnd})
    EXPECT_NE(COuterSceneTable::Find(built), nullptr) << ToSceneId(built);
}

TEST(OuterScreens, EveryScreenRunsAFrameOnTheSampleData) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  RegisterOuterScreens();
  std::vector<OuterSceneRow> rows = COuterSceneTable::Rows();
  // The quit scene ends the run, so it comes last.
  std::stable_partition(rows.begin(), rows.end(),
                        [](const OuterSceneRow& row) { return row.type != OuterSceneType::kQuit; });
  std::vector<std::string> entered;
  gametest::RunWithGame([&](CGameMain& game) {
    for (const OuterSceneRow& row : rows) {
      game.GetSceneManager()->Reset();
      game.ChangeScene(row.type, kNoTransition);
      gametest::Frame(game);
      if (game.GetSceneManager()->GetCurrentSceneId() == ToSceneId(row.type) &&
          game.GetSceneManager()->GetCurrentScene() != nullptr)
        entered.push_back(row.name);
    }
    game.GetConfig()->SetAutoSave(false);
  });
  std::vector<std::string> expected;
  for (const OuterSceneRow& row : rows) expected.push_back(row.name);
  EXPECT_EQ(entered, expected);
}

}  // namespace
