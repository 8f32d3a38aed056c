/*
 * Exercises CTalkBalloon without a screen: cutting a strip into frames, placing the text, stepping
 * through the show and hide states, the wait icon and the alpha. The fixture loads one sample
 * strip and gives the balloon its address, so most tests begin with a strip of nine frames and
 * pick one with SetFrame. Time passes only through Update, and tests of timing count those calls.
 * Two tests bring their own balloon, to use a strip of known colours or a frame count of zero.
 */
#include "game/scenario/window/TalkBalloon.h"

#include <gtest/gtest.h>

#include <string>

#include "game/scenario/window/tests/TalkTestSupport.h"

namespace {

using talktest::PlainTalkTest;

// A strip whose pixel in column x has the colour x, so a cut frame tells where it came from.
void ColumnCoded(CImage& strip, int width) {
  ASSERT_TRUE(strip.Create(width, 2, true));
  for (int x = 0; x < width; ++x) {
    // The column goes into the low 24 bits under an opaque alpha, so column 800 reads back as
    // 0x320 once the checks mask the alpha off.
    strip.SetPixel(x, 0, 0xFF000000u | static_cast<D3DCOLOR>(x));
    strip.SetPixel(x, 1, 0xFF000000u | static_cast<D3DCOLOR>(x));
  }
}

class TalkBalloonTest : public PlainTalkTest {
 protected:
  void SetUp() override {
    PlainTalkTest::SetUp();
    // Has to follow the base SetUp, which writes the sample pictures into the folder that this
    // relative path is looked up in.
    ASSERT_TRUE(strip_.LoadFile("obj\\f000_000.bmp", false, true));
    balloon_.SetFrameStrip(&strip_, 9);
  }
  // Counts the Update calls needed to reach a state: 0 if it is already there, the limit if it
  // never comes. An upper bound well below 200 in a test therefore also proves that the state was
  // reached.
  int UpdatesUntil(int state, int limit = 200) {
    int frames = 0;
    while (balloon_.GetState() != state && frames < limit) {
      balloon_.Update();
      ++frames;
    }
    return frames;
  }

  // The balloon is handed a pointer to this strip. Members are destroyed in reverse order, so the
  // strip has to stay declared first to outlive it.
  CImage strip_;
  CTalkBalloon balloon_;
};

TEST_F(TalkBalloonTest, FramesAreCutEvenlyAndCoverTheWholeStrip) {
  // 900 splits into nine frames of 100. 905 leaves five columns over, so five frames must be 101
  // wide and four 100 (505 + 400); which ones are wider is left open.
  for (int width : {900, 905}) {
    SCOPED_TRACE(width);
    CImage strip;
    ColumnCoded(strip, width);
    CTalkBalloon balloon;
    balloon.SetFrameStrip(&strip, 9);
    // The first column not yet covered. Each frame must start on it and end at next + w - 1, which
    // rules out both gaps and overlaps.
    int next = 0;
    for (int frame = 0; frame < 9; ++frame) {
      ASSERT_TRUE(balloon.SetFrame(frame));
      const auto [w, h] = balloon.GetFramePicture().GetSize();
      EXPECT_TRUE(w == 100 || (width == 905 && w == 101)) << w;
      EXPECT_EQ(h, 2);
      EXPECT_EQ(balloon.GetFramePicture().GetPixel(0, 0) & 0xFFFFFFu, static_cast<D3DCOLOR>(next)) << frame;
      EXPECT_EQ(balloon.GetFramePicture().GetPixel(w - 1, 1) & 0xFFFFFFu, static_cast<D3DCOLOR>(next + w - 1));
      next += w;
    }
    EXPECT_EQ(next, width) << "the frames together cover the strip";
    if (width == 900) {
      balloon.SetFrame(8);
      EXPECT_EQ(balloon.GetFramePicture().GetPixel(0, 0) & 0xFFFFFFu, 800u);
    }
  }
}

TEST_F(TalkBalloonTest, TheSampleStripCutsIntoNineFramesOfItsOwnSize) {
  ASSERT_TRUE(balloon_.SetFrame(4));
  EXPECT_EQ(balloon_.GetFramePicture().GetSize(),
            (std::pair{sampledata::kBalloonFrameWidth, sampledata::kBalloonFrameHeight}));
  EXPECT_EQ(balloon_.GetShowSprite()->GetImage(), &balloon_.GetFramePicture());
  EXPECT_EQ(balloon_.GetHideSprite()->GetImage(), &balloon_.GetFramePicture());
  // -1 asks for no frame: the call returns false but still clears the frame and takes the picture
  // from the sprite. Other bad numbers leave the old frame alone.
  EXPECT_FALSE(balloon_.SetFrame(-1));
  EXPECT_FALSE(balloon_.HasFrame());
  EXPECT_EQ(balloon_.GetShowSprite()->GetImage(), nullptr);
}

TEST_F(TalkBalloonTest, AFrameOutsideTheStripIsRefusedWithOneLineAndChangesNothing) {
  ASSERT_TRUE(balloon_.SetFrame(2));
  // -2 sits just past the special -1, and 9 is the first number after the last frame, 8.
  for (int bad : {-2, 9, 1000, INT_MIN}) {
    SCOPED_TRACE(bad);
    log_.lines.clear();
    EXPECT_FALSE(balloon_.SetFrame(bad));
    EXPECT_EQ(log_.CountFrom("CTalkBalloon"), 1u);
    EXPECT_EQ(balloon_.GetFrameIndex(), 2);
    EXPECT_TRUE(balloon_.HasFrame());
  }
}

TEST_F(TalkBalloonTest, AStripWithoutFramesIsNoStrip) {
  CTalkBalloon balloon;
  balloon.SetFrameStrip(&strip_, 0);
  EXPECT_EQ(log_.Count("CTalkBalloon::SetFrameStrip() コマ数が不正です[0]"), 1u);
  EXPECT_FALSE(balloon.SetFrame(0));
  EXPECT_FALSE(balloon.HasFrame());
  balloon.SetText("あ");
  // No expectation follows; these calls only have to come back with neither a frame nor a usable
  // count.
  balloon.ShowNow();
  balloon.Update();
  balloon.Draw();  // only the text, and nothing divided by the count
}

TEST_F(TalkBalloonTest, TextIsCentredInTheBoxOfEightCharactersByThreeLines) {
  const SIZE reference = CTalkBalloon::GetReferenceTextSize();
  ASSERT_GT(reference.cx, 0);
  ASSERT_GT(reference.cy, 0);
  balloon_.SetPosition(100, 50);
  std::string full;
  // 24 characters fill the box of 8 by 3, so no centring offset is left and the position shows the
  // box's bare corner: 100 + 96 = 196 and 50 + 64 = 114.
  for (int i = 0; i < 24; ++i) full += "■";
  balloon_.SetText(full);
  EXPECT_EQ(balloon_.GetTextSprite().GetPosition().x, 196);
  EXPECT_EQ(balloon_.GetTextSprite().GetPosition().y, 114);

  balloon_.SetText("あい");
  const SIZE own = balloon_.GetTextSprite().GetTextSize();
  ASSERT_LT(own.cx, reference.cx);
  // Half the unused room goes before the text. Were the box 192 wide and the text 48, x would be
  // 196 + 72 = 268.
  EXPECT_EQ(balloon_.GetTextSprite().GetPosition().x, 196 + (reference.cx - own.cx) / 2);
  EXPECT_EQ(balloon_.GetTextSprite().GetPosition().y, 114 + (reference.cy - own.cy) / 2);
  balloon_.SetPosition(0, 0);
  EXPECT_EQ(balloon_.GetTextSprite().GetPosition().x, 96 + (reference.cx - own.cx) / 2) << "moving re-centres";
}

TEST_F(TalkBalloonTest, PlainEffectsShowTheFrameInTheSameFrameThenRevealTheText) {
  balloon_.SetFrame(0);
  balloon_.SetText("あいう");
  balloon_.Show();
  // No Update has run yet: with the plain effect, Show passes the frame stage by itself and goes
  // straight to the text.
  EXPECT_EQ(balloon_.GetState(), CTalkBalloon::kTextAppearing);
  EXPECT_TRUE(balloon_.IsAppearing());
  EXPECT_TRUE(balloon_.IsChanging());
  EXPECT_TRUE(balloon_.GetShowSprite()->IsVisible());
  const int frames = UpdatesUntil(CTalkBalloon::kShown);
  EXPECT_GE(frames, 2) << "one character after another";
  EXPECT_LT(frames, 20);
  EXPECT_FALSE(balloon_.IsChanging());
  EXPECT_TRUE(balloon_.GetTextSprite().IsVisible());

  balloon_.Hide();
  EXPECT_TRUE(balloon_.IsDisappearing());
  EXPECT_LT(UpdatesUntil(CTalkBalloon::kHidden), 20);
  EXPECT_FALSE(balloon_.IsVisible());
  EXPECT_FALSE(balloon_.GetTextSprite().IsVisible());
}

TEST_F(TalkBalloonTest, ATimedShowEffectRunsBeforeTheTextAndChangingItHidesTheBalloon) {
  balloon_.SetFrame(1);
  balloon_.SetText("あ");
  balloon_.ShowNow();
  ASSERT_TRUE(balloon_.IsVisible());
  balloon_.SetShowEffect(1, 12);
  EXPECT_FALSE(balloon_.IsVisible()) << "a new effect hides the balloon at once";
  EXPECT_EQ(balloon_.GetShowSprite()->GetImage(), &balloon_.GetFramePicture()) << "the new sprite has the frame";
  EXPECT_EQ(balloon_.GetFrameIndex(), 1);
  balloon_.Show();
  EXPECT_EQ(balloon_.GetState(), CTalkBalloon::kFrameAppearing);
  EXPECT_FALSE(balloon_.GetTextSprite().IsVisible()) << "the text waits for the frame";
  // The effect was set to 12 frames; the range 10 to 13 leaves room for how its first and last
  // steps are counted.
  const int frames = UpdatesUntil(CTalkBalloon::kTextAppearing);
  EXPECT_GE(frames, 10);
  EXPECT_LE(frames, 13);
}

TEST_F(TalkBalloonTest, TheWaitIconMovesOnEveryNineFramesAndWraps) {
  CImage icon;
  ASSERT_TRUE(icon.LoadFile("obj\\f000_002.bmp", false, false));
  balloon_.SetIconImage(&icon);
  balloon_.Update();
  EXPECT_EQ(balloon_.GetIconCell(), 0) << "still while the icon is off";
  balloon_.ShowIcon();
  // Eight updates are one short of a move; the ninth makes it. The 45 after that add five moves,
  // six in all, which bring the cell from 1 round to 0.
  for (int i = 0; i < 8; ++i) balloon_.Update();
  EXPECT_EQ(balloon_.GetIconCell(), 0);
  balloon_.Update();
  EXPECT_EQ(balloon_.GetIconCell(), 1);
  for (int i = 0; i < 9 * 5; ++i) balloon_.Update();
  EXPECT_EQ(balloon_.GetIconCell(), 0);
}

TEST_F(TalkBalloonTest, AlphaIsClampedAndReachesFrameAndText) {
  balloon_.SetAlpha(300);
  EXPECT_EQ(balloon_.GetAlpha(), 255);
  balloon_.SetAlpha(-4);
  EXPECT_EQ(balloon_.GetAlpha(), 0);
  EXPECT_EQ(balloon_.GetShowSprite()->GetAlpha(), 0);
  EXPECT_EQ(balloon_.GetTextSprite().GetAlpha(), 0);
}

}  // namespace
