// A DirectSound device at 44100 Hz 16-bit stereo on a window of the test's thread, with the
// mixer's manual clock on, so every cursor moves only when the test steps it. Leaks of buffers
// or devices fail the test that made them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/window/Window.h"

class DSoundFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::SetDirectSoundFaults({});
    platform::testing::SetManualAudioClock(true);
    window_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), DS_OK);
    ASSERT_EQ(device_->SetCooperativeLevel(window_, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary_, nullptr), DS_OK);
    WAVEFORMATEX format = Format(44100, 2, 16);
    ASSERT_EQ(primary_->SetFormat(&format), DS_OK);
    ASSERT_EQ(primary_->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* b : buffers_) b->Release();
    if (primary_ != nullptr) primary_->Release();
    if (device_ != nullptr) device_->Release();
    DestroyWindow(window_);
    platform::testing::SetManualAudioClock(false);
    platform::testing::SetDirectSoundFaults({});
    EXPECT_EQ(platform::testing::LiveSoundBuffers(), 0);
    EXPECT_EQ(platform::testing::LiveDirectSoundDevices(), 0);
  }

  static WAVEFORMATEX Format(DWORD rate, WORD channels, WORD bits) {
    WORD align = static_cast<WORD>(channels * bits / 8);
    return WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
  }

  // A secondary buffer the fixture releases; null when creation fails (hr tells why).
  IDirectSoundBuffer* Make(const WAVEFORMATEX& format, DWORD bytes, DWORD flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN,
                           HRESULT* hr = nullptr) {
    WAVEFORMATEX f = format;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT result = device_->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (hr != nullptr) *hr = result;
    if (buffer != nullptr) buffers_.push_back(buffer);
    return buffer;
  }

  // Writes 16-bit samples from the start of the buffer.
  static void Fill16(IDirectSoundBuffer* buffer, const std::vector<int16_t>& samples) {
    void* first = nullptr;
    DWORD firstBytes = 0;
    ASSERT_EQ(buffer->Lock(0, static_cast<DWORD>(samples.size() * 2), &first, &firstBytes, nullptr, nullptr, 0), DS_OK);
    std::memcpy(first, samples.data(), firstBytes);
    ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
  }

  // Mixes frames of output (stereo 16-bit) by the manual clock.
  std::vector<int16_t> Step(DWORD frames) {
    std::vector<int16_t> out(frames * 2);
    platform::testing::StepAudio(device_, frames, out.data());
    return out;
  }

  DWORD PlayCursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }

  HWND window_ = nullptr;
  IDirectSound* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};
