#include <gtest/gtest.h>

#include "engine/sound/SoundFile.h"
#include "engine/sound/WaveSoundDS.h"
#include "engine/sound/tests/SoundFixture.h"

namespace {

class StaticSoundTest : public SoundFixture {
 protected:
  void TearDown() override {
    SoundFixture::TearDown();
    ExpectNothingLeft();
  }
};

TEST_F(StaticSoundTest, BufferHoldsTheWholeDecodedFile) {
  WriteOgg("voice.ogg", sampledata::MakeVoice(22050, 1.5));
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS voice(device_);
  ASSERT_TRUE(voice.Open("voice.ogg"));
  EXPECT_EQ(voice.GetBufferBytes(), 66150u);  // 1.5 s x 44100 bytes a second
  EXPECT_EQ(voice.GetLength(), 1500);
  EXPECT_EQ(voice.GetName(), "voice.ogg");
  EXPECT_FALSE(voice.IsPlaying());
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  EXPECT_EQ(tone.GetBufferBytes(), 44100u);
  // A file of no length makes no buffer.
  WriteToneWave("nothing.wav", 0);
  CWaveSoundDS nothing(device_);
  EXPECT_FALSE(nothing.Open("nothing.wav"));
  EXPECT_FALSE(nothing.Open("missing.ogg"));
  EXPECT_EQ(nothing.GetName(), "");
}

TEST_F(StaticSoundTest, PlaysThroughAndStopsAtItsEnd) {
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  ASSERT_TRUE(tone.Play(false, 200));
  EXPECT_TRUE(tone.IsPlaying());
  EXPECT_FALSE(tone.IsLooping());
  EXPECT_EQ(tone.GetPosition(), 200);
  StepAudio(500);
  EXPECT_EQ(tone.GetPosition(), 700);
  StepAudio(310);
  EXPECT_FALSE(tone.IsPlaying());
  ASSERT_TRUE(tone.Play(true, 900));
  StepAudio(300);
  EXPECT_TRUE(tone.IsPlaying());
  EXPECT_TRUE(tone.IsLooping());
  EXPECT_EQ(tone.GetPosition(), 200);
  // Play while playing restarts from the position given.
  ASSERT_TRUE(tone.Play(false, 100));
  EXPECT_EQ(tone.GetPosition(), 100);
}

TEST_F(StaticSoundTest, StopRampsDownAndRestoresTheVolumeSetting) {
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  ASSERT_TRUE(tone.SetVolume(-1200));
  ASSERT_TRUE(tone.SetPan(300));
  EXPECT_EQ(tone.GetPan(), 300);
  // Not playing: stopping succeeds and leaves the position.
  ASSERT_TRUE(tone.SetPosition(400));
  EXPECT_TRUE(tone.Stop());
  EXPECT_EQ(tone.GetPosition(), 400);
  ASSERT_TRUE(tone.Play(false, 0));
  StepAudio(200);
  DWORD before = timeGetTime();
  EXPECT_TRUE(tone.Stop());
  EXPECT_GE(timeGetTime() - before, 25u);
  EXPECT_FALSE(tone.IsPlaying());
  EXPECT_EQ(tone.GetVolume(), -1200);
  EXPECT_EQ(tone.GetPosition(), 0);
}

TEST_F(StaticSoundTest, PauseAndReplayKeepTheCursor) {
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  EXPECT_FALSE(tone.Replay());  // not paused
  ASSERT_TRUE(tone.Play(true, 0));
  StepAudio(300);
  ASSERT_TRUE(tone.Pause());
  EXPECT_TRUE(tone.IsPaused());
  EXPECT_FALSE(tone.IsPlaying());
  EXPECT_FALSE(tone.Pause());  // twice
  StepAudio(200);
  EXPECT_EQ(tone.GetPosition(), 300);
  ASSERT_TRUE(tone.Replay());
  EXPECT_FALSE(tone.IsPaused());
  EXPECT_TRUE(tone.IsLooping());
  StepAudio(100);
  EXPECT_EQ(tone.GetPosition(), 400);
  // Paused while not playing: the flag is set, and Replay starts from the cursor.
  ASSERT_TRUE(tone.Stop());
  ASSERT_TRUE(tone.SetPosition(600));
  ASSERT_TRUE(tone.Pause());
  EXPECT_TRUE(tone.IsPaused());
  ASSERT_TRUE(tone.Replay());
  EXPECT_TRUE(tone.IsPlaying());
  EXPECT_EQ(tone.GetPosition(), 600);
}

TEST_F(StaticSoundTest, LostBufferIsRebuiltWithItsPositionAndLevels) {
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  ASSERT_TRUE(tone.SetVolume(-700));
  ASSERT_TRUE(tone.SetPan(-2500));
  ASSERT_TRUE(tone.Play(true, 300));
  StepAudio(100);
  const int made = platform::testing::SoundBuffersMade();
  platform::testing::LoseSoundBuffers(device_->GetDirectSound());
  EXPECT_TRUE(tone.IsPlaying());
  EXPECT_EQ(platform::testing::SoundBuffersMade(), made + 1) << "a lost buffer is made again";
  EXPECT_EQ(tone.GetPosition(), 400);
  EXPECT_EQ(tone.GetVolume(), -700);
  EXPECT_EQ(tone.GetPan(), -2500);
  EXPECT_TRUE(tone.IsLooping());
  StepAudio(100);
  EXPECT_EQ(tone.GetPosition(), 500);

  // A paused sound comes back paused, where it was.
  ASSERT_TRUE(tone.Pause());
  platform::testing::LoseSoundBuffers(device_->GetDirectSound());
  EXPECT_FALSE(tone.IsPlaying());
  EXPECT_TRUE(tone.IsPaused());
  EXPECT_EQ(tone.GetPosition(), 500);
  ASSERT_TRUE(tone.Replay());
  EXPECT_TRUE(tone.IsPlaying());
  // Lost while stopped: Play rebuilds it and plays.
  ASSERT_TRUE(tone.Stop());
  platform::testing::LoseSoundBuffers(device_->GetDirectSound());
  EXPECT_TRUE(tone.Play(false, 0));
  EXPECT_TRUE(tone.IsPlaying());
}

TEST_F(StaticSoundTest, ClosedSoundAnswersNothing) {
  CWaveSoundDS sound(device_);
  EXPECT_FALSE(sound.Play(false, 0));
  EXPECT_FALSE(sound.Stop());
  EXPECT_FALSE(sound.Pause());
  EXPECT_FALSE(sound.Replay());
  EXPECT_FALSE(sound.SetPosition(0));
  EXPECT_EQ(sound.GetPosition(), 0);
  EXPECT_FALSE(sound.SetVolume(0));
  EXPECT_EQ(sound.GetVolume(), 0);
  EXPECT_EQ(sound.GetFrequency(), 0);
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_FALSE(sound.Restore());
  EXPECT_EQ(sound.GetLength(), 0);
  EXPECT_EQ(sound.GetName(), "");
}

}  // namespace
