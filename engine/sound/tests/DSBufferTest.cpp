/*
 * Exercises a DirectSound buffer wrapper on the device its fixture provides: the creation flags it
 * derives from the shared options, its answers before a buffer exists, a lock, write, play, loss
 * and restore cycle, and creation with and without a notify interface. The calls that return int
 * separate three outcomes, 1 for success, 0 for no buffer and -1 for a lost one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/DSBuffer.h"
#include "engine/sound/tests/SoundFixture.h"

namespace {

class DSBufferTest : public SoundFixture {
 protected:
  // The derived fields must agree: 2 channels of 16 bits give a block of 4 bytes, and 44100 blocks
  // a second give 176400 bytes.
  static WAVEFORMATEX Stereo16() { return WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0}; }
};

TEST_F(DSBufferTest, CreationFlagsFollowTheOptions) {
  CSoundBufferOptions& options = GetSoundBufferOptions();
  EXPECT_EQ(CDSBuffer::GetCreationFlags(false), 0x180C8u);
  EXPECT_EQ(CDSBuffer::GetCreationFlags(true), 0x181C8u);
  options.SetFrequencyControl(1);
  options.SetHardware(1);
  options.SetPanControl(0);
  options.SetGlobalFocus(0);
  // Against the first value, bits 0x8000, 0x40 and 0x8 go and 0x20 comes: 0x180C8 - 0x8048 + 0x20
  // = 0x100A0.
  EXPECT_EQ(CDSBuffer::GetCreationFlags(false), 0x100A0u);
  // The options are one shared object, so they are put back for the tests that follow.
  options.SetFrequencyControl(0);
  options.SetHardware(0);
  options.SetPanControl(1);
  options.SetGlobalFocus(1);
}

TEST_F(DSBufferTest, ABufferNeverCreatedAnswersNothing) {
  CDSBuffer buffer(device_);
  DWORD value = 1, other = 1;
  LONG level = 1;
  void* p = nullptr;
  EXPECT_FALSE(buffer.IsCreated());
  EXPECT_FALSE(buffer.SetVolume(0));
  EXPECT_FALSE(buffer.GetVolume(&level));
  EXPECT_FALSE(buffer.GetCurrentPosition(&value, &other));
  EXPECT_EQ(buffer.Play(true), 0);
  EXPECT_EQ(buffer.Lock(0, 4, &p, &value, &p, &other), 0);
  EXPECT_EQ(buffer.GetStatus(&value), 0);
  EXPECT_EQ(buffer.Restore(), 0);
  EXPECT_EQ(buffer.GetNotify(), nullptr);
  // Create needs both a device and a format; lacking either one it answers false.
  CDSBuffer orphan(nullptr);
  WAVEFORMATEX format = Stereo16();
  EXPECT_FALSE(orphan.Create(&format, 4096, false));
  EXPECT_FALSE(buffer.Create(nullptr, 4096, false));
}

TEST_F(DSBufferTest, NewBufferIsSilentAndALostOneSaysSo) {
  WAVEFORMATEX format = Stereo16();
  CDSBuffer buffer(device_);
  ASSERT_TRUE(buffer.Create(&format, 8192, false));
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  ASSERT_EQ(buffer.Lock(0, 8192, &first, &firstBytes, &second, &secondBytes), 1);
  std::vector<uint8_t> zero(8192, 0);
  EXPECT_EQ(std::memcmp(first, zero.data(), firstBytes), 0);
  std::memset(first, 0x55, firstBytes);
  ASSERT_TRUE(buffer.Unlock(first, firstBytes, second, secondBytes));
  ASSERT_EQ(buffer.Play(true), 1);

  // The buffer is lost while playing. Until Restore succeeds, status, play and lock all answer -1.
  platform::testing::LoseSoundBuffer(buffer.GetInterface());
  DWORD status = 0;
  EXPECT_EQ(buffer.GetStatus(&status), -1);
  EXPECT_EQ(buffer.Play(true), -1);
  EXPECT_EQ(buffer.Lock(0, 16, &first, &firstBytes, &second, &secondBytes), -1);
  EXPECT_EQ(buffer.Restore(), 1);
  EXPECT_EQ(buffer.GetStatus(&status), 1);
  buffer.Release();
  EXPECT_FALSE(buffer.IsCreated());
}

TEST_F(DSBufferTest, NotifyIsOptionalAndItsFailureKeepsTheBuffer) {
  WAVEFORMATEX format = Stereo16();
  CDSBuffer buffer(device_);
  ASSERT_TRUE(buffer.Create(&format, 4096, true));
  EXPECT_NE(buffer.GetNotify(), nullptr);
  platform::testing::DirectSoundFaults faults;
  faults.failNotify = true;
  platform::testing::SetDirectSoundFaults(faults);
  // This creates again on a buffer that is still live, so the final check also covers the first
  // one, which the test never releases itself.
  ASSERT_TRUE(buffer.Create(&format, 4096, true));
  EXPECT_TRUE(buffer.IsCreated());
  EXPECT_EQ(buffer.GetNotify(), nullptr);
  buffer.Release();
  ExpectNothingLeft();
}

}  // namespace
