#include "game/week/month/MonthScenes.h"

#include <gtest/gtest.h>

#include <set>

#include "game/week/month/FoodScreen.h"
#include "game/week/month/HappeningScreen.h"
#include "game/week/month/LetterScreen.h"
#include "game/week/month/ReportScreen.h"
#include "game/week/month/tests/MonthTestSupport.h"
#include "game/week/scene/SceneAdapter.h"

namespace {

class MonthScenes : public monthtest::MonthTest {};

TEST_F(MonthScenes, EachTypeMakesItsScreenInItsWrapping) {
  const struct {
    int type;
    bool (*isScreen)(CGameScene*);
    int windowShown;  // after Start; -1: the scene is not wrapped
  } cases[] = {
      {5, [](CGameScene* s) { return dynamic_cast<CReportScreen*>(s) != nullptr; }, 1},
      {6, [](CGameScene* s) { return dynamic_cast<CHappeningScreen*>(s) != nullptr; }, 1},
      {7, [](CGameScene* s) { return dynamic_cast<CHappeningEventScene*>(s) != nullptr; }, -1},
      {13, [](CGameScene* s) { return dynamic_cast<CLetterScreen*>(s) != nullptr; }, 0},
      {15, [](CGameScene* s) { return dynamic_cast<CFoodScreen*>(s) != nullptr; }, 1},
  };
  // The set drops repeats, so this comparison finds missing or extra types but not a type listed
  // twice.
  std::set<int> types;
  for (const MonthSceneRow& row : MonthSceneRows()) types.insert(row.type);
  EXPECT_EQ(types, (std::set<int>{5, 6, 7, 13, 15}));
  Calendar(1, 4, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const MonthSceneRow* row = nullptr;
    for (const MonthSceneRow& r : MonthSceneRows())
      if (r.type == c.type) row = &r;
    ASSERT_NE(row, nullptr);
    std::unique_ptr<CGameScene> scene = row->make();
    scene->SetOwner(screen_.get());
    Talk().ShowMessageWindow();
    // Type 6 starts with the window hidden, so its expected 1 proves that Start shows it. The
    // others start with it shown, so type 13's 0 proves that Start hides it.
    if (c.type == 6) Talk().HideMessageWindow();
    scene->Start();
    auto* adapter = dynamic_cast<CSceneAdapter*>(scene.get());
    if (c.windowShown < 0) {
      EXPECT_EQ(adapter, nullptr);
      EXPECT_TRUE(c.isScreen(scene.get()));
      continue;
    }
    ASSERT_NE(adapter, nullptr);
    EXPECT_TRUE(c.isScreen(adapter->GetScreen()));
    EXPECT_EQ(adapter->GetScreen()->GetOwner(), screen_.get());
    EXPECT_EQ(Talk().GetState().windowShown, c.windowShown);
  }
  EXPECT_NE(dynamic_cast<CFoodSceneAdapter*>(MakeFoodScene().get()), nullptr) << "food has its own update rule";
}

}  // namespace
