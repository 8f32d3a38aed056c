// The triangle rasteriser and pixel pipeline of the software device, in stages: set-up
// (RasterSetup: 24.8 fixed point, Direct3D's pixel centres and top-left fill rule, rows cut into
// spans), sampling (RasterSample), stage combine or pixel shader (RasterCombine), alpha test and
// blend into the target (RasterBlend). That is the general path; the fast paths of
// FastPathTable draw the spans of the draws they know in fewer passes, with the same results.
// The functions of a draw are chosen once, and the buffers live with the rasteriser, so drawing
// allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/RasterSetup.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

class SoftSurface;

struct StageSetup {
  const SoftSurface* texture = nullptr;  // level 0; null samples white
  DWORD colorOp = D3DTOP_DISABLE, colorArg1 = D3DTA_TEXTURE, colorArg2 = D3DTA_CURRENT;
  DWORD alphaOp = D3DTOP_DISABLE, alphaArg1 = D3DTA_TEXTURE, alphaArg2 = D3DTA_CURRENT;
  DWORD minFilter = D3DTEXF_POINT, magFilter = D3DTEXF_POINT;
  DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  int texCoordIndex = 0;
  PsBumpEnv bump;  // what texbem and texbeml read
};

// Texture stages the rasteriser samples: the blend cascade's and a pixel shader's t0-t3.
constexpr int kRasterStages = 4;

struct DrawSetup {
  SoftSurface* target = nullptr;
  RECT clip = {0, 0, 0, 0};  // viewport within the target
  DWORD cullMode = D3DCULL_CCW;
  DWORD shadeMode = D3DSHADE_GOURAUD;
  StageSetup stages[kRasterStages];
  DWORD textureFactor = 0xFFFFFFFFu;
  const PsProgram* shader = nullptr;
  int16_t shaderConstants[kPsConstCount][4] = {};  // the device's, as lanes; a def of the shader wins
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS;
  uint32_t alphaRef = 0;
  bool blend = false;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
};

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Takes the state of one draw call; false when nothing can be drawn into the target.
  bool Begin(const DrawSetup& setup);
  void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
  // The strip a, b, c, d when it is a screen-aligned rectangle, drawn in whole rows; false
  // (nothing drawn) when it is not one, and the caller draws its two triangles.
  bool DrawQuad(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c, const RasterVertex& d);

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::d3d8
