/*
 * Checks when a DirectSound device opens the audio output, at which format, and what it does when
 * no output can be opened. The tests steer the device through switches in platform::testing; the
 * fixture clears the fault switches before and after each test. Open counts are compared as
 * differences from the test's start. Each test releases what it made before TearDown, which
 * expects no live buffers or devices.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/tests/WaitFor.h"
#include "platform/window/Window.h"

namespace {

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::SetDirectSoundFaults({});
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    platform::testing::SetDirectSoundFaults({});
    // An ASSERT that ends a test early skips its releases, so such a failure can show up here as a
    // leak too.
    EXPECT_EQ(platform::testing::LiveSoundBuffers(), 0);
    EXPECT_EQ(platform::testing::LiveDirectSoundDevices(), 0);
  }

  // The start-up the sound layer makes: device, priority level, primary at 44100 Hz, play.
  void StartDevice(IDirectSound** device, IDirectSoundBuffer** primary) {
    // A failed ASSERT returns from this helper alone, so the calling test goes on with whatever
    // was made by then.
    ASSERT_EQ(DirectSoundCreate8(nullptr, device, nullptr), DS_OK);
    ASSERT_EQ((*device)->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    ASSERT_EQ((*device)->CreateSoundBuffer(&desc, primary, nullptr), DS_OK);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    ASSERT_EQ((*primary)->SetFormat(&format), DS_OK);
    ASSERT_EQ((*primary)->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }

  HWND window_ = nullptr;
};

TEST_F(AudioDeviceTest, OutputOpensOnceAtTheFormatThePrimarySets) {
  int opened = platform::testing::AudioDeviceOpenCount();
  IDirectSound* device = nullptr;
  IDirectSoundBuffer* primary = nullptr;
  StartDevice(&device, &primary);
  EXPECT_EQ(platform::testing::AudioDeviceOpenCount() - opened, 1);
  int rate = 0, channels = 0, bits = 0;
  platform::testing::GetAudioDeviceFormat(&rate, &channels, &bits);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_FALSE(platform::testing::IsAudioOutputSilent(device));
  // The same format again, and secondary buffers, open nothing more.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  ASSERT_EQ(primary->SetFormat(&format), DS_OK);
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = 4096;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* secondary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &secondary, nullptr), DS_OK);
  EXPECT_EQ(platform::testing::AudioDeviceOpenCount() - opened, 1);
  secondary->Release();
  primary->Release();
  device->Release();
}

TEST_F(AudioDeviceTest, WithoutAPrimaryTheFirstSecondaryOpensTheDefaultOutput) {
  int opened = platform::testing::AudioDeviceOpenCount();
  IDirectSound* device = nullptr;
  ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
  ASSERT_EQ(device->SetCooperativeLevel(window_, DSSCL_NORMAL), DS_OK);
  // Neither the device nor its cooperative level may open an output; that is left to the first
  // buffer.
  EXPECT_EQ(platform::testing::AudioDeviceOpenCount(), opened);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwBufferBytes = 4096;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* secondary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &secondary, nullptr), DS_OK);
  EXPECT_EQ(platform::testing::AudioDeviceOpenCount() - opened, 1);
  secondary->Release();
  device->Release();
}

// A machine with an audio system but no usable output device: the device still works, on a
// silent clock, and says so once instead of failing.
TEST_F(AudioDeviceTest, UnopenableOutputFallsBackToASilentClock) {
  platform::testing::DirectSoundFaults faults;
  faults.failOpenDevice = true;
  // Set before the device is made, so that the opening during StartDevice already fails.
  platform::testing::SetDirectSoundFaults(faults);
  platform::testing::SetManualSilentClock(true);
  // A guard, so the real clock comes back even when an ASSERT leaves the test early.
  struct RealClock {
    ~RealClock() { platform::testing::SetManualSilentClock(false); }
  } realClockAfter;
  ::testing::internal::CaptureStderr();
  IDirectSound* device = nullptr;
  IDirectSoundBuffer* primary = nullptr;
  StartDevice(&device, &primary);
  // The capture spans StartDevice alone, so the message has to come during start-up.
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(platform::testing::IsAudioOutputSilent(device));
  size_t first = said.find("sound is silent");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("sound is silent", first + 1), std::string::npos) << said;
  // The first line break is the last character, so a single line was written. Empty output would
  // pass this check, as size() - 1 wraps to npos, but not the check of first above.
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;

  // Every sound's logic still runs: a buffer plays through in the clock's time and stops. The
  // clock is the test's: the output mixes what its time has passed, no more and no less.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DSBCAPS_CTRLVOLUME;
  // A tenth of a second: 17640 bytes, or 4410 frames of 4 bytes.
  desc.dwBufferBytes = 176400 / 10;
  desc.lpwfxFormat = &format;
  IDirectSoundBuffer* secondary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &secondary, nullptr), DS_OK);
  ASSERT_EQ(secondary->Play(0, 0, 0), DS_OK);
  auto cursor = [&] {
    DWORD play = 0, write = 0;
    EXPECT_EQ(secondary->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  };
  auto status = [&] {
    DWORD bits = 0;
    EXPECT_EQ(secondary->GetStatus(&bits), DS_OK);
    return bits;
  };
  platform::testing::AdvanceSilentClock(60);
  // 60 ms at 44100 Hz is 2646 frames of 4 bytes, so byte 10584. The wait lets the mixing catch up,
  // and the exact check after it catches a cursor that ran too far.
  ASSERT_TRUE(testwait::WaitFor([&] { return cursor() >= 2646u * 4; })) << cursor();
  EXPECT_EQ(cursor(), 2646u * 4) << "60 ms of frames";
  EXPECT_EQ(status(), DSBSTATUS_PLAYING);
  platform::testing::AdvanceSilentClock(40);
  // 60 and 40 ms make up the buffer's whole 100 ms. Status 0 means neither playing nor lost, and a
  // one-shot sound that has finished leaves its cursor at the start.
  EXPECT_TRUE(testwait::WaitFor([&] { return status() == 0; })) << "ends at its tenth of a second";
  EXPECT_EQ(cursor(), 0u);
  secondary->Release();
  primary->Release();
  device->Release();
}

}  // namespace
