// The effects on a real screen: the texture filter they leave on the thread's Direct3D renderer,
// and pictures drawn through the image facade read back from the device's back buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/effects/EffectSprite.h"
#include "engine/effects/tests/EffectPlay.h"
#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"

namespace {

using namespace effectstest;

class EffectScreenTest : public graphicstest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    graphics_ = std::make_unique<CGraphicsHandle>(true);
    renderer_ = graphics_->GetRenderer();
    ASSERT_NE(renderer_, nullptr);
    ASSERT_NE(renderer_->AsDirect3D(), nullptr);
    ASSERT_TRUE(renderer_->IsUsable());
  }
  void TearDown() override {
    graphics_.reset();
    GraphicsTest::TearDown();
  }

  std::pair<DWORD, DWORD> Filter() { return {RawStage(0, D3DTSS_MINFILTER), RawStage(0, D3DTSS_MAGFILTER)}; }

  // 0x00RRGGBB of the back buffer.
  uint32_t BackPixel(int x, int y) {
    return graphicstest::BackBufferPixel(renderer_->AsDirect3D()->GetDevice(), x, y);
  }

  // One frame with the sprite drawn over black.
  void DrawFrame(CEffectSprite& sprite) {
    ASSERT_TRUE(renderer_->Clear(0xFF000000));
    ASSERT_TRUE(renderer_->BeginScene());
    sprite.Draw();
    ASSERT_TRUE(renderer_->EndScene());
  }

  std::unique_ptr<CGraphicsHandle> graphics_;
  CScreenRenderer* renderer_ = nullptr;
};

TEST_F(EffectScreenTest, ZoomsDrawSmoothedAndLeavePointSamplingTheOthersLeaveTheFilterAlone) {
  RecordingImage image(60, 40);
  std::pair<DWORD, DWORD> during;
  image.onDraw = [&] { during = Filter(); };
  const std::pair<DWORD, DWORD> point{D3DTEXF_POINT, D3DTEXF_POINT}, linear{D3DTEXF_LINEAR, D3DTEXF_LINEAR};
  for (int number = 1; number <= 37; ++number) {
    SCOPED_TRACE(number);
    const bool zooms = (number >= 2 && number <= 21) || number >= 34;
    for (auto before : {point, linear}) {
      ASSERT_TRUE(renderer_->SetTextureFilter(before.first, before.second));
      SpritePtr sprite = MakeEffect(number, &image, RECT{0, 0, 60, 40}, 10, 10, 4);
      sprite->Appear();
      sprite->Update();
      sprite->Draw();
      ASSERT_EQ(image.draws.size(), 1u);
      image.draws.clear();
      EXPECT_EQ(during, zooms ? linear : before);
      EXPECT_EQ(Filter(), zooms ? point : before);
    }
  }

  // Without a picture nothing is drawn and the filter is not touched.
  ASSERT_TRUE(renderer_->SetTextureFilter(D3DTEXF_LINEAR, D3DTEXF_LINEAR));
  for (int number : {4, 35}) {
    SpritePtr sprite = MakeEffect(number);
    sprite->SetDuration(4);
    sprite->Appear();
    sprite->Update();
    sprite->Draw();
    EXPECT_EQ(Filter(), linear) << number;
  }
}

TEST_F(EffectScreenTest, EffectsLandOnTheScreenThroughTheImageFacade) {
  CImage picture;
  ASSERT_TRUE(picture.Create(40, 30, false));
  ASSERT_TRUE(picture.Fill(0xFFFFFFFF));
  CEffectSpriteFactory factory;

  // Effect 4 halfway: 1.5 times about the centre (120, 115), so 90..150 by 92.5..137.5.
  CEffectSprite* zoom = factory.Create(4);
  zoom->SetImage(&picture);
  zoom->SetPosition(100, 100);
  zoom->SetDuration(2);
  zoom->Appear();
  zoom->Update();
  DrawFrame(*zoom);
  EXPECT_EQ(BackPixel(120, 115), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(92, 95), 0xFFFFFFu) << "beyond the unscaled picture's corner";
  EXPECT_EQ(BackPixel(148, 136), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(86, 115), 0u);
  EXPECT_EQ(BackPixel(120, 141), 0u);
  // Shown: the picture at its place and size again.
  zoom->Update();
  DrawFrame(*zoom);
  EXPECT_EQ(BackPixel(100, 100), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(139, 129), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(95, 115), 0u);
  factory.Destroy(zoom);

  // Effect 22 halfway: 15 pixels up (half of its 30-pixel height).
  CEffectSprite* hop = factory.Create(22);
  hop->SetImage(&picture);
  hop->SetPosition(200, 100);
  hop->SetDuration(2);
  hop->Appear();
  hop->Update();
  DrawFrame(*hop);
  EXPECT_EQ(BackPixel(210, 85), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(210, 114), 0xFFFFFFu);
  EXPECT_EQ(BackPixel(210, 84), 0u);
  EXPECT_EQ(BackPixel(210, 116), 0u);
  factory.Destroy(hop);

  // Effect 1 halfway: white at half opacity over black.
  CEffectSprite* fade = factory.Create(1);
  fade->SetImage(&picture);
  fade->SetPosition(300, 100);
  fade->SetDuration(2);
  fade->Appear();
  fade->Update();
  DrawFrame(*fade);
  const uint32_t grey = BackPixel(310, 110);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((grey >> shift) & 0xFF), 127, 2) << std::hex << grey;
  factory.Destroy(fade);
}

}  // namespace
