// The real program on the sample data with its gallery progress, headless: a replay is started
// from the replay gallery, its event plays its lines in the replay's own talk scene, the player
// leaves it through the message window's menu, and the gallery is back; a second replay is
// played to its end, which brings the gallery back too.
#include <gtest/gtest.h>

#include <string>

#include "game/screens/gallery/GalleryGridScene.h"
#include "tests/support/ClickTargets.h"
#include "tests/support/GameRun.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGallery.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

using testsupport::FrameDump;
using testsupport::GameRun;
using testsupport::InputScript;
using testsupport::kVkSpace;
using testsupport::ReadFrameDump;

// The same pixels in the heading strip, which neither the pointer nor the cells touch.
bool SameHeading(const FrameDump& a, const FrameDump& b) {
  if (a.width != b.width || a.height != b.height || a.width < 280 || a.height < 40) return false;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 280; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

int CountLines(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

TEST(ReplayPlay, AReplayStartedFromTheGalleryIsLeftOrPlayedOutAndTheGalleryComesBack) {
  testsupport::TempDir dir(false);
  const std::string game = dir.File("game");
  ASSERT_TRUE(sampledata::WriteSampleGame(game));
  {
    sampledata::SampleDataWriter progress(game);
    sampledata::AddGalleryProgress(progress);
    // The first two cells (both seen in the progress) replay the story's first event.
    progress.AddPlain("cfg\\playview1.txt", "1,rp01,r001,1,1\r\n2,rp02,r002,1,1\r\n");
    ASSERT_TRUE(progress.Write());
  }
  const POINT cell = CGalleryGridScene::CellPosition(0);
  const int cellX = cell.x + 56, cellY = cell.y + 70;
  const std::string gallery = dir.File("gallery.ppm"), line = dir.File("line.ppm"), left = dir.File("left.ppm"),
                    ended = dir.File("ended.ppm");
  InputScript script;
  script.At(150).Key(kVkSpace)
      .At(1000).Key(kVkSpace)
      .At(1195).Click(clicks::kTitleReplayGallery)  // replay gallery
      .At(1300).Dump(gallery)
      .At(1310).Click(cellX, cellY)        // the first replay
      .At(1600).Dump(line)
      // Leave it: the menu button, then the leave-replay button of the menu.
      .At(1610).Click(clicks::kReplayMenu)  // the bar rises under the pointer
      .At(1650).Click(clicks::kReplayMenu)
      .At(1690).Click(clicks::kReplayLeave)
      .At(1800).Dump(left)
      .At(1900).Click(cellX, cellY);       // the second time, played to its end
  // The pointer off the cells: back at the gallery, Space would open the cell under it.
  script.At(1960).Click(clicks::kGalleryNowhere);
  for (int frame = 2150; frame < 2700; frame += 20) script.At(frame).Key(kVkSpace);
  script.At(2900).Dump(ended);
  GameRun run(VELMORA_BINARY, game);
  run.Env("VELMORA_TEST_NO_PACING=1").Env("VELMORA_TEST_CLOCK=1").Env("VELMORA_TEST_QUIT_AFTER_FRAMES=2920");
  const int code = run.Input(script).Run(300);
  EXPECT_NE(code, -1) << "the program ended by itself";
  const std::string log = run.LogBytes();
  EXPECT_EQ(CountLines(log, "スクリプト再生:scr\\category_000\\sc_000_002.txt"), 2) << log;

  const FrameDump atGallery = ReadFrameDump(gallery), atLine = ReadFrameDump(line),
                  afterLeaving = ReadFrameDump(left), afterEnd = ReadFrameDump(ended);
  ASSERT_EQ(atGallery.width, 800);
  ASSERT_EQ(atLine.width, 800);
  ASSERT_EQ(afterLeaving.width, 800);
  ASSERT_EQ(afterEnd.width, 800);
  EXPECT_FALSE(SameHeading(atLine, atGallery)) << "the replay's event shows";
  EXPECT_TRUE(SameHeading(afterLeaving, atGallery)) << "left through the menu: the gallery as it was";
  EXPECT_TRUE(SameHeading(afterEnd, atGallery)) << "played to its end: the gallery as it was";
}

}  // namespace
