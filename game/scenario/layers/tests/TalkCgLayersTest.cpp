// The five layer kinds drawn on the Direct3D screen (a fill also on the GDI screen) and read
// back: placement, show states, strip frames and their timing, fills, noise, and the reduced
// drawing from thumbnails.
#include <gtest/gtest.h>

#include "engine/software/BlendTables.h"
#include "engine/software/GDIScreen.h"
#include "game/scenario/layers/TalkCgAnime.h"
#include "game/scenario/layers/TalkCgBackdrop.h"
#include "game/scenario/layers/TalkCgFactory.h"
#include "game/scenario/layers/TalkCgFill.h"
#include "game/scenario/layers/TalkCgImage.h"
#include "game/scenario/layers/TalkCgNoise.h"
#include "game/scenario/layers/tests/LayerTestSupport.h"

namespace {

using layertest::Blend;
using layertest::Distance;

using layertest::kBlue;
using layertest::kGreen;
using layertest::kRed;
constexpr uint32_t kFrameColours[4] = {0xFF0000, 0x0000FF, 0xFFFF00, 0xFFFFFF};

// Empty when the two frames agree, else how many pixels differ and the first of them.
std::string Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size()) return "sizes differ";
  size_t count = 0, first = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ == 0) first = i;
  if (count == 0) return "";
  char text[128];
  std::snprintf(text, sizeof text, "%zu pixels differ, first (%zu, %zu): %06x against %06x", count, first % 800,
                first / 800, a[first], b[first]);
  return text;
}

class TalkCgLayersTest : public layertest::LayerScreenTest {
 protected:
  void SetUp() override {
    LayerScreenTest::SetUp();
    // 40x20: left half red, right half blue.
    PictureAt("chr\\two.bmp", 40, 20, [](int x, int) { return x < 20 ? kRed : kBlue; });
    // A strip of four 75-pixel frames in four colours, a keyed-out green column at each frame's left.
    PictureAt("obj\\strip.bmp", 300, 30, [](int x, int) { return x % 75 == 0 ? kGreen : kFrameColours[x / 75]; });
  }
  DWORD MinFilter() { return RawStage(0, D3DTSS_MINFILTER); }
};

TEST_F(TalkCgLayersTest, AnImageStaysHiddenUntilShownThenDrawsAtItsPositionWithPointFiltering) {
  CTalkCgImage image;
  ASSERT_TRUE(image.Load("chr\\two.bmp"));
  EXPECT_EQ(image.GetSize().cx, 40);
  image.SetPosition(100, 50);
  Frame([&] { image.Draw(); });
  EXPECT_EQ(BackPixel(105, 55), 0u) << "hidden";

  image.ShowNow();
  Frame([&] { image.Draw(); });
  EXPECT_EQ(BackPixel(100, 50), kRed);
  EXPECT_EQ(BackPixel(139, 69), kBlue);
  EXPECT_EQ(BackPixel(140, 55), 0u);
  EXPECT_EQ(BackPixel(99, 55), 0u);
  EXPECT_EQ(MinFilter(), static_cast<DWORD>(D3DTEXF_POINT));

  image.SetAlpha(300);
  EXPECT_EQ(image.GetAlpha(), 255);
  image.SetAlpha(-5);
  EXPECT_EQ(image.GetAlpha(), 0);
  image.SetAlpha(128);
  Frame([&] { image.Draw(); });
  EXPECT_LE(Distance(BackPixel(105, 55), Blend(0, kRed, 128)), 2);

  // A reload keeps the show state but resets the placement.
  ASSERT_TRUE(image.Load("chr\\two.bmp"));
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kShown);
  EXPECT_EQ(image.GetPosition().x, 0);
  EXPECT_EQ(image.GetAlpha(), 255);

  EXPECT_FALSE(image.Load("chr\\missing.bmp"));
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_TRUE(log_.Has("CTalkCgImage::Load() 画像を読み込めない[chr\\missing.bmp]"));
}

TEST_F(TalkCgLayersTest, ARotationOf128TurnsAQuarterClockwiseAndAScaleOfTwoGrowsFromTheCorner) {
  CTalkCgImage image;
  ASSERT_TRUE(image.Load("chr\\two.bmp"));
  image.ShowNow();
  image.SetPosition(100, 100);
  image.SetRotation(128, 0, 0);
  Frame([&] { image.Draw(); });
  // (x, y) goes to (-y, x): the red left half runs down from the corner, left of it.
  EXPECT_EQ(BackPixel(90, 110), kRed);
  EXPECT_EQ(BackPixel(90, 130), kBlue);
  EXPECT_EQ(BackPixel(110, 110), 0u);
  EXPECT_EQ(MinFilter(), static_cast<DWORD>(D3DTEXF_POINT)) << "set back to point after a filtered draw";

  image.SetRotation(0, 0, 0);
  image.SetScale(2.0f, 2.0f, 0, 0);
  Frame([&] { image.Draw(); });
  EXPECT_EQ(BackPixel(110, 110), kRed);
  EXPECT_EQ(BackPixel(175, 135), kBlue);
  EXPECT_EQ(BackPixel(185, 145), 0u);

  // The same turn about the picture's centre keeps it about that centre.
  image.SetScale(1.0f, 1.0f, 0, 0);
  image.SetRotation(128, 20, 10);
  Frame([&] { image.Draw(); });
  EXPECT_EQ(BackPixel(125, 100), kRed) << "the left half is now on top";
  EXPECT_EQ(BackPixel(125, 119), kBlue);
}

TEST_F(TalkCgLayersTest, ShowAndHideRunThroughTheirEffectStates) {
  CTalkCgImage image;
  ASSERT_TRUE(image.Load("chr\\two.bmp"));
  image.Show();
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kAppearing);
  Frame([&] { image.Draw(); });
  EXPECT_EQ(BackPixel(5, 5), kRed) << "the plain effect draws while appearing";
  image.Update();
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kShown);
  image.Hide();
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kDisappearing);
  image.Update();
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kHidden);

  // A timed fade takes its frames.
  image.SetShowEffect(1, 10);
  image.Show();
  int updates = 0;
  while (image.GetShowState() == CTalkCgImage::kAppearing && updates < 100) {
    image.Update();
    ++updates;
  }
  EXPECT_GE(updates, 2);
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kShown);
  image.HideNow();
  EXPECT_EQ(image.GetShowState(), CTalkCgImage::kHidden);
}

TEST_F(TalkCgLayersTest, StripFramesAreTheStripWidthOverTheirCount) {
  CTalkCgAnime anime;
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 4, false));
  EXPECT_EQ(anime.GetSize().cx, 75);
  EXPECT_EQ(anime.GetSize().cy, 30);
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 7, false));
  EXPECT_EQ(anime.GetSize().cx, 42);
  EXPECT_EQ(anime.GetFrameCount(), 7);
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 0, false));
  EXPECT_EQ(anime.GetSize().cx, 300) << "0 frames count as one";

  EXPECT_FALSE(anime.LoadStrip("obj\\strip.bmp", -2, false));
  EXPECT_FALSE(anime.LoadStrip("obj\\strip.bmp", 301, false));
  EXPECT_FALSE(anime.IsLoaded());
  EXPECT_EQ(log_.CountFrom("CTalkCgAnime"), 2u);
  EXPECT_FALSE(anime.LoadStrip("obj\\none.bmp", 4, false));

  // Each frame shows its own area, keyed: frame 1 is blue with a transparent first column.
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 4, false));
  anime.SetPosition(10, 10);
  anime.ShowNow();
  anime.Update();
  EXPECT_EQ(anime.GetFrameIndex(), 1);
  Frame([&] { anime.Draw(); });
  EXPECT_EQ(BackPixel(10, 15), 0u);
  EXPECT_EQ(BackPixel(11, 15), kBlue);
  EXPECT_EQ(BackPixel(84, 39), kBlue);

  // Every frame reads the key text; a bad line is reported once, not once per frame.
  log_.lines.clear();
  anime.SetKeyText("wobble 1 0 1\npos_x 5 0 1");
  EXPECT_EQ(log_.lines, (std::vector<std::string>{"CTalkCgAnime::ParseKeyText() 1行目のキー[wobble]は不明なので読み飛ばした"}));
  anime.StartKeys(false);
  anime.StopKeys();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(anime.GetFrame(i)->GetPosition().x, 5) << i;
}

TEST_F(TalkCgLayersTest, FrameWaitsPaceTheFrames) {
  struct Case {
    int wait;
    std::vector<int> indices;  // after each of eight updates
  } cases[] = {
      {0, {1, 2, 3, 0, 1, 2, 3, 0}},
      {1, {1, 2, 3, 0, 1, 2, 3, 0}},
      {-3, {1, 1, 1, 2, 2, 2, 3, 3}},
      {3, {3, 2, 1, 0, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    CTalkCgAnime anime;
    ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 4, false));
    anime.SetFrameWait(c.wait);
    std::vector<int> seen;
    for (int i = 0; i < 8; ++i) {
      anime.Update();
      seen.push_back(anime.GetFrameIndex());
    }
    EXPECT_EQ(seen, c.indices) << "wait " << c.wait;
  }
}

TEST_F(TalkCgLayersTest, ACrossFadeMixesThePreviousFrameIntoTheCurrent) {
  CTalkCgAnime anime;
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 4, true));
  anime.SetFrameWait(-4);
  anime.ShowNow();
  anime.Update();  // frame 1, timer set for four steps
  std::vector<int> ts;
  for (int i = 0; i < 4; ++i) {
    anime.Update();
    ts.push_back(anime.GetFrameTimer().GetValue());
  }
  EXPECT_EQ(ts, (std::vector<int>{63, 127, 191, 0}));
  EXPECT_EQ(anime.GetFrameIndex(), 2);

  anime.Update();  // t = 63 between frame 1 (blue) and frame 2 (yellow)
  Frame([&] { anime.Draw(); });
  const uint32_t expected = Blend(Blend(0, kBlue, 192), kFrameColours[2], 63);
  EXPECT_LE(Distance(BackPixel(40, 15), expected), 3);

  SetEffects(false);
  Frame([&] { anime.Draw(); });
  EXPECT_EQ(BackPixel(40, 15), kRed) << "effects off: the first frame alone";
}

TEST_F(TalkCgLayersTest, AFillCoversTheScreenInItsOwnAlpha) {
  CTalkCgFill fill;
  EXPECT_FALSE(fill.IsLoaded());
  ASSERT_TRUE(fill.SetColor(1, 1, 0x80FF0000));
  EXPECT_TRUE(fill.IsLoaded());
  CTalkCgFill white;
  ASSERT_TRUE(white.SetColor(0, 0, 0xFFFFFFFF));
  Frame([&] {
    white.Draw();
    fill.Draw();
  });
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}})
    EXPECT_LE(Distance(BackPixel(x, y), Blend(0xFFFFFF, kRed, 128)), 2) << x << "," << y;
  fill.Release();
  EXPECT_FALSE(fill.IsLoaded());
}

// Without Direct3D the fill is a CPU picture, which keeps no alpha of its own: the layer still
// dims what lies under it by its colour's alpha (the result report's half black).
TEST_F(TalkCgLayersTest, AFillDimsInItsOwnAlphaOnTheGdiScreenToo) {
  InitBlendTables();
  graphics_.reset();
  graphics_ = std::make_unique<CGraphicsHandle>(false);
  CSoftScreenRenderer* soft = graphics_->GetRenderer()->AsSoftware();
  ASSERT_NE(soft, nullptr);
  CSurface* screen = soft->GetScreen()->GetSurface();
  CTalkCgFill white, dim;
  ASSERT_TRUE(white.SetColor(0, 0, 0xFFFFFFFF));
  ASSERT_TRUE(dim.SetColor(0, 0, 0x80000000));
  white.Draw();
  dim.Draw();
  for (auto [x, y] : {std::pair{0, 0}, {799, 599}, {400, 300}})
    EXPECT_LE(Distance(screen->GetPixel(x, y) & 0xFFFFFFu, Blend(0xFFFFFF, 0x000000, 128)), 2) << x << "," << y;
  dim.Release();
  white.Release();
}

TEST_F(TalkCgLayersTest, NoiseJumpsEveryFourthUpdateAndCoversTheScreenTwiceOver) {
  PictureAt("sys\\noise2_small.bmp", 800, 600, [](int x, int y) { return static_cast<uint32_t>((x & 255) << 16 | (y & 255)); });
  CTalkCgNoise noise;
  ASSERT_TRUE(noise.Load());
  EXPECT_EQ(noise.GetSize().cx, 800);
  noise.GetRandom().Seed(5);
  Frame([&] { noise.Draw(); });
  EXPECT_EQ(BackPixel(100, 60), static_cast<uint32_t>(50 << 16 | 30)) << "(100, 60) shows picture pixel (50, 30)";

  for (int i = 0; i < 3; ++i) noise.Update();
  EXPECT_EQ(noise.GetWindowOffset().x, 0);
  CRandomMT same(5);
  const int x = static_cast<int>(same.NextBelow(400)), y = static_cast<int>(same.NextBelow(300));
  noise.Update();
  EXPECT_EQ(noise.GetWindowOffset().x, x);
  EXPECT_EQ(noise.GetWindowOffset().y, y);
  Frame([&] { noise.Draw(); });
  EXPECT_EQ(BackPixel(100, 60), static_cast<uint32_t>(((50 + x) & 255) << 16 | ((30 + y) & 255)));

  SetEffects(false);
  Frame([&] { noise.Draw(); });
  EXPECT_EQ(BackPixel(100, 60), 0u) << "effects off: no noise";

  // A picture smaller than the window is drawn as far as it goes.
  SetEffects(true);
  PictureAt("sys\\noise2_small.bmp", 64, 48, [](int, int) { return 0x808080u; });
  ASSERT_TRUE(noise.Load());
  for (int i = 0; i < 8; ++i) noise.Update();
  Frame([&] { noise.Draw(); });
}

TEST_F(TalkCgLayersTest, TheBackdropLayerLoadsByTimeOfDay) {
  PictureAt("bg\\bg13e.bmp", 800, 600, [](int, int) { return 0x203040u; });
  CTalkCgBackdrop backdrop;
  EXPECT_FALSE(backdrop.Load(3));
  EXPECT_FALSE(backdrop.IsLoaded());
  EXPECT_TRUE(backdrop.Load(1));
  EXPECT_TRUE(backdrop.IsLoaded());
  Frame([&] { backdrop.Draw(); });
  EXPECT_EQ(BackPixel(3, 3), 0x203040u);
}

TEST_F(TalkCgLayersTest, TheFactoryMakesTheFiveKindsByNumber) {
  CTalkCgFactory factory(nullptr);
  const auto check = [&](int kind, auto* sample) {
    CSceneObject* made = factory.Create(kind);
    EXPECT_NE(dynamic_cast<decltype(sample)>(made), nullptr) << kind;
    factory.Destroy(made);
  };
  check(0, static_cast<CTalkCgImage*>(nullptr));
  check(1, static_cast<CTalkCgAnime*>(nullptr));
  check(2, static_cast<CTalkCgFill*>(nullptr));
  check(3, static_cast<CTalkCgNoise*>(nullptr));
  check(4, static_cast<CTalkCgBackdrop*>(nullptr));
  EXPECT_EQ(factory.Create(5), nullptr);
  EXPECT_EQ(factory.Create(-1), nullptr);
}

// The screen a picture of width x height pixels drawn point-sampled at `ratio` times its size
// leaves: the device's quads start half a source pixel up and left of the placed corner.
std::vector<uint32_t> Scaled(const std::function<uint32_t(int, int)>& picture, int width, int height, float x,
                             float y, float ratioX, float ratioY) {
  std::vector<uint32_t> screen(800 * 600, 0);
  const float left = x - 0.5f * ratioX, top = y - 0.5f * ratioY;
  for (int sy = 0; sy < 600; ++sy)
    for (int sx = 0; sx < 800; ++sx) {
      const float u = (static_cast<float>(sx) - left) / ratioX, v = (static_cast<float>(sy) - top) / ratioY;
      if (u < 0 || v < 0 || u >= static_cast<float>(width) || v >= static_cast<float>(height)) continue;
      screen[static_cast<size_t>(sy) * 800 + sx] = picture(static_cast<int>(u), static_cast<int>(v));
    }
  return screen;
}

// The reduced drawing reads the quarter-size picture under obj\small\ and stretches it over the
// layer's own place: pixel for pixel the thumbnail scaled up by the picture's ratio to it.
TEST_F(TalkCgLayersTest, ThumbnailsDrawAtTheLayersPlaceAndSize) {
  auto pattern = [](int x, int y) { return static_cast<uint32_t>((x * 5 & 255) << 16 | (y * 7 & 255) << 8 | ((x ^ y) & 255)); };
  auto small = [&](int x, int y) { return pattern(x * 4, y * 4) ^ 0x000080u; };
  PictureAt("chr\\big.bmp", 200, 160, pattern);
  PictureAt("obj\\small\\chr\\big.bmp", 50, 40, small);
  CTalkCgImage image;
  ASSERT_TRUE(image.Load("chr\\big.bmp"));
  image.SetPosition(120, 80);
  image.ShowNow();
  Frame([&] { EXPECT_TRUE(image.DrawSmall()); });
  EXPECT_EQ(Differences(BackBuffer(), Scaled(small, 50, 40, 120, 80, 4, 4)), "");
  Frame([&] { EXPECT_TRUE(image.DrawSmallFullScreen()); });
  EXPECT_EQ(Differences(BackBuffer(), Scaled(small, 50, 40, 120, 80, 16, 15)), "") << "800 / 50, 600 / 40";

  // Hidden layers draw nothing small either; without a thumbnail the layer draws as usual.
  image.HideNow();
  Frame([&] { image.DrawSmall(); });
  EXPECT_EQ(BackPixel(130, 90), 0u);
  CTalkCgImage other;
  ASSERT_TRUE(other.Load("chr\\two.bmp"));
  other.ShowNow();
  Frame([&] { EXPECT_TRUE(other.DrawSmall()); });
  EXPECT_EQ(BackPixel(5, 5), kRed);
  EXPECT_TRUE(log_.Has("CTalkCgImage::DrawSmall() サムネール用画像がない"));

  // A strip's thumbnail is cut into its frames; the first one is drawn whatever the frame.
  auto stripSmall = [](int x, int) { return kFrameColours[x / 25] ^ 0x000080u; };
  PictureAt("obj\\small\\obj\\strip.bmp", 100, 10, stripSmall);
  CTalkCgAnime anime;
  ASSERT_TRUE(anime.LoadStrip("obj\\strip.bmp", 4, false));
  anime.SetPosition(300, 300);
  anime.Update();
  Frame([&] { EXPECT_TRUE(anime.DrawSmall()); });
  EXPECT_EQ(Differences(BackBuffer(), Scaled(stripSmall, 25, 10, 300, 300, 3, 3)), "");
}

}  // namespace
