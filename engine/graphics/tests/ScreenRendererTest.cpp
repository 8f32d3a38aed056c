// The graphics handle's choice of renderer and what each renderer answers.
#include <gtest/gtest.h>

#include "engine/graphics/GraphicsHandle.h"
#include "engine/graphics/ScreenRenderer.h"
#include "engine/graphics/tests/GraphicsFixture.h"
#include "engine/software/GDIScreen.h"
#include "engine/software/Surface.h"

namespace {

namespace seam = platform::d3d8::testing;
using graphicstest::GraphicsTest;

using ScreenRendererTest = GraphicsTest;
using graphicstest::BackBufferPixel;

// Each case sets up what Direct3D will refuse, builds a handle and checks which renderer stands
// behind it. Software is expected when the request asks for it, when Direct3D is unavailable and
// when no device type can be made, so of the four cases just the first ends with Direct3D.
TEST_F(ScreenRendererTest, TheRequestAndTheDeviceChooseTheRenderer) {
  struct Case {
    bool request;
    bool direct3DAvailable;
    bool deviceTypesRefused;  // Direct3D itself starts, but no device of any type can be made
    bool expectDirect3D;
  };
  for (Case c : {Case{true, true, false, true}, Case{true, false, false, false}, Case{true, true, true, false},
                 Case{false, true, false, false}}) {
    SCOPED_TRACE(testing::Message() << "request " << c.request << ", available " << c.direct3DAvailable
                                    << ", device types refused " << c.deviceTypesRefused);
    seam::SetDirect3DAvailable(c.direct3DAvailable);
    // The three types are refused together: one type still accepted could give the handle a
    // device, and the third case would no longer reach the software renderer.
    for (D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF})
      seam::SetDeviceTypeRefused(type, c.deviceTypesRefused);
    {
      // The handle has a block of its own because its destructor must have run before the checks
      // after the block, which expect neither graphics nor a device to be registered.
      CGraphicsHandle graphics(c.request);
      EXPECT_EQ(CAppManager::GetGraphics(0), &graphics);
      EXPECT_EQ(graphics.IsDirect3D(), c.request) << "the request, not the outcome";
      CScreenRenderer* renderer = graphics.GetRenderer();
      // The handle gives out a holder, and the renderer inside is reached through AsDirect3D or
      // AsSoftware, exactly one of which is non-null.
      EXPECT_EQ(renderer->GetKind(), kRendererHolder);
      EXPECT_EQ(renderer->AsDirect3D() != nullptr, c.expectDirect3D);
      EXPECT_EQ(renderer->AsSoftware() != nullptr, !c.expectDirect3D);
      EXPECT_TRUE(renderer->IsUsable());
      if (c.expectDirect3D) {
        EXPECT_EQ(renderer->AsDirect3D()->GetKind(), kRendererDirect3D);
      } else {
        EXPECT_EQ(renderer->AsSoftware()->GetKind(), kRendererSoftware);
        EXPECT_FALSE(renderer->IsDeviceLost());
        EXPECT_TRUE(renderer->RestoreDevice());
      }
      // A null image gives false from the three draw calls, whichever renderer the holder
      // contains.
      EXPECT_FALSE(renderer->DrawImage(nullptr, 0, 0, 0xFFFFFFFF));
      EXPECT_FALSE(renderer->DrawImageStretch(nullptr, RECT{0, 0, 1, 1}, RECT{0, 0, 1, 1}, 0xFFFFFFFF));
      EXPECT_FALSE(renderer->DrawImageStretchF(nullptr, FRECT{0, 0, 1, 1}, FRECT{0, 0, 1, 1}, 0xFFFFFFFF));
    }
    EXPECT_EQ(CAppManager::GetGraphics(0), nullptr);
    EXPECT_EQ(CAppManager::GetD3DDevice(nullptr), nullptr) << "the renderer gave the window's Direct3D back";
    // The settings outlive the handle, so they are put back before the next case.
    seam::ResetAll();
  }
}

// The game's device is made without a depth buffer: the colour clear alone decides.
TEST_F(ScreenRendererTest, Direct3DClearSucceedsWithoutADepthBuffer) {
  CGraphicsHandle graphics(true);
  CD3DScreenRenderer* renderer = graphics.GetRenderer()->AsDirect3D();
  ASSERT_NE(renderer, nullptr);
  ASSERT_FALSE(renderer->GetDevice()->HasDepthBuffer());
  EXPECT_TRUE(graphics.GetRenderer()->Clear(0xFF102030));
  // The clear colour 0xFF102030 carries an alpha byte that the value read back does not, hence
  // 0x102030.
  EXPECT_EQ(BackBufferPixel(renderer->GetDevice(), 400, 300), 0x102030u);
  EXPECT_TRUE(graphics.GetRenderer()->BeginScene());
  EXPECT_TRUE(graphics.GetRenderer()->EndScene());
  EXPECT_TRUE(graphics.GetRenderer()->Present());
  EXPECT_TRUE(graphics.GetRenderer()->SetTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT));

}

TEST_F(ScreenRendererTest, Direct3DRendererWithoutADeviceRefusesEverything) {
  // Direct3D is off just while the renderer is constructed, so the refusals below come from its
  // having no device, not from the current setting.
  seam::SetDirect3DAvailable(false);
  CD3DScreenRenderer renderer;
  seam::SetDirect3DAvailable(true);
  EXPECT_FALSE(renderer.IsUsable());
  EXPECT_FALSE(renderer.Clear(0));
  EXPECT_FALSE(renderer.BeginScene());
  EXPECT_FALSE(renderer.EndScene());
  EXPECT_FALSE(renderer.Present());
  EXPECT_FALSE(renderer.IsDeviceLost());
  EXPECT_FALSE(renderer.RestoreDevice());
  EXPECT_FALSE(renderer.SetTextureFilter(D3DTEXF_POINT, D3DTEXF_POINT));
}

TEST_F(ScreenRendererTest, SoftwareClearFillsTheBackBufferAndMarksItChanged) {
  CGraphicsHandle graphics(false);
  CSoftScreenRenderer* renderer = graphics.GetRenderer()->AsSoftware();
  ASSERT_NE(renderer, nullptr);
  // Emptied first, so that the count checked below can come from the clear alone.
  renderer->GetScreen()->GetDirtyList()->Clear();
  EXPECT_TRUE(graphics.GetRenderer()->Clear(0xFF102030));
  CSurface* surface = renderer->GetScreen()->GetSurface();
  // The mask drops the top byte, leaving the colour to compare.
  EXPECT_EQ(surface->GetPixel(10, 10) & 0xFFFFFFu, 0x102030u);
  EXPECT_GT(renderer->GetScreen()->GetDirtyList()->Count(), 0);
  EXPECT_TRUE(graphics.GetRenderer()->Present());
}

}  // namespace
