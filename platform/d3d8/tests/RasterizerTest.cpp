/*
 * Draws small shapes through a Direct3D 8 device and compares the pixels read back with values
 * worked out independently in the test. The device tests follow one path: set states and textures,
 * clear the target, draw, then read single pixels, usually including some just outside the shape.
 * States stay set between draws inside a test, so later draws build on earlier calls and their
 * order matters. The last two tests use no device: they run the span samplers directly over a
 * texel array in memory and compare each output pixel with a plain per-pixel formula.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/d3d8/RasterSample.h"
#include "platform/d3d8/RasterSpan.h"
#include "platform/d3d8/tests/D3D8Fixture.h"

namespace {

using namespace d3d8test;

// Every format drawn 1:1 with point and with linear filtering reproduces its texels exactly.
TEST_F(D3D8Test, ScreenQuadsMapTexelsOneToOne) {
  // The enum values in this range are consecutive, so an integer loop with a cast visits them one
  // by one, and the trace below names the format and filter of a failure.
  for (int f = 20; f <= 30; ++f) {
    D3DFORMAT format = static_cast<D3DFORMAT>(f);
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
      SCOPED_TRACE(testing::Message() << "format " << f << " filter " << filter);
      IDirect3DTexture8* texture = MakeTexture(40, 24, format, Pattern);
      // CopyStates comes before the filter settings, so the filters chosen by this loop are the
      // ones in force when the quad is drawn.
      CopyStates();
      device->SetTexture(0, texture);
      device->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
      Clear(0xFF000000);
      // The quad is 140 - 100 = 40 pixels wide and 74 - 50 = 24 high, the texture's own size, so
      // pixel (100 + x, 50 + y) must show texel (x, y). With linear filtering this holds only if
      // sampling lands exactly on texel centres.
      ASSERT_EQ(DrawQuad(100, 50, 140, 74, 0, 0, 1, 1), D3D_OK);
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x) {
          // The pattern is packed and unpacked in the same format, so the expected value already
          // carries the precision that format loses and the comparison can be exact. The mask
          // drops alpha.
          uint32_t expected = platform::d3d8::UnpackColor(format, platform::d3d8::PackColor(format, Pattern(x, y)));
          ASSERT_EQ(Pixel(100 + x, 50 + y), expected & 0xFFFFFFu) << x << "," << y;
        }
      // One pixel beyond each side must stay black: the right and bottom limits, 140 and 74, are
      // exclusive.
      EXPECT_EQ(Pixel(99, 50), 0u);
      EXPECT_EQ(Pixel(140, 50), 0u);
      EXPECT_EQ(Pixel(100, 49), 0u);
      EXPECT_EQ(Pixel(100, 74), 0u);
    }
  }
}

// A source rectangle inside a larger texture, as the tiled images draw it.
TEST_F(D3D8Test, SubRectanglesOfLargerTexturesStayExact) {
  IDirect3DTexture8* texture = MakeTexture(512, 256, D3DFMT_A8R8G8B8, Pattern);
  CopyStates();
  device->SetTexture(0, texture);
  Clear(0xFF000000);
  // Both axes stay at one texel per pixel: 312 - 12 = 300 texels over 300 pixels and 207 - 7 = 200
  // over 200. The divisors are powers of two, so the coordinates are exact in float, and pixel (x,
  // y) shows texel (x + 12, y + 7).
  ASSERT_EQ(DrawQuad(0, 0, 300, 200, 12 / 512.0f, 7 / 256.0f, 312 / 512.0f, 207 / 256.0f), D3D_OK);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 3) ASSERT_EQ(Pixel(x, y), Pattern(x + 12, y + 7) & 0xFFFFFFu) << x << "," << y;
}

// Triangles sharing edges, drawn additively: every pixel of the covered area is drawn once.
TEST_F(D3D8Test, SharedEdgesDrawEachPixelExactlyOnce) {
  // The fixed seed gives the same mesh on each run with a given standard library, so a failing
  // pixel can be reproduced.
  std::mt19937 random(1234);
  // Jitter of at most 9 keeps neighbouring vertices at least 40 - 18 = 22 apart along their shared
  // axis and at most 18 apart across it. The doubled area of a triangle is then at least 22 * 22 -
  // 18 * 18 = 160, so none folds over its neighbour; a much larger jitter would create real
  // overlaps and break the test.
  std::uniform_real_distribution<float> jitter(-9.0f, 9.0f);
  const int cols = 8, rows = 6;
  const float cell = 40.0f, left = 30.5f, top = 20.25f;
  float gx[cols + 1][rows + 1], gy[cols + 1][rows + 1];
  for (int i = 0; i <= cols; ++i)
    for (int j = 0; j <= rows; ++j) {
      // Border vertices are not moved, so the mesh keeps an exactly rectangular outline and the
      // covered pixels are known in advance.
      bool border = i == 0 || j == 0 || i == cols || j == rows;
      gx[i][j] = left + i * cell + (border ? 0.0f : jitter(random));
      gy[i][j] = top + j * cell + (border ? 0.0f : jitter(random));
    }
  Clear(0xFF000000);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // With both factors at one, each triangle adds 0x010101 to the pixels it draws. The result is a
  // hit count: 0 is a gap between neighbours, 2 a pixel on a shared edge drawn twice.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // With the first texture stage disabled, the interpolated vertex colour reaches the target
  // directly.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
  std::vector<ColorVertex> tris;
  auto v = [&](int i, int j) { return ColorVertex{gx[i][j], gy[i][j], 0, 1, 0xFF010101u}; };
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      // The diagonal alternates like a checkerboard, so inside the mesh eight triangles meet at a
      // vertex whose i + j is odd and four where it is even. Both kinds of corner are thereby
      // tested for gaps and double hits.
      bool flip = (i + j) % 2 != 0;
      tris.push_back(v(i, j));
      tris.push_back(v(i + 1, j));
      tris.push_back(flip ? v(i + 1, j + 1) : v(i, j + 1));
      tris.push_back(flip ? v(i, j) : v(i + 1, j));
      tris.push_back(v(i + 1, j + 1));
      tris.push_back(v(i, j + 1));
    }
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(tris.size() / 3), tris.data(),
                                    sizeof(ColorVertex)),
            D3D_OK);
  // Inside the outer rectangle [30.5, 350.5) x [20.25, 260.25): pixel centres 31..350, 21..260.
  for (int y = 15; y < 270; ++y)
    for (int x = 25; x < 360; ++x) {
      bool inside = x >= 31 && x <= 350 && y >= 21 && y <= 260;
      ASSERT_EQ(Pixel(x, y), inside ? 0x010101u : 0u) << x << "," << y;
    }
}

// Pixel centres lie at whole coordinates here, so a triangle with corners (10, 10), (20, 10) and
// (10, 20) has centres exactly on its three edges. Ties go to the top and left edges; the diagonal
// x + y = 20 + 10 is excluded, so (15, 15) stays black while (14, 15), whose sum is 29, is drawn.
TEST_F(D3D8Test, FillRuleTakesTopAndLeftEdges) {
  // A triangle whose edges pass exactly through pixel centres.
  Clear(0xFF000000);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetVertexShader(kColorFvf);
  ColorVertex tri[3] = {{10, 10, 0, 1, 0xFFFFFFFF}, {20, 10, 0, 1, 0xFFFFFFFF}, {10, 20, 0, 1, 0xFFFFFFFF}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);  // top-left corner: on the top and the left edge
  EXPECT_EQ(Pixel(19, 10), 0xFFFFFFu);  // on the top edge
  EXPECT_EQ(Pixel(20, 10), 0u);         // the right end of the top edge
  EXPECT_EQ(Pixel(10, 19), 0xFFFFFFu);  // on the left edge
  EXPECT_EQ(Pixel(10, 20), 0u);         // the bottom vertex
  EXPECT_EQ(Pixel(15, 15), 0u);         // on the diagonal, a right edge
  EXPECT_EQ(Pixel(14, 15), 0xFFFFFFu);
  EXPECT_EQ(Pixel(9, 15), 0u);
}

// Gives the vertices of a shape different colours and reads a pixel inside each triangle, so the
// colour found tells which vertex supplied it under flat shading.
TEST_F(D3D8Test, FlatShadingTakesEachTrianglesOwnVertex) {
  Clear(0xFF000000);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // The strip below starts (0, 0), (0, 40), (40, 0), which is counter-clockwise on screen, so the
  // default culling would remove it.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device->SetVertexShader(kColorFvf);
  const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF, yellow = 0xFFFFFF00;
  // A strip: triangle i takes vertex i.
  ColorVertex strip[5] = {{0, 0, 0, 1, red}, {0, 40, 0, 1, green}, {40, 0, 0, 1, blue}, {40, 40, 0, 1, white},
                          {80, 0, 0, 1, yellow}};
  // The three triangles are told apart by position: (10, 10) lies above the first diagonal, (30,
  // 30) below it, and (50, 10) in the triangle to the right of x = 40.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 3, strip, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(30, 30), 0x00FF00u);
  EXPECT_EQ(Pixel(50, 10), 0x0000FFu);
  // A fan: triangle i takes vertex i + 1.
  Clear(0xFF000000);
  ColorVertex fan[4] = {{40, 40, 0, 1, red}, {0, 0, 0, 1, green}, {80, 0, 0, 1, blue}, {80, 80, 0, 1, white}};
  // The hub is red and the last vertex white. Neither colour may appear, so a fan that took its
  // colour from the hub or from a triangle's last vertex would fail.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(40, 10), 0x00FF00u);
  EXPECT_EQ(Pixel(70, 40), 0x0000FFu);
  // A list: each triangle its first vertex.
  Clear(0xFF000000);
  ColorVertex list[3] = {{0, 0, 0, 1, yellow}, {40, 0, 0, 1, red}, {0, 40, 0, 1, blue}};
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, list, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0xFFFF00u);
  EXPECT_EQ(Pixel(30, 5), 0xFFFF00u);
}

// Runs the same shapes in both windings under three cull modes, on the triangle list path and
// again on strips that form a rectangle.
TEST_F(D3D8Test, CullingFollowsTheWinding) {
  struct Case {
    DWORD cull;
    bool clockwiseDrawn;
    bool counterDrawn;
  } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_CULLMODE, c.cull);
    ColorVertex clockwise[3] = {{0, 0, 0, 1, 0xFFFFFFFF}, {50, 0, 0, 1, 0xFFFFFFFF}, {0, 50, 0, 1, 0xFFFFFFFF}};
    // Swapping the last two vertices reverses the winding but leaves the covered area unchanged,
    // so only culling can make the two draws differ.
    ColorVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    // The target is cleared before each draw; white left over from the previous one would
    // otherwise count as drawn.
    Clear(0xFF000000);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(5, 5) != 0, c.clockwiseDrawn) << c.cull;
    Clear(0xFF000000);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(5, 5) != 0, c.counterDrawn) << c.cull;
    // Screen-aligned strips, drawn as whole rectangles, follow the same rule.
    ColorVertex strip[4] = {{0, 0, 0, 1, 0xFFFFFFFF}, {50, 0, 0, 1, 0xFFFFFFFF}, {0, 50, 0, 1, 0xFFFFFFFF},
                            {50, 50, 0, 1, 0xFFFFFFFF}};
    // Exchanging left and right in each row keeps the same rectangle and reverses the winding of
    // both its triangles.
    ColorVertex mirrored[4] = {strip[1], strip[0], strip[3], strip[2]};
    Clear(0xFF000000);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(25, 25) != 0, c.clockwiseDrawn) << c.cull;
    Clear(0xFF000000);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, mirrored, sizeof(ColorVertex));
    EXPECT_EQ(Pixel(25, 25) != 0, c.counterDrawn) << c.cull;
  }
}

// Strips alternate the raw vertex order: triangle 1 of the first shape is (100, 0), (0, 10), (100,
// 10), counter-clockwise as listed. The device must flip odd triangles back before culling, or
// every second one would disappear.
TEST_F(D3D8Test, StripsAndFansKeepTheirWinding) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
  // Default culling (counter-clockwise) must keep every triangle of these clockwise shapes.
  ColorVertex strip[6] = {{0, 0, 0, 1, 0xFFFF0000}, {100, 0, 0, 1, 0xFFFF0000}, {0, 10, 0, 1, 0xFFFF0000},
                          {100, 10, 0, 1, 0xFFFF0000}, {0, 20, 0, 1, 0xFFFF0000}, {100, 20, 0, 1, 0xFFFF0000}};
  Clear(0xFF000000);
  // Six vertices make 6 - 2 = 4 triangles, which together fill rows 0 to 19.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip, sizeof(ColorVertex)), D3D_OK);
  for (int y = 0; y < 20; y += 3)
    for (int x = 0; x < 100; x += 9) EXPECT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;
  EXPECT_EQ(Pixel(0, 20), 0u);
  ColorVertex fan[5] = {{200, 50, 0, 1, 0xFF00FF00}, {150, 0, 0, 1, 0xFF00FF00}, {250, 0, 0, 1, 0xFF00FF00},
                        {250, 100, 0, 1, 0xFF00FF00}, {150, 100, 0, 1, 0xFF00FF00}};
  // No clear is needed before the fan: it lies between x = 150 and 250, clear of the strip, which
  // ends at x = 100.
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 3, fan, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(200, 10), 0x00FF00u);
  EXPECT_EQ(Pixel(240, 50), 0x00FF00u);
  EXPECT_EQ(Pixel(200, 90), 0x00FF00u);
  EXPECT_EQ(Pixel(160, 50), 0u);  // the fan stops after three triangles
}

// Positions and texture coordinates are matched so that pixel (x, y) always shows texel (x, y). A
// clipper that cut the quad without advancing the texture start would therefore show the wrong
// texel.
TEST_F(D3D8Test, DrawingIsClippedToTheViewport) {
  IDirect3DTexture8* texture = MakeTexture(800, 600, D3DFMT_X8R8G8B8, Pattern);
  CopyStates();
  device->SetTexture(0, texture);
  // A Direct3D clear reaches no further than the viewport, so the target is blackened before the
  // viewport shrinks; the pixels next to it are checked below.
  Clear(0xFF000000);
  D3DVIEWPORT8 vp = {100, 200, 50, 40, 0.0f, 1.0f};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(DrawQuad(-300, -300, 1000, 1000, -300 / 800.0f, -300 / 600.0f, 1000 / 800.0f, 1000 / 600.0f), D3D_OK);
  // The viewport starts at (100, 200) and is 50 by 40, so its last column is 149 and its last row
  // 239. These are its opposite corners, and the next four checks sit one pixel outside each side.
  EXPECT_EQ(Pixel(100, 200), Pattern(100, 200) & 0xFFFFFFu);
  EXPECT_EQ(Pixel(149, 239), Pattern(149, 239) & 0xFFFFFFu);
  EXPECT_EQ(Pixel(99, 200), 0u);
  EXPECT_EQ(Pixel(150, 200), 0u);
  EXPECT_EQ(Pixel(100, 199), 0u);
  EXPECT_EQ(Pixel(100, 240), 0u);
  // Far outside the target: nothing, and no crash.
  ColorVertex huge[3] = {{-1e9f, -1e9f, 0, 1, 0xFFFFFFFF}, {1e9f, -1e9f, 0, 1, 0xFFFFFFFF}, {0, 1e9f, 0, 1, 0xFFFFFFFF}};
  device->SetVertexShader(kColorFvf);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // At 1e9, scaling a position by even 4 for sub-pixel precision no longer fits a signed 32-bit
  // integer, so this draw exercises the range handling of the triangle setup.
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, huge, sizeof(ColorVertex)), D3D_OK);
  EXPECT_EQ(Pixel(99, 200), 0u);
}

// The four texels hold blue 0, 80, 160 and 240 and are drawn twice as wide, first into row 0 with
// point filtering, then into row 1 with linear filtering.
TEST_F(D3D8Test, PointStretchDuplicatesAndLinearStretchInterpolates) {
  IDirect3DTexture8* texture = MakeTexture(4, 1, D3DFMT_X8R8G8B8, [](int x, int) {
    return 0xFF000000u | static_cast<uint32_t>(x * 80);
  });
  CopyStates();
  device->SetTexture(0, texture);
  // Clamping matters for the linear row: with wrapping, pixel 0 at texel coordinate -0.25 would
  // mix in the last texel and give about 240 / 4 = 60 instead of 0.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  Clear(0xFF000000);
  ASSERT_EQ(DrawQuad(0, 0, 8, 1, 0, 0, 1, 1), D3D_OK);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0), static_cast<uint32_t>((x / 2) * 80)) << x;
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  ASSERT_EQ(DrawQuad(0, 1, 8, 2, 0, 0, 1, 1), D3D_OK);
  // Pixel x samples texel coordinate x / 2 - 0.25 between texel centres.
  const int expected[8] = {0, 20, 60, 100, 140, 180, 220, 240};
  // Pixel 1 samples at 0.25, giving 80 / 4 = 20, and pixel 7 samples at 3.25, which clamps to the
  // last texel, 240. The tolerance of 1 allows for rounding of the filter weights.
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(static_cast<int>(Pixel(x, 1)), expected[x], 1) << x;
}

TEST_F(D3D8Test, WrapRepeatsAndClampStretchesTheEdge) {
  IDirect3DTexture8* texture = MakeTexture(4, 4, D3DFMT_A8R8G8B8, Pattern);
  CopyStates();
  device->SetTexture(0, texture);
  Clear(0xFF000000);
  // Coordinates 0 to 2 over 8 pixels keep one texel per pixel and run through the 4 texel texture
  // twice on each axis.
  ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0, 0, 2, 2), D3D_OK);  // wrap is the default
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), Pattern(x % 4, y % 4) & 0xFFFFFFu);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  // This quad covers the same 64 pixels as the wrapped one, so it replaces that result without a
  // clear. From pixel 4 on, the column or row stays at texel 3.
  ASSERT_EQ(DrawQuad(0, 0, 8, 8, 0, 0, 2, 2), D3D_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, y), Pattern(std::min(x, 3), std::min(y, 3)) & 0xFFFFFFu);
}

// Each texel stores its own column in the blue channel, so a pixel read back directly gives the
// texture column that was sampled.
TEST_F(D3D8Test, TextureCoordinatesArePerspectiveCorrect) {
  IDirect3DTexture8* texture = MakeTexture(256, 1, D3DFMT_X8R8G8B8, [](int x, int) {
    return 0xFF000000u | static_cast<uint32_t>(x);
  });
  CopyStates();
  device->SetTexture(0, texture);
  Clear(0xFF000000);
  // Left edge at w = 1, right edge at w = 3: halfway across the screen u is 1/4, not 1/2.
  TexVertex v[4] = {{-0.5f, -0.5f, 0, 1.0f, 0xFFFFFFFF, 0, 0},
                    {255.5f, -0.5f, 0, 1.0f / 3, 0xFFFFFFFF, 1, 0},
                    {-0.5f, 3.5f, 0, 1.0f, 0xFFFFFFFF, 0, 1},
                    {255.5f, 3.5f, 0, 1.0f / 3, 0xFFFFFFFF, 1, 1}};
  device->SetVertexShader(kTexFvf);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(TexVertex)), D3D_OK);
  // Over the screen u / w and 1 / w vary linearly, and u is their quotient. The vertices carry 1 /
  // w, here 1 and 1/3; at s = 0.5 that gives (1/6) / (2/3) = 1/4. Point sampling drops the
  // fraction of u * 256, which the tolerance of 1.5 covers.
  for (int x : {0, 64, 128, 200, 255}) {
    double s = (x + 0.5) / 256.0;  // screen fraction
    double u = (s * (1.0 / 3)) / ((1 - s) * 1.0 + s * (1.0 / 3));
    EXPECT_NEAR(static_cast<double>(Pixel(x, 1) & 255u), u * 256, 1.5) << x;
  }
}

TEST_F(D3D8Test, GouraudColoursInterpolateAndFlatUsesEachTrianglesVertex) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
  ColorVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFF000000}, {255.5f, -0.5f, 0, 1, 0xFFFF0000},
                      {-0.5f, 1.5f, 0, 1, 0xFF000000}, {255.5f, 1.5f, 0, 1, 0xFFFF0000}};
  Clear(0xFF000000);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  // The quad runs from -0.5 to 255.5, so the centre of pixel x lies at (x + 0.5) / 256 of its
  // width and red there is that fraction of 255.
  for (int x : {0, 100, 255}) EXPECT_NEAR(static_cast<int>(Pixel(x, 0) >> 16), (x + 0.5) * 255 / 256, 1.0) << x;
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ColorVertex)), D3D_OK);
  // The shared diagonal crosses row 0 at x = 191.5, so pixel 100 belongs to the first triangle and
  // pixel 200 to the second.
  EXPECT_EQ(Pixel(100, 0), 0u);         // first triangle: vertex 0 is black
  EXPECT_EQ(Pixel(200, 0), 0xFF0000u);  // second triangle: vertex 1 is red
}

TEST_F(D3D8Test, UntransformedVerticesGoThroughTheTransforms) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  // The vertices carry no normals, and with lighting on their diffuse colour would not reach the
  // target unchanged.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  struct V {
    float x, y, z;
    uint32_t color;
  } quad[4] = {{-0.5f, 0.5f, 0.5f, 0xFF00FF00}, {0.5f, 0.5f, 0.5f, 0xFF00FF00}, {-0.5f, -0.5f, 0.5f, 0xFF00FF00},
               {0.5f, -0.5f, 0.5f, 0xFF00FF00}};
  device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  Clear(0xFF000000);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  // Identity transforms: the middle half of the 800 x 600 viewport.
  EXPECT_EQ(Pixel(200, 150), 0x00FF00u);
  // Clip coordinates -0.5 to 0.5 map to x = 200 up to 600 and y = 150 up to 450, with the right
  // and bottom limits excluded, so (599, 449) is the last pixel drawn.
  EXPECT_EQ(Pixel(599, 449), 0x00FF00u);
  EXPECT_EQ(Pixel(199, 150), 0u);
  EXPECT_EQ(Pixel(600, 449), 0u);
  D3DMATRIX shift = {};
  shift._11 = shift._22 = shift._33 = shift._44 = 1.0f;
  // Vectors are rows multiplied from the left, so the translation sits in the fourth row of the
  // matrix.
  shift._41 = 0.5f;  // half a screen width to the right in clip space = 200 pixels
  device->SetTransform(D3DTS_WORLD, &shift);
  Clear(0xFF000000);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  EXPECT_EQ(Pixel(400, 300), 0x00FF00u);
  // This pixel was inside the quad before the shift, which now starts at x = 400.
  EXPECT_EQ(Pixel(350, 300), 0u);
  // Behind the eye (z < 0 in clip space): clipped away.
  for (auto& p : quad) p.z = -1.0f;
  Clear(0xFF000000);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  // The world shift is still set, so this pixel would be green again if the quad were not clipped
  // on depth.
  EXPECT_EQ(Pixel(400, 300), 0u);
}

TEST_F(D3D8Test, IndexedAndVertexBufferDraws) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetVertexShader(kColorFvf);
  ColorVertex v[4] = {{9.5f, 9.5f, 0, 1, 0xFF0000FF}, {19.5f, 9.5f, 0, 1, 0xFF0000FF},
                      {9.5f, 19.5f, 0, 1, 0xFF0000FF}, {19.5f, 19.5f, 0, 1, 0xFF0000FF}};
  // The second triangle lists 2, 1, 3 rather than 1, 2, 3 to stay clockwise; a list has no
  // alternating order to correct it.
  uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  Clear(0xFF000000);
  ASSERT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, v,
                                           sizeof(ColorVertex)),
            D3D_OK);
  EXPECT_EQ(Pixel(10, 10), 0x0000FFu);
  EXPECT_EQ(Pixel(19, 19), 0x0000FFu);
  EXPECT_EQ(Pixel(20, 19), 0u);
  // Index 4 is one past the four vertices declared in the call, so the whole draw must be refused.
  uint16_t bad[3] = {0, 1, 4};
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, bad, D3DFMT_INDEX16, v, sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);
  // The index format argument must be an index format; a depth format is rejected although the
  // indices themselves are valid.
  EXPECT_EQ(device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, indices, D3DFMT_D16, v, sizeof(ColorVertex)),
            D3DERR_INVALIDCALL);

  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(sizeof(v), D3DUSAGE_WRITEONLY, kColorFvf, D3DPOOL_MANAGED, &buffer), D3D_OK);
  Own(buffer);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // nothing bound
  BYTE* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
  // The rectangle is drawn again in the same place without a clear, so the new colour proves that
  // the pixels come from the buffer and not from the earlier draw.
  for (auto& vertex : v) vertex.color = 0xFFFF00FF;
  std::memcpy(data, v, sizeof(v));
  buffer->Unlock();
  ASSERT_EQ(device->SetStreamSource(0, buffer, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(15, 15), 0xFF00FFu);
  // Two strip triangles need four vertices; starting at 1 they would use 1 to 4, but the buffer
  // holds only 0 to 3.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 2), D3DERR_INVALIDCALL);  // past the end
  // Unbinds the buffer so that the device no longer refers to it when the test ends.
  device->SetStreamSource(0, nullptr, 0);
}

TEST_F(D3D8Test, RenderTargetTexturesRoundTrip) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  Own(target);
  IDirect3DSurface8* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  Own(level);
  IDirect3DSurface8* backBuffer = nullptr;
  // The back buffer is fetched before the target changes, because it has to be set again later and
  // is also the source of the final copy.
  device->GetRenderTarget(&backBuffer);
  Own(backBuffer);
  IDirect3DSurface8* image = nullptr;
  device->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &image);
  Own(image);
  EXPECT_EQ(device->SetRenderTarget(image, nullptr), D3DERR_INVALIDCALL);  // not a render target
  ASSERT_EQ(device->SetRenderTarget(level, nullptr), D3D_OK);
  D3DVIEWPORT8 vp;
  // Changing the render target resets the viewport to the full size of the new surface, 64 by 32
  // here.
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 64u);
  EXPECT_EQ(vp.Height, 32u);
  IDirect3DTexture8* picture = MakeTexture(64, 32, D3DFMT_A8R8G8B8, Pattern);
  CopyStates();
  device->SetTexture(0, picture);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(DrawQuad(0, 0, 64, 32, 0, 0, 1, 1), D3D_OK);
  // The back buffer becomes the target again before the texture is bound for reading, so the
  // texture is never source and destination of the same draw.
  ASSERT_EQ(device->SetRenderTarget(backBuffer, nullptr), D3D_OK);
  device->SetTexture(0, target);
  Clear(0xFF000000);
  ASSERT_EQ(DrawQuad(300, 300, 364, 332, 0, 0, 1, 1), D3D_OK);
  device->SetTexture(0, nullptr);
  for (int y = 0; y < 32; y += 3)
    for (int x = 0; x < 64; x += 5) ASSERT_EQ(Pixel(300 + x, 300 + y), Pattern(x, y) & 0xFFFFFFu);
  // And back to the back buffer through a copy, as the screen captures do.
  IDirect3DSurface8* copy = nullptr;
  device->CreateImageSurface(64, 32, D3DFMT_X8R8G8B8, &copy);
  Own(copy);
  RECT r = {300, 300, 364, 332};
  POINT p = {0, 0};
  // The rectangle's right and bottom are exclusive, so 64 by 32 pixels are copied and pixel (5, 7)
  // of the copy comes from (305, 307) of the back buffer.
  ASSERT_EQ(device->CopyRects(backBuffer, &r, 1, copy, &p), D3D_OK);
  EXPECT_EQ(ReadPixel(copy, 5, 7) & 0xFFFFFFu, Pattern(5, 7) & 0xFFFFFFu);
}

}  // namespace

namespace {

using namespace d3d8test;

// A screen-aligned strip is shaded as one rectangle; the same quad as a triangle list takes the
// triangle path. Both cover the same pixels, at fractional positions too, and their colours
// differ at most by the rounding of the interpolation (one step per channel).
TEST_F(D3D8Test, RectanglesAndTheirTwoTrianglesAgree) {
  IDirect3DTexture8* texture = MakeTexture(32, 32, D3DFMT_A8R8G8B8, Pattern);
  StandardStates();
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetVertexShader(kTexFvf);
  const float boxes[][4] = {{10.3f, 20.7f, 77.9f, 51.2f}, {100.5f, 100.5f, 140.5f, 120.5f}, {3.0f, 200.0f, 300.0f, 203.0f}};
  for (const auto& b : boxes) {
    // The corner values lie on one plane: alpha sums to 255 + 65 = 320 on one diagonal and 192 +
    // 128 = 320 on the other, and red, green, blue, u and v are equal at the top and bottom of
    // each side. Only then do one rectangle and two triangles interpolate alike; changing a single
    // corner would make them differ by design.
    TexVertex strip[4] = {{b[0], b[1], 0, 1, 0xFFFFFFFF, 0.1f, 0.2f}, {b[2], b[1], 0, 1, 0xC0FF8040, 0.9f, 0.2f},
                          {b[0], b[3], 0, 1, 0x80FFFFFF, 0.1f, 0.8f}, {b[2], b[3], 0, 1, 0x41FF8040, 0.9f, 0.8f}};
    // The list splits the quad along the same diagonal as the strip, from top right to bottom
    // left, and keeps both triangles clockwise.
    TexVertex list[6] = {strip[0], strip[1], strip[2], strip[2], strip[1], strip[3]};
    Clear(0xFF102030);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexVertex)), D3D_OK);
    std::vector<uint32_t> rectangle;
    // The area of 320 by 240 pixels contains all three boxes and their surroundings, so stray
    // pixels outside a box are found as well.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) rectangle.push_back(Pixel(x, y));
    Clear(0xFF102030);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(TexVertex)), D3D_OK);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        uint32_t a = Pixel(x, y), r = rectangle[static_cast<size_t>(y) * 320 + x];
        // Counts colour channels, not pixels, that differ by 2 or more; alpha is not compared.
        for (int shift = 0; shift < 24; shift += 8)
          differing += std::abs(static_cast<int>((a >> shift) & 255u) - static_cast<int>((r >> shift) & 255u)) > 1;
      }
    EXPECT_EQ(differing, 0) << b[0] << "," << b[1];
  }
}

}  // namespace

namespace {

using namespace d3d8test;

// Bilinear magnification over a ramp: inside the texture the result is the ramp itself; at the
// ends of each row the clamped edge texels hold it flat.
TEST_F(D3D8Test, BilinearMagnificationFollowsARamp) {
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5}) {
    IDirect3DTexture8* texture = MakeTexture(16, 16, format, [](int x, int y) {
      return 0xFF000000u | static_cast<uint32_t>(y * 16) << 8 | static_cast<uint32_t>(x * 16);
    });
    CopyStates();
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    Clear(0xFF000000);
    ASSERT_EQ(DrawQuad(0, 0, 64, 64, 0, 0, 1, 1), D3D_OK);
    // Five bits of blue leave steps of about 8 between neighbouring levels, while the 32-bit
    // format only needs room for rounding.
    int tolerance = format == D3DFMT_R5G6B5 ? 8 : 1;
    for (int y = 0; y < 64; y += 5)
      for (int x = 0; x < 64; x += 3) {
        // The texture is enlarged four times. Pixel 30 samples at 30.5 / 4 - 0.5 = 7.125, so blue
        // is 7.125 * 16 = 114; pixel 0 lands at -0.375 and is held at 0.
        double tx = std::clamp((x + 0.5) / 4.0 - 0.5, 0.0, 15.0), ty = std::clamp((y + 0.5) / 4.0 - 0.5, 0.0, 15.0);
        uint32_t c = Pixel(x, y);
        EXPECT_NEAR(static_cast<int>(c & 255u), tx * 16, tolerance) << x << "," << y;
        EXPECT_NEAR(static_cast<int>((c >> 8) & 255u), ty * 16, tolerance) << x << "," << y;
      }
  }
}

// The sampler's view of an A8R8G8B8 texture held in texels, rows packed.
platform::d3d8::TexInfo Texels32(const std::vector<uint32_t>& texels, int width, int height) {
  platform::d3d8::TexInfo t;
  // Only a pointer is stored, so the vector must outlive the returned view and must not be resized
  // while it is in use.
  t.bits = reinterpret_cast<const uint8_t*>(texels.data());
  t.pitch = width * 4;
  t.width = width;
  t.height = height;
  t.format = D3DFMT_A8R8G8B8;
  t.bytes = 4;
  return t;
}

// One span of a sampling table: its start in the texture (16.16, from the texel's corner), its
// step along the span, and its length.
struct SpanCase {
  const char* what;
  // Held in 64 bits, so that start plus step times pixel index has ample room.
  int64_t u0, v0, du, dv;
  int n;
  platform::d3d8::TexStep Step() const {
    platform::d3d8::TexStep step;
    step.u0 = u0;
    step.v0 = v0;
    step.du = du;
    step.dv = dv;
    return step;
  }
};

// A point-sampled span picks texel (u + du i) >> 16 of its row for pixel i, however the sampler
// gets there: the runs it fills for a magnification along one row, the gathers otherwise.
TEST(RasterSampleTest, PointSamplingPicksEachPixelsTexel) {
  constexpr int kWidth = 16, kHeight = 3;
  std::vector<uint32_t> texels(kWidth * kHeight);
  // Multipliers 1 to 48 make every texel different without a carry between channels, since 3 * 48
  // = 144 still fits a byte. Alpha stays 0, so the opaque alpha in the output must come from the
  // value passed to the sampler.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0x00010203u * static_cast<uint32_t>(i + 1);
  const platform::d3d8::TexInfo t = Texels32(texels, kWidth, kHeight);
  constexpr int64_t kRow1 = 65536 + 32768;
  // The expected value indexes the texel array directly, so a new case must stay inside 16 by 3
  // texels. The 800 pixel fill ends at 655 + 1310 * 799 = 1047345, which is still texel 15. The
  // last case starts at row 1.5 and moves an eighth of a row per pixel, reaching row 2 at pixel 4.
  const SpanCase cases[] = {
      {"one texel over the span", 5 * 65536 + 100, kRow1, 0, 0, 37},
      {"a 16 texel fill over 800 pixels", 32768 * 16 / 800, kRow1, 65536 * 16 / 800, 0, 800},
      {"an odd stretch from mid texel", 3 * 65536 + 40000, kRow1, 65536 * 5 / 797, 0, 797},
      {"a stretch ending on a texel's edge", 0, kRow1, 16384, 0, 64},
      {"just past the run fill's reach", 0, kRow1, 16385, 0, 63},
      {"one to one", 32768, kRow1, 65536, 0, 16},
      {"down the rows", 32768, kRow1, 4096, 8192, 8},
  };
  for (bool wide : {false, true}) {
    // The wide loops run only where SpanLoopsUseAvx2 reports true; elsewhere that pass is skipped
    // and the test still succeeds on the scalar one.
    if (wide && !platform::d3d8::SpanLoopsUseAvx2()) continue;
    for (const SpanCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (wide ? ", wide" : ""));
      const platform::d3d8::TexStep step = c.Step();
      // The filler differs from every expected value, so a pixel the sampler leaves unwritten
      // fails the comparison.
      std::vector<uint32_t> out(static_cast<size_t>(c.n), 0xDEADBEEFu);
      platform::d3d8::SamplePointInside32(t, step, c.n, 0xFF000000u, out.data(), wide);
      for (int i = 0; i < c.n; ++i) {
        // The position is computed afresh from the index, so a loop that accumulates its steps or
        // works in blocks must still arrive at exactly the same texel.
        const int64_t u = step.u0 + step.du * i, v = step.v0 + step.dv * i;
        ASSERT_EQ(out[static_cast<size_t>(i)], texels[static_cast<size_t>((v >> 16) * kWidth + (u >> 16))] | 0xFF000000u)
            << "pixel " << i;
      }
    }
  }
}

// A bilinear span gives each pixel the filter of the four texels around its sample point,
// whichever loop draws it: one texel a pixel at any fraction (a scrolled picture), a stretch, a
// shrink, and the row pair's path through the address modes.
TEST(RasterSampleTest, LinearSamplingFiltersTheFourTexelsAroundEachPixel) {
  constexpr int kWidth = 40, kHeight = 4;
  std::vector<uint32_t> texels(kWidth * kHeight);
  std::mt19937 random(7);
  for (uint32_t& texel : texels) texel = random();
  const platform::d3d8::TexInfo t = Texels32(texels, kWidth, kHeight);
  // The filter also reads the texel to the right and the row below, so a case must keep its upper
  // left texel at column 38 and row 2 or less. The third case reaches row 2 and so uses the last
  // row, 3.
  const SpanCase cases[] = {
      {"one to one, a third of a texel on", 2 * 65536 + 32768 + 21845, 65536 + 32768 + 9000, 65536, 0, 30},
      {"one to one on texel centres", 3 * 65536 + 32768, 32768, 65536, 0, 33},
      {"one to one, just short of the next texel", 65536 + 32768 + 65535, 2 * 65536 + 40000, 65536, 0, 17},
      {"a stretch", 65536 + 12345, 65536 + 32768 + 30000, 65536 * 3 / 7, 0, 50},
      {"a shrink", 32768 + 777, 32768 + 1, 65536 * 5 / 4, 0, 29},
  };
  // Positions count from a texel's corner but the filter works between centres, hence the half
  // texel taken off. For the first case u becomes 152917: column 2, with weight 21845 >> 8 = 85 of
  // 256 for its right neighbour.
  auto expected = [&](int64_t u, int64_t v) {
    u -= 32768;
    v -= 32768;
    const int x = static_cast<int>(u >> 16), y = static_cast<int>(v >> 16);
    auto at = [&](int tx, int ty) { return texels[static_cast<size_t>(ty * kWidth + tx)]; };
    return platform::d3d8::Bilinear(at(x, y), at(x + 1, y), at(x, y + 1), at(x + 1, y + 1),
                                    static_cast<uint32_t>(u >> 8) & 255u, static_cast<uint32_t>(v >> 8) & 255u);
  };
  for (bool wide : {false, true}) {
    if (wide && !platform::d3d8::SpanLoopsUseAvx2()) continue;
    for (const SpanCase& c : cases) {
      // The samples stay inside the texture, so clamping changes nothing and both entry points
      // must give the same pixels.
      for (bool rowPair : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.what << (rowPair ? ", row pair" : "") << (wide ? ", wide" : ""));
        const platform::d3d8::TexStep step = c.Step();
        std::vector<uint32_t> out(static_cast<size_t>(c.n), 0xDEADBEEFu);
        if (rowPair)
          ASSERT_TRUE(platform::d3d8::SampleLinearRowPair32(t, platform::d3d8::Addr::Clamp, platform::d3d8::Addr::Clamp,
                                                            step, c.n, 0x01000000u, out.data(), wide));
        else
          platform::d3d8::SampleLinearInside32(t, step, c.n, 0x01000000u, out.data(), wide);
        // Only the lowest alpha bit is forced on, so the other seven must still match the filtered
        // alpha. The row position is constant because dv is 0 in all the cases above.
        for (int i = 0; i < c.n; ++i)
          ASSERT_EQ(out[static_cast<size_t>(i)], expected(step.u0 + step.du * i, step.v0) | 0x01000000u) << "pixel " << i;
      }
    }
  }
}

}  // namespace
