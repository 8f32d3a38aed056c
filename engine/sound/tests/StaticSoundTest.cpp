#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

TEST_F(StaticSoundTest, StopLeavesThePositionOfASoundThatDoesNotPlay) {
  WriteToneWave("tone.wav", 1000);
  CWaveSoundDS tone(device_);
  ASSERT_TRUE(tone.Open("tone.wav"));
  ASSERT_TRUE(tone.SetVolume(-1200));
  ASSERT_TRUE(tone.SetPan(300));
  EXPECT_EQ(tone.GetPan(), 300);
  ASSERT_TRUE(tone.SetPosition(400));
  EXPECT_TRUE(tone.Stop());
  EXPECT_EQ(tone.GetPosition(), 400);
  EXPECT_EQ(platform::testing::FadingTails(device_->GetDirectSound()), 0);
}

// Stop and Pause return at once, the sound stopped and its volume setting kept, while what it
// played falls silent over 25 ms of the mixer's clock: from v down by (v + 10000) / 25 each
// millisecond. Played again at once, the new start sounds under the tail.
TEST_F(StaticSoundTest, StopAndPauseFadeOutOnTheMixersClockAndReturnAtOnce) {
  sampledata::Pcm level;
  level.rate = 22050;
  level.channels = 1;
  level.samples.assign(22050, 8000);  // one second at a constant level
  WriteWave("level.wav", level);
  struct Case {
    const char* what;
    bool pause;
    int volume;
    bool again;  // Play (after Stop) or Replay (after Pause) at once
  };
  const Case cases[] = {
      {"stop", false, 0, false},         {"stop at -1200", false, -1200, false},
      {"stop, play", false, -700, true}, {"pause", true, -300, false},
      {"pause, replay", true, 0, true},
  };
  IDirectSound* device = device_->GetDirectSound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWaveSoundDS sound(device_);
    ASSERT_TRUE(sound.Open("level.wav"));
    ASSERT_TRUE(sound.SetVolume(c.volume));
    ASSERT_TRUE(sound.Play(true, 0));
    StepAudio(300);
    // The manual clock stands still: a stop that waited for its ramp would not come back
    // with the ramp still to play.
    ASSERT_TRUE(c.pause ? sound.Pause() : sound.Stop());
    EXPECT_EQ(platform::testing::FadingTails(device), 1) << "the ramp is the mixer's";
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.IsPaused(), c.pause);
    EXPECT_EQ(sound.GetVolume(), c.volume);
    EXPECT_EQ(sound.GetPosition(), c.pause ? 300 : 0);
    if (c.again) {
      ASSERT_TRUE(c.pause ? sound.Replay() : sound.Play(true, 0));
    }
    const int frames = 44100 * 30 / 1000;
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    platform::testing::StepAudio(device, static_cast<DWORD>(frames), out.data());
    const int step = (c.volume + 10000) / 25;
    for (int i = 0; i < frames; ++i) {
      const int elapsed = i * 1000 / 44100;
      double expected = c.again ? 8000 * std::pow(10.0, c.volume / 2000.0) : 0.0;
      if (elapsed < 25) expected += 8000 * std::pow(10.0, (c.volume - step * elapsed) / 2000.0);
      ASSERT_NEAR(out[2 * static_cast<size_t>(i)], expected, 2.0) << "frame " << i << ", " << elapsed << " ms";
    }
    EXPECT_EQ(platform::testing::FadingTails(device), 0);
    EXPECT_EQ(sound.IsPlaying(), c.again);
    EXPECT_NEAR(sound.GetPosition(), c.again ? (c.pause ? 330 : 30) : (c.pause ? 300 : 0), 1);
  }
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
