/*
 * Tests the choice menu through a fake host that supplies the pointer, the decide input and the
 * play data, and counts the sounds. The plain tests step the menu with Update, one call per frame,
 * and check its state, slide, fade and stored result. The screen tests draw a frame and compare
 * single pixels. Most follow the menu's whole course: ten updates to open, one to take the click
 * and ten to close.
 */
#include "game/week/flow/ChoiceMenu.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include <string>

#include "game/week/flow/tests/FlowTestSupport.h"

namespace {

using flowtest::Faded;
using flowtest::Near;

// Fills in the play data Open reads. A result of -1 stands for no choice made yet, so a test can
// tell it from button 0.
void Prepare(flowtest::FakeHost& host, int choices) {
  host.data.choiceOpen = 1;
  host.data.choicePicture = sampledata::ChoiceSheetPath(choices);
  host.data.SetInt(pd::kChoiceCount, choices);
  host.data.SetInt(pd::kChoiceResult, -1);
}

class ChoiceMenuTest : public flowtest::PlainFlowTest {
 protected:
  void SetUp() override {
    PlainFlowTest::SetUp();
    menu_.SetHost(&host_);
  }
  void Open(int choices) {
    Prepare(host_, choices);
    menu_.Open();
  }
  // Frames with the pointer on button i's middle and the decide input held down every frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) menu_.Update();
  }
  // The count must be the one the menu was opened with, because the rows depend on it: button 0 is
  // at 328 with one choice, but at 208 with five. Rows are 40 apart, so 20 down is half a row.
  void PointAt(int choices, int button) {
    host_.pointerX = CChoiceMenu::kButtonX + 100;
    host_.pointerY = CChoiceMenu::ButtonTop(choices, button) + 20;
  }

  CChoiceMenu menu_;
};

// The buttons use five rows, 208 to 368 in steps of 40. One choice takes 328, two and three start
// at 288, four and five at 208. A top of -1 marks a button that must not exist for that count.
TEST_F(ChoiceMenuTest, ButtonsSitInTheRowsOfTheirCountAndTheRestAreCleared) {
  const struct {
    int choices;
    int tops[5];
  } layouts[] = {{1, {328, -1, -1, -1, -1}},
                 {2, {288, 328, -1, -1, -1}},
                 {3, {288, 328, 368, -1, -1}},
                 {4, {208, 248, 288, 328, -1}},
                 {5, {208, 248, 288, 328, 368}}};
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.choices);
    Open(layout.choices);
    EXPECT_TRUE(menu_.GetFrame().IsCreated());
    for (int i = 0; i < CChoiceMenu::kMaxChoices; ++i) {
      CFlashImageButton& button = menu_.GetButton(i);
      EXPECT_EQ(CChoiceMenu::ButtonTop(layout.choices, i), layout.tops[i]);
      if (layout.tops[i] < 0) {
        EXPECT_FALSE(button.IsCreated()) << i;
        continue;
      }
      ASSERT_TRUE(button.IsCreated()) << i;
      EXPECT_EQ(button.GetPosition(), (std::pair{264, layout.tops[i]}));
      EXPECT_EQ(button.GetSize(), (std::pair{sampledata::kChoiceCellWidth, sampledata::kChoiceCellHeight}));
      EXPECT_FALSE(button.CanTurnOff()) << "a chosen button stays chosen";
    }
  }
}

// Compares the first and last step of each slide instead of fixed positions in between, so it pins
// the direction of the easing and the end points but not the exact curve.
TEST_F(ChoiceMenuTest, OpensOverTenFramesFromAHundredAboveAndClosesAHundredBelow) {
  Open(3);
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kOpening);
  EXPECT_FALSE(menu_.IsFinished());
  EXPECT_EQ(menu_.GetSlide(), -100);
  EXPECT_EQ(menu_.GetFade(), 0);
  int previous = menu_.GetSlide(), firstStep = 0, lastStep = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    menu_.Update();
    const int step = menu_.GetSlide() - previous;
    if (frame == 1) firstStep = step;
    lastStep = step;
    previous = menu_.GetSlide();
    EXPECT_EQ(menu_.GetState(), frame < 10 ? CChoiceMenu::kOpening : CChoiceMenu::kOpen) << frame;
  }
  EXPECT_EQ(menu_.GetSlide(), 0);
  EXPECT_EQ(menu_.GetFade(), 255);
  EXPECT_GT(firstStep, lastStep) << "the slide slows down into place";

  PointAt(3, 0);
  host_.decide = true;
  // This update only takes the click and starts closing: slide and fade have not moved yet, which
  // is why ten more updates follow.
  menu_.Update();
  host_.decide = false;
  ASSERT_EQ(menu_.GetState(), CChoiceMenu::kClosing);
  EXPECT_EQ(menu_.GetSlide(), 0);
  EXPECT_EQ(menu_.GetFade(), 255);
  previous = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    menu_.Update();
    const int step = menu_.GetSlide() - previous;
    if (frame == 1) firstStep = step;
    lastStep = step;
    previous = menu_.GetSlide();
    EXPECT_EQ(menu_.IsFinished(), frame == 10) << frame;
  }
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kClosed);
  EXPECT_EQ(menu_.GetSlide(), 100);
  EXPECT_EQ(menu_.GetFade(), 0);
  EXPECT_LT(firstStep, lastStep) << "the slide speeds up away from its place";
}

// The decide input is held down throughout, so the one thing that changes from step to step is
// whether the menu lets its buttons see it.
TEST_F(ChoiceMenuTest, ClicksCountOnlyWhenOpenAndNotWhileTheInnerSceneChanges) {
  Open(3);
  PointAt(3, 1);
  host_.decide = true;
  Frames(10);  // opening: the buttons see no pointer
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kOpen);
  EXPECT_EQ(host_.data.GetInt(pd::kChoiceResult), -1);
  EXPECT_EQ(host_.decideSounds, 0);
  EXPECT_EQ(host_.selectSounds, 0);

  host_.changing = true;
  Frames(3);
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kOpen);
  EXPECT_EQ(host_.data.GetInt(pd::kChoiceResult), -1);

  host_.changing = false;
  // The input was never released, and the first update after the scene change still takes it as a
  // click on button 1.
  menu_.Update();
  EXPECT_EQ(host_.data.GetInt(pd::kChoiceResult), 1);
  EXPECT_EQ(host_.decideSounds, 1);
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kClosing);
  EXPECT_FALSE(menu_.IsFinished());

  // Closing: another button under the pointer with the decide input changes nothing.
  PointAt(3, 2);
  Frames(10);
  EXPECT_EQ(host_.data.GetInt(pd::kChoiceResult), 1);
  EXPECT_EQ(host_.decideSounds, 1);
  EXPECT_TRUE(menu_.IsFinished());

  // Closed: the buttons see no pointer either.
  Frames(3);
  EXPECT_EQ(host_.data.GetInt(pd::kChoiceResult), 1);
  EXPECT_EQ(host_.decideSounds, 1);
}

// Three frames on the same button give one sound, and moving to another button gives the second.
TEST_F(ChoiceMenuTest, ThePointerComingOntoAButtonPlaysTheSelectSoundOnce) {
  Open(5);
  Frames(10);
  PointAt(5, 4);
  Frames(3);
  EXPECT_EQ(host_.selectSounds, 1);
  PointAt(5, 0);
  menu_.Update();
  EXPECT_EQ(host_.selectSounds, 2);
  // The buttons start at x 264, so 10 is well to their left. Leaving a button plays nothing.
  host_.pointerX = 10;  // off every button
  Frames(2);
  EXPECT_EQ(host_.selectSounds, 2);
  EXPECT_EQ(host_.decideSounds, 0);
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kOpen);
}

TEST_F(ChoiceMenuTest, OpeningAgainStartsFromTheTopWithTheSameChoices) {
  Open(2);
  Frames(10);
  PointAt(2, 1);
  host_.decide = true;
  // One update for the click and ten for closing.
  Frames(11);
  ASSERT_TRUE(menu_.IsFinished());
  // Frees the frame and all buttons, so what exists after the next Open must have been built again
  // from the count and picture still in the play data.
  menu_.ReleaseImages();
  EXPECT_FALSE(menu_.GetFrame().IsCreated());
  for (int i = 0; i < CChoiceMenu::kMaxChoices; ++i) EXPECT_FALSE(menu_.GetButton(i).IsCreated());

  // A game saved with the menu open comes back with the menu opening again.
  host_.decide = false;
  menu_.Open();
  EXPECT_EQ(menu_.GetState(), CChoiceMenu::kOpening);
  EXPECT_FALSE(menu_.IsFinished());
  EXPECT_EQ(menu_.GetSlide(), -100);
  EXPECT_TRUE(menu_.GetButton(1).IsCreated());
  EXPECT_FALSE(menu_.GetButton(2).IsCreated());
  EXPECT_FALSE(menu_.GetButton(1).IsOn()) << "the earlier choice is forgotten";
}

// Counts below 1 act as 1 and counts above 5 as 5, with one log line for each Open.
TEST_F(ChoiceMenuTest, ACountOutsideOneToFiveIsKeptInRangeWithALogLine) {
  const struct {
    int stored, used;
  } cases[] = {{0, 1}, {-3, 1}, {6, 5}, {1000, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    log_.lines.clear();
    // The sheet for five choices is used in every case, so only the stored count is out of order
    // and no other log line is expected from the menu.
    host_.data.choicePicture = sampledata::ChoiceSheetPath(5);
    host_.data.SetInt(pd::kChoiceCount, c.stored);
    menu_.Open();
    EXPECT_EQ(log_.CountFrom("CChoiceMenu"), 1u);
    for (int i = 0; i < CChoiceMenu::kMaxChoices; ++i)
      EXPECT_EQ(menu_.GetButton(i).IsCreated(), i < c.used) << i;
    EXPECT_EQ(menu_.GetButton(0).GetPosition().second, CChoiceMenu::ButtonTop(c.used, 0));
  }
}

// The frame does not depend on the sheet: it is created even when the choices' picture cannot be
// read.
TEST_F(ChoiceMenuTest, AMissingSheetIsLoggedAndLeavesNoButtons) {
  host_.data.choicePicture = "obj\\selection\\none.bmp";
  host_.data.SetInt(pd::kChoiceCount, 2);
  menu_.Open();
  EXPECT_TRUE(log_.Has("CChoiceMenu::Open() obj\\selection\\none.bmp cannot be read"));
  EXPECT_FALSE(menu_.GetButton(0).IsCreated());
  EXPECT_TRUE(menu_.GetFrame().IsCreated());
}

// No log line from the menu, together with a third button that exists, shows that the bare name
// led to a readable sheet.
TEST_F(ChoiceMenuTest, ANameWithoutFolderOrExtensionFindsItsSheet) {
  host_.data.choicePicture = "SEL_003";
  host_.data.SetInt(pd::kChoiceCount, 3);
  menu_.Open();
  EXPECT_EQ(log_.CountFrom("CChoiceMenu"), 0u);
  EXPECT_TRUE(menu_.GetButton(2).IsCreated());
}

TEST_F(ChoiceMenuTest, TheThumbnailIsTheTalkSceneWithTheMenuOverIt) {
  Open(1);
  menu_.Refresh();
  // The fake host records the talk scene's thumbnail call; exactly one entry means Refresh asks
  // the host for that and for nothing else it records.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"thumbnail"}));
}

// Frames of the menu read back from the screen.
class ChoiceMenuScreenTest : public flowtest::ScreenFlowTest {};

// The frame's corner is at (224, 192): that pixel has the border colour, while its neighbours to
// the left and above stay black.
TEST_F(ChoiceMenuScreenTest, OpenMenuDrawsTheFrameAndEachButtonInItsPlace) {
  CChoiceMenu menu;
  menu.SetHost(&host_);
  Prepare(host_, 3);
  menu.Open();
  for (int i = 0; i < 10; ++i) menu.Update();
  ASSERT_EQ(menu.GetState(), CChoiceMenu::kOpen);
  Frame([&] { menu.Draw(); });
  EXPECT_EQ(Pixel(224, 192), 0xC8B070u) << "frame border";
  EXPECT_EQ(Pixel(223, 192), 0u);
  EXPECT_EQ(Pixel(224, 191), 0u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int top = 288 + 40 * i;
    // Three pixels in from the corner lies past the cell's border, where the cell's own colour
    // tells which choice was drawn.
    EXPECT_EQ(Pixel(264 + 3, top + 3), sampledata::ChoiceCellColour(i, 0));
    EXPECT_EQ(Pixel(264, top), 0xE8E8E8u) << "the cell's own border at the corner";
  }
}

TEST_F(ChoiceMenuScreenTest, WhileSlidingTheMenuIsMovedAndFaded) {
  CChoiceMenu menu;
  menu.SetHost(&host_);
  Prepare(host_, 1);
  menu.Open();
  // Four of the ten opening updates leave the menu part way, with slide and fade both between
  // their end values, as the three asserts make sure.
  for (int i = 0; i < 4; ++i) menu.Update();
  const int slide = menu.GetSlide(), fade = menu.GetFade();
  ASSERT_LT(slide, 0);
  ASSERT_GT(fade, 0);
  ASSERT_LT(fade, 255);
  Frame([&] { menu.Draw(); });
  // Compared with Near, since blending on the screen may round differently from the sum worked out
  // here.
  EXPECT_TRUE(Near(Pixel(225, 193 + slide), Faded(0xC8B070u, fade))) << std::hex << Pixel(225, 193 + slide);
  EXPECT_EQ(Pixel(225, 191 + slide), 0u) << "nothing above the moved frame";
  // The button is blended over the frame, which was blended over black.
  const uint32_t frameBelow = Faded(0x2C2438u + 139 / 16, fade);
  // At a fade of 102, for example, the button gives 40% of the colour and the frame below 60%, the
  // frame itself having been faded to 40% over black. The 139 above is 331 - 192, the sampled row
  // counted from the frame's top.
  const uint32_t blended = Faded(sampledata::ChoiceCellColour(0, 0), fade) + Faded(frameBelow, 255 - fade);
  EXPECT_TRUE(Near(Pixel(267, 331 + slide), blended)) << std::hex << Pixel(267, 331 + slide) << " " << blended;

  // Closed: nothing at all.
  for (int i = 0; i < 6; ++i) menu.Update();
  host_.pointerX = 300;
  host_.pointerY = 340;
  host_.decide = true;
  for (int i = 0; i < 11; ++i) menu.Update();
  ASSERT_TRUE(menu.IsFinished());
  Frame([&] { menu.Draw(); });
  EXPECT_EQ(Pixel(225, 193), 0u);
  EXPECT_EQ(Pixel(267, 331), 0u);
}

}  // namespace
