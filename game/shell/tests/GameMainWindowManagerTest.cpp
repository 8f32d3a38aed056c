// The game under a real window manager (tests/support/WindowManager.h): full screen chosen in the
// options and ended through the manager is a window again in the settings, which are written so
// at exit, as after the options' own "window". Elsewhere the test skips itself.
#include <gtest/gtest.h>

#include <string>

#include "game/shell/GameMain.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/RecordStream.h"
#include "game/shell/tests/support/GameHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"

namespace {

using gametest::RunWithGame;
using testsupport::HasState;
using testsupport::NetWmState;

TEST(GameMainUnderAWindowManager, FullScreenEndedByTheManagerIsStoredAsAWindow) {
  if (!testsupport::UnderAWindowManager())
    GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-manager)";
  testsupport::TempDir dir;
  int storedWhileFull = -1, storedAfter = -1;
  RunWithGame([&](CGameMain& game) {
    std::string id;
    // Frames of the game's loop until the condition holds.
    auto framesUntil = [&](const char* what, auto done) {
      const bool met = testsupport::WaitUntil([&] {
        game.IsRunning();
        game.RunFrame();
        return done();
      }, 4 * testsupport::kWaitSeconds);
      EXPECT_TRUE(met) << "never: " << what << "; " << testsupport::DescribeManagedWindow(id);
      return met;
    };
    if (!framesUntil("the manager frames the window", [&] {
          id = testsupport::ManagedWindowId("Application");
          return !id.empty() && testsupport::ReadFrameExtents(id).Any();
        }))
      return;
    game.GetConfig()->m_ScreenMode = 32;  // "full" in the options
    game.ApplyConfig();
    if (!framesUntil("full screen", [&] { return HasState(NetWmState(id), "_NET_WM_STATE_FULLSCREEN"); })) return;
    storedWhileFull = game.GetConfig()->m_ScreenMode;
    testsupport::AskManager(id, "remove,fullscreen");
    if (!framesUntil("the framed window", [&] {
          const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id);
          return !game.IsFullScreen() && testsupport::ReadFrameExtents(id).Any() && g.width == 800 &&
                 g.height == 600 && !HasState(NetWmState(id), "_NET_WM_STATE_FULLSCREEN");
        }))
      return;
    game.RunFrame();  // the frame that copies the mode into the settings
    storedAfter = game.GetConfig()->m_ScreenMode;
  });
  EXPECT_EQ(storedWhileFull, 32);
  EXPECT_EQ(storedAfter, 0) << "the options say \"window\"";
  // save\cfg.sav as written at exit, read whole by the game's own reader: a missing or cut file
  // would leave the settings' defaults, a window too.
  CRecordStream stored(false);
  ASSERT_TRUE(stored.LoadFromFile("save\\cfg.sav")) << "no settings written at exit";
  CConfigData config;
  config.SetAutoSave(false);
  config.m_ScreenMode = -1;
  config.Serialize(stored);
  EXPECT_TRUE(stored.IsWhole());
  EXPECT_EQ(config.m_ScreenMode, 0);
}

}  // namespace
