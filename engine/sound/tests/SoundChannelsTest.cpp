/*
 * Covers the keyed record store and the table of sound channels that is saved through it. Channels
 * are addressed by group and number; a file or playlist is opened on one, given a volume and pan,
 * then played, and the level that results also depends on the group's master volume. Time moves
 * only when a test advances the timer or steps the audio, so fades and positions can be checked
 * exactly. Saving writes records for all channels, while loading brings back just those that were
 * looping.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/KeyedBlob.h"
#include "engine/sound/SoundChannels.h"
#include "engine/sound/tests/SoundFixture.h"

namespace {

TEST(KeyedBlob, RecordsByKeyAndTheirStream) {
  CKeyedBlob blob;
  int32_t value = 55;
  blob.Put(7, &value, 4);
  blob.PutString(8, "bgm\\bgm_001.ogg");
  value = 66;
  blob.Put(7, &value, 4);  // replaced, not added
  EXPECT_EQ(blob.GetCount(), 2u);
  int32_t out = -1;
  EXPECT_TRUE(blob.Get(7, &out, 4));
  EXPECT_EQ(out, 66);
  int16_t narrow = -1;
  // Asking with a length other than the stored one fails and sets the output to zero; nothing is
  // cut down or widened to fit.
  EXPECT_FALSE(blob.Get(7, &narrow, 2));  // another length
  EXPECT_EQ(narrow, 0);
  EXPECT_FALSE(blob.Get(9, &out, 4));
  EXPECT_EQ(out, 0);
  std::string name = "x";
  EXPECT_TRUE(blob.GetString(8, name));
  EXPECT_EQ(name, "bgm\\bgm_001.ogg");
  EXPECT_FALSE(blob.GetString(9, name));
  EXPECT_EQ(name, "");

  CSerialStream store(true);
  store.Serialize(blob);
  // count, then key, length and bytes per record, little-endian.
  const std::vector<uint8_t>& bytes = store.GetBuffer();
  // Four bytes of count, then 8 + 4 for the integer and 8 + 15 for the string, which is stored
  // without a terminating zero.
  ASSERT_EQ(bytes.size(), 4u + 8 + 4 + 8 + 15);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[4], 7);
  EXPECT_EQ(bytes[8], 4);
  CSerialStream load(false);
  load.CopyFrom(store);
  load.SetDirection(false);
  CKeyedBlob back;
  // This record has to vanish: loading replaces what the blob held and doesn't merge with it.
  back.PutString(1, "gone");
  load.Serialize(back);
  ASSERT_EQ(back.GetCount(), 2u);
  EXPECT_TRUE(back.GetString(8, name));
  EXPECT_EQ(name, "bgm\\bgm_001.ogg");

  // A length promising more than the stream holds reads as empty, never allocates it.
  std::vector<uint8_t> bad = {1, 0, 0, 0, 5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
  CSerialStream damaged(false);
  damaged.GetBuffer() = bad;
  CKeyedBlob read;
  damaged.Serialize(read);
  // The damaged record still counts and keeps its key; just its bytes are missing.
  ASSERT_EQ(read.GetCount(), 1u);
  EXPECT_TRUE(read.GetRecords()[0].bytes.empty());
}

class SoundChannelsTest : public SoundFixture {
 protected:
  void SetUp() override {
    // The base SetUp runs first. The lengths are in milliseconds, and the steps in the tests below
    // are chosen to pass them by 10.
    SoundFixture::SetUp();
    WriteToneWave("music.wav", 1000);
    WriteToneWave("effect.wav", 600);
    WriteToneWave("voice.wav", 800);
  }
};

TEST_F(SoundChannelsTest, LevelIsMasterTimesVolume) {
  CSoundChannels channels;
  EXPECT_EQ(channels.GetMasterVolume(1), 100);
  ASSERT_TRUE(channels.OpenFile(1, 3, "effect.wav"));
  // Never given a volume: it plays silent.
  ASSERT_TRUE(channels.Play(1, 3, 1, 0, 0));
  EXPECT_EQ(channels.GetChannel(1, 3).sound.GetVolumeLevel(), 0);
  channels.SetMasterVolume(1, 80);
  ASSERT_TRUE(channels.SetVolume(1, 3, 55));
  // 80 x 55 / 100 = 44, which becomes 440 on the sound's scale of 1000. The pan is scaled by ten
  // in the same way.
  EXPECT_EQ(channels.GetLevel(1, 3), 440);
  EXPECT_EQ(channels.GetChannel(1, 3).sound.GetVolumeLevel(), 440);
  ASSERT_TRUE(channels.SetPan(1, 3, -40));
  EXPECT_EQ(channels.GetChannel(1, 3).sound.GetPanLevel(), -400);
  EXPECT_EQ(channels.GetVolume(1, 3), 55);
  // A new master volume re-levels the group at once; the same one does nothing.
  channels.SetMasterVolume(1, 50);
  // The division drops the fraction before scaling: 50 x 55 / 100 gives 27, hence 270 and not 275.
  EXPECT_EQ(channels.GetChannel(1, 3).sound.GetVolumeLevel(), 270);
  // An odd level set behind the channel's back; it survives only if the repeated master volume is
  // ignored.
  channels.GetChannel(1, 3).sound.SetVolumeLevel(999);
  channels.SetMasterVolume(1, 50);
  EXPECT_EQ(channels.GetChannel(1, 3).sound.GetVolumeLevel(), 999);
}

TEST_F(SoundChannelsTest, StopWithAFadeLeavesTheChannelAtOnce) {
  CSoundChannels channels;
  ASSERT_TRUE(channels.OpenFile(0, 0, "music.wav"));
  channels.SetVolume(0, 0, 100);
  ASSERT_TRUE(channels.Play(0, 0, 0, 0, 0));
  EXPECT_TRUE(channels.IsActive(0, 0));
  EXPECT_TRUE(channels.IsPlaying(0, 0));
  // A third argument of 0 to Play means looping; 1 plays once.
  EXPECT_TRUE(channels.GetChannel(0, 0).loop);
  ASSERT_TRUE(channels.Stop(0, 0, 500));
  EXPECT_FALSE(channels.IsActive(0, 0));
  EXPECT_FALSE(channels.IsPlaying(0, 0));
  EXPECT_TRUE(channels.GetChannel(0, 0).sound.IsPlaying());  // still fading out
  // The channel counts as stopped from the moment the fade starts, so a new fade is refused
  // although the sound can still be heard.
  EXPECT_FALSE(channels.SetVolumeFade(0, 0, 50, 100));
  EXPECT_EQ(channels.GetPosition(0, 0), 0);
  timer_.Advance(510);
  EXPECT_FALSE(channels.GetChannel(0, 0).sound.IsPlaying());
  // Because the file stays open after a faded stop, the Play below works without another OpenFile;
  // after a stop without a fade it fails.
  EXPECT_EQ(channels.GetChannel(0, 0).sound.GetCount(), 1);  // open until closed
  // Without a fade the channel closes.
  ASSERT_TRUE(channels.Play(0, 0, 1, 0, 0));
  ASSERT_TRUE(channels.Stop(0, 0, 0));
  EXPECT_EQ(channels.GetChannel(0, 0).sound.GetCount(), 0);
  EXPECT_FALSE(channels.Play(0, 0, 1, 0, 0));
}

TEST_F(SoundChannelsTest, PlaylistsOfAGroup) {
  CSoundChannels channels;
  const std::string names[] = {"voice.wav", "effect.wav"};
  channels.ClearGroupPlaylists(2);
  channels.AddGroupPlaylist(2, 2, names, false);
  // Only list 0 exists. The failed call has already changed the channel's kind to 1, so a false
  // answer doesn't mean the channel is untouched.
  EXPECT_FALSE(channels.OpenList(2, 4, 1));
  EXPECT_EQ(channels.GetChannel(2, 4).kind, 1);
  ASSERT_TRUE(channels.OpenList(2, 4, 0));
  CSoundPlaylistFade& sound = channels.GetChannel(2, 4).sound;
  ASSERT_EQ(sound.GetCount(), 2);
  EXPECT_EQ(sound.GetItemName(0), "voice.wav");
  EXPECT_EQ(sound.GetItemName(1), "effect.wav");
  channels.SetVolume(2, 4, 100);
  ASSERT_TRUE(channels.Play(2, 4, 1, 0, 0));
  // 810 ms take the first item past its 800 ms; Update then carries on with the second, which ends
  // after a further 600 ms.
  StepAudio(810);
  channels.Update();
  EXPECT_TRUE(channels.IsPlaying(2, 4));
  StepAudio(610);
  channels.Update();
  EXPECT_FALSE(channels.IsPlaying(2, 4));
  // A list that has run out stays active until it is stopped; IsPlaying is the call that tells the
  // end.
  EXPECT_TRUE(channels.IsActive(2, 4));
}

TEST_F(SoundChannelsTest, FadeInPlaysUpToTheChannelLevel) {
  CSoundChannels channels;
  ASSERT_TRUE(channels.OpenFile(0, 28, "music.wav"));
  channels.SetPan(0, 28, 0);
  channels.SetVolume(0, 28, 100);
  channels.SetMasterVolume(0, 70);
  ASSERT_TRUE(channels.Play(0, 28, 0, 300, 0));
  EXPECT_EQ(channels.GetChannel(0, 28).sound.GetVolumeLevel(), 0);
  timer_.Advance(310);
  // 100 x 70 / 100 scaled by ten is 700. The later fade to a volume of 50 ends at 350 by the same
  // sum, so fades also respect the master volume.
  EXPECT_EQ(channels.GetChannel(0, 28).sound.GetVolumeLevel(), 700);
  ASSERT_TRUE(channels.SetVolumeFade(0, 28, 50, 150));
  timer_.Advance(160);
  EXPECT_EQ(channels.GetChannel(0, 28).sound.GetVolumeLevel(), 350);
}

TEST_F(SoundChannelsTest, StoredTableRestoresOnlyLoopingChannels) {
  CSerialStream stream(true);
  {
    CSoundChannels channels;
    channels.SetMasterVolume(0, 90);
    ASSERT_TRUE(channels.OpenFile(0, 1, "music.wav"));
    channels.SetVolume(0, 1, 80);
    ASSERT_TRUE(channels.Play(0, 1, 0, 0, 0));
    ASSERT_TRUE(channels.OpenFile(1, 2, "effect.wav"));
    channels.SetVolume(1, 2, 60);
    channels.SetPan(1, 2, 30);
    ASSERT_TRUE(channels.Play(1, 2, 0, 0, 0));
    ASSERT_TRUE(channels.OpenFile(2, 5, "voice.wav"));
    channels.SetVolume(2, 5, 40);
    ASSERT_TRUE(channels.Play(2, 5, 1, 0, 0));  // once: not kept
    StepAudio(400);
    stream.Serialize(channels);
  }
  // 723 records: the masters under 0-2, then 8 per channel around 102/4198/8294 + 20 x channel.
  CSerialStream copy(false);
  copy.CopyFrom(stream);
  copy.SetDirection(false);
  CKeyedBlob blob;
  copy.Serialize(blob);
  ASSERT_EQ(blob.GetCount(), 723u);
  EXPECT_EQ(blob.GetRecords()[0].key, 0);
  EXPECT_EQ(blob.GetRecords()[2].key, 2);
  EXPECT_EQ(blob.GetRecords()[3].key, 100);
  // Each group holds 30 channels of 8 records, so 3 + 3 x 30 x 8 = 723. A channel's first record
  // lies two below its base key, here 4198 - 2 = 4196.
  EXPECT_EQ(blob.GetRecords()[3 + 8 * 30].key, 4196);
  EXPECT_EQ(blob.GetRecords()[3 + 8 * 60].key, 8292);
  int32_t master = 0, position = 0;
  EXPECT_TRUE(blob.Get(0, &master, 4));
  EXPECT_EQ(master, 90);
  // Channel 2 of group 1 has its base at 4198 + 2 x 20 = 4238; the name is stored at the base
  // itself and the position five above it.
  EXPECT_TRUE(blob.Get(4198 + 40 + 5, &position, 4));
  EXPECT_EQ(position, 400);
  std::string name;
  EXPECT_TRUE(blob.GetString(4198 + 40, name));
  EXPECT_EQ(name, "effect.wav");

  CSoundChannels restored;
  restored.SetMasterVolume(0, 50);
  // Turns the stream that was just written into one that is read from its start.
  stream.SetDirection(false);
  stream.Serialize(restored);
  EXPECT_EQ(restored.GetMasterVolume(0), 50);  // masters come from the settings
  EXPECT_TRUE(restored.IsPlaying(0, 1));
  EXPECT_EQ(restored.GetPosition(0, 1), 0);  // music starts over
  // Uses the current master volume of 50 and not the stored 90: 80 x 50 / 100 scaled by ten is
  // 400.
  EXPECT_EQ(restored.GetChannel(0, 1).sound.GetVolumeLevel(), 400);
  EXPECT_TRUE(restored.IsPlaying(1, 2));
  EXPECT_EQ(restored.GetPosition(1, 2), 400);  // effects go on
  EXPECT_EQ(restored.GetChannel(1, 2).pan, 30);
  EXPECT_FALSE(restored.IsActive(2, 5));
  // A sound that was playing once is not even opened on loading.
  EXPECT_EQ(restored.GetChannel(2, 5).sound.GetCount(), 0);
}

TEST_F(SoundChannelsTest, VolumeRecordOfAnotherLengthReadsAsZero) {
  CKeyedBlob blob;
  uint8_t one = 1;
  int32_t kind = 0;
  int16_t shortVolume = 77;
  int k = 102 + 4096 * 1 + 20 * 0;
  blob.Put(k - 2, &one, 1);
  blob.Put(k - 1, &kind, 4);
  blob.PutString(k, "effect.wav");
  // The value takes two bytes where the volume is read as four, so it counts as missing and gives
  // 0, not 77. The rest of the channel is restored all the same.
  blob.Put(k + 2, &shortVolume, 2);
  blob.Put(k + 4, &one, 1);
  CSerialStream stream(true);
  stream.Serialize(blob);
  stream.SetDirection(false);
  CSoundChannels channels;
  stream.Serialize(channels);
  EXPECT_TRUE(channels.IsActive(1, 0));
  EXPECT_EQ(channels.GetVolume(1, 0), 0);
  EXPECT_EQ(channels.GetChannel(1, 0).sound.GetVolumeLevel(), 0);
}

}  // namespace
