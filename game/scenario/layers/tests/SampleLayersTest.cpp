// The sample data set's layer pictures open as the layers open them, thumbnails included, and
// its key texts parse whole.
#include "tools/sample-data/lib/SampleLayers.h"

#include <gtest/gtest.h>

#include "game/scenario/layers/TalkCgAnime.h"
#include "game/scenario/layers/TalkCgBackdrop.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgNoise.h"
#include "game/scenario/layers/tests/LayerTestSupport.h"

namespace {

// Writes the sample set into the test's own directory before each test. The base SetUp has already
// emptied the log, so a line found later comes from the samples or from the layers reading them.
class SampleLayersTest : public layertest::LayerScreenTest {
 protected:
  void SetUp() override {
    LayerScreenTest::SetUp();
    sampledata::SampleDataWriter writer(dir_.Path());
    sampledata::AddLayerSamples(writer);
    // A failure here is fatal, so the test body does not run on a half-written set.
    ASSERT_TRUE(writer.Write());
  }
};

TEST_F(SampleLayersTest, EveryPictureLoadsAndDrawsSmallWithoutALogLine) {
  for (const char* path : sampledata::kSampleBackgrounds) {
    CTalkCgImage image;
    ASSERT_TRUE(image.Load(path)) << path;
    EXPECT_EQ(image.GetSize().cx, 800);
    image.ShowNow();
    Frame([&] { image.DrawSmallFullScreen(); });
  }
  for (const char* path : sampledata::kSampleCharacters) {
    CTalkCgImage image;
    ASSERT_TRUE(image.Load(path)) << path;
    EXPECT_TRUE(image.GetPicture().GetUseAlpha()) << path;
    image.ShowNow();
    Frame([&] { image.DrawSmall(); });
  }
  CTalkCgAnime anime;
  ASSERT_TRUE(anime.LoadStrip(sampledata::kSampleStrip, 4, true));
  Frame([&] { anime.DrawSmall(); });
  CTalkCgNoise noise;
  ASSERT_TRUE(noise.Load());
  for (int type = 0; type < 3; ++type) {
    CTalkCgBackdrop backdrop;
    EXPECT_TRUE(backdrop.Load(type)) << type;
  }
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(SampleLayersTest, TheKeyTextsParseEveryLine) {
  CTalkCgImage image;
  ASSERT_TRUE(image.Load(sampledata::kSampleCharacters[0]));
  for (const sampledata::SampleKeyText& text : sampledata::SampleKeyTexts()) {
    image.SetKeyText(text.text);
    EXPECT_FALSE(image.GetKeyList().GetKeys().empty()) << text.name;
    // Looping keeps a text playing through the 200 updates even when its keys end sooner.
    image.StartKeys(true);
    for (int i = 0; i < 200; ++i) image.Update();
  }
  // One good line is enough to fill the key list; the empty log is what shows that no line was
  // refused with a message.
  EXPECT_TRUE(log_.lines.empty());
}

}  // namespace
