/*
 * Compares the display modes reported by the Direct3D object with those of the window layer, and
 * checks that a list set through the test seam replaces them. Each test sets its seam before
 * creating the Direct3D object, releases that object at the end of an inner scope, and only then
 * resets the shared state.
 */
#include <gtest/gtest.h>

#include "platform/d3d8/D3D8Testing.h"
#include "platform/d3d8/d3d8.h"
#include "platform/window/testing/TestSeam.h"
#include "platform/window/Window.h"

namespace {

struct Direct3D {
  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ~Direct3D() {
    if (d3d != nullptr) d3d->Release();
  }
};

TEST(AdapterModes, TheAdapterOffersTheModesOfTheWindowLayer) {
  platform::testing::SetDesktopBitsPerPixel(16);
  {
    Direct3D made;
    ASSERT_NE(made.d3d, nullptr);
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(made.d3d->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Format, D3DFMT_R5G6B5) << "a 16-bit desktop";
    EXPECT_EQ(static_cast<int>(desktop.Width), GetSystemMetrics(SM_CXSCREEN));
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    UINT count = 0;
    // count serves as the index into both lists and, once the window layer runs out, as the total
    // that GetAdapterModeCount must match.
    while (EnumDisplaySettingsA(nullptr, count, &mode)) {
      D3DDISPLAYMODE offered{};
      ASSERT_EQ(made.d3d->EnumAdapterModes(0, count, &offered), D3D_OK) << count;
      EXPECT_EQ(offered.Width, mode.dmPelsWidth);
      EXPECT_EQ(offered.Height, mode.dmPelsHeight);
      EXPECT_EQ(offered.Format, mode.dmBitsPerPel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8);
      ++count;
    }
    EXPECT_GT(count, 0u);
    EXPECT_EQ(made.d3d->GetAdapterModeCount(0), count);
  }
  platform::testing::SetDesktopBitsPerPixel(32);
  platform::d3d8::testing::ResetAll();
}

TEST(AdapterModes, AListATestFixedWinsOverTheWindowLayers) {
  platform::d3d8::testing::SetDisplayModes({D3DDISPLAYMODE{640, 480, 60, D3DFMT_X8R8G8B8}});
  {
    Direct3D made;
    ASSERT_NE(made.d3d, nullptr);
    EXPECT_EQ(made.d3d->GetAdapterModeCount(0), 1u);
  }
  platform::d3d8::testing::ResetAll();
}

}  // namespace
