#include "engine/effects/BlindTransition.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/effects/ScreenTransitionFactory.h"
#include "engine/effects/tests/PictureTransitionFixture.h"

namespace {

using namespace transitiontest;

struct BlindCase {
  int id;
  int progress;
  bool result;
  std::vector<std::pair<int, int>> uncovered;  // points showing the new picture
  std::vector<std::pair<int, int>> covered;    // points still showing the old one
};

class BlindTest : public PictureTransitionTest, public ::testing::WithParamInterface<BlindCase> {
 protected:
  std::unique_ptr<CScreenTransition> Make(int id) { return std::unique_ptr<CScreenTransition>(factory_.Create(id)); }
  CScreenTransitionFactory factory_;
};

// Over the old picture, as the engine lays it before an in-transition.
TEST_P(BlindTest, BandsOpenInPlace) {
  const BlindCase& c = GetParam();
  auto t = Make(c.id);
  ASSERT_EQ(t->GetKind(), kTransitionIn);
  ASSERT_TRUE(old_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
  EXPECT_EQ(t->DrawIn(device_, &new_, c.progress), c.result);
  for (auto [x, y] : c.uncovered)
    EXPECT_EQ(Target(x, y), Quadrant(kNewQuadrants, static_cast<float>(x), static_cast<float>(y))) << x << ", " << y;
  for (auto [x, y] : c.covered)
    EXPECT_EQ(Target(x, y), Quadrant(kOldQuadrants, static_cast<float>(x), static_cast<float>(y))) << x << ", " << y;
}

// Horizontal staggered bands of 600: c = 37, 17 bands, o = p x 101 / 1024, each band 4 behind;
// vertical ones of 800: c = 50, 16 bands, o = p x 114 / 1024.
INSTANTIATE_TEST_SUITE_P(
    IdsAndProgress, BlindTest,
    ::testing::Values(
        // 32-pixel bands, opened p x 32 / 1024.
        BlindCase{41, 31, true, {}, {{5, 0}, {5, 32}, {700, 576}}},
        BlindCase{41, 512, true, {{5, 0}, {5, 15}, {700, 47}, {700, 591}}, {{5, 16}, {5, 31}, {700, 48}}},
        BlindCase{42, 1022, true, {{5, 30}, {700, 574}}, {{5, 31}, {700, 575}}},
        BlindCase{43, 512, true, {{0, 5}, {15, 5}, {783, 500}}, {{16, 5}, {784, 500}}},
        // From the top: at 512 o = 50, bands 0-3 whole, band 4 34 rows, band 12 2 rows (444,
        // 445), band 13 not started.
        BlindCase{45, 512, false, {{5, 0}, {5, 147}, {5, 181}, {5, 445}}, {{5, 182}, {5, 184}, {5, 446}, {5, 599}}},
        BlindCase{46, 1022, true, {{5, 0}, {5, 591}, {5, 592}, {799, 599}}, {}},
        // The 17th band (from 592) starts between 658 (o = 64: the 16th, from 555, has 4 rows)
        // and 670 (o = 66: 6 rows and 2 rows).
        BlindCase{45, 658, false, {{5, 558}}, {{5, 559}, {5, 592}}},
        BlindCase{45, 670, true, {{5, 560}, {5, 592}, {5, 593}}, {{5, 561}, {5, 594}}},
        // From the left: the 16th band (from 750) starts at 548 (o = 61), not at 547 (o = 60).
        BlindCase{47, 547, false, {{703, 5}}, {{704, 5}, {750, 5}}},
        BlindCase{47, 548, true, {{704, 5}, {750, 5}}, {{705, 5}, {751, 5}}},
        BlindCase{47, 1022, true, {{799, 599}, {0, 0}}, {}},
        // From the bottom and from the right: the mirror images.
        BlindCase{49, 512, false, {{5, 599}, {5, 452}, {5, 154}}, {{5, 417}, {5, 153}, {5, 0}}},
        BlindCase{51, 512, false, {{799, 5}, {700, 5}, {599, 5}}, {{0, 5}}}));

TEST_F(BlindTest, SmallPicturesAndMissingParts) {
  CD3DTiledImage thin;
  ASSERT_TRUE(FillQuadrants(thin, kNewQuadrants, 800, 15));
  for (int id : {45, 46, 49, 50}) EXPECT_FALSE(Make(id)->DrawIn(device_, &thin, 512)) << "under 16 high";
  EXPECT_EQ(Target(5, 5), kBackground);
  for (int id : {47, 48, 51, 52}) EXPECT_TRUE(Make(id)->DrawIn(device_, &thin, 1022)) << id;
  for (int id = 41; id <= 52; ++id) {
    EXPECT_FALSE(Make(id)->DrawIn(nullptr, &new_, 512));
    EXPECT_FALSE(Make(id)->DrawIn(device_, nullptr, 512));
    EXPECT_TRUE(Make(id)->DrawIn(device_, &new_, 0));
    ASSERT_TRUE(Make(id)->DrawIn(device_, &new_, 1023));
    EXPECT_EQ(Target(799, 599), kNewQuadrants[3]);
  }
}

}  // namespace
