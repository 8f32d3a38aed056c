/*
 * Steps a CSlidePanels object tick by tick and checks the state, slide offset, fade and countdown
 * it reports for its numbered panels, then draws it and reads pixels back. A panel goes from
 * hidden through sliding in and shown to sliding out and back to hidden; Show and Hide start a
 * move, a countdown starts the slide out by itself, and Tick carries both forward. The first
 * fixture looks at the getters alone. The second draws a frame after ticking and compares it with
 * the colours of the sample data, with the calendar set through the host.
 */
#include "game/week/flow/SlidePanels.h"

#include <gtest/gtest.h>

#include "game/week/flow/tests/FlowTestSupport.h"

namespace {

using flowtest::Faded;
using flowtest::Near;

// The hidden place lies this far to the left as well as above, so both slide offsets are compared
// with the frame's height.
constexpr int kFrameHeight = sampledata::kPanelFrameHeight;

class SlidePanelsTest : public flowtest::PlainFlowTest {
 protected:
  void Ticks(CSlidePanels& panels, int n) {
    for (int i = 0; i < n; ++i) panels.Tick();
  }
};

TEST_F(SlidePanelsTest, OnlyThePanelsWithPicturesShow) {
  CSlidePanels panels(&host_.data);
  // The loop runs from -1 up to and including kPanelCount, so numbers outside the set are asked
  // for too and must read as hidden.
  for (int n = -1; n <= CSlidePanels::kPanelCount; ++n) {
    SCOPED_TRACE(n);
    panels.Show(n);
    const bool shows = n == 1 || n == 9 || n == 20 || n == 22;
    EXPECT_EQ(panels.GetState(n), shows ? CSlidePanels::kSlidingIn : CSlidePanels::kHidden);
    EXPECT_EQ(CSlidePanels::HasPicture(n), shows);
    // Without the reset the panels with pictures would still be sliding in when IsAnyShown is
    // checked below.
    panels.ResetAll();
  }
  // A countdown on a panel that cannot show runs out without effect.
  panels.SetCountdown(8, 3);
  // Five ticks outlast the countdown of 3. On a hidden panel it comes to rest at 0, while one that
  // has started a slide out reads -1 again.
  Ticks(panels, 5);
  EXPECT_EQ(panels.GetState(8), CSlidePanels::kHidden);
  EXPECT_EQ(panels.GetCountdown(8), 0);
  EXPECT_FALSE(panels.IsAnyShown());
  // Numbers outside the set are ignored everywhere.
  panels.SetCountdown(23, 5);
  panels.Hide(-1);
  EXPECT_EQ(panels.GetCountdown(23), -1);
}

TEST_F(SlidePanelsTest, APanelSlidesInFromAboveLeftOverTwentyTicks) {
  CSlidePanels panels(&host_.data);
  // Set before Show on purpose: the countdown is lost, so a caller has to show the panel first and
  // set its countdown afterwards.
  panels.SetCountdown(9, 50);
  panels.Show(9);
  EXPECT_EQ(panels.GetCountdown(9), -1) << "showing drops an earlier countdown";
  EXPECT_EQ(panels.GetSlideX(9), -kFrameHeight);
  EXPECT_EQ(panels.GetSlideY(9), -kFrameHeight);
  EXPECT_EQ(panels.GetFade(9), 0);
  EXPECT_TRUE(panels.IsAnyShown());
  // Nineteen steps leave the panel on its way; the twentieth brings the offset to 0, the fade to
  // 255 and the state to shown in one tick.
  Ticks(panels, 19);
  EXPECT_EQ(panels.GetState(9), CSlidePanels::kSlidingIn);
  panels.Tick();
  EXPECT_EQ(panels.GetState(9), CSlidePanels::kShown);
  EXPECT_EQ(panels.GetSlideX(9), 0);
  EXPECT_EQ(panels.GetSlideY(9), 0);
  EXPECT_EQ(panels.GetFade(9), 255);

  // Showing again while shown, or while sliding in, starts nothing anew.
  panels.Show(9);
  EXPECT_EQ(panels.GetState(9), CSlidePanels::kShown);
  // Twenty ticks after Hide the panel is hidden again, so the next Show starts a real slide. A
  // second Show that restarted it would put x back to the hidden place.
  panels.Hide(9);
  Ticks(panels, 20);
  panels.Show(9);
  panels.Tick();
  const int x = panels.GetSlideX(9);
  panels.Show(9);
  EXPECT_EQ(panels.GetSlideX(9), x);
}

// The tick that ends the countdown also takes the slide's first step, so its twentieth step,
// which hides the panel, falls in tick 139.
TEST_F(SlidePanelsTest, ACountdownOf120StartsTheSlideOutAtTick120AndHidesItTwentyStepsLater) {
  for (int n : {1, 9, 20, 22}) {
    SCOPED_TRACE(n);
    CSlidePanels panels(&host_.data);
    panels.Show(n);
    panels.SetCountdown(n, 120);
    // The countdown runs during the slide in as well: ticks 1 to 19 slide in, 20 to 119 are shown,
    // 120 to 138 slide out, and 139 is hidden.
    for (int tick = 1; tick <= 139; ++tick) {
      panels.Tick();
      const int expected = tick < 20 ? CSlidePanels::kSlidingIn
                           : tick < 120 ? CSlidePanels::kShown
                           : tick < 139 ? CSlidePanels::kSlidingOut
                                        : CSlidePanels::kHidden;
      ASSERT_EQ(panels.GetState(n), expected) << "tick " << tick;
    }
    EXPECT_EQ(panels.GetSlideX(n), -kFrameHeight);
    EXPECT_EQ(panels.GetFade(n), 0);
    EXPECT_EQ(panels.GetCountdown(n), -1);
    EXPECT_FALSE(panels.IsAnyShown());
  }
}

TEST_F(SlidePanelsTest, ShowingAPanelThatSlidesOutStartsFromTheHiddenPlace) {
  CSlidePanels panels(&host_.data);
  panels.Show(20);
  Ticks(panels, 20);
  panels.Hide(20);
  EXPECT_EQ(panels.GetCountdown(20), -1);
  Ticks(panels, 5);
  // The panel must be part way out here; from the hidden place itself, the checks below could not
  // tell a fresh start from a slide carried on.
  ASSERT_EQ(panels.GetState(20), CSlidePanels::kSlidingOut);
  ASSERT_GT(panels.GetSlideX(20), -kFrameHeight);
  EXPECT_FALSE(panels.IsAnyShown()) << "sliding out does not count as shown";
  panels.Show(20);
  EXPECT_EQ(panels.GetState(20), CSlidePanels::kSlidingIn);
  EXPECT_EQ(panels.GetSlideX(20), -kFrameHeight);
  EXPECT_EQ(panels.GetSlideY(20), -kFrameHeight);
  EXPECT_EQ(panels.GetFade(20), 0);
}

TEST_F(SlidePanelsTest, HideAllSlidesEveryPanelOutAndResetAllHidesAtOnce) {
  CSlidePanels panels(&host_.data);
  panels.Show(1);
  panels.Show(22);
  Ticks(panels, 20);
  panels.Hide(9);  // hidden: nothing
  EXPECT_EQ(panels.GetState(9), CSlidePanels::kHidden);
  panels.HideAll();
  EXPECT_EQ(panels.GetState(1), CSlidePanels::kSlidingOut);
  EXPECT_EQ(panels.GetState(22), CSlidePanels::kSlidingOut);
  Ticks(panels, 20);
  EXPECT_EQ(panels.GetState(1), CSlidePanels::kHidden);

  panels.Show(1);
  // Set after Show, which would have dropped it. ResetAll then hides the panel but leaves the 30
  // standing.
  panels.SetCountdown(1, 30);
  panels.Show(22);
  panels.ResetAll();
  EXPECT_EQ(panels.GetState(1), CSlidePanels::kHidden);
  EXPECT_EQ(panels.GetState(22), CSlidePanels::kHidden);
  EXPECT_EQ(panels.GetCountdown(1), 30) << "the countdowns stay";
  EXPECT_FALSE(panels.IsAnyShown());
}

// Frames of the panels read back from the screen.
class SlidePanelsScreenTest : public flowtest::ScreenFlowTest {
 protected:
  // Pixel (3, 3) of a numeral cell placed at (x, 7).
  uint32_t Numeral(int x) { return Pixel(x + 3, 7 + 3); }
};

TEST_F(SlidePanelsScreenTest, TheNumeralsShowTheSchoolYearMonthAndWeek) {
  const struct {
    int year, month, week;
    // Zero-based cell of the year numeral. The school year turns in April, so it is year - 1, less
    // one more in months 1 to 3: year 2 month 3 gives 0, year 2 month 4 gives 1.
    int schoolYearCell;
  } calendars[] = {{1, 4, 1, 0}, {2, 3, 4, 0}, {2, 1, 2, 0}, {2, 4, 1, 1}, {3, 12, 3, 2}};
  CSlidePanels panels(&host_.data);
  panels.Show(1);
  // Twenty ticks finish the slide, so the panel stands unmoved and unfaded and its pixels can be
  // compared at fixed places.
  for (int i = 0; i < 20; ++i) panels.Tick();
  for (const auto& c : calendars) {
    SCOPED_TRACE(testing::Message() << c.year << "/" << c.month << "/" << c.week);
    host_.Calendar(c.year, c.month, c.week);
    Frame([&] { panels.Draw(); });
    EXPECT_EQ(Numeral(17), sampledata::PanelNumeralColour(c.schoolYearCell));
    EXPECT_EQ(Numeral(91), sampledata::PanelNumeralColour(c.month - 1));
    EXPECT_EQ(Numeral(149), sampledata::PanelNumeralColour(c.week - 1));
    EXPECT_EQ(Pixel(0, 0), 0xF0E0B0u) << "frame";
    EXPECT_EQ(Pixel(108, 78), 0xE0E0D0u) << "the panel's picture";
  }
}

TEST_F(SlidePanelsScreenTest, EachPanelShowsItsOwnPicture) {
  const struct {
    int panel;
    uint32_t fill;
  } pictures[] = {{1, 0x305878u}, {9, 0x386830u}, {20, 0x704838u}, {22, 0x685020u}};
  host_.Calendar(1, 4, 1);
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.panel);
    // A new object for each picture keeps the panel shown before from being drawn along with it.
    CSlidePanels panels(&host_.data);
    panels.Show(p.panel);
    for (int i = 0; i < 20; ++i) panels.Tick();
    Frame([&] { panels.Draw(); });
    EXPECT_EQ(Pixel(108 + 5, 78 + 3), p.fill);
  }
}

TEST_F(SlidePanelsScreenTest, BeforeTheCalendarBeginsOnlyTheFirstPanelsFrameAndLabelsAreDrawn) {
  CSlidePanels panels(&host_.data);
  panels.Show(20);
  panels.Show(22);
  // Both panels have arrived in full, so the missing picture is due to the calendar of zeros and
  // not to the slide.
  for (int i = 0; i < 20; ++i) panels.Tick();
  host_.Calendar(0, 0, 0);
  Frame([&] { panels.Draw(); });
  EXPECT_EQ(Pixel(0, 0), 0xF0E0B0u);
  EXPECT_EQ(Numeral(17), 0x3A3020u) << "the frame shows where the numeral would be";
  EXPECT_EQ(Pixel(108 + 5, 78 + 3), 0u) << "no picture";
  // The first label's word, written white on the frame's own fill.
  bool written = false;
  // The mask keeps the top two bits of each channel, so a pixel counts as white when red, green
  // and blue are all at least 0xC0. The columns stop short of 91, where the month numeral begins.
  for (int y = 36; y < kFrameHeight && !written; ++y)
    for (int x = 56; x < 91 && !written; ++x) written = (Pixel(x, y) & 0xC0C0C0u) == 0xC0C0C0u;
  EXPECT_TRUE(written) << "the first label";

  // Without a calendar at all it is the same.
  CSlidePanels alone;
  alone.Show(1);
  for (int i = 0; i < 20; ++i) alone.Tick();
  Frame([&] { alone.Draw(); });
  EXPECT_EQ(Pixel(0, 0), 0xF0E0B0u);
  EXPECT_EQ(Pixel(108 + 5, 78 + 3), 0u);
}

TEST_F(SlidePanelsScreenTest, ASlidingPanelIsMovedUpLeftAndFaded) {
  host_.Calendar(1, 5, 2);
  CSlidePanels panels(&host_.data);
  panels.Show(1);
  // Six of twenty steps stop the slide midway; the assertions after it make sure there is a shift
  // and a partial fade to look for.
  for (int i = 0; i < 6; ++i) panels.Tick();
  const int dx = panels.GetSlideX(1), dy = panels.GetSlideY(1), fade = panels.GetFade(1);
  ASSERT_LT(dx, 0);
  ASSERT_GT(fade, 0);
  ASSERT_LT(fade, 255);
  Frame([&] { panels.Draw(); });
  // The frame's right edge, moved by the slide.
  EXPECT_TRUE(Near(Pixel(sampledata::kPanelFrameWidth - 1 + dx, 70 + dy), Faded(0xF0E0B0u, fade)));
  // With the frame at rest this pixel would lie inside it, so a clear one shows that the frame has
  // moved and not merely faded.
  EXPECT_EQ(Pixel(sampledata::kPanelFrameWidth + dx, 70 + dy), 0u);
  EXPECT_TRUE(Near(Pixel(108 + 5 + dx, 78 + 3 + dy), Faded(0x305878u, fade)));
}

TEST_F(SlidePanelsScreenTest, AHiddenPanelDrawsNothing) {
  host_.Calendar(1, 4, 1);
  CSlidePanels panels(&host_.data);
  Frame([&] { panels.Draw(); });
  // The frame's corner and the point inside the picture, (108 + 5, 78 + 3), which hold colours
  // once a panel is shown.
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(113, 81), 0u);
}

}  // namespace
