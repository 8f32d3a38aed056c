/*
 * Checks the image buttons: hit testing, the on, off, hover and entered states, the hold time of
 * momentary buttons, the flash on entry, and drawing. A frame is Update with the pointer and the
 * decide key, followed by Tick, which counts hold time and flash steps. Most tests use a recording
 * FakeImage and read the shown state from the sheet row that was drawn. The last group uses a real
 * device for what only pixels can show, such as transparency and texture filtering.
 */
#include "game/shell/ui/ImageButton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/SinTable.h"
#include "game/shell/ui/tests/UiTestSupport.h"

namespace {

using uitest::FakeImage;
using uitest::RecordedDraw;
using uitest::SameRect;

// A 2 x 5 sheet of 50 x 30 cells; the button uses column 0 (normal .. disabled top to bottom)
// and sits at (100, 100), so it covers (100, 100)-(150, 130).
class ButtonTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(button_); }

  // After the grid come five column and row pairs, in the order normal, hover, on, on with hover,
  // disabled. SetPosition must follow Create here, since the tests count on the hit rectangle
  // standing at (100, 100).
  void Make(CImageButton& button) {
    ASSERT_TRUE(button.Create(&sheet_, 2, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4));
    button.SetPosition(100, 100);
  }

  // One owner frame: input, then tick.
  static void Frame(CButtonBase& button, int x, int y, bool decide = false) {
    // The order matters for momentary buttons: a click in Update turns the button on, and the Tick
    // of the same frame already counts towards its hold time.
    button.Update(x, y, decide);
    button.Tick();
  }

  // The sheet row of the state picture the button draws now.
  int ShownRow(CButtonBase& button) {
    // Earlier draws are cleared so that exactly one is recorded. Cells are 30 high, so source top
    // 90 means row 3; the rows follow the order of the state constants, which lets tests compare
    // the two directly.
    sheet_.draws.clear();
    button.Draw(0xFFFFFFFFu);
    EXPECT_EQ(sheet_.draws.size(), 1u);
    return sheet_.draws.empty() ? -1 : sheet_.draws.back().source.top / 30;
  }

  FakeImage sheet_{100, 150};
  CImageButton button_;
};

TEST_F(ButtonTest, CreateStoresTheGridAndPlacesTheHitRectangleOverOneCell) {
  EXPECT_TRUE(button_.IsCreated());
  EXPECT_EQ(button_.GetSize(), (std::pair{50, 30}));
  EXPECT_EQ(button_.GetPosition(), (std::pair{100, 100}));
  // Right and bottom are exclusive, as is usual for a RECT: (149, 129) hits, while x 150 or y 130
  // misses.
  EXPECT_TRUE(SameRect(button_.GetHitRect(), RECT{100, 100, 150, 130}));
  EXPECT_TRUE(button_.CanTurnOn());
  EXPECT_FALSE(button_.CanTurnOff());
  EXPECT_FALSE(button_.IsMomentary());
  EXPECT_EQ(button_.GetHoldFrames(), 4);

  struct Case {
    int x, y;
    bool hit;
  } const cases[] = {{100, 100, true}, {149, 129, true}, {150, 110, false}, {120, 130, false}, {99, 110, false}};
  for (const Case& c : cases) EXPECT_EQ(button_.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

  // A grid below one cell counts as one.
  CImageButton whole;
  // Column count 0 and row count -3 are both raised to 1, so the whole 100 x 150 sheet becomes the
  // cell.
  ASSERT_TRUE(whole.Create(&sheet_, 0, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(whole.GetSize(), (std::pair{100, 150}));
  EXPECT_EQ(whole.GetCellImage().GetGrid(), (std::pair{1, 1}));
}

TEST_F(ButtonTest, ADefaultButtonTurnsOnAtTheFirstDecideAndThenStopsReacting) {
  Frame(button_, 120, 110);
  EXPECT_TRUE(button_.IsEntered());
  EXPECT_EQ(ShownRow(button_), kButtonHover);
  Frame(button_, 120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOn());
  EXPECT_TRUE(button_.IsOn());
  EXPECT_FALSE(button_.IsHover()) << "an on button that cannot turn off does not react";
  EXPECT_EQ(ShownRow(button_), kButtonOn) << "no hover picture";

  // A further decide gives neither event and leaves the button on, so a default button reports its
  // click once.
  Frame(button_, 120, 110, true);
  EXPECT_FALSE(button_.IsTurnedOn());
  EXPECT_FALSE(button_.IsTurnedOff());
  EXPECT_TRUE(button_.IsOn());
  // Leaving and coming back must not count as an entry either while the button is on and cannot
  // turn off.
  Frame(button_, 0, 0);
  Frame(button_, 120, 110);
  EXPECT_FALSE(button_.IsEntered()) << "no further entered events";
}

TEST_F(ButtonTest, ACanTurnOffButtonTurnsOffAtTheSecondDecideForOneFrame) {
  button_.SetCanTurnOff(true);
  Frame(button_, 120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOn());
  // The pointer is still on the button, and one that can turn off keeps reacting, so the
  // on-with-hover cell is shown.
  EXPECT_EQ(ShownRow(button_), kButtonOnHover);
  Frame(button_, 120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOff());
  EXPECT_FALSE(button_.IsOn());
  EXPECT_FALSE(button_.IsTurnedOn());
  Frame(button_, 120, 110);
  EXPECT_FALSE(button_.IsTurnedOff()) << "the event lasts one frame";
  EXPECT_EQ(ShownRow(button_), kButtonHover);
}

TEST_F(ButtonTest, AMomentaryButtonReportsOnAtTheClickAndOffAtTheFourthTick) {
  button_.SetMomentary(true);
  // Update and Tick are called separately here because the on event must be seen before the first
  // tick and the off event after the fourth.
  button_.Update(120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOn());
  for (int tick = 1; tick <= 4; ++tick) {
    SCOPED_TRACE(tick);
    // The first click was given before the loop. If later ones restarted the hold, the button
    // would not go off at tick 4.
    if (tick > 1) button_.Update(120, 110, true);  // clicks while on are ignored
    EXPECT_TRUE(button_.IsOn());
    EXPECT_EQ(button_.IsTurnedOn(), tick == 1);
    button_.Tick();
    EXPECT_EQ(button_.IsTurnedOff(), tick == 4);
    EXPECT_EQ(button_.IsOn(), tick < 4);
  }
  Frame(button_, 120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOn()) << "it reacts again once off";

  // Turning off first ends the hold that is running, so the new length of two ticks is counted
  // from the fresh TurnOn.
  button_.TurnOff();
  button_.SetHoldFrames(2);
  button_.TurnOn();
  button_.Tick();
  EXPECT_TRUE(button_.IsOn());
  button_.Tick();
  EXPECT_FALSE(button_.IsOn());
}

TEST_F(ButtonTest, EnteredIsSetOnTheFirstHoveredFrameOnly) {
  const struct {
    int x;
    // Moving from 120 to 121 stays inside and is no new entry; going to 0 and back to 120 is one.
    bool entered;
  } path[] = {{0, false}, {120, true}, {121, false}, {122, false}, {0, false}, {120, true}, {130, false}};
  for (size_t i = 0; i < std::size(path); ++i) {
    Frame(button_, path[i].x, 110);
    EXPECT_EQ(button_.IsEntered(), path[i].entered) << "frame " << i;
    EXPECT_EQ(button_.IsHover(), path[i].x != 0) << "frame " << i;
  }
}

TEST_F(ButtonTest, TheAlphaHitTestMissesTransparentPixelsOfTheShownPicture) {
  // Cell (0, 0) is transparent on its left half; the hover cell is opaque everywhere.
  sheet_.useAlpha = true;
  sheet_.pixel = [](int x, int y) -> D3DCOLOR { return y < 30 && x < 25 ? 0x00FFFFFFu : 0xFFFFFFFFu; };
  button_.SetAlphaHitTest(true);
  // Point 110 is column 10 of the cell, in the transparent left 25 columns, while 130 is column 30
  // and opaque.
  EXPECT_FALSE(button_.HitTest(110, 110));
  EXPECT_TRUE(button_.HitTest(130, 110));
  EXPECT_EQ(sheet_.reads.back().x, 30) << "read at the point minus the position";
  EXPECT_EQ(sheet_.reads.back().y, 10);
  EXPECT_FALSE(button_.HitTest(160, 110)) << "outside the rectangle nothing is read";

  // The pointer isn't counted as being on the button, so the normal cell is the one tested and its
  // transparent half lets the click through.
  Frame(button_, 110, 110, true);
  EXPECT_FALSE(button_.IsOn()) << "a click on a transparent pixel is no click";
  EXPECT_FALSE(button_.IsEntered());

  // A picture without alpha hits everywhere in the rectangle.
  sheet_.useAlpha = false;
  EXPECT_TRUE(button_.HitTest(110, 110));
  button_.SetAlphaHitTest(false);
  // Alpha is switched back on so that only the button's own setting can explain the hit.
  sheet_.useAlpha = true;
  EXPECT_TRUE(button_.HitTest(110, 110)) << "the test is off";
}

TEST_F(ButtonTest, ADisabledButtonShowsItsDisabledCellAndIgnoresInputUntilTurnedOnOrOff) {
  button_.SetCanTurnOff(true);
  button_.TurnOn();
  // Turned on first, to show that the disabled picture takes precedence over the on picture while
  // the flag underneath is kept.
  button_.Disable();
  EXPECT_TRUE(button_.IsDisabled());
  EXPECT_TRUE(button_.IsOn()) << "disabling keeps the on flag";
  EXPECT_EQ(ShownRow(button_), kButtonDisabled);
  Frame(button_, 120, 110, true);
  EXPECT_FALSE(button_.IsTurnedOff());
  EXPECT_FALSE(button_.IsHover());
  EXPECT_FALSE(button_.IsEntered());

  // TurnOff also lifts the disabling, so the next click turns the button on again.
  button_.TurnOff();
  EXPECT_FALSE(button_.IsDisabled());
  Frame(button_, 120, 110, true);
  EXPECT_TRUE(button_.IsTurnedOn());
}

TEST_F(ButtonTest, DrawingIsPlainAtThePositionUnlessTheMatrixMovesTheButton) {
  button_.Draw(0x80FFFFFFu);
  ASSERT_EQ(sheet_.draws.size(), 1u);
  EXPECT_EQ(sheet_.draws[0].kind, RecordedDraw::kStretch);
  EXPECT_TRUE(SameRect(sheet_.draws[0].destination, RECT{100, 100, 150, 130}));
  EXPECT_EQ(sheet_.draws[0].color, 0x80FFFFFFu);

  sheet_.draws.clear();
  Matrix4 slide;
  // A move of 25 down puts the button at y 125: the matrix is combined with the position and
  // doesn't replace it.
  MatrixTranslation(slide, 0.0f, 25.0f, 0.0f);
  button_.DrawTransformed(0xFFFFFFFFu, slide);
  ASSERT_EQ(sheet_.draws.size(), 1u);
  const RecordedDraw& draw = sheet_.draws[0];
  EXPECT_EQ(draw.kind, RecordedDraw::kStretchWithMatrix);
  EXPECT_TRUE(SameRect(draw.destination, RECT{0, 0, 50, 30}));
  EXPECT_FLOAT_EQ(draw.matrix.m[12], 100.0f);
  EXPECT_FLOAT_EQ(draw.matrix.m[13], 125.0f) << "the matrix applies first, then the position";
}

TEST_F(ButtonTest, AnEmptyButtonDoesNothingAndAnswersNothing) {
  CImageButton empty;
  // Without an image Create fails, and the calls that follow must neither crash nor change any
  // state.
  EXPECT_FALSE(empty.Create(nullptr, 2, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4));
  EXPECT_FALSE(empty.IsCreated());
  empty.TurnOn();
  empty.Disable();
  Frame(empty, 0, 0, true);
  EXPECT_FALSE(empty.IsOn());
  EXPECT_FALSE(empty.IsDisabled());
  EXPECT_FALSE(empty.HitTest(0, 0));
  empty.Draw(0xFFFFFFFFu);
  empty.Restore();

  // A picture that failed to load leaves the button empty too.
  FakeImage missing(100, 150);
  missing.created = false;
  // Create succeeds because there is an image object, even though it holds no picture.
  ASSERT_TRUE(empty.Create(&missing, 2, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4));
  // The hit rectangle is set by hand so that (10, 10) lies inside it; only the missing picture can
  // then keep the button from reacting.
  empty.SetHitRect(0, 0, 100, 100);
  Frame(empty, 10, 10, true);
  EXPECT_FALSE(empty.IsTurnedOn());
  EXPECT_FALSE(empty.IsEntered());

  // Release forgets the picture and the state.
  button_.SetCanTurnOff(true);
  Frame(button_, 120, 110, true);
  button_.Release();
  EXPECT_FALSE(button_.IsCreated());
  EXPECT_FALSE(button_.IsOn());
  EXPECT_FALSE(button_.IsTurnedOn());
  EXPECT_TRUE(button_.CanTurnOff()) << "settings survive a release";
}

TEST_F(ButtonTest, RestoreCreatesAgainAndKeepsStatePlaceAndHitRectangle) {
  button_.SetCanTurnOff(true);
  // The rectangle is wider than the cell on purpose. If Restore placed it over one cell again, as
  // Create does, it would shrink to (100, 100)-(150, 130).
  button_.SetHitRect(90, 90, 160, 140);
  Frame(button_, 120, 110, true);
  button_.Restore();
  EXPECT_TRUE(button_.IsOn());
  // Even the event of the current frame survives, so a restore between the input and the owner's
  // check loses no click.
  EXPECT_TRUE(button_.IsTurnedOn());
  EXPECT_TRUE(button_.IsHover());
  EXPECT_EQ(button_.GetPosition(), (std::pair{100, 100}));
  EXPECT_TRUE(SameRect(button_.GetHitRect(), RECT{90, 90, 160, 140}));
  EXPECT_EQ(button_.GetCellImage().GetGrid(), (std::pair{2, 5}));
  EXPECT_EQ(ShownRow(button_), kButtonOnHover);
}

// ---------------------------------------------------------------------------------------------
// Flash

TEST_F(ButtonTest, AFlashStartsOnEntryStepsWhileHoveredAndRestartsOnReEntry) {
  CFlashImageButton flash;
  Make(flash);
  Frame(flash, 120, 110);
  EXPECT_TRUE(flash.GetFlash().IsFlashing());
  // The frame of entry already takes a step of 16, because Update starts the flash and Tick
  // follows at once. Three hovered frames therefore give 48.
  EXPECT_EQ(flash.GetFlash().GetValue(), 16);
  Frame(flash, 120, 110);
  Frame(flash, 120, 110);
  EXPECT_EQ(flash.GetFlash().GetValue(), 48);

  // Off the button: no stepping, plain picture.
  Frame(flash, 0, 0);
  Frame(flash, 0, 0);
  EXPECT_EQ(flash.GetFlash().GetValue(), 48);
  sheet_.draws.clear();
  flash.Draw(0xFFFFFFFFu);
  ASSERT_EQ(sheet_.draws.size(), 1u);
  EXPECT_EQ(sheet_.draws[0].kind, RecordedDraw::kStretch);

  // Back on: a new entry from 0.
  Frame(flash, 120, 110);
  EXPECT_EQ(flash.GetFlash().GetValue(), 16);
  // With the entry frame this makes eight steps of 16, which is 128, the end of the flash.
  for (int i = 0; i < 7; ++i) Frame(flash, 120, 110);
  EXPECT_EQ(flash.GetFlash().GetValue(), 128);
  EXPECT_FALSE(flash.GetFlash().IsFlashing()) << "it settles after 8 steps";
}

TEST_F(ButtonTest, TheFlashSquashesAboutTheCentreFromWideAndFlatToOneByOne) {
  CFlashImageButton flash;
  Make(flash);
  Frame(flash, 120, 110);
  // At this point the value is 16. With 512 steps to a circle that makes the scales about 1.49
  // across and 0.60 down; at 128 both formulas give 1, so the picture ends at its real size.
  const int v = flash.GetFlash().GetValue();
  sheet_.draws.clear();
  flash.Draw(0xFFFFFFFFu);
  ASSERT_EQ(sheet_.draws.size(), 1u);
  const RecordedDraw& draw = sheet_.draws[0];
  ASSERT_EQ(draw.kind, RecordedDraw::kStretchWithMatrix);
  const float sx = 1.0f + Sin512(128 - v) / 2.0f, sy = (1.0f + Sin512(256 - v)) / 2.0f;
  EXPECT_FLOAT_EQ(draw.matrix.m[0], sx);
  EXPECT_FLOAT_EQ(draw.matrix.m[5], sy);
  // The centre (25, 15) stays where it is, at (125, 115) on screen.
  EXPECT_NEAR(25 * draw.matrix.m[0] + draw.matrix.m[12], 125.0f, 1e-3);
  EXPECT_NEAR(15 * draw.matrix.m[5] + draw.matrix.m[13], 115.0f, 1e-3);
  EXPECT_GT(sx, 1.4f);
  EXPECT_LT(sy, 0.7f);
}

TEST_F(ButtonTest, AMomentaryFlashButtonThatIsOnDoesNotFlash) {
  CFlashImageButton flash;
  Make(flash);
  flash.SetMomentary(true);
  // Being on keeps Update from reporting an entry, and the flash starts from an entry, so the
  // following Tick finds nothing to step.
  flash.TurnOn();
  flash.Update(120, 110, false);
  EXPECT_FALSE(flash.IsEntered()) << "an on momentary button does not react";
  flash.Tick();
  EXPECT_FALSE(flash.GetFlash().IsFlashing());
}

// ---------------------------------------------------------------------------------------------
// Multi-image buttons on a real device

class MultiButtonScreen : public uitest::ScreenTest {};

TEST_F(MultiButtonScreen, StatePicturesAreCutFromTheSheetAndANegativeCellIsTransparent) {
  // 3 x 2 cells of 40 x 20, each a colour of its own.
  static const uint32_t kColours[2][3] = {{0xFF0000u, 0x00FF00u, 0x0000FFu}, {0xFFFF00u, 0x00FFFFu, 0xFF00FFu}};
  Picture("multi.bmp", 120, 40, [](int x, int y) { return kColours[y / 20][x / 40]; });
  CImage sheet;
  ASSERT_TRUE(sheet.LoadFile("obj\\multi.bmp", false, false));
  CMultiImageButton button;
  ButtonSource source;
  source.image = &sheet;
  source.columns = 3;
  source.rows = 2;
  source.cells[kButtonNormal] = {0, 0};
  // A negative cell stands for no picture in that state. The button still gets an image for it,
  // but a transparent one.
  source.cells[kButtonHover] = {-1, -1};
  source.cells[kButtonOn] = {2, 1};
  source.cells[kButtonOnHover] = {1, 0};
  source.cells[kButtonDisabled] = {0, 1};
  ASSERT_TRUE(button.Create(source));
  EXPECT_EQ(button.GetSize(), (std::pair{40, 20}));
  button.SetPosition(300, 200);
  // The alpha byte is masked off here since only the colour is compared; the next check looks at
  // alpha alone.
  EXPECT_EQ(button.GetStateImage(kButtonOn).GetPixel(5, 5) & 0xFFFFFFu, 0xFF00FFu);
  EXPECT_EQ(button.GetStateImage(kButtonHover).GetPixel(5, 5) >> 24, 0u);

  Frame([&] { button.Draw(0xFFFFFFFFu); });
  EXPECT_EQ(BackPixel(310, 210), 0xFF0000u);
  // The last pixel of the 40 x 20 button at (300, 200); x 340 is already outside.
  EXPECT_EQ(BackPixel(339, 219), 0xFF0000u);
  EXPECT_EQ(BackPixel(340, 210), 0u);

  button.Update(310, 210, false);
  ASSERT_TRUE(button.IsHover());
  Frame([&] { button.Draw(0xFFFFFFFFu); });
  EXPECT_EQ(BackPixel(310, 210), 0u) << "the empty hover picture shows nothing";

  // With the alpha hit test the transparent hover picture is no hit, the opaque normal one is.
  button.SetAlphaHitTest(true);
  // The pointer is still on the button, so the transparent hover picture is the one tested. Moving
  // it away brings back the normal picture, and the same point hits.
  EXPECT_FALSE(button.HitTest(310, 210));
  button.Update(0, 0, false);
  EXPECT_TRUE(button.HitTest(310, 210));

  // Moved by a matrix, the state picture goes with it.
  Matrix4 down;
  MatrixTranslation(down, 0.0f, 100.0f, 0.0f);
  Frame([&] { button.DrawTransformed(0xFFFFFFFFu, down); });
  EXPECT_EQ(BackPixel(310, 310), 0xFF0000u);
  EXPECT_EQ(BackPixel(310, 210), 0u);

  // Restore cuts the pictures again and keeps the place.
  button.TurnOn();
  button.Restore();
  EXPECT_TRUE(button.IsOn());
  Frame([&] { button.Draw(0xFFFFFFFFu); });
  EXPECT_EQ(BackPixel(310, 210), 0xFF00FFu) << "the on picture";
}

TEST_F(MultiButtonScreen, TheFlashDrawsSmoothedAndLeavesPointSampling) {
  // Five rows of 20 in plain white, so the outline of the drawn shape can be read from pixels
  // against the black screen.
  Picture("flash.bmp", 40, 100, [](int, int) { return 0xFFFFFFu; });
  CImage sheet;
  ASSERT_TRUE(sheet.LoadFile("obj\\flash.bmp", false, false));
  CFlashImageButton button;
  ASSERT_TRUE(button.Create(&sheet, 1, 5, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4));
  button.SetPosition(100, 100);
  button.Update(110, 110, false);
  button.Tick();
  ASSERT_TRUE(button.GetFlash().IsFlashing());
  // Linear filtering is set beforehand, so finding point filtering afterwards proves that the draw
  // itself put it there.
  ASSERT_TRUE(renderer_->SetTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR));
  Frame([&] { button.Draw(0xFFFFFFFFu); });
  EXPECT_EQ(RawStage(0, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  // 40 wide at about 1.5 times: it reaches beyond its own rectangle on both sides.
  EXPECT_EQ(BackPixel(92, 110), 0xFFFFFFu);
  // The button's centre is (120, 110). About 1.49 times 40 reaches from roughly x 90 to 150, and
  // 0.60 times 20 from roughly y 104 to 116, so x 92 and 147 are covered while y 102 is not.
  EXPECT_EQ(BackPixel(147, 110), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(120, 102), 0u) << "and is flatter than 20";
}

}  // namespace
