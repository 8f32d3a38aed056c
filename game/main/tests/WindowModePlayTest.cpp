// Full screen left through the options' "window" on the real program under a window manager: the
// one click switches the mode and does nothing else, wherever the window's new place puts the
// pointer. CMake runs it under openbox on two Xinerama heads, 1024x768 and 1280x1024, both at
// (0, 0): full screen fills the larger, and the framed window comes back centred on the smaller
// with one of the options' buttons under the real click's pointer, both checked. Elsewhere it
// skips itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowManager.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::GameRun;
using testsupport::InputScript;

// The full screen of the larger head, and a picture point's place in it (the picture scaled with
// its aspect kept, bands above and below).
constexpr int kFullWidth = 1280, kFullHeight = 1024;
constexpr double kFullScale = kFullWidth / 800.0;

clicks::Point InFullScreen(clicks::Point at) {
  return {static_cast<int>(at.x * kFullScale),
          static_cast<int>(at.y * kFullScale + (kFullHeight - 600 * kFullScale) / 2)};
}

// The scenes that came after the options' "window" (the trace's "display mode 0" once full screen
// had been asked for).
std::vector<std::string> ScenesAfterLeavingFullScreen(const GameRun& game) {
  std::vector<std::string> scenes;
  bool full = false, left = false;
  for (const std::string& line : game.TraceLines()) {
    if (line == "display mode 32") full = true;
    if (full && line == "display mode 0") left = true;
    if (left && line.rfind("scene ", 0) == 0) scenes.push_back(line);
  }
  return scenes;
}

// Whether a picture point lies on one of the options' screen page buttons: its two columns of
// mode, depth and switch buttons, 88x32 from x 248 and 384, in rows from y 157.
bool OnAnOptionsButton(clicks::Point p) {
  for (int column : {248, 384})
    for (int row : {157, 205, 253, 309, 357, 405})
      if (p.x >= column && p.x < column + 88 && p.y >= row && p.y < row + 32) return true;
  return false;
}

struct Case {
  const char* name;
  bool realClick;  // the X server's own click (xdotool), else the program's injected input
  bool gdi;        // the GDI screen rather than the Direct3D device
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WindowModePlayTest : public ::testing::TestWithParam<Case> {};

TEST_P(WindowModePlayTest, TheWindowButtonLeavesFullScreenAndOpensNothing) {
  if (!testsupport::UnderAWindowManager())
    GTEST_SKIP() << "needs a window manager on a real display (tests/support/run-under-manager)";
  const std::vector<testsupport::Head> heads = testsupport::ReadHeads();
  ASSERT_EQ(heads.size(), 2u) << "two Xinerama heads";
  ASSERT_EQ(heads[0].width, 1024);
  ASSERT_EQ(heads[1].width, kFullWidth);
  const Case& c = GetParam();

  testsupport::TempDir dir(false);
  GameRun game(VELMORA_BINARY, dir.File("game"));
  std::filesystem::create_directories(game.Folder());
  ASSERT_TRUE(sampledata::WriteSampleGame(game.Folder()));
  game.Env("SDL_VIDEODRIVER=x11").Env("VELMORA_HEADLESS=");
  game.Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1");
  if (c.gdi) game.Env("VELMORA_TEST_REFUSE_DEVICES=HAL,SW,REF");

  // Full screen from the options; a frame dump once it has run a while says it is there. After
  // "window", the cancel input leaves the options for the title menu: the scene that must come
  // next, and only then.
  const std::string shown = game.File("full.ppm");
  // On the "window" button, low on it: SDL carries the pointer along at its place in the window,
  // unscaled, which puts it on one of the screen page's buttons in the window (the third row's).
  const clicks::Point window = InFullScreen({clicks::kOptionsWindow.x, clicks::kOptionsWindow.y + 13});
  InputScript script;
  script.ToTitleMenu();
  script.At(150).Click(clicks::kTitleOptions).WaitFor("scene options").At(60).Click(clicks::kOptionsFullScreen);
  script.WaitFor("display mode 32").At(90).Dump(shown);
  if (!c.realClick) script.At(120).Click(window);
  script.WaitFor("display mode 0").At(60).Key(testsupport::kVkEscape);
  ASSERT_TRUE(game.Input(script).Start());

  ASSERT_TRUE(testsupport::WaitUntil([&] { return std::filesystem::exists(shown) || !game.Running(); }, 120))
      << game.LogText() << game.Stderr();
  const std::string id = testsupport::ManagedWindowId("Velmora");
  if (c.realClick) {
    // (The injected click may already have been made: the window's size is read only here.)
    const testsupport::ClientGeometry full = testsupport::ReadClientGeometry(id);
    ASSERT_EQ(full.width, kFullWidth) << testsupport::DescribeManagedWindow(id);
    ASSERT_EQ(full.height, kFullHeight);
    testsupport::Shell("xdotool mousemove " + std::to_string(full.x + window.x) + " " +
                       std::to_string(full.y + window.y) + " click 1");
  }

  ASSERT_TRUE(testsupport::WaitUntil([&] { return !ScenesAfterLeavingFullScreen(game).empty() || !game.Running(); },
                                     120))
      << "full screen never left, or no screen after it: " << testsupport::JoinLines(game.TraceLines())
      << testsupport::DescribeManagedWindow(id) << game.Stderr();
  EXPECT_EQ(ScenesAfterLeavingFullScreen(game), std::vector<std::string>{"scene title menu"})
      << "the click on \"window\" opened another screen";
  EXPECT_FALSE(testsupport::HasState(testsupport::NetWmState(id), "_NET_WM_STATE_FULLSCREEN"));

  // What the test stands on: the framed window came back centred on the smaller head (within the
  // few pixels by which the manager's frame differs from the one it was placed for), and the real
  // click's pointer lies on one of the screen page's buttons, where a second click would have done
  // something.
  ASSERT_TRUE(testsupport::WaitUntil(
      [&] {
        const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id);
        return g.width == 800 && g.height == 600 && testsupport::ReadFrameExtents(id).Any();
      },
      60))
      << testsupport::DescribeManagedWindow(id);
  const testsupport::ClientGeometry g = testsupport::ReadClientGeometry(id);
  const testsupport::FrameExtents e = testsupport::ReadFrameExtents(id);
  EXPECT_NEAR(g.x - e.left, heads[0].x + (heads[0].width - (g.width + e.left + e.right)) / 2, 3)
      << testsupport::DescribeManagedWindow(id);
  EXPECT_NEAR(g.y - e.top, heads[0].y + (heads[0].height - (g.height + e.top + e.bottom)) / 2, 3)
      << testsupport::DescribeManagedWindow(id);
  if (!c.realClick) return;
  int pointerX = -1, pointerY = -1;
  ASSERT_EQ(std::sscanf(testsupport::Shell("xdotool getmouselocation").c_str(), "x:%d y:%d", &pointerX, &pointerY), 2);
  const clicks::Point under{pointerX - g.x, pointerY - g.y};
  EXPECT_TRUE(OnAnOptionsButton(under)) << "the pointer at (" << under.x << "," << under.y
                                        << ") of the picture is on none of the options' buttons";
}

INSTANTIATE_TEST_SUITE_P(Clicks, WindowModePlayTest,
                         ::testing::Values(Case{"RealClickDirect3D", true, false}, Case{"InjectedClickGdi", false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
