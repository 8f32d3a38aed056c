/*
 * Checks the frame timing report against a manual clock, so each phase lasts exactly as long as
 * the test says. Frame runs the four phases in order, each as begin, advance, end, and then calls
 * DrawDebugInfo, which counts the frame, builds the text and draws it on the surface. The averages
 * are taken on every sixteenth such call. The report needs a frame timer, a surface and the
 * enabled flag; the list of dirty rectangles is optional.
 */
#include "engine/effects/ProfileTimerSet.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/software/DIBSurface.h"
#include "engine/software/DirtyRectList.h"
#include "platform/kernel/Time.h"

namespace {

class ProfileTimerSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetManualClock(true, 100000);
    ASSERT_TRUE(surface_.Create(320, 200, 32, true));
    surface_.FillAll(0x00FF00);  // a green no grey of anti-aliasing matches
  }
  // The manual clock is shared beyond this fixture, so it is switched off again for the tests that
  // follow.
  void TearDown() override { platform::SetManualClock(false); }

  // One frame of the given phase lengths, then the report.
  void Frame(CProfileTimerSet& set, DWORD msg, DWORD move, DWORD draw, DWORD sleep) {
    set.BeginMsgTime();
    platform::AdvanceManualClock(msg);
    EXPECT_EQ(set.EndMsgTime(), msg);
    set.BeginMoveTime();
    platform::AdvanceManualClock(move);
    EXPECT_EQ(set.EndMoveTime(), move);
    set.BeginDrawTime();
    platform::AdvanceManualClock(draw);
    EXPECT_EQ(set.EndDrawTime(), draw);
    set.BeginSleepTime();
    platform::AdvanceManualClock(sleep);
    EXPECT_EQ(set.EndSleepTime(), sleep);
    set.DrawDebugInfo(&surface_);
  }

  uint32_t Pixel(int x, int y) {
    surface_.Lock();
    // The top byte is masked off, so only the colour is compared.
    uint32_t p = reinterpret_cast<const uint32_t*>(surface_.GetBits() + y * surface_.GetPitch())[x] & 0xFFFFFF;
    surface_.Unlock();
    return p;
  }

  CDIBSurface surface_;
  CFrameSkipTimer timer_{60};
};

TEST_F(ProfileTimerSetTest, EverySixteenthFrameTakesTheAveragesAndTheRateIsCappedAtTheTimers) {
  CProfileTimerSet set;
  set.SetFrameTimer(&timer_);
  for (int i = 0; i < 15; ++i) Frame(set, 1, 3, 4, 12);
  EXPECT_EQ(set.GetDebugText(),
            "FPS :  0 / 60\nMSG   :     0mSec\nMOVE  :     0mSec\nDRAW  :     0mSec\nSLEEP :     0mSec\n"
            "FRAME :     0mSec")
      << "nothing averaged before the sixteenth frame";
  // The sixteenth call: 1 + 3 + 4 + 12 = 20 ms a frame, and 1000 / 20 = 50 frames a second, below
  // the timer's 60 and so shown as it is.
  Frame(set, 1, 3, 4, 12);
  EXPECT_EQ(set.GetDebugText(),
            "FPS : 50 / 60\nMSG   :     1mSec\nMOVE  :     3mSec\nDRAW  :     4mSec\nSLEEP :    12mSec\n"
            "FRAME :    20mSec");

  // Short frames: 1000 / 8 would be 125, the timer holds 60; totals started again at zero.
  for (int i = 0; i < 16; ++i) Frame(set, 2, 2, 2, 2);
  EXPECT_EQ(set.GetDebugText(),
            "FPS : 60 / 60\nMSG   :     2mSec\nMOVE  :     2mSec\nDRAW  :     2mSec\nSLEEP :     2mSec\n"
            "FRAME :     8mSec");
}

TEST_F(ProfileTimerSetTest, TheReportIsWhiteOnBlackAtTheCornerAndMarkedChanged) {
  CDirtyRectList dirty;
  dirty.AddRect(400, 300, 420, 310);
  dirty.AddRect(500, 400, 510, 405);
  CProfileTimerSet set;
  set.SetFrameTimer(&timer_);
  set.SetDirtyRectList(&dirty);
  set.SetShowDirtyRects(true);
  Frame(set, 1, 1, 1, 1);
  const std::string& text = set.GetDebugText();
  // Five slots are printed, the unused ones as zeros. The third reads zero although the list ends
  // with three entries, because the report's own rectangle is added after the text is built.
  EXPECT_NE(text.find("\nDIRTY_RECT : Left=400 Top=300 Right=420 Botton=310"
                      "\nDIRTY_RECT : Left=500 Top=400 Right=510 Botton=405"
                      "\nDIRTY_RECT : Left=  0 Top=  0 Right=  0 Botton=  0"
                      "\nDIRTY_RECT : Left=  0 Top=  0 Right=  0 Botton=  0"
                      "\nDIRTY_RECT : Left=  0 Top=  0 Right=  0 Botton=  0"),
            std::string::npos)
      << text;
  ASSERT_EQ(dirty.Count(), 3);
  RECT added = dirty.GetRect(2);
  EXPECT_EQ(added.left, 0);
  EXPECT_EQ(added.top, 0);
  EXPECT_GT(added.right, 100);
  // Six lines of timing and five of rectangles make the eleven.
  EXPECT_GT(added.bottom, 10 * 10) << "eleven lines of height 10";

  // The first line's start: letters in white on an opaque black ground, none of the old grey.
  int white = 0, black = 0, old = 0;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      uint32_t p = Pixel(x, y);
      // Grey edge pixels of the letters fall into none of the three counts, so white and black
      // need not add up to 400.
      white += p == 0xFFFFFF;
      black += p == 0;
      old += p == 0x00FF00;
    }
  EXPECT_GT(white, 0);
  EXPECT_GT(black, 0);
  EXPECT_EQ(old, 0);
  EXPECT_EQ(Pixel(319, 199), 0x00FF00u) << "nothing beyond the text";
}

TEST_F(ProfileTimerSetTest, NothingHappensDisabledOrWithoutATimerOrASurface) {
  CDirtyRectList dirty;
  CProfileTimerSet set;
  set.SetDirtyRectList(&dirty);
  // Each of the three calls lacks just one condition: the timer, the surface, then the enabled
  // flag. The empty text, empty list and untouched pixel below cover all three together.
  set.DrawDebugInfo(&surface_);  // no frame timer yet
  set.SetFrameTimer(&timer_);
  set.DrawDebugInfo(nullptr);
  set.SetEnabled(false);
  EXPECT_FALSE(set.IsEnabled());
  set.DrawDebugInfo(&surface_);
  EXPECT_TRUE(set.GetDebugText().empty());
  EXPECT_EQ(dirty.Count(), 0);
  EXPECT_EQ(Pixel(0, 0), 0x00FF00u);
  set.SetEnabled(true);
  set.DrawDebugInfo(&surface_);
  // The report's rectangle goes into the list even when the list is not being printed.
  EXPECT_EQ(dirty.Count(), 1);
  EXPECT_EQ(set.GetDebugText().find("DIRTY_RECT"), std::string::npos) << "the rectangles are not shown unasked";
}

}  // namespace
