/*
 * Runs CConfirmDialog on a real screen with generated pictures and checks its button places, its
 * ten-frame slide and fade, its input and its drawing. A dialog is given a kind, which loads its
 * pictures, and is then opened with the slide by Open or without it by SetOpen. Each frame passes
 * input first and updates afterwards, and the tests keep to that order. Plain colours for each
 * button and state let a single pixel tell which picture was drawn.
 */
#include "game/shell/ui/ConfirmDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/shell/ui/tests/UiTestSupport.h"

namespace {

// Button cells of 96 x 32 in a 2 x 5 sheet; the background 352 x 160, grey.
class ConfirmDialogTest : public uitest::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    for (const char* name : {"b000_009.bmp", "b000_010.bmp", "f000_007.bmp", "p000_003.bmp", "p000_004.bmp",
                             "c000_014.bmp", "s000_005.bmp", "t001_000.bmp"})
      Picture(name, 352, 160, [](int, int) { return 0x808080u; });
    // Column 0 red shades, column 1 blue shades: row r has the value 0x40 + 0x20 r.
    for (const char* name : {"b000_011.bmp", "c000_015.bmp", "s000_006.bmp"})
      Picture(name, 192, 160, [](int x, int y) {
        // Rows 0 to 4 get 0x40, 0x60, 0x80, 0xA0 and 0xC0, so a pixel's level gives the state and
        // its channel gives the button.
        const uint32_t level = 0x40u + 0x20u * static_cast<uint32_t>(y / 32);
        return x < 96 ? level << 16 : level;
      });
  }

  // Frames of the owner's protocol until the dialog stops animating (at most limit).
  int RunAnimation(CConfirmDialog& dialog, int limit = 50) {
    // The limit ends the loop if the dialog never settles, and the point (-1, -1) keeps the
    // buttons out of it.
    int frames = 0;
    while (dialog.IsAnimating() && frames < limit) {
      dialog.UpdateInput(-1, -1, false);
      dialog.Update();
      ++frames;
    }
    return frames;
  }
};

TEST_F(ConfirmDialogTest, EachKindPlacesItsButtonsAndMakesThemMomentary) {
  const struct {
    int kind;
    int x0, y0, x1, y1;
  } kinds[] = {{1, 272, 288, 272, 328}, {2, 272, 288, 272, 328}, {3, 272, 288, 272, 328}, {4, 320, 424, 320, 464},
               {5, 320, 424, 320, 464}, {6, 272, 288, 272, 328}, {7, 128, 296, 128, 336}, {8, 272, 200, 272, 240}};
  // In each kind the second button stands 40 pixels below the first, which leaves a gap of 8
  // between cells 32 high.
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    CConfirmDialog dialog;
    ASSERT_TRUE(dialog.SetKind(k.kind));
    EXPECT_EQ(dialog.GetKind(), k.kind);
    EXPECT_TRUE(dialog.GetBackground().IsCreated());
    EXPECT_EQ(dialog.GetButton(0).GetPosition(), (std::pair{k.x0, k.y0}));
    EXPECT_EQ(dialog.GetButton(1).GetPosition(), (std::pair{k.x1, k.y1}));
    EXPECT_EQ(dialog.GetButton(0).GetSize(), (std::pair{96, 32}));
    EXPECT_TRUE(dialog.GetButton(1).IsMomentary());
    EXPECT_EQ(dialog.GetButton(1).GetHoldFrames(), 4);
  }
}

TEST_F(ConfirmDialogTest, ClicksDuringTheSlideAreLostAndAClickWhenOpenLastsOneFrame) {
  CConfirmDialog dialog;
  dialog.SetKind(2);
  dialog.Open();
  EXPECT_TRUE(dialog.IsOpen());
  // The point (300, 300) is inside button 0's resting place, 272 to 367 by 288 to 319, and the
  // click is held in all ten frames. None may register, or a click could answer the dialog before
  // it has settled.
  for (int frame = 1; frame <= 10; ++frame) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(dialog.IsAnimating());
    dialog.UpdateInput(300, 300, true);
    EXPECT_FALSE(dialog.IsButtonClicked(0));
    EXPECT_FALSE(dialog.IsButtonEntered(0));
    dialog.Update();
  }
  EXPECT_EQ(dialog.GetState(), CConfirmDialog::kOpen);
  EXPECT_EQ(dialog.GetSlide(), 0);
  EXPECT_EQ(dialog.GetFade(), 255);

  // The first input after the slide carries no click, so entering the button and clicking it are
  // seen separately.
  dialog.UpdateInput(300, 300, false);
  EXPECT_TRUE(dialog.IsButtonEntered(0));
  EXPECT_FALSE(dialog.IsButtonEntered(1));
  dialog.Update();
  dialog.UpdateInput(300, 300, true);
  EXPECT_TRUE(dialog.IsButtonClicked(0));
  EXPECT_FALSE(dialog.IsButtonClicked(1));
  EXPECT_FALSE(dialog.IsButtonClicked(2)) << "no third button";
  // The clicked button shows its on picture until it turns itself off at the fourth tick.
  for (int tick = 1; tick <= 4; ++tick) {
    SCOPED_TRACE(tick);
    dialog.Update();
    EXPECT_EQ(dialog.GetButton(0).IsOn(), tick < 4);
    // Input without a click clears the click report, while the on picture lasts until the button's
    // own ticks run out.
    dialog.UpdateInput(300, 300, false);
    EXPECT_FALSE(dialog.IsButtonClicked(0)) << "only until the next input";
  }
}

TEST_F(ConfirmDialogTest, TheBoxFallsIntoPlaceFadingInAndOnDownwardsFadingOut) {
  CConfirmDialog dialog;
  dialog.SetKind(2);
  dialog.Open();
  dialog.Update();
  EXPECT_EQ(dialog.GetSlide(), -81) << "eases into its place";
  // A tenth of 255, rounded down, after one of ten frames.
  EXPECT_EQ(dialog.GetFade(), 25);
  Frame([&] { dialog.Draw(); });
  // The raised box covers y 111 to 270, so y 115 is inside it and 275 below it. Grey 0x80 at a
  // fade of 25 comes to about 12, well under 0x20.
  const uint32_t faint = BackPixel(230, 115);  // the background at y 192 - 81
  EXPECT_NE(faint, 0u);
  EXPECT_LT(faint & 0xFF, 0x20u);
  EXPECT_EQ(BackPixel(230, 275), 0u) << "below the raised box";
  // A button moves with the box: button 0's red normal picture at (272, 288 - 81).
  EXPECT_GT(BackPixel(280, 210) >> 16, BackPixel(230, 210) >> 16);

  // Closing right away starts from the open values, not from where the opening was.
  dialog.Close();
  EXPECT_EQ(dialog.GetState(), CConfirmDialog::kClosing);
  EXPECT_EQ(dialog.GetSlide(), 0);
  EXPECT_EQ(dialog.GetFade(), 255);
  dialog.Update();
  EXPECT_EQ(dialog.GetSlide(), 1) << "eases out of the start";
  // With the update above, closing takes ten frames, as opening does.
  EXPECT_EQ(RunAnimation(dialog), 9);
  EXPECT_EQ(dialog.GetState(), CConfirmDialog::kClosed);
  EXPECT_FALSE(dialog.GetBackground().IsCreated()) << "a close releases the pictures";
  EXPECT_FALSE(dialog.GetButton(0).IsCreated());
  Frame([&] { dialog.Draw(); });
  EXPECT_EQ(BackPixel(230, 200), 0u);
  dialog.Close();
  EXPECT_EQ(dialog.GetState(), CConfirmDialog::kClosed) << "closing a closed box does nothing";
}

TEST_F(ConfirmDialogTest, OpenDrawsPlainlyAndRestoreKeepsTheButtons) {
  CConfirmDialog dialog;
  dialog.SetKind(2);
  dialog.SetOpen();
  EXPECT_FALSE(dialog.IsAnimating());
  // The point (300, 340) lies in button 1, which covers y 328 to 359.
  dialog.UpdateInput(300, 340, false);
  EXPECT_TRUE(dialog.IsButtonEntered(1));
  Frame([&] { dialog.Draw(); });
  // The box starts at (224, 192) and measures 352 x 160, so its last pixel is (575, 351).
  EXPECT_EQ(BackPixel(224, 192), 0x808080u);
  EXPECT_EQ(BackPixel(575, 351), 0x808080u);
  EXPECT_EQ(BackPixel(576, 200), 0u);
  // Red at 0x40 is column 0, row 0; blue at 0x60 is column 1, row 1, the hover row.
  EXPECT_EQ(BackPixel(280, 290), 0x400000u) << "button 0 normal";
  EXPECT_EQ(BackPixel(280, 330), 0x000060u) << "button 1 hovered";

  dialog.Open();
  EXPECT_FALSE(dialog.IsAnimating()) << "opening an open box does nothing";
  dialog.Restore();
  EXPECT_TRUE(dialog.GetButton(1).IsCreated());
  EXPECT_EQ(dialog.GetButton(1).GetPosition(), (std::pair{272, 328}));
}

// Kinds 0 and 10 lie just outside the known range. SetKind still answers true, and the state
// machine runs its ten frames without pictures, so an owner waiting for the open state is not left
// hanging.
TEST_F(ConfirmDialogTest, AnUnknownKindLoadsNothingAndAnimatesAnEmptyBox) {
  for (int kind : {0, 10}) {
    SCOPED_TRACE(kind);
    CConfirmDialog dialog;
    EXPECT_TRUE(dialog.SetKind(kind));
    EXPECT_EQ(dialog.GetKind(), kind);
    EXPECT_FALSE(dialog.GetBackground().IsCreated());
    dialog.Open();
    EXPECT_EQ(RunAnimation(dialog), 10);
    EXPECT_EQ(dialog.GetState(), CConfirmDialog::kOpen);
    dialog.UpdateInput(300, 300, true);
    EXPECT_FALSE(dialog.IsButtonClicked(0));
    Frame([&] { dialog.Draw(); });
    EXPECT_EQ(BackPixel(300, 300), 0u);
  }
}

TEST_F(ConfirmDialogTest, AMissingPictureLeavesAnEmptyButtonThatNeverReports) {
  // The picture has to go after SetUp has written it and before SetKind loads it.
  std::remove(dir_.File("obj/b000_011.bmp").c_str());
  CConfirmDialog dialog;
  dialog.SetKind(2);
  dialog.SetOpen();
  dialog.UpdateInput(300, 300, true);
  EXPECT_FALSE(dialog.IsButtonEntered(0));
  EXPECT_FALSE(dialog.IsButtonClicked(0));
  Frame([&] { dialog.Draw(); });
  // The background must still be drawn where the button would have been.
  EXPECT_EQ(BackPixel(300, 300), 0x808080u) << "the background alone";
}

}  // namespace
