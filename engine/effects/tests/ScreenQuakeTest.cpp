/*
 * Drives a screen shake step by step on a test device and checks it first as numbers, then as
 * pixels. Step advances the engine's counter and offset; BeginCapture and EndCapture bracket the
 * drawing of the picture, and Draw then shows it at the offset. The early tests read the offsets
 * straight from the engine, while the QuakeEngines tests run whole frames through both the texture
 * and the copy engine, picked by the device's texture limit. The engine is chosen when the quake
 * is constructed, so each test sets up its device before making one.
 */
#include "engine/effects/ScreenQuake.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "engine/effects/ScreenQuakeCopy.h"
#include "engine/effects/ScreenQuakeTexture.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/graphics/D3DTiledImage.h"

namespace {

using transitiontest::TransitionTest;
namespace seam = platform::d3d8::testing;

using Offsets = std::vector<std::pair<int, int>>;

class QuakeTest : public TransitionTest {
 protected:
  // The offsets after each of n steps.
  static std::vector<std::pair<int, int>> Run(CScreenQuakeEngine& quake, int n) {
    std::vector<std::pair<int, int>> offsets;
    for (int i = 0; i < n; ++i) {
      // The offset is read after the step, so entry 0 belongs to step 1 and the state left by
      // Start is not recorded.
      quake.Step();
      offsets.emplace_back(quake.GetOffsetX(), quake.GetOffsetY());
    }
    return offsets;
  }
};

// Video memory and hardware T&L against whether the quake may start.
struct QuakeGateCase {
  DWORD videoMemory;
  bool hardwareTnL;
  bool starts;
};

class QuakeGate : public QuakeTest, public ::testing::WithParamInterface<QuakeGateCase> {};

TEST_P(QuakeGate, WeakCardsRefuseToStart) {
  Restart(GetParam().videoMemory, GetParam().hardwareTnL);
  CD3DScreenQuake quake;
  EXPECT_EQ(quake.Start(0), GetParam().starts);
  EXPECT_EQ(quake.IsRunning(), GetParam().starts);
  quake.Step();
  // The first step of mode 0 moves two pixels right, so 2 proves a live quake. After a refused
  // start the same step must leave the offset at 0.
  EXPECT_EQ(quake.GetQuake().GetEngine()->GetOffsetX(), GetParam().starts ? 2 : 0);
}

// The memory bound is strict: exactly 40 MiB without hardware T&L is refused and one byte more is
// accepted. With hardware T&L even 32 MiB will do.
INSTANTIATE_TEST_SUITE_P(Cards, QuakeGate,
                         ::testing::Values(QuakeGateCase{32u << 20, false, false}, QuakeGateCase{40u << 20, false, false},
                                           QuakeGateCase{(40u << 20) + 1, false, true}, QuakeGateCase{32u << 20, true, true},
                                           QuakeGateCase{256u << 20, false, true}));

TEST_F(QuakeTest, TheTextureLimitChoosesTheEngine) {
  // 1024 is the smallest power of two that covers the 800 pixel wide screen, and the lowest limit
  // here that still gets the texture engine.
  for (auto [side, texture] : {std::pair{2048u, true}, {1024u, true}, {512u, false}}) {
    Restart(256u << 20, false, side);
    CScreenQuake quake;
    EXPECT_EQ(dynamic_cast<CScreenQuakeTexture*>(quake.GetEngine()) != nullptr, texture) << side;
    EXPECT_EQ(dynamic_cast<CScreenQuakeCopy*>(quake.GetEngine()) != nullptr, !texture) << side;
  }
}

TEST_F(QuakeTest, JitterAlternatesTwoPixelsOnItsAxis) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(0));
  EXPECT_EQ(Run(*quake.GetEngine(), 4), (Offsets{{2, 0}, {-2, 0}, {2, 0}, {-2, 0}}));
  // Start on a quake that is still running succeeds and switches the mode, here from the x axis to
  // y.
  ASSERT_TRUE(quake.Start(1));
  EXPECT_EQ(Run(*quake.GetEngine(), 3), (Offsets{{0, 2}, {0, -2}, {0, 2}}));
}

TEST_F(QuakeTest, SwayTakesSixteenStepsAndReachesThirtyTwoPixels) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(2));
  // Seventeen steps are needed to see the repeat: entry 16 comes from step 17, the first of the
  // second period. Phase 0 falls on step 1, so the quarter turn of 16 / 4 is entry 4, reached on
  // step 5.
  Offsets sway = Run(*quake.GetEngine(), 17);
  EXPECT_EQ(sway[0], std::pair(0, 0));
  EXPECT_EQ(sway[4], std::pair(32, 0)) << "a quarter turn";
  EXPECT_EQ(sway[8].first, 0);
  EXPECT_EQ(sway[12], std::pair(-32, 0));
  EXPECT_EQ(sway[16], sway[0]) << "one period is sixteen steps";
  for (auto [x, y] : sway) EXPECT_TRUE(x >= -32 && x <= 32 && y == 0);
  ASSERT_TRUE(quake.Start(3));
  EXPECT_EQ(Run(*quake.GetEngine(), 5)[4], std::pair(0, 32));
}

TEST_F(QuakeTest, DecayingShakeRunsElevenStepsAndEndsByItself) {
  for (int mode : {4, 5}) {
    CScreenQuake quake;
    ASSERT_TRUE(quake.Start(mode));
    std::vector<int> along;
    for (int step = 1; step <= 11; ++step) {
      EXPECT_TRUE(quake.IsRunning()) << "mode " << mode << " before step " << step;
      quake.Step();
      auto [x, y] = std::pair(quake.GetEngine()->GetOffsetX(), quake.GetEngine()->GetOffsetY());
      along.push_back(mode == 4 ? x : y);
      EXPECT_EQ(mode == 4 ? y : x, 0);
    }
    // Odd steps swing to alternating sides with a shrinking reach, even steps pass through 0. Step
    // 9 gives the last swing of 6, and step 11 is the one that ends the quake.
    EXPECT_EQ(along, (std::vector<int>{29, 0, -24, 0, 18, 0, -12, 0, 6, 0, 0})) << "mode " << mode;
    EXPECT_FALSE(quake.IsRunning()) << "mode " << mode;
    EXPECT_EQ(quake.GetEngine()->GetMode(), 0);
  }
}

TEST_F(QuakeTest, RandomShakesStayInTheirRanges) {
  // The ranges are half open around zero: mode 6 draws from -3 up to but not including 3, mode 7
  // from -30 up to but not including 30.
  for (auto [mode, low, high] : {std::tuple{6, -3, 2}, {7, -30, 29}}) {
    CScreenQuake quake;
    ASSERT_TRUE(quake.Start(mode));
    bool reachedLow = false, reachedHigh = false;
    for (auto [x, y] : Run(*quake.GetEngine(), 2000)) {
      ASSERT_TRUE(x >= low && x <= high && y >= low && y <= high) << mode << ": " << x << ", " << y;
      // The low end is watched on x and the high end on y. With 2000 steps over at most 60 evenly
      // likely values, missing either end is practically impossible.
      reachedLow = reachedLow || x == low;
      reachedHigh = reachedHigh || y == high;
    }
    EXPECT_TRUE(reachedLow && reachedHigh) << mode;
    EXPECT_TRUE(quake.IsRunning());
  }
}

TEST_F(QuakeTest, DecayingRandomShakeNarrowsAndStopsOnTheSixteenthStep) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(8));
  for (int step = 1; step <= 15; ++step) {
    quake.Step();
    // Step 1 gives 30, so offsets from -30 to 29; step 15 gives 2, so -2 to 1. Step 16 would give
    // 0, an empty range, and that is the step that stops.
    int half = 30 - 2 * (step - 1);
    for (int offset : {quake.GetEngine()->GetOffsetX(), quake.GetEngine()->GetOffsetY()})
      EXPECT_TRUE(offset >= -half && offset < half) << "step " << step << ": " << offset;
    ASSERT_TRUE(quake.IsRunning()) << step;
  }
  quake.Step();
  EXPECT_FALSE(quake.IsRunning());
  EXPECT_EQ(quake.GetEngine()->GetOffsetX(), 0);
  EXPECT_EQ(quake.GetEngine()->GetOffsetY(), 0);
}

// Steps taken before Stop(true), and the steps after it that still run.
struct CycleCase {
  int mode;
  int before;
  int stillRunning;
};

class QuakeCycleEnd : public QuakeTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(QuakeCycleEnd, StopAtCycleEndWaitsForTheCounterToComeRound) {
  const CycleCase& c = GetParam();
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(c.mode));
  for (int i = 0; i < c.before; ++i) quake.Step();
  quake.Stop(true);
  for (int i = 0; i < c.stillRunning; ++i) {
    quake.Step();
    ASSERT_TRUE(quake.IsRunning()) << "step " << i + 1 << " after the stop";
  }
  // The step that finds the counter back at its start ends the quake instead of moving the
  // picture, so it comes on top of the stillRunning steps.
  quake.Step();
  EXPECT_FALSE(quake.IsRunning());
  EXPECT_EQ(quake.GetEngine()->GetOffsetX(), 0);
  EXPECT_EQ(quake.GetEngine()->GetOffsetY(), 0);
  EXPECT_FALSE(quake.GetEngine()->IsStoppingAtCycleEnd());
}

// Mode 2 has a period of 16: after 5 steps 11 remain, and the next one stops. Mode 4 ends on step
// 11, so 1 + 9 steps run first; mode 8 ends on step 16, so 1 + 14 do. Modes 6, 7 and the unknown
// ones stop on the very next step, as does any mode that has not stepped yet.
INSTANTIATE_TEST_SUITE_P(Modes, QuakeCycleEnd,
                         ::testing::Values(CycleCase{0, 0, 0}, CycleCase{0, 1, 1}, CycleCase{0, 2, 0},
                                           CycleCase{1, 3, 1}, CycleCase{2, 5, 11}, CycleCase{3, 16, 0},
                                           CycleCase{6, 7, 0}, CycleCase{7, 1, 0}, CycleCase{4, 0, 0},
                                           CycleCase{4, 1, 9}, CycleCase{8, 1, 14}, CycleCase{9, 3, 0},
                                           CycleCase{-1, 0, 0}));

TEST_F(QuakeTest, UnknownModeRunsStillUntilStopped) {
  CScreenQuake quake;
  // An unknown mode is accepted by Start and counts as running, but its offset stays at zero.
  ASSERT_TRUE(quake.Start(9));
  EXPECT_EQ(Run(*quake.GetEngine(), 50), Offsets(50, {0, 0}));
  EXPECT_TRUE(quake.IsRunning());
}

// Pictures drawn through each engine.
class QuakeEngines : public QuakeTest, public ::testing::WithParamInterface<UINT> {
 protected:
  // Three flat colours meet at x = 400 and y = 300, so a shift along either axis moves a visible
  // edge. None of them equals the black margin or the grey clear colour.
  static constexpr uint32_t kLeft = 0xC03010u, kRight = 0x10A0E0u, kBottom = 0x40F040u;

  void SetUp() override {
    QuakeTest::SetUp();
    Restart(256u << 20, false, GetParam());
    Paint();
  }
  // Restorable: the reset test makes it again after the device comes back.
  void Paint() {
    // An existing picture is kept and merely refilled, which lets Paint be called again after a
    // reset.
    ASSERT_TRUE(picture_.IsCreated() || picture_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, true, false));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kLeft, 0, 0, 400, 300));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kRight, 400, 0, 800, 300));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kBottom, 0, 300, 800, 600));
  }
  void TearDown() override {
    picture_.Release();
    QuakeTest::TearDown();
  }
  // One frame as a scene node draws it, after one step.
  void Frame(IScreenQuake& quake) {
    // Stepping first means the frame shows the offset of this very step.
    quake.Step();
    ASSERT_TRUE(device_->BeginScene());
    // The clear is grey so that black found at the margin must have come from the quake's Draw.
    ASSERT_TRUE(device_->ClearTarget(0xFF808080u));
    captureBegun_ = quake.BeginCapture();
    captureWentToBackBuffer_ = TargetIsBackBuffer();
    ASSERT_TRUE(picture_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
    // Called even when BeginCapture refused; either way the back buffer must be the target
    // afterwards.
    quake.EndCapture();
    EXPECT_TRUE(TargetIsBackBuffer());
    drawn_ = quake.Draw();
    ASSERT_TRUE(device_->EndScene());
  }
  // The picture as it appears shifted by (dx, dy) over black.
  void ExpectShifted(int dx, int dy) {
    auto expected = [&](int x, int y) -> uint32_t {
      // Maps the screen pixel back into the picture. Shifted by (2, 0), x = 1 gives -1 and is
      // black, x = 401 gives 399 and is still the left colour, x = 402 gives 400 and is the right
      // one.
      int px = x - dx, py = y - dy;
      if (px < 0 || px >= 800 || py < 0 || py >= 600) return 0;
      if (py >= 300) return kBottom;
      return px < 400 ? kLeft : kRight;
    };
    // The samples sit around the edges that the tested shifts move: 398 to 403 for two pixels, 28
    // and 29 for the margin of a 29 pixel shift, whose colour edge lands on 429.
    for (int x : {0, 1, 2, 3, 28, 29, 30, 398, 399, 400, 401, 402, 403, 429, 430, 770, 771, 797, 798, 799})
      for (int y : {0, 1, 2, 3, 298, 299, 300, 301, 302, 597, 598, 599})
        ASSERT_EQ(Target(x, y), expected(x, y)) << "at " << x << ", " << y << " shifted " << dx << ", " << dy;
  }

  CD3DTiledImage picture_;
  bool captureBegun_ = false;
  // Stays true when the picture is drawn straight to the screen, as with the copy engine or an
  // idle quake.
  bool captureWentToBackBuffer_ = true;
  bool drawn_ = false;
};

TEST_P(QuakeEngines, ShakenFrameShowsThePictureAtTheOffsetOverBlack) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(0));
  Frame(quake);
  EXPECT_TRUE(captureBegun_);
  EXPECT_EQ(captureWentToBackBuffer_, GetParam() < 1024) << "the texture engine draws aside";
  EXPECT_TRUE(drawn_);
  ExpectShifted(2, 0);
  Frame(quake);
  ExpectShifted(-2, 0);
  ASSERT_TRUE(quake.Start(1));
  Frame(quake);
  ExpectShifted(0, 2);
  ASSERT_TRUE(quake.Start(4));
  Frame(quake);
  ExpectShifted(29, 0);
  Frame(quake);
  // Two more frames reach step 3, since step 2 of this mode passes through offset 0.
  Frame(quake);
  ExpectShifted(-24, 0);
}

TEST_P(QuakeEngines, StoppedOrDisabledQuakeLeavesThePictureAlone) {
  CScreenQuake quake;
  Frame(quake);
  EXPECT_FALSE(captureBegun_ || drawn_) << "never started";
  EXPECT_TRUE(captureWentToBackBuffer_);
  ExpectShifted(0, 0);

  ASSERT_TRUE(quake.Start(7));
  // Disabling suppresses the capture and the drawing, not the stepping, so the picture must stay
  // in place whatever random offset mode 7 produces.
  quake.SetDisabled(true);
  EXPECT_TRUE(quake.IsDisabled());
  Frame(quake);
  EXPECT_FALSE(captureBegun_ || drawn_) << "disabled";
  EXPECT_TRUE(captureWentToBackBuffer_);
  ExpectShifted(0, 0);
  EXPECT_TRUE(quake.IsRunning()) << "a disabled quake keeps stepping";

  quake.SetDisabled(false);
  ASSERT_TRUE(quake.Start(0));
  quake.Stop(false);
  Frame(quake);
  EXPECT_FALSE(captureBegun_ || drawn_) << "stopped";
  ExpectShifted(0, 0);
  auto* texture = dynamic_cast<CScreenQuakeTexture*>(quake.GetEngine());
  auto* copy = dynamic_cast<CScreenQuakeCopy*>(quake.GetEngine());
  // One of the two casts is null, depending on the texture limit, so the check goes to whichever
  // engine is in use.
  EXPECT_FALSE(texture != nullptr ? texture->GetTexture().IsCreated() : copy->GetImage().IsCreated())
      << "stopping gives the capture picture back";
}

TEST_P(QuakeEngines, StartFailsWhenTheCapturePictureCannotBeMade) {
  picture_.Release();
  // Both pools are refused before the quake is made, leaving Start nowhere to put its capture
  // picture.
  seam::SetPoolRefused(D3DPOOL_DEFAULT, true);
  seam::SetPoolRefused(D3DPOOL_MANAGED, true);
  Restart(256u << 20, false, GetParam());
  CScreenQuake quake;
  EXPECT_FALSE(quake.Start(0));
  EXPECT_FALSE(quake.IsRunning());
  seam::SetPoolRefused(D3DPOOL_DEFAULT, false);
  seam::SetPoolRefused(D3DPOOL_MANAGED, false);
  Restart(256u << 20, false, GetParam());
  Paint();
  // The same quake, whose start failed on the previous device, must now leave the frame untouched.
  Frame(quake);
  EXPECT_FALSE(captureBegun_ || drawn_);
  ExpectShifted(0, 0);
}

TEST_P(QuakeEngines, DeviceResetKeepsTheQuakeGoing) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(2));
  for (int i = 0; i < 4; ++i) quake.Step();
  int counter = quake.GetEngine()->GetCounter();
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  Paint();
  EXPECT_TRUE(quake.IsRunning());
  EXPECT_EQ(quake.GetEngine()->GetMode(), 2);
  EXPECT_EQ(quake.GetEngine()->GetCounter(), counter);
  Frame(quake);
  EXPECT_TRUE(drawn_);
  ExpectShifted(quake.GetEngine()->GetOffsetX(), 0);
  // Four steps came before the loss, so this frame is step 5, the quarter turn. A counter begun
  // anew would give 0 here.
  EXPECT_EQ(quake.GetEngine()->GetOffsetX(), 32);
}

INSTANTIATE_TEST_SUITE_P(TexturesAndCopies, QuakeEngines, ::testing::Values(2048u, 512u));

// A loss that strikes between the brackets gives the screen back as target.
TEST_F(QuakeTest, LossDuringACaptureRestoresTheTarget) {
  CScreenQuake quake;
  ASSERT_TRUE(quake.Start(0));
  // A target other than the back buffer shows that the default test device uses the texture
  // engine, the one a loss can catch drawing aside.
  ASSERT_TRUE(quake.BeginCapture());
  EXPECT_FALSE(TargetIsBackBuffer());
  seam::ForceDeviceLost(hwnd_, true);
  ASSERT_TRUE(device_->RestoreDevice());
  EXPECT_TRUE(TargetIsBackBuffer());
  EXPECT_FALSE(quake.EndCapture()) << "the capture ended with the loss";
  EXPECT_TRUE(quake.IsRunning());
  // A new bracket works without another Start, so the loss cost the open capture but not the
  // quake.
  EXPECT_TRUE(quake.BeginCapture());
  EXPECT_TRUE(quake.EndCapture());
  quake.Stop(false);
}

}  // namespace
