/*
 * Checks the message window, its button bar, the log and the message text as separate parts,
 * without the talk window that normally joins them. The window runs on two clocks: Update moves
 * the slide, the dimming and the button states, while UpdateButtons moves the bar and passes the
 * pointer on. Tests therefore call one or both, depending on what has to advance. Positions and
 * frame counts are compared exactly, so a change to the layout or the timing shows up here.
 */
#include "game/scenario/window/MessageWindow.h"

#include <gtest/gtest.h>

#include <string>

#include "game/scenario/window/MessageLog.h"
#include "game/scenario/window/MessageText.h"
#include "game/scenario/window/tests/TalkTestSupport.h"

namespace {

using talktest::Line;
using talktest::PlainTalkTest;

constexpr int kAwayX = 799, kAwayY = 599;  // in the bottom band, over no button

class MessageWindowTest : public PlainTalkTest {
 protected:
  // Returns the frames used, or the limit if the state never came; limits are set well above the
  // expected count so that the two cannot be confused.
  int Updates(CMessageWindow& window, int limit, int state) {
    int frames = 0;
    while (window.GetShownState() != state && frames < limit) {
      window.Update();
      ++frames;
    }
    return frames;
  }
  // The bar fully up, the pointer resting over no button.
  void RaiseBar(CMessageWindow& window) {
    // Eight frames are exactly the bar's rise, and no button is touched on the way, so the click
    // that follows is the first thing a button sees.
    for (int i = 0; i < 8; ++i) window.UpdateButtons(kAwayX, kAwayY, false);
  }
  // One frame of the owner's protocol with a click at (x, y).
  void Click(CMessageWindow& window, int x, int y) {
    // The pointer goes first and Update second, and the tests read a button's state only after
    // both.
    window.UpdateButtons(x, y, true);
    window.Update();
  }
};

TEST_F(MessageWindowTest, FrameAlphaIsSlideTimesOpacityTimesDimInIntegers) {
  CMessageWindow window(&host_, false);
  EXPECT_EQ(window.GetDimState(), CMessageWindow::kBright);
  EXPECT_EQ(window.GetFrameAlpha(), 0) << "hidden: nothing slid in";
  window.ShowNow();
  EXPECT_EQ(window.GetFrameAlpha(), 255);
  window.Dim();
  EXPECT_EQ(window.GetDimState(), CMessageWindow::kDimming);
  // The dim value falls from 100 to 50 in ten frames, so the ninth must still count as dimming.
  for (int i = 0; i < 9; ++i) window.Update();
  EXPECT_EQ(window.GetDimState(), CMessageWindow::kDimming);
  window.Update();
  EXPECT_EQ(window.GetDimState(), CMessageWindow::kDimmed);
  EXPECT_EQ(window.GetDim(), 50);
  // Integer division drops the half: 255 * 50 / 100 is 127.5 and becomes 127.
  EXPECT_EQ(window.GetFrameAlpha(), 127) << "(100 * 255 / 100) * 50 / 100";
  window.SetOpacity(300);
  EXPECT_EQ(window.GetOpacity(), 255);
  window.SetOpacity(-1);
  EXPECT_EQ(window.GetFrameAlpha(), 0);
  window.SetOpacity(200);
  window.Brighten();
  // Ten frames bring the dim value back to 100, which leaves the opacity of 200 as the whole
  // alpha.
  for (int i = 0; i < 10; ++i) window.Update();
  EXPECT_EQ(window.GetFrameAlpha(), 200);
}

TEST_F(MessageWindowTest, SlidesInDeceleratingAndOutAcceleratingOverTwentyFrames) {
  CMessageWindow window(&host_, false);
  window.SlideIn();
  EXPECT_EQ(window.GetShownState(), CMessageWindow::kAppearing);
  window.Update();
  // An even slide would be at 184 - 9 = 175 after one frame. The slide value, unlike the offset,
  // is linear: 100 / 20 = 5 a frame.
  EXPECT_LT(window.GetOffset(), 184 - 184 / 20) << "fast at first";
  EXPECT_EQ(window.GetSlide(), 5);
  EXPECT_EQ(Updates(window, 50, CMessageWindow::kShown), 19);
  EXPECT_EQ(window.GetOffset(), 0);
  EXPECT_EQ(window.GetSlide(), 100);

  window.SlideOut();
  window.Update();
  window.Update();
  EXPECT_GT(window.GetOffset(), 0);
  // Two even steps would give 2 * 184 / 20 = 18 pixels, so an accelerating slide has to be below
  // that.
  EXPECT_LT(window.GetOffset(), 2 * 184 / 20) << "slow at first";
  window.SlideIn();
  EXPECT_EQ(window.GetShownState(), CMessageWindow::kDisappearing) << "no slide-in while sliding out";
  // Two of the twenty frames are already spent; 18 more show that the refused SlideIn neither
  // restarted nor delayed the slide.
  EXPECT_EQ(Updates(window, 50, CMessageWindow::kHidden), 18);
  EXPECT_EQ(window.GetOffset(), 184);
  EXPECT_EQ(window.GetSlide(), 0);
}

TEST_F(MessageWindowTest, TheBarRisesInEightFramesAndSinksTwentyFourFramesAfterThePointerLeaves) {
  CMessageWindow window(&host_, false);
  EXPECT_EQ(window.GetBarOffset(), 70);
  for (int frame = 1; frame <= 8; ++frame) {
    window.UpdateButtons(kAwayX, CMessageWindow::kBarBandY, false);
    if (frame < 8) {
      EXPECT_GT(window.GetBarOffset(), 0) << frame;
    }
  }
  EXPECT_EQ(window.GetBarOffset(), 0);
  // The bar is fully up after 8 frames, yet its value climbs on to 1024 while the pointer stays in
  // the band. The figures fit steps of 32: 8 * 32 = 256 is enough for a raised bar, and the
  // surplus up to 1024 takes 24 frames to run down before the bar starts to sink.
  for (int frame = 9; frame <= 32; ++frame) window.UpdateButtons(kAwayX, kAwayY, false);
  EXPECT_EQ(window.GetBarValue(), 1024);
  for (int frame = 1; frame <= 24; ++frame) {
    window.UpdateButtons(kAwayX, CMessageWindow::kBarBandY - 1, false);
    EXPECT_EQ(window.GetBarOffset(), 0) << frame;
  }
  for (int frame = 25; frame <= 31; ++frame) {
    window.UpdateButtons(kAwayX, 0, false);
    EXPECT_GT(window.GetBarOffset(), 0) << frame;
    EXPECT_LT(window.GetBarOffset(), 70) << frame;
  }
  window.UpdateButtons(kAwayX, 0, false);
  EXPECT_EQ(window.GetBarOffset(), 70);
}

// A button that does not belong to the mode is still created but parked at (-500, -500), where the
// pointer cannot reach it: 0 and 16 in a replay, 7 outside one. The hit rectangle is 6 pixels
// narrower on the left and right and 3 at the top and bottom.
TEST_F(MessageWindowTest, ButtonsSitAsTheTableHasThemWithHitRectanglesInset) {
  struct Case {
    int button;
    bool replay;
    int x, y;
    bool toggle;
  } cases[] = {{0, false, 0, 560, false},      {0, true, -500, -500, false}, {2, true, 160, 560, true},
               {6, false, 480, 560, false},    {7, false, -500, -500, false}, {7, true, 72, 560, false},
               {11, false, 392, 560, false},   {12, false, 676, 569, false},  {13, true, 738, 569, false},
               {14, false, 542, 536, false},   {16, false, 703, 536, true},   {16, true, -500, -500, true}};
  CMessageWindow normal(&host_, false), replay(&host_, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CFlashImageButton& button = (c.replay ? replay : normal).GetButton(c.button);
    ASSERT_TRUE(button.IsCreated());
    EXPECT_EQ(button.GetPosition(), (std::pair{c.x, c.y}));
    EXPECT_EQ(button.IsMomentary(), !c.toggle);
    EXPECT_EQ(button.CanTurnOff(), c.toggle);
    const auto [w, h] = button.GetSize();
    const RECT hit = button.GetHitRect();
    EXPECT_EQ(hit.left, c.x + 6);
    EXPECT_EQ(hit.top, c.y + 3);
    EXPECT_EQ(hit.right, c.x + w - 6);
    EXPECT_EQ(hit.bottom, c.y + h - 3);
  }
}

TEST_F(MessageWindowTest, OnlyTheBarUpReachesTheButtonsAndTheFirstButtonUnderThePointerTakesIt) {
  CMessageWindow window(&host_, false);
  // The point lies inside button 0, whose corner is at (0, 560), so the lowered bar is the only
  // reason for the miss.
  Click(window, 40, 580);
  EXPECT_FALSE(window.GetButton(0).IsTurnedOn()) << "the bar is still down";
  RaiseBar(window);
  Click(window, 40, 580);
  EXPECT_TRUE(window.GetButton(0).IsTurnedOn());

  // Button 3 laid over button 2: the lower index takes the pointer.
  window.GetButton(3).SetPosition(160, 560);
  Click(window, 200, 580);
  EXPECT_TRUE(window.GetButton(2).IsTurnedOn());
  EXPECT_FALSE(window.GetButton(3).IsTurnedOn());
  EXPECT_FALSE(window.GetButton(3).IsHover());
}

TEST_F(MessageWindowTest, MenuButtonsAnswerOnlyInMenuModeAndTheBarButtonsOnlyOutsideIt) {
  // Built as a replay, because button 7 is off the screen otherwise.
  CMessageWindow window(&host_, true);
  RaiseBar(window);
  Click(window, 112, 580);
  EXPECT_FALSE(window.GetButton(7).IsTurnedOn()) << "leave-replay sits on the bar but waits for menu mode";
  window.SetMenuMode(true);
  // Nine frames have passed since the bar began to rise; entering menu mode sets the value to just
  // what a raised bar needs, and the next UpdateButtons takes it to the top.
  EXPECT_EQ(window.GetBarValue(), 256);
  Click(window, 112, 580);
  EXPECT_TRUE(window.GetButton(7).IsTurnedOn());
  EXPECT_EQ(window.GetBarValue(), 1024) << "menu mode holds the bar up";
  Click(window, 200, 580);
  EXPECT_FALSE(window.GetButton(2).IsTurnedOn()) << "the bar's own buttons rest in menu mode";
}

TEST_F(MessageWindowTest, LogButtonsNeedTheWindowShownAndHintButtonsTheHintSwitch) {
  CMessageWindow window(&host_, false);
  RaiseBar(window);
  Click(window, 700, 585);
  EXPECT_FALSE(window.GetButton(12).IsTurnedOn());
  window.ShowNow();
  Click(window, 700, 585);
  EXPECT_TRUE(window.GetButton(12).IsTurnedOn());

  // The switch is changed on a living window, so it has to be asked again for each click and not
  // just once at construction.
  host_.hints = false;
  Click(window, 580, 545);
  EXPECT_FALSE(window.GetButton(14).IsTurnedOn());
  host_.hints = true;
  Click(window, 580, 545);
  EXPECT_TRUE(window.GetButton(14).IsTurnedOn());
}

TEST_F(MessageWindowTest, AMissingFramePictureLeavesAWindowThatDrawsNothingWithOneLogLine) {
  // Has to exist before the window is built: with this empty directory in place the frame picture
  // is not found.
  testsupport::TempDir empty;
  log_.lines.clear();
  CMessageWindow window(&host_, false);
  EXPECT_EQ(log_.Count("CMessageWindow::Layout() 枠画像が読み込めません<obj\\f000_001.bmp>"), 1u);
  EXPECT_EQ(log_.CountFrom("CMessageWindow"), 1u);
  EXPECT_FALSE(window.GetButton(0).IsCreated());
  window.SlideIn();
  // Twenty frames are a full slide, so the window must arrive even though it has neither frame nor
  // buttons.
  for (int i = 0; i < 20; ++i) {
    window.UpdateButtons(40, 580, true);
    window.Update();
  }
  EXPECT_EQ(window.GetShownState(), CMessageWindow::kShown) << "the window still moves";
  window.Draw();
  window.DrawButtons();
}

TEST(MessageLog, KeepsTheLastEightyLinesNewestFirst) {
  CMessageLog log;
  // Adds 0 to 80, one line more than fits: "0" is dropped, "80" is at index 0 and "1" at index 79.
  for (int i = 0; i < 81; ++i) log.Add(Line("n", std::to_string(i)));
  EXPECT_EQ(log.GetCount(), 80);
  EXPECT_EQ(log.GetRecord(0)->text, "80");
  EXPECT_EQ(log.GetRecord(79)->text, "1") << "the first line went";
  EXPECT_EQ(log.GetRecord(80), nullptr);
  log.SetIndex(80);
  EXPECT_FALSE(log.ShowEntry());
  log.SetIndex(-1);
  EXPECT_FALSE(log.ShowEntry());
}

TEST_F(MessageWindowTest, TheMessageTextWaitsHiddenAndItsIconStepsEveryNineFrames) {
  CImage icon;
  ASSERT_TRUE(icon.LoadFile("obj\\f000_002.bmp", false, false));
  CMessageText text;
  text.SetIconImage(&icon, 6, 1);
  text.SetMessage("名前", "本文");
  EXPECT_FALSE(text.GetTextSprite().IsVisible());
  EXPECT_TRUE(text.GetNameImage().IsCreated());
  EXPECT_EQ(text.GetTextSprite().GetPosition().x, 36);
  EXPECT_EQ(text.GetTextSprite().GetPosition().y, 464);
  text.SetWaitIcon(true);
  // Six cells of nine frames make a round of 54. After 53 updates the icon is in the last cell, 53
  // / 9 = 5, and the next update wraps it to 0.
  for (int i = 0; i < 9 * 6 - 1; ++i) text.Update();
  EXPECT_EQ(text.GetIconCell(), 5);
  text.Update();
  EXPECT_EQ(text.GetIconCell(), 0);
  text.SetMessage("", "");
  EXPECT_FALSE(text.GetNameImage().IsCreated()) << "no name, no picture";
}

// A rebuilt text may keep its predecessor's name picture only if drawing it anew would give the
// same result, so both the name and the colour have to match.
TEST_F(MessageWindowTest, AHeldNamePictureServesOnlyTheSameNameInTheSameColour) {
  struct Case {
    const char* what;
    const char* name;
    D3DCOLOR colour;
    bool taken;
  };
  const Case cases[] = {
      {"the same name", "名前", 0xFFFFFFFFu, true},
      {"another name", "別名", 0xFFFFFFFFu, false},
      {"another colour", "名前", 0xFF00FF00u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMessageText previous;
    previous.SetMessage("名前", "本文");
    // Noted before HoldPartsOf, since that call empties the previous text; the address later tells
    // whether the picture was reused or drawn again.
    const IImage* picture = previous.GetNameImage().GetImplementation();
    CMessageText text;
    text.GetNameImage().SetColor(c.colour);
    text.HoldPartsOf(previous);
    EXPECT_FALSE(previous.GetNameImage().IsCreated()) << "the picture moved";
    text.SetMessage(c.name, "本文");
    // Built without a predecessor as the measure: reused or not, the name picture must have the
    // same size, colour and margin as this one.
    CMessageText fresh;
    fresh.GetNameImage().SetColor(c.colour);
    fresh.SetMessage(c.name, "本文");
    EXPECT_EQ(text.GetNameImage().GetImplementation() == picture, c.taken);
    EXPECT_EQ(text.GetNameImage().GetSize(), fresh.GetNameImage().GetSize());
    EXPECT_EQ(text.GetNameImage().GetColor(), fresh.GetNameImage().GetColor());
    EXPECT_EQ(text.GetNameImage().GetStyleMargin(), fresh.GetNameImage().GetStyleMargin());
  }
}

}  // namespace
