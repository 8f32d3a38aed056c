#include <gtest/gtest.h>

#include "engine/sound/WaveSoundDSStream.h"
#include "engine/sound/tests/SoundFixture.h"
#include "platform/dsound/tests/WaitFor.h"

namespace {

class StreamSoundTest : public SoundFixture {
 protected:
  void TearDown() override {
    SoundFixture::TearDown();
    ExpectNothingLeft();
  }
  // Play waits half a second for the refill thread to prime the buffer; a busy machine may take
  // longer, and the test's clock must not run before the sound is queued: waits until the
  // refill thread has primed the buffer and set it playing (the manual audio clock moves only a
  // playing buffer).
  static bool WaitPrimed(CWaveSoundDSStream& stream) {
    return testwait::WaitFor([&] { return stream.GetDataEnd() != 0 && !stream.IsStarting(); });
  }
  static bool WaitStopped(CWaveSoundDSStream& stream) {
    return testwait::WaitFor([&] { return !stream.IsPlaying(); });
  }
  // 44100 Hz 16-bit stereo: 176400 bytes a second.
  static void WriteStereoWave(const std::string& name, int ms) {
    sampledata::Pcm pcm = sampledata::MakeTone(44100, 2, ms / 1000.0, 330.0, 0.3);
    pcm.samples.resize(static_cast<size_t>(44100) * 2 * ms / 1000);
    WriteWave(name, pcm);
  }
};

TEST_F(StreamSoundTest, ThreeSecondBufferPrimedWithTwo) {
  WriteStereoWave("music.wav", 5000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  EXPECT_EQ(stream.GetBufferBytes(), 529200u);
  EXPECT_EQ(stream.GetLength(), 5000);
  EXPECT_EQ(stream.GetName(), "music.wav");
  ASSERT_TRUE(stream.Play(false, 0));
  ASSERT_TRUE(WaitPrimed(stream));
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_TRUE(stream.IsRefillThreadRunning());
  // Two seconds written from the write cursor of the stopped buffer.
  EXPECT_EQ(stream.GetDataEnd(), 352800u);
  StepAudio(500);
  EXPECT_EQ(stream.GetPosition(), 500);
  stream.Close();
  EXPECT_FALSE(stream.IsRefillThreadRunning());
  EXPECT_FALSE(stream.IsPlaying());
}

// Started less than two seconds before its end, a sound goes straight to its end and stops
// after its last byte has played, not after the silence behind it.
TEST_F(StreamSoundTest, UnloopedSoundStopsByItselfAfterItsLastByte) {
  WriteStereoWave("music.wav", 4000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  ASSERT_TRUE(stream.Play(false, 3000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(900);
  Sleep(30);
  EXPECT_TRUE(stream.IsPlaying());
  // Just past the last byte, and then the audio clock stands: a sound that waited for the
  // silence behind its end would never stop. The refill thread notices in its own time.
  StepAudio(110);
  ASSERT_TRUE(WaitStopped(stream));
  EXPECT_EQ(stream.GetPosition(), 0);
  EXPECT_FALSE(stream.IsLooping());
  // It plays again from the start.
  ASSERT_TRUE(stream.Play(false, 0));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(100);
  EXPECT_NEAR(stream.GetPosition(), 100, 2);
  // Started past its end it has nothing to play, and stops at once.
  ASSERT_TRUE(stream.Play(false, 5000));
  EXPECT_TRUE(WaitStopped(stream));
}

TEST_F(StreamSoundTest, LoopedSoundWrapsInsideItsLength) {
  WriteStereoWave("music.wav", 4000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  ASSERT_TRUE(stream.Play(true, 3000));
  ASSERT_TRUE(WaitPrimed(stream));
  EXPECT_TRUE(stream.IsLooping());
  StepAudio(500);
  EXPECT_NEAR(stream.GetPosition(), 3500, 2);
  StepAudio(1000);
  EXPECT_NEAR(stream.GetPosition(), 500, 2);
  // Past the first refill (a second after the start) the loop goes on.
  ASSERT_TRUE(testwait::WaitFor([&] { return stream.GetDataEnd() != 352800u; }));
  StepAudio(1200);
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_NEAR(stream.GetPosition(), 1700, 2);
}

TEST_F(StreamSoundTest, PauseAndReplayResumeToTheDecodersSecond) {
  WriteOgg("music.ogg", sampledata::MakeMusic(44100, 8.0));
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.ogg"));
  ASSERT_TRUE(stream.Play(true, 1000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(1500);
  EXPECT_NEAR(stream.GetPosition(), 2500, 2);
  ASSERT_TRUE(stream.Pause());
  EXPECT_TRUE(stream.IsPaused());
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_FALSE(stream.IsRefillThreadRunning());
  ASSERT_TRUE(stream.Replay());
  ASSERT_TRUE(WaitPrimed(stream));
  EXPECT_FALSE(stream.IsPaused());
  EXPECT_TRUE(stream.IsLooping());
  StepAudio(100);
  // 2500 ms lands on the whole second below.
  EXPECT_NEAR(stream.GetPosition(), 2100, 2);
  // Replay without a pause starts from the beginning.
  ASSERT_TRUE(stream.Stop());
  ASSERT_TRUE(stream.Replay());
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(100);
  EXPECT_NEAR(stream.GetPosition(), 100, 2);
}

TEST_F(StreamSoundTest, StopFadesOutInTheMixerRestoresTheVolumeAndRewinds) {
  WriteStereoWave("music.wav", 5000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  ASSERT_TRUE(stream.SetVolume(-900));
  ASSERT_TRUE(stream.Play(true, 1000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(200);
  ASSERT_TRUE(stream.Stop());
  // Returned with its fade-out still to play: the mixer's clock has not moved.
  EXPECT_EQ(platform::testing::FadingTails(device_->GetDirectSound()), 1);
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_FALSE(stream.IsLooping());
  EXPECT_EQ(stream.GetVolume(), -900);
  EXPECT_EQ(stream.GetPosition(), 0);
  // Play on a playing sound restarts it from the position given.
  ASSERT_TRUE(stream.Play(false, 2000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(100);
  ASSERT_TRUE(stream.Play(false, 1000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(100);
  EXPECT_NEAR(stream.GetPosition(), 1100, 2);
}

TEST_F(StreamSoundTest, LostBufferIsRebuiltAndTheSoundGoesOn) {
  LogCapture log;
  WriteStereoWave("music.wav", 5000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  ASSERT_TRUE(stream.SetVolume(-500));
  ASSERT_TRUE(stream.Play(true, 1000));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(300);
  platform::testing::LoseSoundBuffers(device_->GetDirectSound());
  EXPECT_TRUE(stream.IsPlaying());
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(100);
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_TRUE(stream.IsRefillThreadRunning());
  EXPECT_EQ(stream.GetVolume(), -500);
  EXPECT_NEAR(stream.GetPosition(), 1400, 15);
  EXPECT_TRUE(log.Has("CWaveSoundDSStream::Restore()"));
}

// A buffer lost while only the refill thread uses it is rebuilt by that thread, with the
// sound's volume, and the sound goes on without the application asking.
TEST_F(StreamSoundTest, BufferLostUnderTheRefillThreadIsRebuiltThere) {
  LogCapture log;
  WriteStereoWave("music.wav", 5000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  ASSERT_TRUE(stream.SetVolume(-500));
  ASSERT_TRUE(stream.Play(true, 0));
  ASSERT_TRUE(WaitPrimed(stream));
  StepAudio(300);
  platform::testing::LoseSoundBuffers(device_->GetDirectSound());
  // The next refill comes a second after the priming.
  ASSERT_TRUE(testwait::WaitFor([&] { return log.Has("CWaveSoundDSStream::_RestoreInnerThread()"); }));
  ASSERT_TRUE(WaitPrimed(stream));
  EXPECT_TRUE(stream.IsRefillThreadRunning());
  EXPECT_TRUE(stream.IsPlaying());
  EXPECT_EQ(stream.GetVolume(), -500);
  EXPECT_FALSE(log.Has("CWaveSoundDSStream::Restore()"));
}

TEST_F(StreamSoundTest, ThreadThatCannotStartIsReported) {
  LogCapture log;
  WriteStereoWave("music.wav", 5000);
  CWaveSoundDSStream stream(device_);
  ASSERT_TRUE(stream.Open("music.wav"));
  platform::SetThreadCreationFailure(true);
  EXPECT_FALSE(stream.Play(true, 0));
  platform::SetThreadCreationFailure(false);
  EXPECT_FALSE(stream.IsPlaying());
  EXPECT_TRUE(log.Has("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗"));
}

}  // namespace
