// The real program on the sample data, headless: the options are opened from the title menu,
// every page changes something, OK keeps it and the quit question ends the program; save\cfg.sav
// then holds the changes, and the next start applies them: it starts in full screen (where the
// clicks of the second run land only when the picture fills the desktop) and the options show
// the stored volumes and text speed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/data/ConfigData.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleOptions.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::FrameDump;
using testsupport::InputScript;
using testsupport::ReadFrameDump;

using testsupport::kVkSpace;
constexpr double kFullScreen = 1024.0 / 800.0;

// From the start to the title menu: the logo skipped, the title spun away.
InputScript& ToTitleMenu(InputScript& s) { return s.At(150).Key(kVkSpace).At(1000).Key(kVkSpace); }

// The bar fill's colour (a blue ramp), as opposed to the bar behind it.
bool IsFill(uint32_t rgb) { return (rgb >> 16 & 255) < 0x50 && (rgb >> 8 & 255) > 0x90 && (rgb & 255) > 0xD0; }

// How many pixels of a bar's fill are drawn, read along its middle row.
int FillWidth(const FrameDump& dump, int left, int top) {
  int width = 0;
  while (left + width < dump.width && IsFill(dump.Pixel(left + width, top + 6))) ++width;
  return width;
}

TEST(OptionsPlay, ChangesMadeFromTheTitleAreStoredAndTheNextStartAppliesThem) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  testsupport::GameRun run(VELMORA_BINARY, game);
  // The seeded clock, unpaced: each input lands on its frame however busy the machine is.
  run.Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_TEST_NO_PACING=1");

  InputScript first;
  ToTitleMenu(first)
      .At(1195).Click(clicks::kTitleOptions)    // options
      .At(1260).Click(clicks::kOptionsEffectsOff)  // screen page: effects off
      .At(1270).Click(clicks::kOptionsTextPage)   // text page
      .At(1300).Click(clicks::kOptionsTextFaster)    // text speed 55
      .At(1310).Click(clicks::kOptionsTextFaster)    // 60
      .At(1320).Click(clicks::kOptionsSoundPage)   // sound page
      .At(1350).Click(clicks::kOptionsMusicDown)    // music 75
      .At(1360).Click(clicks::kOptionsMusicDown)    // 70
      .At(1370).Click(clicks::kOptionsVoicePage)   // voice page
      .At(1400).Click(clicks::kOptionsFirstVoiceOff)   // the first character's voice off
      .At(1410).Click(clicks::kOptionsRightClickPage)   // right-click page
      .At(1440).Click(clicks::kOptionsSkipWhileHeld)  // skip while held
      .At(1450).Click(clicks::kOptionsScreenPage)   // screen page
      .At(1480).Click(clicks::kOptionsFullScreen)  // full screen
      .Scale(kFullScreen)
      .At(1520).Click(clicks::kOptionsOk)   // OK
      .At(1600).Click(clicks::kTitleQuit)  // quit
      .At(1660).Click(clicks::kQuitYes);           // yes
  ASSERT_EQ(run.Input(first).Run(300), 0) << "the quit question ended the program";

  ASSERT_EQ(chdir(game.c_str()), 0);
  CConfigData stored;
  stored.SetAutoSave(false);
  const bool loaded = stored.Load();
  ASSERT_EQ(chdir(dir.Path().c_str()), 0);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(stored.m_Effects, 0);
  EXPECT_EQ(stored.m_TextSpeed, 60);
  EXPECT_EQ(stored.m_BgmVolume, 70);
  EXPECT_EQ(stored.m_VoiceOn[0], 0);
  EXPECT_EQ(stored.m_VoiceOn[1], 1);
  EXPECT_EQ(stored.m_RightClick, 2);
  EXPECT_EQ(stored.m_ScreenMode, 32);

  // Started again: in full screen from the first frame, so every click is scaled.
  const std::string soundDump = dir.File("sound.ppm"), textDump = dir.File("text.ppm");
  InputScript second;
  second.Scale(kFullScreen);
  ToTitleMenu(second)
      .At(1195).Click(clicks::kTitleOptions)   // options
      .At(1260).Click(clicks::kOptionsSoundPage)  // sound page
      .At(1300).Dump(soundDump)
      .At(1310).Click(clicks::kOptionsTextPage)  // text page
      .At(1350).Dump(textDump)
      .At(1360).Key(27)                   // the cancel input leaves
      .At(1420).Click(clicks::kTitleQuit)
      .At(1480).Click(clicks::kQuitYes);
  ASSERT_EQ(run.Input(second).Run(300), 0);
  const int w = sampledata::kOptionsBarFillWidth;
  const FrameDump sound = ReadFrameDump(soundDump), text = ReadFrameDump(textDump);
  ASSERT_EQ(sound.width, 800) << "the options opened: the picture filled the desktop";
  ASSERT_EQ(text.width, 800);
  EXPECT_EQ(FillWidth(sound, 245, 172), (w + 1) * 14 / 20) << "music at 70";
  EXPECT_EQ(FillWidth(sound, 245, 220), w) << "effects at 100";
  EXPECT_EQ(FillWidth(text, 269, 172), (w + 1) * 12 / 20) << "text speed 60";
}

}  // namespace
