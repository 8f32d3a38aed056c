// The game object's frame loop in this process: what it presents and how it comes back from a
// lost device.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/foundation/ThreadList.h"
#include "engine/graphics/D3DResource.h"
#include "engine/graphics/Direct3D8.h"
#include "game/shell/GameApp.h"
#include "platform/d3d8/D3D8Testing.h"
#include "platform/window/Present.h"
#include "platform/window/testing/TestSeam.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitUntil.h"

namespace {

// Counts the device callbacks a registered resource receives. The counts are atomic because the
// game's loop makes the calls from its own thread while the test's thread polls them.
class Counter : public ID3DDeviceResource {
 public:
  void OnLostDevice() override { ++lost; }
  void OnResetDevice() override { ++reset; }
  void OnDestroyDevice() override { ++destroyed; }
  std::atomic<int> lost{0}, reset{0}, destroyed{0};
};

// The mask drops the top byte, so 0xFF000000 counts as black and 0x00000100 does not. A frame
// without pixels is no black frame: the last line fails it, or a picture never captured would
// pass.
bool AllBlack(const platform::PresentedFrame& frame) {
  for (uint32_t pixel : frame.pixels)
    if ((pixel & 0xFFFFFFu) != 0) return false;
  return !frame.pixels.empty();
}

TEST(GameMain, PresentsBlackFramesAndComesBackFromALostDevice) {
  testsupport::TempDir dir;
  platform::d3d8::testing::ResetAll();
  platform::testing::CaptureFrames(true);
  CGameApp app;
  ASSERT_TRUE(app.Run());
  HWND window = app.GetHWnd();
  // Run() returns before the loop has made its device, so the test waits for the window's manager
  // before it registers the counter there.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return CDirect3D8Manager::Get(window) != nullptr; }));
  Counter counter;
  GetD3DResourceRegistry().Register(&counter, window);

  // Strictly greater: from serial 10 the wait ends at 14 or later, so the frame looked at is not
  // one left from the start-up.
  uint64_t serial = platform::GetLastPresentedFrame().serial;
  ASSERT_TRUE(testsupport::WaitUntil([&] { return platform::GetLastPresentedFrame().serial > serial + 3; }));
  platform::PresentedFrame frame = platform::GetLastPresentedFrame();
  EXPECT_EQ(frame.window, window);
  EXPECT_EQ(frame.width, 800);
  EXPECT_TRUE(AllBlack(frame));

  // The reset is awaited and the loss merely checked after it, which holds because a resource
  // hears of the loss before the restore.
  platform::d3d8::testing::ForceDeviceLost(window, true);
  ASSERT_TRUE(testsupport::WaitUntil([&] { return counter.reset >= 1; })) << "the loop restored the device";
  EXPECT_GE(counter.lost, 1);
  // Read again after the restore, so that frames presented before the loss do not count.
  serial = platform::GetLastPresentedFrame().serial;
  EXPECT_TRUE(testsupport::WaitUntil([&] { return platform::GetLastPresentedFrame().serial > serial + 3; }))
      << "frames go on after the restore";
  EXPECT_TRUE(AllBlack(platform::GetLastPresentedFrame()));
  EXPECT_FALSE(testsupport::ReadFileBytes(dir.File("info.txt")).empty()) << "the start-up wrote the report";

  app.Quit();
  // The destroy count and the manager are looked at only once the threads have ended; earlier the
  // loop could still be tearing the device down.
  GetThreadList().WaitAll();
  EXPECT_EQ(counter.destroyed, 1) << "the device went with the game object";
  EXPECT_EQ(CDirect3D8Manager::Get(window), nullptr);
  // The registry was given the address of a local, which has to be taken out before the test
  // returns.
  GetD3DResourceRegistry().Unregister(&counter);
  platform::d3d8::testing::ResetAll();
  platform::testing::CaptureFrames(false);
}

}  // namespace
