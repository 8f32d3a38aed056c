// The screen quake seen on the screen: a scene node on a Direct3D device whose child draws a
// full-screen picture.
#include <gtest/gtest.h>

#include <memory>

#include "engine/effects/tests/TransitionFixture.h"
#include "engine/scene/SceneNode.h"
#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"

namespace {

namespace seam = platform::d3d8::testing;

// All differ from each other, from black and from the grey that Frame clears to, so one pixel
// tells which part of the picture, if any, reached it.
constexpr uint32_t kLeft = 0xC03010u, kRight = 0x10A0E0u, kBottom = 0x40F040u;

class PictureObject : public CSceneObject {
 public:
  explicit PictureObject(CD3DTiledImage& picture) : m_Picture(picture) {}
  void Draw() override { m_Picture.Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr); }

 private:
  CD3DTiledImage& m_Picture;
};

class SceneQuakeTest : public graphicstest::GraphicsTest, public ::testing::WithParamInterface<UINT> {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    transitiontest::g_videoMemory = 256u << 20;
    SetVideoMemoryProvider(transitiontest::TestVideoMemory);
    D3DCAPS8 caps = seam::DefaultCaps();
    // The picture is 800 pixels wide: one texture can hold it at a limit of 2048 but not at 512.
    // The caps are set before the graphics handle is created.
    caps.MaxTextureWidth = caps.MaxTextureHeight = GetParam();
    seam::SetCaps(caps);
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer()->AsDirect3D();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_TRUE(picture_.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kLeft, 0, 0, 400, 300));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kRight, 400, 0, 800, 300));
    ASSERT_TRUE(picture_.FillRect(0xFF000000u | kBottom, 0, 300, 800, 600));
    node_ = std::make_unique<CSceneNode>();
    ASSERT_TRUE(node_->AddObject(&object_, 1));
  }
  void TearDown() override {
    // The node goes first because it points at object_, and the picture's textures go before the
    // graphics they were made on.
    node_.reset();
    picture_.Release();
    graphics_.reset();
    SetVideoMemoryProvider(nullptr);
    GraphicsTest::TearDown();
  }

  // One frame of the game loop over a back buffer left grey by the frame before.
  void Frame() {
    node_->Update();
    CD3DDevice* device = renderer_->GetDevice();
    ASSERT_TRUE(renderer_->BeginScene());
    ASSERT_TRUE(device->ClearTarget(0xFF808080u));
    node_->Draw();
    ASSERT_TRUE(renderer_->EndScene());
    ASSERT_TRUE(renderer_->Present());
  }
  uint32_t Screen(int x, int y) {
    CD3DSurface back;
    // A pixel that was read is masked to 24 bits, so the failure value, with its higher bits set,
    // equals no expected colour.
    return back.Attach(renderer_->GetDevice()->GetBackBuffer()) ? back.GetPixel(x, y) & 0xFFFFFFu : 0xDEADBEEF;
  }
  // The picture as it appears shifted by (dx, dy) over black.
  void ExpectShifted(int dx, int dy) {
    // Maps a screen pixel back into the picture. With a shift of (2, 0), screen x 401 reads
    // picture x 399, still kLeft, and screen x 1 reads -1, hence black.
    auto expected = [&](int x, int y) -> uint32_t {
      int px = x - dx, py = y - dy;
      if (px < 0 || px >= 800 || py < 0 || py >= 600) return 0;
      if (py >= 300) return kBottom;
      return px < 400 ? kLeft : kRight;
    };
    for (int x : {0, 1, 2, 3, 397, 398, 399, 400, 401, 402, 403, 796, 797, 798, 799})
      for (int y : {0, 1, 2, 3, 297, 298, 299, 300, 301, 302, 596, 597, 598, 599})
        ASSERT_EQ(Screen(x, y), expected(x, y)) << "at " << x << ", " << y << " shifted " << dx << ", " << dy;
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CD3DScreenRenderer* renderer_ = nullptr;
  CD3DTiledImage picture_;
  PictureObject object_{picture_};
  std::unique_ptr<CSceneNode> node_;
};

TEST_P(SceneQuakeTest, QuakingFrameShowsTheChildrenDisplaced) {
  Frame();
  ExpectShifted(0, 0);
  ASSERT_TRUE(node_->StartQuake(0));
  EXPECT_TRUE(node_->IsQuakeActive());
  // Update runs before Draw, so the first frame after the start is already displaced: 2 to the
  // right, then 2 to the left.
  Frame();
  ExpectShifted(2, 0);
  Frame();
  ExpectShifted(-2, 0);
  // Starting another mode replaces the running one. Its first step moves the picture 29 rows down,
  // so screen row 300 shows picture row 271, still a top colour.
  ASSERT_TRUE(node_->StartQuake(5));
  Frame();
  ExpectShifted(0, 29);
}

TEST_P(SceneQuakeTest, BypassedQuakeShowsTheChildrenUnshaken) {
  ASSERT_TRUE(node_->StartQuake(7));
  node_->SetQuakeBypass(true);
  EXPECT_TRUE(node_->IsQuakeBypassed());
  for (int i = 0; i < 3; ++i) {
    Frame();
    ExpectShifted(0, 0);
  }
  // The bypass only keeps the shake off the screen; the quake itself is still active after three
  // frames.
  EXPECT_TRUE(node_->IsQuakeActive());
  node_->SetQuakeBypass(false);
  // With true the stop is only requested, so it takes the Update in the next Frame to end the
  // quake.
  node_->StopQuake(true);
  Frame();
  EXPECT_FALSE(node_->IsQuakeActive()) << "a random shake stops at the next step";
  ExpectShifted(0, 0);
}

// The transition's captures nest inside the quake's: the frame the transition draws is the one
// shaken.
TEST_P(SceneQuakeTest, QuakeShakesTheFramesOfATransition) {
  CD3DTiledImage entering;
  ASSERT_TRUE(entering.Create(800, 600, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, false, false));
  ASSERT_TRUE(entering.Fill(0xFF000000u | kRight));
  PictureObject arriving(entering);
  Frame();
  node_->Leave(1);
  ASSERT_TRUE(node_->EnterObject(&arriving, 2));
  ASSERT_TRUE(node_->StartTransition(14, 60));
  ASSERT_TRUE(node_->StartQuake(1));
  Frame();
  ASSERT_TRUE(node_->IsBusy());
  EXPECT_EQ(Screen(400, 0), 0u) << "the top rows uncovered";
  EXPECT_EQ(Screen(400, 1), 0u);
  // Whatever the transition shows of the two pictures, all of it moved down by two rows.
  EXPECT_NE(Screen(400, 2), 0u) << "the transition's frame, shaken";
  EXPECT_NE(Screen(10, 599), 0u);
  // The node outlives this test's local picture and object. Clear can leave settled children
  // listed until the next Update, so both calls come before the locals go.
  node_->Clear();
  node_->Update();
  entering.Release();
}

INSTANTIATE_TEST_SUITE_P(TexturesAndCopies, SceneQuakeTest, ::testing::Values(2048u, 512u));

}  // namespace
