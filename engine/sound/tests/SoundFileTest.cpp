/*
 * Checks how a sound file is opened, sought and read, first through the wave and Ogg decoders
 * directly, then through CSoundFile, which picks one by file name. Each test builds its sound in
 * memory, writes it to a temporary folder, often cut or spliced at a known byte, and opens it by
 * relative name. Ramp waves store the frame number as the sample, so the bytes a read returns show
 * where it started and where it wrapped. The read position and the end flag carry over from one
 * read to the next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/File.h"
#include "engine/foundation/LoadReport.h"
#include "engine/sound/OggDecoder.h"
#include "engine/sound/SoundFile.h"
#include "engine/sound/WaveDecoder.h"
#include "engine/sound/tests/SoundFixture.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleSounds.h"

namespace {

using sampledata::Pcm;

// Only the text after the last dot of the last path part counts, in either letter case:
// "a.ogg.wav" and "x.ogg\\a" both get the wave decoder, as does a name with no extension.
TEST(SoundFile, ExtensionChoosesTheDecoder) {
  struct Case {
    const char* name;
    bool ogg;
  };
  const Case cases[] = {{"a.OGG", true},          {"a.Ogg", true},  {"bgm\\a.ogg", true}, {"a.wav", false},
                        {"a.og", false},          {"a", false},     {"a.ogg.wav", false}, {"x.ogg\\a", false},
                        {"音楽\\曲.ogg", true}, {"a.oggx", false}};
  for (const Case& c : cases) {
    auto decoder = CSoundFile::_CreateDecoder(c.name);
    // The cast checks the class actually created and GetType the kind it reports, so the two
    // cannot drift apart.
    EXPECT_EQ(dynamic_cast<COggDecoder*>(decoder.get()) != nullptr, c.ogg) << c.name;
    EXPECT_EQ(decoder->GetType(), c.ogg ? CSoundDecoder::kOgg : CSoundDecoder::kWave) << c.name;
  }
}

class WaveDecoderTest : public ::testing::Test {
 protected:
  // Frames of 44100 Hz 16-bit stereo whose value is the frame number.
  static std::string Ramp(size_t frames) { return sampledata::WaveBytes(sampledata::MakeRamp(44100, 2, frames)); }
  // Reads the first channel only, low byte first. A stereo 16-bit frame takes 4 bytes, so frame 3
  // is bytes 12 and 13.
  static int16_t FrameValue(const std::vector<uint8_t>& bytes, size_t frame) {
    return static_cast<int16_t>(bytes[frame * 4] | (bytes[frame * 4 + 1] << 8));
  }
  testsupport::TempDir dir_;
};

// 44 is the 12-byte RIFF header, the 8 + 16 bytes of the "fmt " chunk and the 8-byte "data"
// header. One second is 44100 frames x 4 bytes = 176400, which makes the file 176444 bytes.
TEST_F(WaveDecoderTest, CanonicalFileHasItsDataAt44) {
  testsupport::WriteFileBytes("a.wav", Ramp(44100));
  CWaveDecoder wave;
  ASSERT_TRUE(wave.Open("a.wav"));
  EXPECT_TRUE(wave.IsOpen());
  EXPECT_EQ(wave.GetDataStart(), 44u);
  EXPECT_EQ(wave.GetDataSize(), 176400u);
  const WAVEFORMATEX* f = wave.GetFormat();
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 2);
  EXPECT_EQ(f->nSamplesPerSec, 44100u);
  EXPECT_EQ(f->nAvgBytesPerSec, 176400u);
  EXPECT_EQ(f->nBlockAlign, 4);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(wave.GetLengthMs(), 1000);
  EXPECT_EQ(wave.GetLengthSeconds(), 1.0);
  EXPECT_EQ(wave.GetFileSize(), 176444u);
}

TEST_F(WaveDecoderTest, OnlyDataWordsOnTheScannedGridAreFound) {
  // An 18-byte "fmt " chunk puts the "data" word at 38: not found, the decoder closes itself.
  std::string canonical = Ramp(100);
  // Keeps the first 16 bytes, writes 18 as the chunk size, copies the 16 format bytes, adds two
  // zero bytes and then the rest from "data" on. The size in the RIFF header stays that of the
  // canonical file.
  std::string wide = canonical.substr(0, 16) + std::string("\x12\0\0\0", 4) + canonical.substr(20, 16) +
                     std::string(2, '\0') + canonical.substr(36);
  testsupport::WriteFileBytes("wide.wav", wide);
  CWaveDecoder wave;
  // True here means only that the file was found and begins as RIFF. Code using the decoder
  // directly must also ask IsOpen, since a missing "data" word shows up only there.
  EXPECT_TRUE(wave.Open("wide.wav"));
  EXPECT_FALSE(wave.IsOpen());
  // The format is cleared as well, so nothing read from the rejected file remains.
  EXPECT_EQ(wave.GetFormat()->nSamplesPerSec, 0u);
  // An extra chunk of 4k bytes keeps it on the grid.
  std::string listed = canonical.substr(0, 36) + "LIST" + std::string("\x04\0\0\0", 4) + "abcd" + canonical.substr(36);
  testsupport::WriteFileBytes("listed.wav", listed);
  ASSERT_TRUE(wave.Open("listed.wav"));
  // The "LIST" chunk takes 8 + 4 bytes, which moves "data" from 36 to 48 and the samples to 56.
  EXPECT_EQ(wave.GetDataStart(), 56u);
  // Not RIFF, or missing: no open at all.
  testsupport::WriteFileBytes("riff.wav", "RIFX" + canonical.substr(4));
  EXPECT_FALSE(wave.Open("riff.wav"));
  EXPECT_FALSE(wave.Open("missing.wav"));
}

TEST_F(WaveDecoderTest, SeekLandsOnWholeFramesAfterTheDataStart) {
  testsupport::WriteFileBytes("a.wav", Ramp(44100 * 3));
  CWaveDecoder wave;
  ASSERT_TRUE(wave.Open("a.wav"));
  ASSERT_TRUE(wave.SeekMs(1500));
  EXPECT_EQ(wave.GetPositionMs(), 1500);
  std::vector<uint8_t> bytes(8);
  // 1500 ms x 176400 bytes a second is 264600 bytes, or frame 66150. That is past the 16-bit
  // range, so the stored value is 66150 - 65536 = 614, hence the cast in the expectation.
  ASSERT_EQ(wave.Read(bytes.data(), 8, false, nullptr), 8u);
  // Byte 264600 after the data start is frame 66150.
  EXPECT_EQ(FrameValue(bytes, 0), static_cast<int16_t>(66150));
  ASSERT_TRUE(wave.SeekMs(1));  // 176.4 bytes, rounded down to 44 frames' bytes
  ASSERT_EQ(wave.Read(bytes.data(), 4, false, nullptr), 4u);
  EXPECT_EQ(FrameValue(bytes, 0), 44);
  EXPECT_EQ(wave.BytesToMs(176400), 1000u);
  EXPECT_EQ(wave.MsToBytes(1500), 264600u);
}

TEST_F(WaveDecoderTest, LoopedReadsWrapAndUnloopedReadsEnd) {
  testsupport::WriteFileBytes("a.wav", Ramp(1000));
  CWaveDecoder wave;
  ASSERT_TRUE(wave.Open("a.wav"));
  std::vector<uint8_t> bytes(2500 * 4);
  // A start value that is neither 0 nor 1 shows that the read itself clears the flag.
  int ended = 7;
  // 2500 frames from a 1000-frame sound are two whole passes and 500 frames of a third, so the
  // last one holds 499 and the next read starts at frame 500.
  ASSERT_EQ(wave.Read(bytes.data(), static_cast<unsigned>(bytes.size()), true, &ended), bytes.size());
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(FrameValue(bytes, 999), 999);
  EXPECT_EQ(FrameValue(bytes, 1000), 0);
  EXPECT_EQ(FrameValue(bytes, 2499), 499);

  // Unlooped: the rest of the sound, the end flag, and the next read from the data start.
  EXPECT_EQ(wave.Read(bytes.data(), 4000, false, &ended), 2000u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(FrameValue(bytes, 0), 500);
  ASSERT_EQ(wave.Read(bytes.data(), 4, false, &ended), 4u);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(FrameValue(bytes, 0), 0);
  // A seek past the end reads nothing and ends; the data start follows.
  ASSERT_TRUE(wave.SeekMs(60000));
  EXPECT_EQ(wave.Read(bytes.data(), 4, false, &ended), 0u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(wave.Read(bytes.data(), 4, false, &ended), 4u);
  // A null buffer gives 0 bytes but does not count as reaching the end.
  EXPECT_EQ(wave.Read(nullptr, 4, false, &ended), 0u);
  EXPECT_EQ(ended, 0);
}

// A file cut short of its "data" size ends where its bytes end, looped or not.
TEST_F(WaveDecoderTest, TruncatedFileEndsWhereItsBytesDo) {
  std::string full = Ramp(1000);
  // The header still claims 1000 frames, while only 600 follow it.
  testsupport::WriteFileBytes("cut.wav", full.substr(0, 44 + 600 * 4));
  CWaveDecoder wave;
  ASSERT_TRUE(wave.Open("cut.wav"));
  // The fill makes untouched frames read as 0xEEEE, that is -4370, a value not found in this ramp.
  std::vector<uint8_t> bytes(1500 * 4, 0xEE);
  int ended = 0;
  EXPECT_EQ(wave.Read(bytes.data(), static_cast<unsigned>(bytes.size()), false, &ended), 600u * 4);
  EXPECT_EQ(ended, 1);
  // The read before ended the sound, so this one starts at frame 0: 600 + 600 + 300 frames, the
  // last holding 299.
  ASSERT_EQ(wave.Read(bytes.data(), static_cast<unsigned>(bytes.size()), true, &ended), bytes.size());
  EXPECT_EQ(FrameValue(bytes, 599), 599);
  EXPECT_EQ(FrameValue(bytes, 600), 0);  // wrapped at the real end, not after 400 stale frames
  EXPECT_EQ(FrameValue(bytes, 1499), 299);

  // A data chunk of nothing ends at once even looped; one holding a single byte of its data
  // repeats that byte.
  std::string empty = full.substr(0, 40) + std::string(4, '\0') + "xxxx";
  // The size field at byte 40 is 0, so the four bytes after it are not sound data and must not be
  // returned.
  testsupport::WriteFileBytes("empty.wav", empty);
  ASSERT_TRUE(wave.Open("empty.wav"));
  EXPECT_EQ(wave.Read(bytes.data(), 16, true, &ended), 0u);
  EXPECT_EQ(ended, 1);
  testsupport::WriteFileBytes("none.wav", full.substr(0, 45));
  ASSERT_TRUE(wave.Open("none.wav"));
  EXPECT_EQ(wave.Read(bytes.data(), 16, true, &ended), 16u);
  EXPECT_EQ(ended, 0);
  // The looped read left the position wherever its last pass stopped, so the unlooped one needs a
  // seek to the start first.
  ASSERT_TRUE(wave.SeekMs(0));
  // The lone byte is returned although it is less than a 4-byte frame.
  EXPECT_EQ(wave.Read(bytes.data(), 16, false, &ended), 1u);
  EXPECT_EQ(ended, 1);
}

class OggDecoderTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir_;
};

// vorbisfile positions its source through these calls: offsets past 2 and 4 GiB pass whole, from
// every origin (a sparse file of 5 GiB with a marker byte past each).
TEST_F(OggDecoderTest, SourceSeeksAndTellsPassOffsetsPastFourGigabytesWhole) {
  // The 64-bit type matters: 5 x 2^30 would overflow an int.
  constexpr int64_t kGiB = int64_t{1} << 30;
  constexpr int64_t kSize = 5 * kGiB, kPast2 = 2 * kGiB + 7, kPast4 = 4 * kGiB + 7;
  testsupport::WriteSparseFile("far.ogg", kSize, {{0, "0"}, {kPast2, "A"}, {kPast4, "B"}});
  CFile file;
  ASSERT_TRUE(file.Open("far.ogg"));
  // The rows run in order and depend on each other. The byte read after the first move leaves the
  // file at kPast4 + 1, which is why the SEEK_CUR row subtracts that. The table compiles only
  // where long holds 64 bits, as braces refuse a constant that does not fit.
  struct Move {
    int64_t offset;
    int origin;
    long position;
    char byte;
  } moves[] = {
      {kPast4, SEEK_SET, kPast4, 'B'},
      {kPast2 - (kPast4 + 1), SEEK_CUR, kPast2, 'A'},
      {kPast4 - kSize, SEEK_END, kPast4, 'B'},
      {kPast2, SEEK_SET, kPast2, 'A'},
      {0, SEEK_SET, 0, '0'},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.position);
    ASSERT_EQ(COggDecoder::SeekSource(&file, m.offset, m.origin), 0);
    EXPECT_EQ(COggDecoder::TellSource(&file), m.position);
    char got = 0;
    ASSERT_EQ(file.Read(&got, 1, 1), 1u);
    EXPECT_EQ(got, m.byte);
  }
  // The last row left the file at 1, so this target lies before the start. The seek must fail and
  // leave the position as it was.
  EXPECT_EQ(COggDecoder::SeekSource(&file, -kSize, SEEK_CUR), -1);
  EXPECT_EQ(COggDecoder::TellSource(&file), 1);
  EXPECT_EQ(COggDecoder::SeekSource(nullptr, 0, SEEK_SET), -1);
  EXPECT_EQ(COggDecoder::TellSource(nullptr), -1);
}

TEST_F(OggDecoderTest, FormatLengthAndSecondSeeks) {
  testsupport::WriteFileBytes("v.ogg", sampledata::OggBytes(sampledata::MakeVoice(22050, 1.5)));
  CSoundFile file;
  ASSERT_TRUE(file.Open("v.ogg"));
  EXPECT_EQ(file.GetType(), CSoundDecoder::kOgg);
  const WAVEFORMATEX* f = file.GetFormat();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f->nChannels, 1);
  EXPECT_EQ(f->nSamplesPerSec, 22050u);
  EXPECT_EQ(f->wBitsPerSample, 16);
  EXPECT_EQ(f->nBlockAlign, 2);
  EXPECT_EQ(f->nAvgBytesPerSec, 44100u);
  EXPECT_EQ(file.GetLengthMs(), 1500);
  EXPECT_DOUBLE_EQ(file.GetLengthSeconds(), 1.5);
  EXPECT_EQ(file.GetPositionMs(), 0);
  // Ogg seeks drop to the whole second below: 1500 and 1999 both land on 1000, and 1999 succeeds
  // although the sound is only 1500 ms long.
  ASSERT_TRUE(file.SeekMs(1500));
  EXPECT_EQ(file.GetPositionMs(), 1000);
  ASSERT_TRUE(file.SeekMs(1999));
  EXPECT_EQ(file.GetPositionMs(), 1000);

  ASSERT_TRUE(file.SeekMs(0));
  std::vector<char> pcm(100000);
  int ended = 0;
  // 1.5 s x 44100 bytes a second is 66150, less than the buffer holds, so the end flag is set. The
  // looped read after it fills all 100000 bytes by wrapping.
  EXPECT_EQ(file.Read(pcm.data(), static_cast<unsigned>(pcm.size()), false, &ended), 66150u);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(file.Read(pcm.data(), static_cast<unsigned>(pcm.size()), true, &ended), pcm.size());
  EXPECT_EQ(ended, 0);
}

TEST_F(OggDecoderTest, SoundsInsideArchivesPlayThroughTheFileLayer) {
  sampledata::SampleDataWriter writer(dir_.Path());
  std::string bytes = sampledata::OggBytes(sampledata::MakeTone(44100, 2, 0.5, 440.0));
  writer.AddToDirectoryPak("bgm", "packed.ogg", bytes);
  writer.AddSingleFilePak("se\\alone.ogg", bytes);
  ASSERT_TRUE(writer.Write());
  // The third name differs from the stored one only in letter case and must find the same sound.
  for (const char* name : {"bgm\\packed.ogg", "se\\alone.ogg", "BGM\\Packed.OGG"}) {
    CSoundFile file;
    ASSERT_TRUE(file.Open(name)) << name;
    EXPECT_EQ(file.GetLengthMs(), 500) << name;
    // The size is that of the sound inside the archive, not of the archive.
    EXPECT_EQ(file.GetFileSize(), bytes.size()) << name;
  }
}

TEST_F(OggDecoderTest, DamagedStreamsFailOrEndCleanly) {
  testsupport::WriteFileBytes("junk.ogg", std::string(5000, 'x'));
  testsupport::WriteFileBytes("cut.ogg", sampledata::OggBytes(sampledata::MakeTone(44100, 2, 1.0, 440.0)).substr(0, 60));
  CSoundFile file;
  EXPECT_FALSE(file.Open("junk.ogg"));
  EXPECT_FALSE(file.Open("cut.ogg"));
  EXPECT_FALSE(file.Open("missing.ogg"));
  // After failed opens there is no format, and a read returns 0 even when looped and given no end
  // flag.
  EXPECT_EQ(file.GetFormat(), nullptr);
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1, true, nullptr), 0u);

  // A page missing from the middle: the hole is skipped, never written backwards.
  std::string whole = sampledata::OggBytes(sampledata::MakeNoiseBurst(44100, 2, 3.0, 9));
  std::vector<size_t> pages;
  // Every Ogg page begins with "OggS", so these offsets are the page starts and allow one page to
  // be cut out exactly.
  for (size_t at = whole.find("OggS"); at != std::string::npos; at = whole.find("OggS", at + 1)) pages.push_back(at);
  ASSERT_GT(pages.size(), 6u);
  std::string holed = whole.substr(0, pages[4]) + whole.substr(pages[5]);
  testsupport::WriteFileBytes("holed.ogg", holed);
  ASSERT_TRUE(file.Open("holed.ogg"));
  // Room for 4 s of a 3 s sound, so the read stops because the stream ends and not because the
  // buffer is full.
  std::vector<char> pcm(44100 * 4 * 4, 0);
  int ended = 0;
  unsigned got = file.Read(pcm.data(), static_cast<unsigned>(pcm.size()), false, &ended);
  EXPECT_EQ(ended, 1);
  // Between one and three seconds must come out: decoding went on past the hole, and the lost page
  // was not made up.
  EXPECT_GT(got, 44100u * 4);
  EXPECT_LT(got, 44100u * 4 * 3);
}

// Each damaged sound is named once with why, whatever its kind and however often it is opened;
// of missing sounds only the first.
TEST_F(OggDecoderTest, ADamagedSoundIsNamedOnceWithWhyAndOnlyTheFirstMissingOne) {
  // Reports are remembered beyond a single CSoundFile. Another test here opens junk.ogg and
  // cut.ogg too, and without this call their lines could already be used up.
  ForgetLoadReports();
  const std::string wave = sampledata::WaveBytes(sampledata::MakeRamp(44100, 2, 100));
  struct Case {
    const char* name;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"junk.ogg", std::string(5000, 'x'), "Ogg Vorbisとして読めません"},
      {"cut.ogg", sampledata::OggBytes(sampledata::MakeTone(44100, 2, 1.0, 440.0)).substr(0, 60),
       "Ogg Vorbisとして読めません"},
      {"junk.wav", "RIFX" + wave.substr(4), "RIFFヘッダーがありません"},
      {"nodata.wav", wave.substr(0, 36), "dataチャンクがありません"},
  };
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(c.name, c.bytes);
    LogCapture log;
    // A new object each time shows that the memory of what was reported does not live in the sound
    // file. The exact comparison below fails on a second line.
    for (int i = 0; i < 3; ++i) {
      CSoundFile file;
      EXPECT_FALSE(file.Open(c.name)) << c.name;
    }
    EXPECT_EQ(log.Text(), std::string("CSoundFile::Open() 音声を読み込めません[") + c.name + "] " + c.why + "\n");
  }
  LogCapture log;
  CSoundFile file;
  EXPECT_FALSE(file.Open("se\\gone.ogg"));
  // A different missing name, yet no line is expected for it.
  EXPECT_FALSE(file.Open("voice\\gone.wav"));
  EXPECT_EQ(log.Text(), "CSoundFile::Open() 音声ファイルがありません[se\\gone.ogg]\n");
  ForgetLoadReports();
}

// A stream that decodes to nothing, read looped, ends instead of seeking to its start forever.
TEST_F(OggDecoderTest, LoopedStreamWithNothingToPlayEnds) {
  sampledata::Pcm silence{44100, 2, {}};
  testsupport::WriteFileBytes("empty.ogg", sampledata::OggBytes(silence));
  CSoundFile file;
  // Whether a stream without samples opens at all is up to vorbisfile; the loop can be checked
  // only if it does.
  if (!file.Open("empty.ogg")) GTEST_SKIP() << "vorbisfile refuses an empty stream";
  std::vector<char> pcm(4096);
  int ended = 0;
  EXPECT_EQ(file.Read(pcm.data(), static_cast<unsigned>(pcm.size()), true, &ended), 0u);
  EXPECT_EQ(ended, 1);
}

}  // namespace
