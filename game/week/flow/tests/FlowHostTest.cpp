// The game object's part of the flow screens' host, answered by a real game object on the
// headless host.
#include "game/week/flow/FlowHost.h"

#include <gtest/gtest.h>

#include "game/shell/tests/support/HeadlessGame.h"
#include "tests/support/TempDir.h"

namespace {

// The main game screen's own part, which the game object cannot answer.
class GameOnlyHost : public CGameFlowHost {
 public:
  using CGameFlowHost::CGameFlowHost;
  CPlayData* GetPlayData() override { return nullptr; }
  bool IsSceneChanging() override { return false; }
  void FadeToBlankQuick() override {}
  void SuppressHintPanel(bool) override {}
  void ResetTalkScene() override {}
  bool IsTalkSkipping() override { return false; }
  void DrawTalkThumbnail() override {}
};

TEST(GameFlowHost, InputAndTheBackdropUseComeFromTheGameObject) {
  testsupport::TempDir dir;
  CHeadlessGame game;
  GameOnlyHost host(&game.Game());
  game.Press(0x20);
  game.Hold(17);
  game.Step();
  EXPECT_TRUE(host.IsDecidePressed());
  EXPECT_FALSE(host.IsCancelPressed());
  EXPECT_TRUE(host.IsKeyHeld(17));
  game.Release(17);
  game.Press(0x1B);
  game.Step();
  EXPECT_FALSE(host.IsDecidePressed());
  EXPECT_TRUE(host.IsCancelPressed());
  EXPECT_FALSE(host.IsKeyHeld(17));

  host.AcquireMenuBackdrop(false, false);
  EXPECT_EQ(game.Game().GetMenuBackdropUsers(), 1);
  host.ReleaseMenuBackdrop();
  EXPECT_EQ(game.Game().GetMenuBackdropUsers(), 0);
}

TEST(GameFlowHost, WithoutAGameObjectThereIsNoInputAndNothingHappens) {
  GameOnlyHost host(nullptr);
  int x = 5, y = 5;
  host.GetPointer(&x, &y);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
  EXPECT_FALSE(host.IsDecidePressed());
  EXPECT_FALSE(host.IsKeyHeld(17));
  host.PlayDecideSe();
  host.AcquireMenuBackdrop(true, true);
  host.ReleaseMenuBackdrop();
}

}  // namespace
