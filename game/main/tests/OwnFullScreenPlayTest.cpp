// Full screen where the program places the window itself, under a manager that carries no full
// screen out (CMake runs it under 9wm and twm on one 1024x768 head): nothing of the manager's lies
// over the full-screen window, and the player's real clicks (xdotool) reach the game, on the
// options' "window" in full screen and on their "full screen" once the framed window is back.
// Elsewhere it skips itself.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

#include "game/shell/data/ConfigData.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {
namespace own_full_screen {

using testsupport::ClientGeometry;
using testsupport::GameRun;
using testsupport::InputScript;

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

struct Case {
  const char* name;
  bool startFull;  // cfg.sav says full screen; else the options' full screen (injected) brings it
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// The game's window ("" until it is there).
std::string GameWindow() { return testsupport::LargestWindowNamed("Velmora"); }

// A real click on a picture point, the picture fitted into the window's client area.
void ClickAt(const ClientGeometry& g, clicks::Point p) {
  const double scale = std::min(g.width / 800.0, g.height / 600.0);
  const int x = static_cast<int>(g.x + (g.width - 800 * scale) / 2 + (p.x + 0.5) * scale);
  const int y = static_cast<int>(g.y + (g.height - 600 * scale) / 2 + (p.y + 0.5) * scale);
  testsupport::Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

int CountOf(const GameRun& game, const std::string& line) {
  const std::vector<std::string> lines = game.TraceLines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class OwnFullScreenPlayTest : public ::testing::TestWithParam<Case> {};

TEST_P(OwnFullScreenPlayTest, NothingOfTheManagerLiesOverItAndEveryClickIsTheGames) {
  const char* manager = std::getenv("VELMORA_TEST_WINDOW_MANAGER");
  if (!testsupport::UnderAWindowManager() || testsupport::ManagerSupports("_NET_WM_STATE_FULLSCREEN") ||
      manager == nullptr || std::string(manager) == "none")
    GTEST_SKIP() << "needs a window manager without full screen on a real display (tests/support/run-under-manager)";
  const Case& c = GetParam();

  testsupport::TempDir dir(false);
  GameRun game(VELMORA_BINARY, dir.File("game"));
  std::filesystem::create_directories(game.Folder() + "/save");
  ASSERT_TRUE(sampledata::WriteSampleGame(game.Folder()));
  if (c.startFull) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(game.Folder());
    {
      CConfigData config;
      config.SetAutoSave(false);
      config.m_ScreenMode = 32;
      EXPECT_TRUE(config.Save());
    }
    std::filesystem::current_path(back);
  }
  game.Env("SDL_VIDEODRIVER=x11").Env("VELMORA_HEADLESS=");
  game.Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
  // A frame dump once the game has run a while in each mode says it takes clicks again.
  const std::string full = game.File("full.ppm"), window = game.File("window.ppm");
  InputScript script;
  // Started full screen, the injected clicks are in the full-screen window's pixels.
  if (c.startFull) script.Scale(kScreenWidth / 800.0);
  script.ToTitleMenu();
  script.At(150).Click(clicks::kTitleOptions).WaitFor("scene options");
  if (!c.startFull) script.At(60).Click(clicks::kOptionsFullScreen).WaitFor("display mode 32");
  script.At(90).Dump(full).WaitFor("display mode 0").At(90).Dump(window);
  ASSERT_TRUE(game.Input(script).Start());

  std::string id;
  ClientGeometry g;
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        id = GameWindow();
        g = testsupport::ReadClientGeometry(id);
        return (std::filesystem::exists(full) && !id.empty() && g.x == 0 && g.y == 0 &&
                g.width == kScreenWidth && g.height == kScreenHeight) ||
               !game.Running();
      },
      120))
      << "never full screen at the options: " << testsupport::JoinLines(game.TraceLines()) << game.LogText() << game.Stderr();
  std::string over;
  EXPECT_TRUE(testsupport::WaitUntil([&] {
    over = testsupport::WindowsOver(id, 0, 0, kScreenWidth, kScreenHeight);
    return over.empty();
  })) << "over the full-screen window:\n" << over;

  // One real click on "window" leaves full screen.
  const int left = CountOf(game, "display mode 0");
  ClickAt(g, clicks::kOptionsWindow);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return CountOf(game, "display mode 0") > left || !game.Running(); }, 60))
      << "the click on \"window\" never reached the game; over it:\n"
      << testsupport::WindowsOver(id, 0, 0, kScreenWidth, kScreenHeight);
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    g = testsupport::ReadClientGeometry(id);
    return g.width == 800 && g.height == 600 && std::filesystem::exists(window);
  })) << testsupport::DescribeManagedWindow(id);

  // Back in the manager's frame, one real click on "full screen" is the game's, not one the
  // manager takes to activate the window.
  const int fullScreens = CountOf(game, "display mode 32");
  ClickAt(g, clicks::kOptionsFullScreen);
  EXPECT_TRUE(
      testsupport::WaitUntil([&] { return CountOf(game, "display mode 32") > fullScreens || !game.Running(); }, 60))
      << "the click on \"full screen\" never reached the game: " << testsupport::DescribeManagedWindow(id);
}

INSTANTIATE_TEST_SUITE_P(Starts, OwnFullScreenPlayTest,
                         ::testing::Values(Case{"FromTheOptions", false}, Case{"StartedFullScreen", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace own_full_screen
}  // namespace
