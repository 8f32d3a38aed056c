// The time-of-day backdrop drawn on the Direct3D screen and read back: which parts show, how
// their phases turn and cross-fade, and what the effects switch leaves.
#include "game/scenario/layers/LayeredBackdrop.h"
#include "game/shell/data/PlayDataKeys.h"

#include <gtest/gtest.h>

#include "game/scenario/layers/tests/LayerTestSupport.h"

namespace {

using layertest::Blend;
using layertest::Distance;

constexpr uint32_t kBackground = 0x404040;
constexpr uint32_t kPhaseColours[3] = {0xFF0000, 0x00FF00, 0x0000FF};
constexpr uint32_t kExtra = 0xFFFF00;
// Top-left corners of parts a to e.
constexpr int kPartX[5] = {416, 32, 616, 0, 344};
constexpr int kPartY[5] = {424, 416, 352, 72, 0};
constexpr int kParams[5] = {57, 50, 40, 37, 41};

class LayeredBackdropTest : public layertest::LayerScreenTest {
 protected:
  // Each part picture: three 20x20 cells, phase n in colour n.
  void WriteTime(char time) {
    const std::string t(1, time);
    PictureAt("bg\\bg13" + t + ".bmp", 800, 600, [](int, int) { return kBackground; });
    for (char part : std::string("abcd"))
      PictureAt(std::string("bg\\bg130") + part + t + ".bmp", 60, 20, [](int x, int) { return kPhaseColours[x / 20]; });
    PictureAt("bg\\bg130e" + t + "t.bmp", 60, 20, [](int x, int) { return kPhaseColours[x / 20]; });
    PictureAt("bg\\bg130e" + t + ".bmp", 10, 10, [](int, int) { return kExtra; });
  }
  void ShowAll() {
    for (int index : kParams) params_.Set(14, index, 1);
  }
  uint32_t PartPixel(int part) { return BackPixel(kPartX[part] + 10, kPartY[part] + 10); }
  void Draw() {
    Frame([&] { backdrop->Draw(); });
  }

  // Made once the thread has its graphics: a picture binds to them when it is made.
  void SetUp() override {
    LayerScreenTest::SetUp();
    backdrop = std::make_unique<CLayeredBackdrop>();
  }
  void TearDown() override {
    backdrop.reset();
    LayerScreenTest::TearDown();
  }

  std::unique_ptr<CLayeredBackdrop> backdrop;
};

TEST_F(LayeredBackdropTest, EachTimeOfDayLoadsItsOwnSevenPictures) {
  for (char time : std::string("men")) WriteTime(time);
  PictureAt("bg\\bg13e.bmp", 800, 600, [](int, int) { return 0x102030u; });
  EXPECT_TRUE(backdrop->Load(CLayeredBackdrop::kEvening));
  EXPECT_TRUE(backdrop->IsLoaded());
  Draw();
  EXPECT_EQ(BackPixel(5, 5), 0x102030u) << "the evening background";
  EXPECT_EQ(log_.lines.size(), 0u) << (log_.lines.empty() ? "" : log_.lines[0]);

  // A time with a part missing still loads, and says which file it missed.
  std::filesystem::remove(dir_.File("bg/bg130cn.bmp"));
  EXPECT_TRUE(backdrop->Load(CLayeredBackdrop::kNight));
  EXPECT_TRUE(log_.Has("CLayeredBackdrop::Load() 画像を読み込めない[bg\\bg130cn.bmp]"));
}

TEST_F(LayeredBackdropTest, WithoutItsParametersOnlyTheBackgroundShows) {
  WriteTime('m');
  ASSERT_TRUE(backdrop->Load(CLayeredBackdrop::kMorning));
  backdrop->Update();
  Draw();
  for (int part = 0; part < 5; ++part) EXPECT_EQ(PartPixel(part), kBackground) << part;
  EXPECT_EQ(BackPixel(195, 283), kBackground) << "no extra picture without part e";

  params_.Set(pkey::kHouseFlag41, 1);
  Draw();
  EXPECT_EQ(BackPixel(195, 283), kExtra) << "part e brings the extra picture";
  EXPECT_NE(PartPixel(4), kBackground);
  EXPECT_EQ(PartPixel(3), kBackground);

  // Without a game the parts are never drawn.
  scope_.reset();
  Draw();
  EXPECT_EQ(PartPixel(4), kBackground);
}

TEST_F(LayeredBackdropTest, PhasesTurnAtTheEndOfEachPartsFade) {
  WriteTime('m');
  ASSERT_TRUE(backdrop->Load(CLayeredBackdrop::kMorning));
  backdrop->Update();
  for (int part = 0; part < 5; ++part) EXPECT_EQ(backdrop->GetPhase(part), 1) << "fresh timers end at once";
  std::vector<int> turnsC, turnsD;
  for (int frame = 2; frame <= 600; ++frame) {
    int c = backdrop->GetPhase(2), d = backdrop->GetPhase(3);
    backdrop->Update();
    if (backdrop->GetPhase(2) != c) turnsC.push_back(frame);
    if (backdrop->GetPhase(3) != d) turnsD.push_back(frame);
  }
  ASSERT_GE(turnsC.size(), 3u);
  EXPECT_EQ(turnsC[0], 4);
  EXPECT_EQ(turnsC[1] - turnsC[0], 3) << "part c every 3 frames";
  EXPECT_EQ(turnsD, (std::vector<int>{251, 501})) << "part d every 250";
  EXPECT_EQ(backdrop->GetPhase(3), 0) << "after phase 2 comes 0";
}

TEST_F(LayeredBackdropTest, TheIncomingPhaseFadesInOverTheOutgoingOne) {
  WriteTime('m');
  ASSERT_TRUE(backdrop->Load(CLayeredBackdrop::kMorning));
  ShowAll();
  backdrop->Update();
  Draw();
  // Phase 1 at t = 0: only the outgoing phase 0 shows, opaque for every part.
  for (int part = 0; part < 5; ++part) EXPECT_EQ(PartPixel(part), kPhaseColours[0]) << part;

  for (int i = 0; i < 125; ++i) backdrop->Update();
  const int tD = backdrop->GetFade(3).GetValue();
  const int tA = backdrop->GetFade(0).GetValue();
  const int tE = backdrop->GetFade(4).GetValue();
  ASSERT_EQ(tD, 127);
  Draw();
  // d: the outgoing phase stays opaque under the incoming one.
  EXPECT_LE(Distance(PartPixel(3), Blend(kPhaseColours[0], kPhaseColours[1], tD)), 2);
  // a: the outgoing phase fades at twice the rate: 2 x (255 - t).
  EXPECT_EQ(tA, 159);
  EXPECT_LE(Distance(PartPixel(0), Blend(Blend(kBackground, kPhaseColours[0], 192), kPhaseColours[1], tA)), 2);
  // e: the outgoing phase fades out as the incoming one fades in.
  EXPECT_LE(Distance(PartPixel(4), Blend(Blend(kBackground, kPhaseColours[0], 255 - tE), kPhaseColours[1], tE)), 2);
}

TEST_F(LayeredBackdropTest, WithEffectsOffEachShownPartStandsStillOnItsFirstColumn) {
  WriteTime('n');
  ASSERT_TRUE(backdrop->Load(CLayeredBackdrop::kNight));
  ShowAll();
  SetEffects(false);
  for (int i = 0; i < 77; ++i) backdrop->Update();
  Draw();
  for (int part = 0; part < 5; ++part) EXPECT_EQ(PartPixel(part), kPhaseColours[0]) << part;
}

TEST_F(LayeredBackdropTest, AnUnknownTimeLoadsNothing) {
  WriteTime('m');
  EXPECT_FALSE(backdrop->Load(3));
  EXPECT_FALSE(backdrop->IsLoaded());
  EXPECT_TRUE(log_.Has("CLayeredBackdrop::Load() 時間帯の番号が不正[3]"));
  ASSERT_TRUE(backdrop->Load(CLayeredBackdrop::kMorning));
  backdrop->Release();
  EXPECT_FALSE(backdrop->IsLoaded());
  Draw();
  EXPECT_EQ(BackPixel(5, 5), 0u);
}

}  // namespace
