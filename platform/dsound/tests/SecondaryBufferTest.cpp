/*
 * Checks secondary sound buffers through their DirectSound interface, from creation and locking to
 * mixing, fading, loss and notifications. Make creates a buffer on the fixture's device, Fill16
 * writes its samples, and Step(n) runs the mixer for n output frames and returns them as
 * interleaved 16-bit stereo at 44100 Hz. Except in the last test nothing moves between steps, so
 * cursors, levels and event states can be compared with numbers worked out by hand. Cursors and
 * offsets are in bytes, Step counts frames, and a 16-bit stereo frame takes 4 bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/tests/DSoundFixture.h"
#include "platform/dsound/tests/WaitFor.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Time.h"

namespace {

using SecondaryBufferTest = DSoundFixture;

// Good sizes are whole frames, however odd: 6 bytes are three frames of 8-bit stereo. With a
// 4-byte frame, 3 bytes hold no whole one, which is a bad parameter rather than a bad format. The
// rates 99 and 200001 lie one step outside DirectSound's 100 to 200000 Hz.
TEST_F(SecondaryBufferTest, CreationChecksTheFormatAndTheSize) {
  struct Case {
    WAVEFORMATEX format;
    DWORD bytes;
    HRESULT expected;
  };
  WAVEFORMATEX badTag = Format(44100, 2, 16);
  badTag.wFormatTag = 3;
  // Two channels of 16 bits make a 4-byte frame, so an alignment of 2 contradicts the other
  // fields.
  WAVEFORMATEX badAlign = Format(44100, 2, 16);
  badAlign.nBlockAlign = 2;
  const Case cases[] = {
      {Format(44100, 2, 16), 4096, DS_OK},         {Format(22050, 1, 16), 66150, DS_OK},
      {Format(11025, 1, 8), 100, DS_OK},           {Format(8000, 2, 8), 6, DS_OK},
      {badTag, 4096, DSERR_BADFORMAT},             {badAlign, 4096, DSERR_BADFORMAT},
      {Format(44100, 3, 16), 4096, DSERR_BADFORMAT}, {Format(44100, 2, 24), 4096, DSERR_BADFORMAT},
      {Format(99, 1, 16), 4096, DSERR_BADFORMAT},  {Format(200001, 1, 16), 4096, DSERR_BADFORMAT},
      {Format(44100, 2, 16), 3, DSERR_INVALIDPARAM}, {Format(44100, 2, 16), 0, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    HRESULT hr = 0;
    IDirectSoundBuffer* buffer = Make(c.format, c.bytes, DSBCAPS_CTRLVOLUME, &hr);
    EXPECT_EQ(hr, c.expected) << c.format.nSamplesPerSec << " Hz " << c.format.nChannels << "x" << c.format.wBitsPerSample
                              << " bytes " << c.bytes;
    // A refused creation must also leave no buffer behind, not just an error code.
    EXPECT_EQ(buffer != nullptr, c.expected == DS_OK);
  }
}

TEST_F(SecondaryBufferTest, NewBufferIsSilentAndLockSplitsAcrossTheWrap) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 4000);
  ASSERT_NE(buffer, nullptr);
  void *first = nullptr, *second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  ASSERT_EQ(buffer->Lock(0, 4000, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
  EXPECT_EQ(firstBytes, 4000u);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(secondBytes, 0u);
  std::vector<uint8_t> zero(4000, 0);
  EXPECT_EQ(std::memcmp(first, zero.data(), 4000), 0);
  ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);

  // 3000 + 2000 runs 1000 bytes past the end, so the lock comes back in two parts: bytes 3000 to
  // 3999, then 0 to 999. The pointers being 3000 apart proves that the second part begins at the
  // buffer's first byte.
  ASSERT_EQ(buffer->Lock(3000, 2000, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
  EXPECT_EQ(firstBytes, 1000u);
  EXPECT_EQ(secondBytes, 1000u);
  EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 3000);
  EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);

  // Each of these misses by the least possible: an offset equal to the size, a length one byte
  // over the size, and a length of nothing.
  EXPECT_EQ(buffer->Lock(4000, 4, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 4001, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
  // An address that no lock handed out must be refused by Unlock.
  char outside = 0;
  EXPECT_EQ(buffer->Unlock(&outside, 1, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(SecondaryBufferTest, CursorsMoveOnlyWhilePlayingAndStopKeepsThem) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 44100 * 4);
  ASSERT_NE(buffer, nullptr);
  // Stepping before Play shows that mixer time alone does not move the cursor.
  Step(1000);
  EXPECT_EQ(PlayCursor(buffer), 0u);
  // 99 is no status the test expects, so a GetStatus that wrote nothing would be noticed.
  DWORD status = 99;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);

  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  Step(1000);
  DWORD play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  // 1000 output frames at the output's own rate are 1000 buffer frames of 4 bytes.
  EXPECT_EQ(play, 4000u);
  // The write cursor leads by about 10 ms while playing.
  EXPECT_EQ(write, 4000u + 441u * 4u);

  ASSERT_EQ(buffer->Stop(), DS_OK);
  Step(1000);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 4000u);
  // Once stopped there is no lead: the write cursor falls back onto the play cursor.
  EXPECT_EQ(write, play);
  ASSERT_EQ(buffer->SetCurrentPosition(400), DS_OK);
  EXPECT_EQ(PlayCursor(buffer), 400u);
  ASSERT_EQ(buffer->SetCurrentPosition(403), DS_OK);  // rounded down to a whole frame
  EXPECT_EQ(PlayCursor(buffer), 400u);
  // The size itself is the first offset outside the buffer; the last whole frame starts 4 bytes
  // earlier.
  EXPECT_EQ(buffer->SetCurrentPosition(44100 * 4), DSERR_INVALIDPARAM);
}

TEST_F(SecondaryBufferTest, UnloopedBufferStopsAtItsEndAndLoopedOneWraps) {
  IDirectSoundBuffer* once = Make(Format(44100, 2, 16), 1000 * 4);
  IDirectSoundBuffer* looped = Make(Format(44100, 2, 16), 1000 * 4);
  ASSERT_NE(once, nullptr);
  ASSERT_NE(looped, nullptr);
  ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(looped->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  DWORD status = 0;
  ASSERT_EQ(looped->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // 1500 frames overrun both 1000-frame buffers. The plain one stops and loses its playing bit;
  // the looped one wraps and stands at 1500 - 1000 = 500 frames.
  Step(1500);
  ASSERT_EQ(once->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(looped->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(PlayCursor(looped), 500u * 4);
}

// Output of one buffer at a volume: every sample times 10^(volume/2000), within one LSB.
TEST_F(SecondaryBufferTest, VolumeScalesBySampleWithinOneStep) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 512 * 4);
  ASSERT_NE(buffer, nullptr);
  std::vector<int16_t> samples(1024);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(std::lround(30000.0 * std::sin(static_cast<double>(i) * 0.05)));
  Fill16(buffer, samples);
  // The gains are 1, about 0.501, 0.1 and about 0.0032, so at -5000 the peak of 30000 still comes
  // out near 95 and the scaling stays measurable.
  for (LONG volume : {0, -600, -2000, -5000}) {
    // The buffer is not looped and each round plays all of its 512 frames, so every volume starts
    // again from the first frame to line up with samples[0].
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->SetVolume(volume), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Step(512);
    double gain = std::pow(10.0, volume / 2000.0);
    for (size_t i = 0; i < samples.size(); ++i)
      ASSERT_NEAR(out[i], samples[i] * gain, 1.0) << "volume " << volume << " sample " << i;
  }
  LONG volume = 0;
  ASSERT_EQ(buffer->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -5000);
  // One step beyond either end of the allowed range, -10000 to 0.
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
}

// Pan is in hundredths of a decibel like volume and only ever lowers one side: a positive pan the
// left, a negative one the right. At 2000 the left falls by 20 dB, from 10000 to 1000. Volume and
// pan combine, so volume -2000 with pan 10000 leaves 1000 on the right and nothing on the left.
TEST_F(SecondaryBufferTest, PanAttenuatesTheOtherSideAndSilenceIsSilent) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 1, 16), 256 * 2);
  ASSERT_NE(buffer, nullptr);
  // A constant mono level feeds both sides alike, so a difference between left and right can come
  // only from the pan.
  Fill16(buffer, std::vector<int16_t>(256, 10000));
  struct Case {
    LONG volume, pan;
    double left, right;
  };
  const Case cases[] = {
      {0, 0, 10000, 10000},
      {0, 2000, 1000, 10000},
      {0, -2000, 10000, 1000},
      {-2000, 10000, 0, 1000},
      {0, -10000, 10000, 0},
      {-10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Step(256);
    EXPECT_NEAR(out[0], c.left, 1.0) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 1.0) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(buffer->SetPan(10001), DSERR_INVALIDPARAM);
}

// A stop with a fade-out returns with the buffer stopped where it was; what it played goes on in
// the mixer, one volume per millisecond of output, and nothing of it is left after the last.
TEST_F(SecondaryBufferTest, StopWithFadeOutFadesTheTailOnTheMixersClock) {
  struct Case {
    const char* what;
    WAVEFORMATEX format;
    DWORD frames;     // of the buffer
    bool looping;
    LONG pan;
    DWORD playedFor;  // output frames before the stop
    DWORD tailFrames;  // output frames the sound had left (0: more than the fade)
    bool release;     // the buffer goes while its tail fades
  };
  // Each case ends the tail's source differently. With 1100 frames looped and 1000 played, the
  // tail has 100 frames before the wrap and must go on from the start. With 1500 frames unlooped
  // and 1000 played, only 500 are left, so the sound ends before the fade does. At 22050 Hz the
  // 3000 output frames use up 1500 of the buffer's 2205.
  const Case cases[] = {
      {"same rate", Format(44100, 2, 16), 4410, true, 0, 1000, 0, false},
      {"resampled, panned", Format(22050, 1, 16), 2205, true, -2000, 3000, 0, false},
      {"across the loop's wrap", Format(44100, 2, 16), 1100, true, 0, 1000, 0, false},
      {"near its end", Format(44100, 2, 16), 1500, false, 0, 1000, 500, false},
      {"released at once", Format(44100, 1, 16), 4410, true, 0, 100, 0, true},
  };
  std::vector<LONG> volumes;
  // The steps are uneven (0, -190, -380, -450, ...) so that using a neighbouring entry gives a
  // wrong level. The last entry is -3600, still about 158 of 10000, which makes the cut to silence
  // after it visible.
  for (LONG k = 0; k < 25; ++k) volumes.push_back(-150 * k - (k % 3) * 40);
  // 25 ms are 1102.5 output frames, rounded up to 1103. The last of them, 1102, still falls in
  // millisecond 24, the last index of volumes.
  const DWORD fadeFrames = (25 * 44100 + 999) / 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirectSoundBuffer* buffer = Make(c.format, c.frames * c.format.nBlockAlign);
    ASSERT_NE(buffer, nullptr);
    Fill16(buffer, std::vector<int16_t>(c.frames * c.format.nChannels, 10000));
    ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, c.looping ? DSBPLAY_LOOPING : 0), DS_OK);
    Step(c.playedFor);
    // Taken before the stop, to show below that the fade leaves the buffer's own cursor alone.
    const DWORD cursor = PlayCursor(buffer);
    ASSERT_EQ(platform::StopWithFadeOut(buffer, volumes.data(), static_cast<DWORD>(volumes.size())), DS_OK);
    DWORD status = 99;
    ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u) << "stopped at once";
    EXPECT_EQ(PlayCursor(buffer), cursor) << "where it was";
    EXPECT_EQ(platform::testing::FadingTails(device_), 1);
    if (c.release) {
      // The fixture's list must forget the buffer before it is released here, or it would keep a
      // pointer to a buffer this test has given up.
      buffers_.erase(std::find(buffers_.begin(), buffers_.end(), buffer));
      buffer->Release();
    }
    // The 100 extra frames show that silence follows the last step.
    std::vector<int16_t> out = Step(fadeFrames + 100);
    const double panLeft = c.pan > 0 ? std::pow(10.0, -c.pan / 2000.0) : 1.0;
    const double panRight = c.pan < 0 ? std::pow(10.0, c.pan / 2000.0) : 1.0;
    // The sound is heard until the fade or the buffer's own data ends, whichever comes first.
    const DWORD heard = c.tailFrames != 0 ? c.tailFrames : fadeFrames;
    for (DWORD i = 0; i < fadeFrames + 100; ++i) {
      // Integer division turns the output frame into its millisecond: frames 0 to 44 use entry 0,
      // frame 45 the next. The test on heard comes first and keeps the index inside volumes, since
      // frame 1103 would already ask for entry 25.
      const double gain = i < heard ? std::pow(10.0, volumes[i * 1000 / 44100] / 2000.0) : 0.0;
      ASSERT_NEAR(out[2 * i], 10000 * gain * panLeft, 1.0) << "frame " << i;
      ASSERT_NEAR(out[2 * i + 1], 10000 * gain * panRight, 1.0) << "frame " << i;
    }
    EXPECT_EQ(platform::testing::FadingTails(device_), 0) << "dropped after its last step";
    if (!c.release) {
      ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
      EXPECT_EQ(status, 0u);
    }
  }
}

// The buffer is free while its tail fades: played again it sounds at once, the two added.
TEST_F(SecondaryBufferTest, ABufferPlayedAgainDuringItsFadeSoundsWithItsTail) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 4410 * 4);
  ASSERT_NE(buffer, nullptr);
  Fill16(buffer, std::vector<int16_t>(4410 * 2, 8000));
  ASSERT_EQ(buffer->SetVolume(-600), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Step(2000);
  // A flat fade at the buffer's own volume keeps the tail at one level until it ends. The entries
  // stand in place of the buffer's volume and are not added to it: a tail lowered twice would give
  // about 2010 instead of the 4009 expected below.
  const std::vector<LONG> volumes(25, -600);
  ASSERT_EQ(platform::StopWithFadeOut(buffer, volumes.data(), 25), DS_OK);
  // Rewinding and replaying act on the buffer only; the tail goes on from where the sound was
  // stopped.
  ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  const double level = 8000 * std::pow(10.0, -600 / 2000.0);
  std::vector<int16_t> out = Step(1200);
  EXPECT_NEAR(out[0], 2 * level, 1.0) << "the tail and the new start";
  // The 25 ms fade covers 1103 output frames, so frame 1100 still has both sounds and frame 1110
  // only the restarted one.
  EXPECT_NEAR(out[2 * 1100], 2 * level, 1.0);
  EXPECT_NEAR(out[2 * 1110], level, 1.0) << "the tail is over";
  // The cursor counts from the restart and takes nothing from the tail.
  EXPECT_EQ(PlayCursor(buffer), 1200u * 4);
  // Stopping a buffer that does not play hands nothing over.
  ASSERT_EQ(buffer->Stop(), DS_OK);
  ASSERT_EQ(platform::StopWithFadeOut(buffer, volumes.data(), 25), DS_OK);
  EXPECT_EQ(platform::testing::FadingTails(device_), 0);
}

// The sums 65534 and -65536 must be clamped to the ends of the 16-bit range; cut to 16 bits they
// would wrap to -2 and 0. Alternating samples put the positive limit on the left and the negative
// one on the right.
TEST_F(SecondaryBufferTest, TwoFullScaleBuffersSaturate) {
  IDirectSoundBuffer* a = Make(Format(44100, 2, 16), 64 * 4);
  IDirectSoundBuffer* b = Make(Format(44100, 2, 16), 64 * 4);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  std::vector<int16_t> samples(128);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = i % 2 ? -32768 : 32767;
  Fill16(a, samples);
  Fill16(b, samples);
  ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  std::vector<int16_t> out = Step(64);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 2 ? -32768 : 32767) << i;
}

TEST_F(SecondaryBufferTest, OtherRatesAndFormatsAreResampledToTheOutput) {
  struct Case {
    WAVEFORMATEX format;
    DWORD frequency;  // 0: the format's own
  };
  // Covers rates below and above the output's, 8-bit input, and a buffer at the output's rate that
  // is slowed to half by SetFrequency.
  const Case cases[] = {
      {Format(22050, 1, 16), 0}, {Format(11025, 2, 8), 0}, {Format(44100, 2, 16), 22050}, {Format(48000, 1, 16), 0}};
  for (const Case& c : cases) {
    // A second of data outlasts the quarter second played, so no case reaches its end and stops.
    DWORD frames = c.format.nSamplesPerSec;  // one second
    IDirectSoundBuffer* buffer = Make(c.format, frames * c.format.nBlockAlign,
                                      DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY);
    ASSERT_NE(buffer, nullptr);
    // A constant level, so interpolation keeps it exactly.
    void* p = nullptr;
    DWORD n = 0;
    // The entire-buffer flag makes the zero length acceptable here; without it a length of 0 is
    // refused.
    ASSERT_EQ(buffer->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    // 8-bit samples are unsigned with silence at 128, while 16-bit ones are signed around 0.
    if (c.format.wBitsPerSample == 8)
      std::memset(p, 128 + 40, n);  // 40 * 256 = 10240
    else
      for (DWORD i = 0; i < n / 2; ++i) static_cast<int16_t*>(p)[i] = 10240;
    ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
    if (c.frequency != 0) {
      ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
    }
    DWORD rate = 0;
    ASSERT_EQ(buffer->GetFrequency(&rate), DS_OK);
    DWORD playRate = c.frequency != 0 ? c.frequency : c.format.nSamplesPerSec;
    EXPECT_EQ(rate, playRate);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // A quarter of a second of output moves the cursor by a quarter of a second of the buffer.
    std::vector<int16_t> out = Step(44100 / 4);
    // At 22050 Hz a quarter second is 5512.5 frames, hence the tolerance of one frame.
    EXPECT_NEAR(static_cast<double>(PlayCursor(buffer)) / c.format.nBlockAlign, playRate / 4.0, 1.0);
    // Left and right of output frame 500: mono input must reach both sides at the same level.
    EXPECT_EQ(out[1000], 10240);
    EXPECT_EQ(out[1001], 10240);
    ASSERT_EQ(buffer->Stop(), DS_OK);
  }
}

TEST_F(SecondaryBufferTest, ControlsAnswerOnlyWhenAskedForAtCreation) {
  // With no control flags, even reading pan or frequency is refused, not only setting it.
  IDirectSoundBuffer* plain = Make(Format(22050, 1, 16), 2000, 0);
  ASSERT_NE(plain, nullptr);
  LONG value = 0;
  DWORD frequency = 0;
  EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetPan(&value), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
  EXPECT_EQ(plain->SetFormat(nullptr), DSERR_INVALIDCALL);
  WAVEFORMATEX format{};
  DWORD written = 0;
  ASSERT_EQ(plain->GetFormat(&format, sizeof format, &written), DS_OK);
  EXPECT_EQ(written, sizeof(WAVEFORMATEX));
  EXPECT_EQ(format.nSamplesPerSec, 22050u);
  EXPECT_EQ(format.nChannels, 1);

  IDirectSoundBuffer* variable = Make(Format(22050, 1, 16), 2000, DSBCAPS_CTRLFREQUENCY);
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  ASSERT_EQ(variable->SetFrequency(44100), DS_OK);
  // The rate is first moved to 44100 so that the return to the creation rate of 22050 can be seen.
  ASSERT_EQ(variable->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(variable->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 22050u);
}

TEST_F(SecondaryBufferTest, LostBufferRefusesPlayAndLockUntilRestored) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 4000);
  ASSERT_NE(buffer, nullptr);
  // Non-zero contents, so that the zero read after Restore proves they were lost.
  Fill16(buffer, std::vector<int16_t>(2000, 1234));
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  Step(100);
  platform::testing::LoseSoundBuffers(device_);
  DWORD status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  // It keeps saying what it was doing, with the loss added.
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING | DSBSTATUS_BUFFERLOST);
  // Although the status still says playing, a lost buffer gives silence and its cursor stays at
  // the 100 frames, or 400 bytes, played before the loss.
  std::vector<int16_t> out = Step(100);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(PlayCursor(buffer), 400u);
  void* p = nullptr;
  DWORD n = 0;
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  // Restore brings back the memory but not the playback: the playing and looping bits go together
  // with the lost bit, and the caller must refill and play again.
  ASSERT_EQ(buffer->Restore(), DS_OK);
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(buffer->Lock(0, 4, &p, &n, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(*static_cast<int16_t*>(p), 0);  // the contents went with the loss
  ASSERT_EQ(buffer->Unlock(p, n, nullptr, 0), DS_OK);
  EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
}

TEST_F(SecondaryBufferTest, NotificationsFireAtOffsetsAndAtStop) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 1000 * 4, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY);
  IDirectSoundBuffer* plain = Make(Format(44100, 2, 16), 1000 * 4);
  ASSERT_NE(buffer, nullptr);
  // A non-null start value shows that a failed QueryInterface clears the pointer.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), S_OK);
  auto* notify = static_cast<IDirectSoundNotify*>(object);
  // Auto-reset events, unsignalled at first: a wait that succeeds also resets them.
  HANDLE half = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HANDLE stopped = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  DSBPOSITIONNOTIFY positions[] = {{500 * 4, half}, {DSBPN_OFFSETSTOP, stopped}};
  EXPECT_EQ(notify->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);
  ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // The positions cannot be replaced while the buffer plays.
  EXPECT_EQ(notify->SetNotificationPositions(2, positions), DSERR_INVALIDCALL);
  // The steps add up to 400, 600 and 1100 frames: short of the mark at frame 500, past it, then
  // past the end at 1000, where the unlooped buffer stops and signals the stop event.
  Step(400);
  EXPECT_EQ(WaitForSingleObject(half, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Step(200);
  EXPECT_EQ(WaitForSingleObject(half, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(stopped, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Step(500);
  EXPECT_EQ(WaitForSingleObject(stopped, 0), WAIT_OBJECT_0);
  // The notification interface keeps the buffer alive after the buffer's own reference goes.
  buffer->AddRef();
  // Three references before this call: the creator's, the notification interface's and the one
  // just added.
  EXPECT_EQ(buffer->Release(), 2u);
  notify->Release();
  CloseHandle(half);
  CloseHandle(stopped);

  // The same buffer handed out the interface above, so the refusal now comes from the injected
  // fault alone.
  platform::testing::DirectSoundFaults faults;
  faults.failNotify = true;
  platform::testing::SetDirectSoundFaults(faults);
  EXPECT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), E_NOINTERFACE);
}

// A buffer played at another rate than the output's moves by fractions of a frame; frames
// passed across two output chunks still reach their notifications.
TEST_F(SecondaryBufferTest, ResampledBufferReachesEveryNotificationFrame) {
  // Half the output rate moves the buffer half a frame per output frame. Steps of 3 therefore end
  // at 99, 100.5, 102 and 103.5: no step ends on frame 101, yet its event must fire.
  IDirectSoundBuffer* buffer = Make(Format(22050, 2, 16), 1000 * 4, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY);
  ASSERT_NE(buffer, nullptr);
  void* object = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &object), S_OK);
  auto* notify = static_cast<IDirectSoundNotify*>(object);
  std::vector<HANDLE> events;
  std::vector<DSBPOSITIONNOTIFY> positions;
  // Four neighbouring frames, so that some lie inside a step and others at its edge.
  for (DWORD frame : {100u, 101u, 102u, 103u}) {
    events.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    positions.push_back({frame * 4, events.back()});
  }
  ASSERT_EQ(notify->SetNotificationPositions(static_cast<DWORD>(positions.size()), positions.data()), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Three output frames are one and a half of the buffer's.
  for (int i = 0; i < 100; ++i) Step(3);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(WaitForSingleObject(events[i], 0), WAIT_OBJECT_0) << "frame " << positions[i].dwOffset / 4;
    CloseHandle(events[i]);
  }
  notify->Release();
}

// Without the manual clock the output plays in real time, also under SDL's dummy driver.
TEST_F(SecondaryBufferTest, CursorsAdvanceInRealTimeWithoutTheManualClock) {
  IDirectSoundBuffer* buffer = Make(Format(44100, 2, 16), 44100 * 4 * 2);
  ASSERT_NE(buffer, nullptr);
  // Switched before Play, so that the sound starts on the real clock.
  platform::testing::SetManualAudioClock(false);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Nothing steps the mixer: the cursor moves on its own. How far it gets in a given time is
  // the machine's business, so only that it moves is checked, with time to spare.
  EXPECT_TRUE(testwait::WaitFor([&] { return PlayCursor(buffer) > 0; }));
}

}  // namespace
