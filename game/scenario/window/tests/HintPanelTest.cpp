#include "game/scenario/window/HintPanel.h"

#include <gtest/gtest.h>

#include <string>

#include "game/scenario/window/tests/TalkTestSupport.h"

namespace {

using talktest::PlainTalkTest;

class HintPanelTest : public PlainTalkTest {
 protected:
  void SetUp() override {
    PlainTalkTest::SetUp();
    // A hint picture 536 x 184, as the panel's place leaves room for.
    testsupport::WriteFileBytes(dir_.File("obj/hint.bmp"), testsupport::ReadFileBytes(dir_.File("obj/f000_001.bmp")));
    panel_.SetHost(&host_);
    // Drops what the set-up logged, so a count covers the test's own lines alone.
    log_.lines.clear();
  }
  int UpdatesUntil(int state) {
    int frames = 0;
    // The limit of 100 ends the loop when the state is never reached; a test that compares the
    // count then fails instead of hanging.
    while (panel_.GetState() != state && frames < 100) {
      panel_.Update();
      ++frames;
    }
    return frames;
  }

  CHintPanel panel_;
};

TEST_F(HintPanelTest, GroupedEventsShareTheirSeenAndReadMarks) {
  host_.scripts = {{440, "scr\\e\\440.txt"},  {50441, "scr\\e\\50441.txt"}, {511, "scr\\e\\511.txt"},
                   {10511, "scr\\e\\10511.txt"}, {445, "scr\\e\\445.txt"}, {446, "scr\\e\\446.txt"},
                   {447, "scr\\e\\447.txt"}, {600, "scr\\e\\600.txt"},     {601, "scr\\e\\601.txt"}};
  // An event takes the mark of its group: 440 with 50441, 511 with 10511, and 445 to 447 together.
  // Events 600 and 601 are neighbours but no group, so marks on 601 leave 600 new. Event 999 has
  // no script and no marks.
  const struct {
    int event;
    int seen;        // 0: none
    const char* read;  // "": none
    CHintPanel::Mark mark;
  } cases[] = {
      {50441, 440, "", CHintPanel::kMarkSeen},
      {440, 50441, "", CHintPanel::kMarkSeen},
      {10511, 0, "scr\\e\\511.txt", CHintPanel::kMarkRead},
      {447, 445, "", CHintPanel::kMarkSeen},
      {445, 0, "scr\\e\\446.txt", CHintPanel::kMarkRead},
      {600, 601, "scr\\e\\601.txt", CHintPanel::kMarkNew},
      {600, 600, "scr\\e\\600.txt", CHintPanel::kMarkSeen},
      {600, 0, "scr\\e\\600.txt", CHintPanel::kMarkRead},
      {999, 0, "", CHintPanel::kMarkNew},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.event);
    host_.seen.clear();
    host_.read.clear();
    if (c.seen != 0) host_.seen.insert(c.seen);
    if (*c.read != '\0') host_.read.insert(c.read);
    ASSERT_TRUE(panel_.Load("obj\\hint.bmp", c.event));
    EXPECT_EQ(panel_.GetMark(), c.mark);
  }
}

// An event without a script has the path "", which would match the damaged entry if it were looked
// up like any other.
TEST_F(HintPanelTest, AnUnknownEventIsNeverReadThroughAnEmptyPath) {
  host_.read.insert("");  // a damaged table can hold an entry without a path
  ASSERT_TRUE(panel_.Load("obj\\hint.bmp", 12345));
  EXPECT_EQ(panel_.GetScriptPath(), "");
  EXPECT_EQ(panel_.GetMark(), CHintPanel::kMarkNew);
}

TEST_F(HintPanelTest, SlidesInDiagonallyOverFifteenFramesAndReopensFromTheStart) {
  ASSERT_TRUE(panel_.Load("obj\\hint.bmp", 1));
  const int h = 184;
  panel_.Open();
  EXPECT_TRUE(panel_.IsOpen());
  EXPECT_EQ(panel_.GetOffsetX(), h);
  EXPECT_EQ(panel_.GetOffsetY(), -h);
  EXPECT_EQ(panel_.GetAlpha(), 0);
  panel_.Update();
  // An even slide would stand at 184 - 184 / 15 = 172 after one frame; a decelerating one is
  // already below that. The alpha does rise evenly, 255 / 15 = 17 a frame.
  EXPECT_LT(panel_.GetOffsetX(), h - h / 15) << "decelerating: fast at first";
  EXPECT_EQ(panel_.GetAlpha(), 17);
  EXPECT_EQ(UpdatesUntil(CHintPanel::kOpen), 14);
  EXPECT_EQ(panel_.GetOffsetX(), 0);
  EXPECT_EQ(panel_.GetAlpha(), 255);

  panel_.Close();
  // Five frames leave the closing slide unfinished, so Open interrupts it midway.
  for (int i = 0; i < 5; ++i) panel_.Update();
  ASSERT_EQ(panel_.GetState(), CHintPanel::kClosing);
  panel_.Open();
  EXPECT_EQ(panel_.GetOffsetX(), h) << "from the start values, not from where closing had got to";
  EXPECT_EQ(panel_.GetOffsetY(), -h);
  EXPECT_EQ(panel_.GetAlpha(), 0);
  panel_.CloseNow();
  EXPECT_FALSE(panel_.IsOpen());
  panel_.Close();
  EXPECT_EQ(panel_.GetState(), CHintPanel::kClosed) << "closing a closed panel does nothing";
  panel_.OpenNow();
  EXPECT_EQ(panel_.GetState(), CHintPanel::kOpen);
}

TEST_F(HintPanelTest, TheCloseButtonTakesThePointerOnlyWhileThePanelIsOpen) {
  ASSERT_TRUE(panel_.Load("obj\\hint.bmp", 1));
  CFlashImageButton& close = panel_.GetCloseButton();
  ASSERT_TRUE(close.IsCreated());
  EXPECT_EQ(close.GetPosition(), (std::pair{696, 8}));
  EXPECT_TRUE(close.IsMomentary());
  panel_.Open();
  // The point (700, 12) lies four pixels inside the button's corner at (696, 8), so only the
  // opening state can keep the click out.
  panel_.UpdateInput(700, 12, true);
  EXPECT_FALSE(panel_.IsCloseClicked()) << "opening";
  EXPECT_FALSE(panel_.IsCloseHoverStarted());
  UpdatesUntil(CHintPanel::kOpen);
  panel_.UpdateInput(700, 12, false);
  EXPECT_TRUE(panel_.IsCloseHoverStarted());
  panel_.UpdateInput(700, 12, true);
  EXPECT_TRUE(panel_.IsCloseClicked());
  // The button is momentary: the panel's Update has to run it on until it goes off by itself.
  for (int i = 0; i < 4; ++i) panel_.Update();
  EXPECT_FALSE(close.IsOn()) << "the button keeps ticking while open";
}

TEST_F(HintPanelTest, APictureThatCannotBeLoadedLeavesAPanelThatNeitherMovesNorDraws) {
  EXPECT_FALSE(panel_.Load("obj\\missing.bmp", 1));
  EXPECT_EQ(log_.Count("CHintPanel::Load() ヒント画像が読み込めません<obj\\missing.bmp>"), 1u);
  EXPECT_FALSE(panel_.HasPicture());
  EXPECT_FALSE(panel_.GetCloseButton().IsCreated()) << "nothing else is loaded";
  panel_.Open();
  panel_.Update();
  EXPECT_EQ(panel_.GetAlpha(), 0) << "no slide without a picture";
  // Nothing to compare here: drawing without a picture just has to return.
  panel_.Draw();

  ASSERT_TRUE(panel_.Load("obj\\hint.bmp", 1));
  panel_.Clear();
  EXPECT_FALSE(panel_.HasPicture());
  EXPECT_EQ(panel_.GetScriptPath(), "");
}

}  // namespace
