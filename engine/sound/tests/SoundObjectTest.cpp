/*
 * Checks how a sound file becomes a playable object, and what the layers above it answer when
 * there is no device or no open sound. Real wave files are written and opened against the
 * fixture's device, which some tests end and start again under a living holder. Holders outlive
 * the device's sounds, so they must answer as closed ones afterwards.
 */
#include <gtest/gtest.h>

#include "engine/sound/SoundObject.h"
#include "engine/sound/SoundRegistry.h"
#include "engine/sound/tests/SoundFixture.h"

namespace {

class SoundObjectTest : public SoundFixture {};

TEST_F(SoundObjectTest, FourSecondsAndMoreStream) {
  struct Case {
    int ms;
    bool stream;
  };
  // The two lengths either side of the limit: 3999 ms is still held whole, 4000 ms is streamed.
  for (Case c : {Case{3999, false}, Case{4000, true}, Case{500, false}}) {
    WriteToneWave("tone.wav", c.ms);
    CSoundObject object(device_);
    ASSERT_TRUE(object.Open("tone.wav")) << c.ms;
    EXPECT_EQ(object.GetLength(), c.ms);
    EXPECT_EQ(object.IsStream(), c.stream) << c.ms;
    EXPECT_EQ(object.GetName(), "tone.wav");
  }
  CSoundObject object(device_);
  EXPECT_FALSE(object.Open("missing.wav"));
  EXPECT_EQ(object.GetSound(), nullptr);
  // The loop's objects are gone by now, so this also covers what they had opened.
  ExpectNothingLeft();
}

TEST_F(SoundObjectTest, HolderOpensOnlyOnceItsWindowHasADevice) {
  WriteToneWave("tone.wav", 500);
  CSoundHolder holder;
  EXPECT_EQ(holder.GetWindow(), hwnd_);
  GetDirectSoundManager().Finalize(hwnd_);
  EXPECT_FALSE(holder.Open("tone.wav"));
  EXPECT_FALSE(holder.HasSound());
  ASSERT_TRUE(GetDirectSoundManager().Initialize(hwnd_, nullptr));
  // The fixture's pointer belonged to the device just ended, so it is fetched again.
  device_ = GetDirectSoundManager().Get(hwnd_);
  ASSERT_TRUE(holder.Open("tone.wav"));
  EXPECT_TRUE(holder.Play(false, 0));
  EXPECT_TRUE(holder.IsPlaying());
  // Another window without a device: the next open fails.
  holder.SetWindow(nullptr);
  EXPECT_FALSE(holder.Open("tone.wav"));
  // The failed open has also let go of the sound that was playing before it.
  EXPECT_EQ(holder.GetName(), "");
}

TEST_F(SoundObjectTest, EndingTheDeviceClosesItsSounds) {
  WriteToneWave("short.wav", 500);
  WriteToneWave("long.wav", 4500);
  CSoundHolder a, b;
  ASSERT_TRUE(a.Open("short.wav"));
  ASSERT_TRUE(b.Open("long.wav"));
  ASSERT_TRUE(b.Play(true, 0));
  EXPECT_EQ(GetSoundRegistry().GetCount(device_), 2u);
  GetDirectSoundManager().Finalize(hwnd_);
  EXPECT_EQ(a.GetName(), "");
  EXPECT_FALSE(b.IsPlaying());
  EXPECT_EQ(b.GetLength(), 0);
  ExpectNothingLeft();
  // Closing a holder whose sound went with the device must be harmless and leave the count at 0.
  a.Close();
  b.Close();
  EXPECT_EQ(GetSoundRegistry().GetCount(device_), 0u);
}

TEST_F(SoundObjectTest, ClosedLayersAnswerNothing) {
  CSoundHolder holder;
  CSoundProxy proxy(hwnd_);
  for (ISound* sound : std::initializer_list<ISound*>{&holder, &proxy}) {
    EXPECT_FALSE(sound->Play(true, 0));
    EXPECT_FALSE(sound->Stop());
    EXPECT_FALSE(sound->SetVolume(-100));
    EXPECT_EQ(sound->GetVolume(), 0);
    EXPECT_EQ(sound->GetPosition(), 0);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetLength(), 0);
    EXPECT_EQ(sound->GetName(), "");
  }
  EXPECT_FALSE(proxy.Restore());
}

}  // namespace
