// Sounds read ahead on the worker: the sound that opens a short one takes its samples without
// reading the file, byte for byte what its own decode would have put in the buffer, a long one
// streams from the files the worker opened, and only what is still wanted is held.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/sound/SoundFile.h"
#include "engine/sound/SoundObject.h"
#include "engine/sound/SoundReadAhead.h"
#include "engine/sound/WaveSoundDS.h"
#include "engine/sound/tests/SoundFixture.h"
#include "tests/support/WaitUntil.h"

namespace {

class SoundReadAheadTest : public SoundFixture {
 protected:
  void TearDown() override {
    ahead_.Clear();
    SoundFixture::TearDown();
  }

  // The worker runs on its own; a busy machine only makes it late.
  void WaitSettled(const std::string& name) {
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ahead_.IsSettled(name); })) << name;
  }

  static std::vector<uint8_t> BufferBytes(CWaveSoundDS* sound) {
    void *first = nullptr, *second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    CDSBuffer* buffer = sound->GetBuffer();
    if (buffer == nullptr || buffer->Lock(0, sound->GetBufferBytes(), &first, &firstBytes, &second, &secondBytes) != 1)
      return {};
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + firstBytes);
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return bytes;
  }

  CSoundReadAhead& ahead_ = GetSoundReadAhead();
};

TEST_F(SoundReadAheadTest, ASoundDecodedAheadOpensWithoutItsFileIntoTheSameBuffer) {
  WriteOgg("voice.ogg", sampledata::MakeVoice(22050, 1.5));
  WriteToneWave("tone.wav", 700);
  for (const std::string name : {"voice.ogg", "tone.wav"}) {
    CWaveSoundDS read(device_);
    ASSERT_TRUE(read.Open(name.c_str())) << name;
    const std::vector<uint8_t> expected = BufferBytes(&read);
    ASSERT_FALSE(expected.empty()) << name;

    const int decoded = ahead_.GetDecodeCount();
    ahead_.Want({name});
    WaitSettled(name);
    EXPECT_EQ(ahead_.GetDecodeCount(), decoded + 1) << name;
    ASSERT_EQ(std::remove(dir_.File(name).c_str()), 0) << name;

    CSoundObject object(device_);
    ASSERT_TRUE(object.Open(name.c_str())) << name << " opens from what was decoded";
    auto* sound = dynamic_cast<CWaveSoundDS*>(object.GetSound());
    ASSERT_NE(sound, nullptr) << name;
    EXPECT_EQ(BufferBytes(sound), expected) << name;
    EXPECT_EQ(object.GetLength(), read.GetLength()) << name;
    EXPECT_EQ(object.GetName(), name);
    EXPECT_TRUE(object.Play(false, 0)) << name;
    EXPECT_FALSE(ahead_.Holds(name)) << name << " is taken by its sound";

    // Taken, it is gone: the next open reads the file, which is no longer there.
    CSoundObject again(device_);
    EXPECT_FALSE(again.Open(name.c_str())) << name;
  }
}

TEST_F(SoundReadAheadTest, ALongSoundStreamsFromTheFilesTheWorkerOpened) {
  WriteToneWave("long.wav", 4500);
  ahead_.Want({"long.wav"});
  WaitSettled("long.wav");
  // The files stay open after their name is gone.
  ASSERT_EQ(std::remove(dir_.File("long.wav").c_str()), 0);
  CSoundObject object(device_);
  ASSERT_TRUE(object.Open("long.wav"));
  EXPECT_TRUE(object.IsStream());
  EXPECT_EQ(object.GetLength(), 4500);
  ASSERT_TRUE(object.Play(false, 0));
  EXPECT_TRUE(object.IsPlaying());
  EXPECT_FALSE(ahead_.Holds("long.wav"));
  object.Close();
}

TEST_F(SoundReadAheadTest, ALongSoundsStreamReadsItsDecodedFirstBlockThenTheFileAsTheFileAlone) {
  WriteOgg("music.ogg", sampledata::MakeVoice(22050, 4.5));
  ahead_.Want({"music.ogg"});
  WaitSettled("music.ogg");
  std::unique_ptr<CSoundDecoder> probe = ahead_.Take("music.ogg"), stream = ahead_.Take("music.ogg");
  ASSERT_NE(probe, nullptr);
  ASSERT_NE(stream, nullptr);
  EXPECT_FALSE(ahead_.Holds("music.ogg"));
  CSoundFile file;
  ASSERT_TRUE(file.Open("music.ogg"));
  EXPECT_EQ(stream->GetLengthMs(), file.GetLengthMs());
  EXPECT_EQ(probe->GetLengthMs(), file.GetLengthMs());

  auto readAll = [](CSoundDecoder& from) {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> chunk(30000);
    for (int ended = 0; ended == 0;) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + from.Read(chunk.data(), 30000, false, &ended));
    return bytes;
  };
  // As the stream plays: a seek to the start, then reads across the block's end.
  EXPECT_TRUE(stream->SeekMs(0));
  const std::vector<uint8_t> expected = readAll(file);
  EXPECT_EQ(readAll(*stream), expected);
  EXPECT_EQ(stream->GetPositionMs(), file.GetPositionMs());
  // Played again, it reads the file's start through the file's own decoder.
  EXPECT_TRUE(stream->SeekMs(0));
  EXPECT_TRUE(file.SeekMs(0));
  std::vector<uint8_t> again(50000), first(50000);
  ASSERT_EQ(stream->Read(again.data(), 50000, true, nullptr), 50000u);
  ASSERT_EQ(file.Read(first.data(), 50000, true, nullptr), 50000u);
  EXPECT_EQ(again, first);
}

TEST_F(SoundReadAheadTest, OnlyReadableSoundsThatAreStillWantedAreHeld) {
  WriteFile("broken.ogg", "not a sound at all");
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) WriteToneWave(name, 300);
  LogCapture log;

  // A missing file and one that is no sound are given up quietly: the play that reads them
  // itself says what is wrong.
  ahead_.Want({"missing.ogg", "broken.ogg"});
  for (const char* name : {"missing.ogg", "broken.ogg"}) {
    WaitSettled(name);
    EXPECT_EQ(ahead_.Take(name), nullptr) << name;
  }
  EXPECT_EQ(log.Text(), "");

  // A few sounds at most, the first named; one no longer named is dropped.
  ahead_.Want({"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav"}) EXPECT_TRUE(ahead_.Holds(name)) << name;
  EXPECT_FALSE(ahead_.Holds("e.wav"));
  ahead_.Want({"c.wav", "e.wav"});
  EXPECT_FALSE(ahead_.Holds("a.wav"));
  EXPECT_TRUE(ahead_.Holds("c.wav"));
  EXPECT_TRUE(ahead_.Holds("e.wav"));
  // Taking waits for a sound the worker has in hand and hands over only what it has read.
  std::unique_ptr<CSoundDecoder> e = ahead_.Take("e.wav");
  if (e != nullptr) {
    EXPECT_EQ(e->GetLengthMs(), 300);
  }
  EXPECT_FALSE(ahead_.Holds("e.wav"));
  EXPECT_EQ(ahead_.Take("a.wav"), nullptr) << "dropped";
}

TEST_F(SoundReadAheadTest, ADecodedSoundReadsLoopsAndSeeksAsItsFileWould) {
  WriteToneWave("tone.wav", 1000);
  ahead_.Want({"tone.wav"});
  WaitSettled("tone.wav");
  std::unique_ptr<CSoundDecoder> sound = ahead_.Take("tone.wav");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->GetType(), CSoundDecoder::kWave);
  EXPECT_EQ(sound->GetLengthMs(), 1000);
  std::vector<uint8_t> out(30000);
  int ended = -1;
  EXPECT_EQ(sound->Read(out.data(), 30000, false, &ended), 30000u);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(sound->Read(out.data(), 30000, false, &ended), 14100u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(sound->Read(out.data(), 30000, true, &ended), 30000u) << "looped, it wraps to the start";
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(sound->SeekMs(500));
  EXPECT_EQ(sound->GetPositionMs(), 500);
  EXPECT_FALSE(sound->SeekMs(2000));
}

}  // namespace
