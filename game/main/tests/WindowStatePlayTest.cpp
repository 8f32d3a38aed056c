// The real program under a window manager that takes back the full screen the program made, or
// never gives it (CMake runs it under xmonad in its default configuration, which keeps no EWMH
// state and floats a window of a fixed size): the game goes on answering, and its display mode is
// the one the window really has on the server. Elsewhere it skips itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/shell/tests/support/SettingsFile.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::GameRun;
using testsupport::InputScript;

// The game's window, found by its title (the manager may list no windows).
std::string GameWindowId() {
  const std::string out = testsupport::Shell("xdotool search --name '^Velmora$'");
  return out.substr(0, out.find('\n'));
}

// The display mode the game last switched to, -1 before any.
int LastMode(const GameRun& game) {
  int mode = -1;
  for (const std::string& line : game.TraceLines())
    if (line.rfind("display mode ", 0) == 0) mode = std::atoi(line.c_str() + 13);
  return mode;
}

// Whether a scene began after the game's first switch to full screen.
bool SceneAfterFullScreen(const GameRun& game, const std::string& scene) {
  bool full = false;
  for (const std::string& line : game.TraceLines()) {
    if (line == "display mode 32") full = true;
    if (full && line == scene) return true;
  }
  return false;
}

class WindowStatePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::UnderAWindowManager())
      GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-manager)";
    game_ = std::make_unique<GameRun>(VELMORA_BINARY, dir_.File("game"));
    std::filesystem::create_directories(game_->Folder() + "/save");
    ASSERT_TRUE(sampledata::WriteSampleGame(game_->Folder()));
    game_->Env("SDL_VIDEODRIVER=x11").Env("VELMORA_HEADLESS=");
    game_->Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
  }

  // The game's mode is the window's: 32 exactly while it covers the screen, 0 otherwise, once
  // both have settled.
  void ExpectTheModeIsTheWindows() {
    std::string id;
    testsupport::ClientGeometry g;
    int mode = -1;
    const int screenW = std::atoi(testsupport::Shell("xdotool getdisplaygeometry | cut -d' ' -f1").c_str());
    const int screenH = std::atoi(testsupport::Shell("xdotool getdisplaygeometry | cut -d' ' -f2").c_str());
    const bool agree = testsupport::WaitUntil([&] {
      id = GameWindowId();
      if (id.empty()) return false;
      g = testsupport::ReadClientGeometry(id);
      mode = LastMode(*game_);
      const bool covers = g.x <= 0 && g.y <= 0 && g.width >= screenW && g.height >= screenH;
      return (mode == 32) == covers && (mode == 0 || mode == 32);
    });
    EXPECT_TRUE(agree) << "display mode " << mode << " in a window of " << g.width << "x" << g.height << " at ("
                       << g.x << "," << g.y << ") on a " << screenW << "x" << screenH << " screen; "
                       << testsupport::Shell("xprop -id " + id + " WM_STATE _NET_WM_STATE");
  }

  testsupport::TempDir dir_{false};
  std::unique_ptr<GameRun> game_;
};

// Started in full screen, the game reaches its title whatever the manager did with the full screen.
TEST_F(WindowStatePlayTest, AStartInFullScreenReachesTheTitle) {
  ASSERT_TRUE(gametest::WriteScreenModeSettings(game_->Folder(), 32));
  InputScript script;
  script.ToTitleMenu();
  ASSERT_TRUE(game_->Input(script).Start());
  ASSERT_TRUE(game_->WaitForTrace("scene title menu", 120))
      << "the start never reached the title: " << testsupport::JoinLines(game_->TraceLines())
      << testsupport::Shell("xwininfo -id " + GameWindowId()) << game_->Stderr();
  ExpectTheModeIsTheWindows();
}

// The options' full screen: the game answers the key that leaves the options afterwards.
TEST_F(WindowStatePlayTest, TheOptionsFullScreenLeavesAGameThatAnswers) {
  InputScript script;
  script.ToTitleMenu();
  script.At(150).Click(clicks::kTitleOptions).WaitFor("scene options").At(60).Click(clicks::kOptionsFullScreen);
  script.WaitFor("display mode 32").At(150).Key(testsupport::kVkEscape);
  ASSERT_TRUE(game_->Input(script).Start());
  const bool answered = testsupport::WaitUntil(
      [&] { return SceneAfterFullScreen(*game_, "scene title menu") || !game_->Running(); }, 120);
  EXPECT_TRUE(answered && game_->Running())
      << "no answer to the key after full screen: " << testsupport::JoinLines(game_->TraceLines())
      << testsupport::Shell("xwininfo -id " + GameWindowId()) << game_->Stderr();
  ExpectTheModeIsTheWindows();
}

}  // namespace
