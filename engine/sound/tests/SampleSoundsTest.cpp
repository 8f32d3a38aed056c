/*
 * Writes the generated sample game to a temporary directory and opens a selection of its sounds by
 * their game paths. For each one it checks the decoder type, the length and a first read of PCM
 * data, and whether the length puts it on the streaming side of the limit.
 */
#include <gtest/gtest.h>

#include "engine/sound/SoundFile.h"
#include "engine/sound/SoundObject.h"
#include "tests/support/TempDir.h"
#include "tools/sample-data/lib/SampleData.h"
#include "tools/sample-data/lib/SampleGameCopy.h"

namespace {

// The sample set's sounds open at the paths the game uses, loose and from archives, and the
// music is long enough to stream.
TEST(SampleSounds, EverySoundOfTheSetDecodes) {
  testsupport::TempDir dir;
  ASSERT_TRUE(sampledata::WriteSampleGame(dir.Path()));
  struct Case {
    const char* name;
    int type;
    // Equal bounds demand an exact length, as for the wave file, the music and the voices; the
    // other entries allow a range.
    int minMs, maxMs;
  };
  const Case cases[] = {
      {"sys\\001.ogg", CSoundDecoder::kOgg, 100, 200},    {"sys\\002.ogg", CSoundDecoder::kOgg, 200, 300},
      {"sys\\004.ogg", CSoundDecoder::kOgg, 50, 100},     {"sys\\006.ogg", CSoundDecoder::kOgg, 350, 450},
      {"se\\se_220.ogg", CSoundDecoder::kOgg, 500, 700},  {"se\\se_263.wav", CSoundDecoder::kWave, 500, 500},
      {"se\\se_27b.ogg", CSoundDecoder::kOgg, 250, 350},  {"se\\se_476.ogg", CSoundDecoder::kOgg, 1100, 1300},
      {"bgm\\bgm_001.ogg", CSoundDecoder::kOgg, 8000, 8000}, {"bgm\\bgm_002.ogg", CSoundDecoder::kOgg, 6000, 6000},
      {"voice\\na5_0000.ogg", CSoundDecoder::kOgg, 1500, 1500}, {"voice\\na5_0002.ogg", CSoundDecoder::kOgg, 2200, 2200},
  };
  for (const Case& c : cases) {
    CSoundFile file;
    ASSERT_TRUE(file.Open(c.name)) << c.name;
    EXPECT_EQ(file.GetType(), c.type) << c.name;
    EXPECT_GE(file.GetLengthMs(), c.minMs) << c.name;
    EXPECT_LE(file.GetLengthMs(), c.maxMs) << c.name;
    std::vector<char> pcm(4096);
    // The read has to fill the whole 4096-byte buffer, for the shortest sounds too.
    EXPECT_EQ(file.Read(pcm.data(), static_cast<unsigned>(pcm.size()), true, nullptr), pcm.size()) << c.name;
    // Compares both directions: names starting with "bgm" must reach the streaming limit and the
    // others must stay below it. With this table the limit has to lie above 2200 ms and at or
    // below 6000 ms.
    EXPECT_EQ(file.GetLengthMs() >= CSoundObject::kStreamFromMs, std::string(c.name).find("bgm") == 0) << c.name;
  }
}

}  // namespace
