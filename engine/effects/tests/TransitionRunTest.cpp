// Each transition played for 60 frames between two different pictures, drawn as a scene node
// draws them, on a device with render-target textures and on one limited to 512 x 512 textures
// (which captures by copying the back buffer): every frame draws, and afterwards the screen
// shows exactly the entering picture.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/effects/RuleImage.h"
#include "engine/effects/TransitionPlayer.h"
#include "engine/effects/tests/TransitionFixture.h"
#include "engine/effects/tests/TransitionPictures.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/software/SurfaceHolder.h"

namespace {

using transitiontest::Paint;
using transitiontest::TargetPixels;

// Vertical stripes 40 wide with the low six bits of y mixed into blue, so a shifted row shows as
// well: (45, 3) gives 0x1080F0 ^ 3 = 0x1080F3. Red stays 0xE0 or 0x10 here and 0x20 or 0xF0 in
// NewStripes, so the two pictures differ at every pixel.
uint32_t OldStripes(int x, int y) { return ((x / 40) % 2 == 0 ? 0xE04010u : 0x1080F0u) ^ static_cast<uint32_t>(y & 0x3F); }
uint32_t NewStripes(int x, int y) { return ((y / 30) % 2 == 0 ? 0x20C040u : 0xF0F0A0u) ^ static_cast<uint32_t>((x & 0x3F) << 8); }

class TransitionRun : public transitiontest::TransitionRunTest,
                      public ::testing::WithParamInterface<std::tuple<int, UINT>> {
 protected:
  void TearDown() override {
    // The rule image is a global that outlasts the test, so it is freed before the base class
    // drops the graphics handle.
    TransitionRuleImage.Free();
    transitiontest::TransitionRunTest::TearDown();
  }
};

TEST_P(TransitionRun, SixtyFramesEndOnTheNewPicture) {
  auto [id, side] = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartGraphics(side));
  CD3DDevice* device = device_;
  CD3DTiledImage oldPicture, newPicture;
  ASSERT_TRUE(oldPicture.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(newPicture.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(Paint(oldPicture, OldStripes));
  ASSERT_TRUE(Paint(newPicture, NewStripes));
  {
    // A diagonal ramp from 0 at the top left to (255 + 255) / 2 = 255 at the bottom right. It is
    // set up alike for each id, and its surface is gone before the first frame is played.
    CSurfaceHolder rule;
    ASSERT_TRUE(rule.Create(256, 256, 24, false));
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) rule.SetPixel(x, y, static_cast<uint32_t>((x + y) / 2));
    ASSERT_TRUE(TransitionRuleImage.Build(&rule, 800, 600));
    TransitionRuleImage.SetLevel(128);
  }

  CTransitionPlayer player;
  ASSERT_TRUE(player.Create(id));
  const int frames = 60;
  for (int k = 1; k < frames; ++k)
    ASSERT_TRUE(PlayFrame(player, oldPicture, newPicture, 1024 * k / frames)) << "frame " << k;
  player.Release();
  // Release must leave no pixel shader and point filtering on stage 0; otherwise the plain draw
  // that follows could be altered or blended and miss the exact colours.
  EXPECT_EQ(device->GetPixelShader(), 0u);
  EXPECT_EQ(device->GetMinFilter(0), static_cast<DWORD>(D3DTEXF_POINT));

  ASSERT_NO_FATAL_FAILURE(ShowAlone(newPicture));
  TargetPixels seen(device);
  // An unreadable target leaves the width at 0, and At does not check its index, so this has to
  // stop the test before the loop.
  ASSERT_EQ(seen.width, 800);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) ASSERT_EQ(seen.At(x, y), NewStripes(x, y)) << x << ", " << y;
  oldPicture.Release();
  newPicture.Release();
}

// Twenty ids on two texture limits make 40 runs.
INSTANTIATE_TEST_SUITE_P(
    TexturesAndCopies, TransitionRun,
    ::testing::Combine(::testing::Values(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 38, 39, 40),
                       ::testing::Values(2048u, 512u)),
    [](const ::testing::TestParamInfo<std::tuple<int, UINT>>& info) {
      // Test names may hold only letters, digits and underscores, and must be unique: id 1 on 2048
      // becomes Id1Side2048.
      return "Id" + std::to_string(std::get<0>(info.param)) + "Side" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
