/*
 * Drives CMouse and CKeyboard with injected input on a window that lives on the test's own thread.
 * Injected messages wait until Frame pumps them and then updates both devices, so each Frame call
 * stands for one game frame and the queries after it read that frame's state. The tests cover
 * edges between frames, the two kinds of lock, lost focus and the scaling of the cursor position.
 */
#include <gtest/gtest.h>

#include "engine/foundation/app/Keyboard.h"
#include "engine/foundation/app/Mouse.h"
#include "engine/foundation/app/tests/AppWindowFixture.h"
#include "platform/kernel/Time.h"

namespace {

using platform::testing::InjectMouseButton;
using platform::testing::kLeft;
using platform::testing::kRight;

class InputDeviceTest : public AppWindowFixture {
 protected:
  // Pumping comes first: the updates can only report messages that have already been delivered to
  // the window.
  void Frame() {
    Pump();
    mouse_->Update();
    keyboard_->Update();
  }
  void SetUp() override {
    AppWindowFixture::SetUp();
    mouse_ = new CMouse;
    keyboard_ = new CKeyboard;
    // Puts the pointer inside the window before the first frame, since the mouse reports nothing
    // while the cursor is outside.
    platform::testing::InjectMouseMove(hwnd_, 100, 100);
    Frame();
  }
  void TearDown() override {
    // The devices go first, while the window and the registered application they were created
    // under still exist.
    delete mouse_;
    delete keyboard_;
    AppWindowFixture::TearDown();
  }
  CMouse* mouse_ = nullptr;
  CKeyboard* keyboard_ = nullptr;
};

TEST_F(InputDeviceTest, ClickBetweenTwoUpdatesIsDownForOneFrame) {
  InjectMouseButton(hwnd_, kLeft, true, 10, 10);
  InjectMouseButton(hwnd_, kLeft, false, 10, 10);
  // Both messages arrive in this one pump, so the button is already up again when Update runs. The
  // click must still show as down for this frame, with its release put off to the next.
  Frame();
  EXPECT_TRUE(mouse_->IsLeftDown());
  EXPECT_TRUE(mouse_->IsLeftPressed());
  EXPECT_FALSE(mouse_->IsLeftReleased());
  Frame();
  EXPECT_FALSE(mouse_->IsLeftDown());
  EXPECT_TRUE(mouse_->IsLeftReleased());
  Frame();
  EXPECT_FALSE(mouse_->IsLeftReleased());
}

TEST_F(InputDeviceTest, HeldButtonIsPressedOnlyInItsFirstFrame) {
  InjectMouseButton(hwnd_, kRight, true, 10, 10);
  Frame();
  EXPECT_TRUE(mouse_->IsRightPressed());
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_TRUE(mouse_->IsRightDown());
    EXPECT_FALSE(mouse_->IsRightPressed());
  }
}

TEST_F(InputDeviceTest, WheelCountsNotchesForOneFrame) {
  platform::testing::InjectWheel(hwnd_, 2);  // delta +240
  Frame();
  // One notch is a delta of 120 and the sign is turned round: +240 reads as -2, and a single notch
  // the other way as 1.
  EXPECT_EQ(mouse_->GetWheel(), -2);
  Frame();
  EXPECT_EQ(mouse_->GetWheel(), 0);
  platform::testing::InjectWheel(hwnd_, -1);
  Frame();
  EXPECT_EQ(mouse_->GetWheel(), 1);
}

TEST_F(InputDeviceTest, LockForFramesHidesInputForThatManyFrames) {
  mouse_->LockForFrames(2);
  keyboard_->LockForFrames(2);
  InjectMouseButton(hwnd_, kLeft, true, 10, 10);
  platform::testing::InjectKey(hwnd_, VK_RETURN, true);
  for (int i = 0; i < 2; ++i) {
    Frame();
    EXPECT_TRUE(mouse_->IsLocked());
    EXPECT_FALSE(mouse_->IsLeftDown()) << "frame " << i;
    EXPECT_FALSE(keyboard_->IsDown(VK_RETURN)) << "frame " << i;
    // Starts away from zero, so the checks show that a locked mouse writes 0,0 rather than leaving
    // the point alone.
    POINT p{1, 1};
    mouse_->GetCursorPosition(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
  // Nothing is injected again: the button and key pressed before the two locked frames are still
  // held, so the lock hid them without losing them.
  Frame();
  EXPECT_FALSE(mouse_->IsLocked());
  EXPECT_TRUE(mouse_->IsLeftDown());
  EXPECT_TRUE(keyboard_->IsDown(VK_RETURN));
}

TEST_F(InputDeviceTest, LockForTimeClearsAtOnceAndZeroUnlocks) {
  InjectMouseButton(hwnd_, kLeft, true, 10, 10);
  Frame();
  ASSERT_TRUE(mouse_->IsLeftDown());
  mouse_->LockForTime(500);
  EXPECT_TRUE(mouse_->IsLocked());
  // No frame runs between the two calls, so the button checked below can only have been cleared by
  // LockForTime itself.
  mouse_->LockForTime(0);
  EXPECT_FALSE(mouse_->IsLocked());
  EXPECT_FALSE(mouse_->IsLeftDown()) << "the time lock cleared the button";
}

TEST_F(InputDeviceTest, KeyStatusFollowsTheKeyTable) {
  platform::testing::InjectKey(hwnd_, 'Z', true);
  Frame();
  // The status is 1 in the first frame down, 2 while held, 3 in the first frame up and 0 after
  // that.
  EXPECT_EQ(keyboard_->GetKeyStatus('Z'), 1);
  Frame();
  EXPECT_EQ(keyboard_->GetKeyStatus('Z'), 2);
  platform::testing::InjectKey(hwnd_, 'Z', false);
  Frame();
  EXPECT_EQ(keyboard_->GetKeyStatus('Z'), 3);
  Frame();
  EXPECT_EQ(keyboard_->GetKeyStatus('Z'), 0);
  EXPECT_FALSE(keyboard_->IsDown(300)) << "outside the table is never down";
}

TEST_F(InputDeviceTest, SwappedButtonsReadTheOtherEntry) {
  platform::testing::SetSwapMouseButtons(true);
  InjectMouseButton(hwnd_, kRight, true, 10, 10);  // the physical right is the primary button
  Frame();
  EXPECT_TRUE(keyboard_->IsDown(VK_LBUTTON));
  EXPECT_FALSE(keyboard_->IsDown(VK_RBUTTON));
  EXPECT_TRUE(mouse_->IsLeftDown()) << "the message is the logical left button";
  platform::testing::SetSwapMouseButtons(false);
}

TEST_F(InputDeviceTest, InactiveWindowOrCursorOutsideReportsNothing) {
  InjectMouseButton(hwnd_, kLeft, true, 10, 10);
  platform::testing::InjectKey(hwnd_, VK_SPACE, true);
  Frame();
  ASSERT_TRUE(mouse_->IsLeftDown());
  platform::testing::InjectFocus(hwnd_, false);
  Frame();
  EXPECT_FALSE(mouse_->IsLeftDown());
  EXPECT_FALSE(keyboard_->IsDown(VK_SPACE));
  platform::testing::InjectFocus(hwnd_, true);
  // Pressed afresh after the focus returns, so that the mouse leaving the window has a held button
  // to hide.
  InjectMouseButton(hwnd_, kLeft, true, 10, 10);
  Frame();
  EXPECT_TRUE(mouse_->IsLeftDown());
  platform::testing::InjectMouseLeave(hwnd_);
  Frame();
  EXPECT_FALSE(mouse_->IsLeftDown());
}

TEST_F(InputDeviceTest, PicturePositionSurvivesMaximiseAndFullScreen) {
  platform::SetManualClock(true);  // the mode change's settling sleeps pass at once
  // Maximise on the main window means full screen at the desktop's depth.
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  ASSERT_TRUE(app_.IsFullScreen());
  EXPECT_EQ(app_.GetFullScreenBits(), 32);
  RECT client{};
  GetClientRect(hwnd_, &client);
  // The client area keeps the picture's 800x600 in full screen, whatever the real size of the
  // window is.
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  platform::testing::SetRealWindowSize(hwnd_, 1920, 1080);
  // In 1920x1080 the 4:3 picture is 1440x1080 with bars of (1920 - 1440) / 2 = 240 at the sides.
  // So x is (960 - 240) * 800 / 1440 = 400 and y is 540 * 600 / 1080 = 300.
  platform::testing::InjectMouseMove(hwnd_, 240 + 720, 540);  // the centre of the scaled picture
  Frame();
  int x = 0, y = 0;
  mouse_->GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  SendMessageA(hwnd_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(app_.IsFullScreen());
  // Exactly twice 800x600, so there are no bars and 800,600 halves to 400,300.
  platform::testing::SetRealWindowSize(hwnd_, 1600, 1200);
  platform::testing::InjectMouseMove(hwnd_, 800, 600);
  Frame();
  mouse_->GetCursorPosition(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  platform::SetManualClock(false);
}

}  // namespace
