#include <gtest/gtest.h>

#include <memory>

#include "engine/sound/SoundFade.h"
#include "engine/sound/SoundLevel.h"
#include "engine/sound/tests/SoundFixture.h"
#include "platform/dsound/tests/WaitFor.h"

namespace {

class SoundFadeTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    WriteToneWave("tone.wav", 1000);
  }
};

TEST_F(SoundFadeTest, FadeOutStopTicksEveryFifteenMillisecondsAndStops) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.SetVolumeLevel(1000));
  ASSERT_TRUE(sound.Play(true, 0));
  ASSERT_TRUE(sound.FadeOutStop(1000));
  DWORD id = timer_.LastId();
  timer_.Advance(10);
  EXPECT_EQ(sound.GetVolumeLevel(), 1000);  // the first tick applies the start
  timer_.Advance(500);
  EXPECT_LT(sound.GetVolumeLevel(), 1000);
  EXPECT_GT(sound.GetVolumeLevel(), 0);
  timer_.Advance(489);
  EXPECT_EQ(timer_.Fired(id), 66);
  EXPECT_TRUE(sound.IsPlaying());
  timer_.Advance(1);  // 10 + 66 x 15 ms: the 67th tick applies 0 and stops
  EXPECT_EQ(timer_.Fired(id), 67);
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(timer_.Live(), 0);
  EXPECT_EQ(sound.GetVolumeLevel(), 0);
}

TEST_F(SoundFadeTest, SetVolumeDuringAFadeOutStopsAtOnceThenSets) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.Play(true, 0));
  ASSERT_TRUE(sound.FadeOutStop(1000));
  timer_.Advance(300);
  ASSERT_TRUE(sound.SetVolume(-500));
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(sound.GetVolume(), -500);
  EXPECT_EQ(timer_.Live(), 0);
  timer_.Advance(1000);
  EXPECT_EQ(sound.GetVolume(), -500);
}

TEST_F(SoundFadeTest, FadeShorterThanATickTakesTwo) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.SetVolumeLevel(300));
  ASSERT_TRUE(sound.Play(true, 0));
  ASSERT_TRUE(sound.FadeVolume(1000, 10));
  timer_.Advance(10);
  EXPECT_EQ(sound.GetVolumeLevel(), 300);
  EXPECT_EQ(timer_.Live(), 1);
  timer_.Advance(15);
  EXPECT_EQ(sound.GetVolumeLevel(), 1000);
  EXPECT_EQ(timer_.Live(), 0);
  EXPECT_TRUE(sound.IsPlaying());
  // Pan fades the same way.
  ASSERT_TRUE(sound.FadePan(-500, 150));
  timer_.Advance(10 + 150);
  EXPECT_EQ(sound.GetPanLevel(), -500);
  EXPECT_EQ(timer_.Live(), 0);
}

TEST_F(SoundFadeTest, PlayFadeInRisesToTheLevelSetBefore) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.SetVolumeLevel(700));
  ASSERT_TRUE(sound.PlayFadeIn(0, 300, 0));
  EXPECT_EQ(sound.GetVolumeLevel(), 0);
  EXPECT_TRUE(sound.IsLooping());
  timer_.Advance(10 + 300);
  EXPECT_EQ(sound.GetVolumeLevel(), 700);
  EXPECT_EQ(timer_.Live(), 0);
}

// Plays from the position, then from 0 each time the sound ends, until the count is used.
TEST_F(SoundFadeTest, PlayCountRestartsAtEachEnd) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  int added = timer_.Added();
  ASSERT_TRUE(sound.PlayCount(3, 500));
  DWORD id = timer_.LastId();
  EXPECT_EQ(timer_.Added(), added + 1);
  // The first play is 500 ms long: it is polled from 20 ms before that end.
  EXPECT_EQ(timer_.FirstDelay(id), 480u);
  EXPECT_EQ(sound.GetPosition(), 500);
  StepAudio(480);
  timer_.Advance(480);
  EXPECT_EQ(sound.GetPosition(), 980);
  StepAudio(30);
  EXPECT_FALSE(sound.IsPlaying());
  timer_.Advance(1);
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_EQ(sound.GetPosition(), 0);
  StepAudio(1010);
  timer_.Advance(981);
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_EQ(sound.GetPosition(), 0);
  EXPECT_EQ(timer_.Live(), 0);  // the third play is the last
  StepAudio(1010);
  timer_.Advance(2000);
  EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(SoundFadeTest, PauseFreezesTheRepeatAndReplayResumesIt) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.PlayCount(2, 0));
  StepAudio(500);
  timer_.Advance(500);
  ASSERT_TRUE(sound.Pause());
  timer_.Advance(3000);  // the repeat does not fire while paused
  EXPECT_FALSE(sound.IsPlaying());
  ASSERT_TRUE(sound.Replay());
  EXPECT_EQ(sound.GetPosition(), 500);
  StepAudio(510);
  timer_.Advance(481);
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_EQ(sound.GetPosition(), 0);
}

TEST_F(SoundFadeTest, EndlessAndSinglePlaysNeedNoTimer) {
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  int added = timer_.Added();
  ASSERT_TRUE(sound.PlayCount(0, 200));
  EXPECT_TRUE(sound.IsLooping());
  ASSERT_TRUE(sound.PlayCount(1, 200));
  EXPECT_FALSE(sound.IsLooping());
  EXPECT_EQ(timer_.Added(), added);
  EXPECT_EQ(sound.GetPosition(), 200);
}

// A sound shorter than the repeat's lead is polled from the start, not after a wrapped delay.
TEST_F(SoundFadeTest, RepeatOfAVeryShortSoundIsPolledAtOnce) {
  WriteToneWave("blip.wav", 10);
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("blip.wav"));
  ASSERT_TRUE(sound.PlayCount(2, 0));
  EXPECT_EQ(timer_.FirstDelay(timer_.LastId()), 0u);
  StepAudio(20);
  timer_.Advance(1);
  EXPECT_TRUE(sound.IsPlaying());
}

TEST_F(SoundFadeTest, ClosedSoundStartsNothing) {
  CSoundFade sound;
  int added = timer_.Added();
  EXPECT_FALSE(sound.PlayCount(2, 0));
  EXPECT_FALSE(sound.PlayFadeIn(0, 100, 0));
  EXPECT_FALSE(sound.FadeOutStop(100));
  EXPECT_FALSE(sound.FadeVolume(10, 100));
  EXPECT_FALSE(sound.FadePan(10, 100));
  EXPECT_FALSE(sound.Play(false, 0));
  EXPECT_EQ(sound.GetVolumeLevel(), 1000);
  EXPECT_EQ(sound.GetPanLevel(), 0);
  EXPECT_EQ(sound.GetName(), "");
  EXPECT_EQ(timer_.Added(), added);
  // Levels clamp: -300 acts as 300 and 5000 as 1000.
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.SetVolumeLevel(-300));
  EXPECT_EQ(sound.GetVolume(), SoundVolumeFromLevel(300));
  ASSERT_TRUE(sound.SetVolumeLevel(5000));
  EXPECT_EQ(sound.GetVolume(), 0);
}

// The fades on the application's real timer thread.
class SoundFadeRealTimeTest : public SoundFixture {
 protected:
  SoundFadeRealTimeTest() : SoundFixture(false) {}
};

TEST_F(SoundFadeRealTimeTest, FadeOutStopsAfterItsTime) {
  WriteToneWave("tone.wav", 1000);
  CSoundFade sound;
  ASSERT_TRUE(sound.Open("tone.wav"));
  ASSERT_TRUE(sound.Play(true, 0));
  ASSERT_TRUE(sound.FadeOutStop(300));
  // The ticks' times are the manual timer's tests' business; here the timer thread stops it.
  EXPECT_TRUE(testwait::WaitFor([&] { return !sound.IsPlaying(); }));
}

// An owner that deletes a sound the moment its fade-out has stopped it: the fade's last tick is
// still running on the timer thread then, and must not touch the deleted sound.
TEST_F(SoundFadeRealTimeTest, ASoundDeletedAsSoonAsItsFadeStopsItIsLeftAlone) {
  WriteToneWave("tone.wav", 1000);
  for (int round = 0; round < 8; ++round) {
    auto sound = std::make_unique<CSoundFade>();
    ASSERT_TRUE(sound->Open("tone.wav"));
    ASSERT_TRUE(sound->Play(true, 0));
    ASSERT_TRUE(sound->FadeOutStop(40));
    EXPECT_TRUE(testwait::WaitFor([&] { return !sound->IsPlaying(); }));
    sound.reset();
  }
}

// Opening, closing and stopping while the timer thread's callbacks take the sound's lock: no
// call into the timer service is made with that lock held, so neither side waits on the other.
TEST_F(SoundFadeRealTimeTest, OperationsRaceTheFadesWithoutDeadlock) {
  WriteToneWave("tone.wav", 300);
  CSoundFade sound;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(sound.Open("tone.wav"));
    sound.PlayCount(3, 0);
    sound.FadeVolume(i % 2 ? 1000 : 0, 30);
    sound.FadePan(i % 2 ? -1000 : 1000, 30);
    Sleep(i % 3);
    if (i % 4 == 0) sound.FadeOutStop(15);
    Sleep(i % 5);
    sound.Close();
  }
  SUCCEED();
}

}  // namespace
