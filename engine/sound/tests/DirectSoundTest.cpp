/*
 * Checks how the manager opens one DirectSound device per window, what it does when parts of the
 * opening fail, and how a sound device object ties this to the thread's application. Faults are
 * injected through a platform test hook before Initialize is called, and the result is read back
 * from the manager, the primary buffer and the shared buffer options. A window has to be finalized
 * before it can be initialized again.
 */
#include <gtest/gtest.h>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/sound/DirectSound.h"
#include "engine/sound/SoundBufferOptions.h"
#include "engine/sound/SoundDevice.h"
#include "platform/window/Window.h"
#include "tests/support/TempDir.h"

namespace {

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The faults outlive a single test, so they are cleared both here and in TearDown.
    platform::testing::SetDirectSoundFaults({});
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // The device is looked up by window handle, so it is given up while the handle is still valid.
    GetDirectSoundManager().Finalize(window_);
    DestroyWindow(window_);
    platform::testing::SetDirectSoundFaults({});
  }
  HWND window_ = nullptr;
};

TEST_F(DirectSoundTest, DefaultPrimaryIs44100HzSixteenBitStereoAndPlays) {
  // The counter may already hold openings from earlier tests, so only the difference is compared.
  int opened = platform::testing::AudioDeviceOpenCount();
  ASSERT_TRUE(GetDirectSoundManager().Initialize(window_, nullptr));
  // Opened once, straight at the primary's format.
  EXPECT_EQ(platform::testing::AudioDeviceOpenCount() - opened, 1);
  CDirectSound* device = GetDirectSoundManager().Get(window_);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->GetPrimaryBuffer(), nullptr);
  int rate, channels, bits;
  platform::testing::GetAudioDeviceFormat(&rate, &channels, &bits);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_TRUE(platform::testing::IsAudioDevicePlaying());
  DWORD status = 0;
  EXPECT_EQ(device->GetPrimaryBuffer()->GetStatus(&status), 1);
  EXPECT_TRUE(status & DSBSTATUS_LOOPING);
  DSCAPS caps{};
  device->GetCaps(&caps);
  EXPECT_EQ(caps.dwSize, sizeof(DSCAPS));
  EXPECT_EQ(GetSoundBufferOptions().GetHardware(), 0);
}

TEST_F(DirectSoundTest, SecondDeviceForOneWindowIsRefusedAndLogged) {
  testsupport::TempDir dir;
  EnableDebugLog();
  ASSERT_TRUE(GetDirectSoundManager().Initialize(window_, nullptr));
  CDirectSound* first = GetDirectSoundManager().Get(window_);
  // A refused second call must leave the first device in place, which the pointer comparison below
  // confirms.
  EXPECT_FALSE(GetDirectSoundManager().Initialize(window_, nullptr));
  EXPECT_EQ(GetDirectSoundManager().Get(window_), first);
  EXPECT_NE(testsupport::ReadFileBytes(dir.File("log.txt")).find("CDirectSoundManager::Initialize() hWnd"),
            std::string::npos);
}

// No usable output device: the device is kept and runs silently; the log holds no failure.
TEST_F(DirectSoundTest, UnopenableOutputStillMakesADevice) {
  testsupport::TempDir dir;
  EnableDebugLog();
  platform::testing::DirectSoundFaults faults;
  faults.failOpenDevice = true;
  platform::testing::SetDirectSoundFaults(faults);
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(GetDirectSoundManager().Initialize(window_, nullptr));
  ::testing::internal::GetCapturedStderr();
  CDirectSound* device = GetDirectSoundManager().Get(window_);
  ASSERT_NE(device, nullptr);
  EXPECT_NE(device->GetPrimaryBuffer(), nullptr);
  EXPECT_TRUE(platform::testing::IsAudioOutputSilent(device->GetDirectSound()));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("log.txt")).find("CDirectSound"), std::string::npos);
}

// Losing the priority level costs the primary buffer but not the device, so users of the device
// have to expect a null GetPrimaryBuffer.
TEST_F(DirectSoundTest, RefusedPriorityStillWorksWithoutPrimary) {
  platform::testing::DirectSoundFaults faults;
  faults.refusePriority = true;
  platform::testing::SetDirectSoundFaults(faults);
  ASSERT_TRUE(GetDirectSoundManager().Initialize(window_, nullptr));
  EXPECT_EQ(GetDirectSoundManager().Get(window_)->GetPrimaryBuffer(), nullptr);
}

TEST_F(DirectSoundTest, FailuresThatRefuseTheDevice) {
  struct Case {
    platform::testing::DirectSoundFaults faults;
    bool kept;
  };
  // Value initialisation leaves all faults off and kept false, so each case names only what
  // differs.
  Case cases[4] = {};
  cases[0].faults.failCreate = true;
  cases[1].faults.failInitialize = true;
  // Refusing priority alone still yields a device, as the test above shows; it takes the refusal
  // of both levels to make Initialize fail.
  cases[2].faults.refusePriority = true;
  cases[2].faults.refuseNormal = true;
  cases[3].faults.failPrimaryPlay = true;  // a primary that will not play still counts
  cases[3].kept = true;
  for (const Case& c : cases) {
    platform::testing::SetDirectSoundFaults(c.faults);
    EXPECT_EQ(GetDirectSoundManager().Initialize(window_, nullptr), c.kept);
    EXPECT_EQ(GetDirectSoundManager().Get(window_) != nullptr, c.kept);
    // Finalize also runs after a failed Initialize, where there is nothing to remove. After the
    // last case it gives up the kept device, so the count below must be 0.
    GetDirectSoundManager().Finalize(window_);
  }
  EXPECT_EQ(platform::testing::LiveDirectSoundDevices(), 0);
}

TEST_F(DirectSoundTest, HardwareMixingNeedsMoreThanSixteenBuffers) {
  // The two values sit on either side of the limit: 16 buffers leave the hardware option at 0, 17
  // set it to 1.
  for (DWORD buffers : {16u, 17u}) {
    platform::testing::DirectSoundFaults faults;
    faults.hardwareBuffers = buffers;
    platform::testing::SetDirectSoundFaults(faults);
    ASSERT_TRUE(GetDirectSoundManager().Initialize(window_, nullptr));
    EXPECT_EQ(GetSoundBufferOptions().GetHardware(), buffers > 16 ? 1 : 0);
    // Without this the second pass would be refused, because the window would still have its
    // device.
    GetDirectSoundManager().Finalize(window_);
  }
}

TEST_F(DirectSoundTest, UnknownWindowHasNoDevice) {
  EXPECT_EQ(GetDirectSoundManager().Get(nullptr), nullptr);
  GetDirectSoundManager().Finalize(nullptr);
  EXPECT_EQ(GetDirectSoundManager().GetCount(), 0u);
}

TEST(SoundDevice, OpensSoundForTheThreadsWindowAndRegisters) {
  CFullScreenApp app;
  app.CreateWindowObject();
  CAppManager::SetApp(&app, 0);
  CWindowCreateParams params;
  ASSERT_TRUE(app.GetWindow()->Create(params));
  {
    // The constructor takes no window; it finds the one of the application set above. That is why
    // the window has to exist before this line.
    CSoundDevice device;
    EXPECT_EQ(CAppManager::GetSoundDevice(0), &device);
    EXPECT_NE(GetDirectSoundManager().Get(app.GetHWnd()), nullptr);
  }
  // Leaving the scope undid both the registration and the DirectSound device. This is checked
  // before Destroy, while GetHWnd still gives the handle used as the key.
  EXPECT_EQ(CAppManager::GetSoundDevice(0), nullptr);
  EXPECT_EQ(GetDirectSoundManager().Get(app.GetHWnd()), nullptr);
  app.GetWindow()->Destroy();
  CAppManager::UnsetApp(&app);
}

}  // namespace
