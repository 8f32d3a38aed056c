/*
 * Tests the transition player from both sides: what it answers while it holds no transition, and
 * what the screen shows while one runs. The small tests make a graphics handle with Direct3D or
 * withhold it, then check that a successful Create turns the answers of the captures and Draw to
 * true and that Release turns them back. The fill run plays transition -1 inside real scenes and
 * reads the back buffer after each frame. A Direct3D handle has to exist before Create can be
 * expected to succeed.
 */
#include "engine/effects/TransitionPlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/effects/ScreenTransition.h"
#include "engine/effects/Transiter3DInner1.h"
#include "engine/effects/Transiter3DInner2.h"
#include "engine/effects/TransitionPlayer3D.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"

namespace {

using graphicstest::GraphicsTest;
class PlayerTest : public GraphicsTest {};
namespace seam = platform::d3d8::testing;

// Every operation but Create of a player holding no transition.
void ExpectIdle(ITransitionPlayer& player) {
  EXPECT_FALSE(player.IsActive());
  EXPECT_FALSE(player.BeginCaptureOld());
  EXPECT_FALSE(player.EndCaptureOld());
  EXPECT_FALSE(player.BeginCaptureNew());
  EXPECT_FALSE(player.EndCaptureNew());
  EXPECT_FALSE(player.Draw(512));
}

TEST_F(PlayerTest, PlayerWithoutDirect3DRefusesEveryTransition) {
  for (bool withHandle : {false, true}) {
    // The first pass has no graphics handle at all, the second has one made without Direct3D; the
    // answers must be the same. Declared ahead of the player, the handle also outlives it.
    std::unique_ptr<CGraphicsHandle> graphics;
    if (withHandle) graphics = std::make_unique<CGraphicsHandle>(false);
    CTransitionPlayer player;
    for (int id : {-1, 0, 1, 2, 13, 55, 56, 1000}) {
      EXPECT_FALSE(player.Create(id)) << id;
      ExpectIdle(player);
    }
    // Release after nothing but refused Creates must leave the player as idle as before.
    player.Release();
    ExpectIdle(player);
  }
}

TEST_F(PlayerTest, PlayerIsActiveFromCreateToRelease) {
  CGraphicsHandle graphics(true);
  ASSERT_NE(graphics.GetRenderer()->AsDirect3D(), nullptr);
  CTransitionPlayer player;
  ExpectIdle(player);
  // One player serves the four ids in turn, so Release has to leave it ready for another Create.
  for (int id : {0, 1, 14, -1}) {
    ASSERT_TRUE(player.Create(id)) << id;
    EXPECT_TRUE(player.IsActive());
    EXPECT_TRUE(player.BeginCaptureOld());
    EXPECT_TRUE(player.EndCaptureOld());
    EXPECT_TRUE(player.BeginCaptureNew());
    EXPECT_TRUE(player.EndCaptureNew());
    EXPECT_TRUE(player.Draw(512));
    player.Release();
    ExpectIdle(player);
  }
}

// The request decides, not the device: without one the Direct3D player refuses by itself.
TEST_F(PlayerTest, PlayerFollowsTheRequestEvenWithoutADevice) {
  // Switched off before the handle is made, so that the handle asks for Direct3D and still ends up
  // with a renderer whose AsDirect3D is null.
  seam::SetDirect3DAvailable(false);
  CGraphicsHandle graphics(true);
  ASSERT_EQ(graphics.GetRenderer()->AsDirect3D(), nullptr);
  CTransitionPlayer3D player;
  EXPECT_FALSE(player.Create(0));
  player.Release();
  ExpectIdle(player);
  seam::SetDirect3DAvailable(true);
}

// Two pictures on either side of a 60-frame fill, drawn as a scene node draws them.
class FillRunTest : public GraphicsTest, public ::testing::WithParamInterface<UINT> {
 protected:
  // None of the four colours is white, so a white frame cannot be mistaken for either picture
  // showing through.
  static constexpr uint32_t kOld[2] = {0xFF8000u, 0x208040u};  // left, right half
  static constexpr uint32_t kNew[2] = {0x1020F0u, 0xE0E0E0u};  // top, bottom half

  void MakePictures() {
    ASSERT_TRUE(old_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(new_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(old_.FillRect(0xFF000000u | kOld[0], 0, 0, 400, 600));
    ASSERT_TRUE(old_.FillRect(0xFF000000u | kOld[1], 400, 0, 800, 600));
    ASSERT_TRUE(new_.FillRect(0xFF000000u | kNew[0], 0, 0, 800, 300));
    ASSERT_TRUE(new_.FillRect(0xFF000000u | kNew[1], 0, 300, 800, 600));
  }
  uint32_t Screen(CD3DDevice* device, int x, int y) {
    CD3DSurface back;
    // Alpha is masked off. The failure value has bits above the low 24, so it can never equal a
    // masked colour and an unreadable back buffer fails the comparison.
    return back.Attach(device->GetBackBuffer()) ? back.GetPixel(x, y) & 0xFFFFFFu : 0xDEADBEEF;
  }

  CD3DTiledImage old_, new_;
};

TEST_P(FillRunTest, SixtyFramesOfFillEndOnTheNewPicture) {
  D3DCAPS8 caps = seam::DefaultCaps();
  // The limit must be in the caps before the handle makes its device.
  caps.MaxTextureWidth = caps.MaxTextureHeight = GetParam();
  seam::SetCaps(caps);
  CGraphicsHandle graphics(true);
  CD3DScreenRenderer* renderer = graphics.GetRenderer()->AsDirect3D();
  ASSERT_NE(renderer, nullptr);
  CD3DDevice* device = renderer->GetDevice();
  MakePictures();
  CTransitionPlayer player;

  // The leaving scene alone, before the change.
  ASSERT_TRUE(renderer->BeginScene());
  ASSERT_TRUE(old_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr));
  ASSERT_TRUE(renderer->EndScene());
  EXPECT_EQ(Screen(device, 100, 100), kOld[0]);

  // Progress runs from 1024 * 1 / 60 = 17 to 1024 * 59 / 60 = 1006, so the loop plays 59 frames
  // and never passes 0 or 1024 itself.
  ASSERT_TRUE(player.Create(-1));
  const int frames = 60;
  for (int k = 1; k < frames; ++k) {
    ASSERT_TRUE(renderer->BeginScene());
    player.BeginCaptureOld();
    old_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
    player.EndCaptureOld();
    player.BeginCaptureNew();
    new_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
    player.EndCaptureNew();
    ASSERT_TRUE(player.Draw(1024 * k / frames)) << k;
    ASSERT_TRUE(renderer->EndScene());
    ASSERT_TRUE(renderer->Present());
    // The four corners and the middle must be white although both pictures were drawn in this
    // frame: the captures keep them off the screen.
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 300}})
      ASSERT_EQ(Screen(device, x, y), 0xFFFFFFu) << "frame " << k << " at " << x << ", " << y;
  }
  player.Release();

  // The entering scene alone, after the change.
  ASSERT_TRUE(renderer->BeginScene());
  new_.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
  ASSERT_TRUE(renderer->EndScene());
  ASSERT_TRUE(renderer->Present());
  EXPECT_EQ(Screen(device, 0, 0), kNew[0]);
  EXPECT_EQ(Screen(device, 799, 299), kNew[0]);
  EXPECT_EQ(Screen(device, 0, 300), kNew[1]);
  EXPECT_EQ(Screen(device, 799, 599), kNew[1]);
  // The pictures are fixture members and would outlive the local graphics handle, so they are
  // released here while its device still exists.
  old_.Release();
  new_.Release();
}

// A 512 texture cannot hold the 800 x 600 screen, a 2048 one can.
INSTANTIATE_TEST_SUITE_P(TexturesAndCopies, FillRunTest, ::testing::Values(2048u, 512u));

}  // namespace
