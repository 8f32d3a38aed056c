// The stage combine of the rasteriser's general path: the texture-stage cascade (colour and alpha
// operations over diffuse, texture, factor and current), or the pixel shader in its place, over
// whole spans, one loop per operation. The shader runs as span-wide steps (PsSpanProgram) unless
// the fast paths are off; the interpreter stays as the reference they are held to.
#pragma once

#include <cstdint>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/PsSpanProgram.h"
#include "platform/d3d8/RasterSpan.h"
#include "platform/d3d8/Rasterizer.h"

namespace platform::d3d8 {

class RasterCombine {
 public:
  RasterCombine();

  // The stages of one draw: the first stageCount of setup's stages, or its shader.
  void Begin(const DrawSetup& setup, int stageCount);
  SpanRef Combine(const SpanRef& diffuse, const SpanRef* tex, int n);
  // The shader over a span; keep is set to the pixels that stay when the shader kills (else null).
  SpanRef RunShader(const PsSpanInputs& in, int n, const uint8_t** keep);
  // The shader run pixel by pixel by the reference, whatever Begin chose.
  SpanRef InterpretShader(const PsSpanInputs& in, int n, const uint8_t** keep);

  // A span of white, as a stage without texture samples it.
  SpanRef White() const { return SpanRef{m_constBuf[2], true, true, 0xFFFFFFFFu}; }

 private:
  const DrawSetup* m_setup = nullptr;
  int m_stageCount = 0;
  uint32_t m_textureFactor = 0xFFFFFFFFu;
  bool m_compiled = false;  // the shader runs as m_program
  PsSpanProgram m_program;
  StageSetup m_untextured[kRasterStages];  // each stage as it runs when no texture is bound

  alignas(64) uint32_t m_curBuf[2][kMaxSpan];
  alignas(64) uint32_t m_argBuf[4][kMaxSpan];
  alignas(64) uint32_t m_constBuf[3][kMaxSpan];  // texture factor, specular (0), white
  // The reference's result.
  alignas(64) uint32_t m_psOut[kMaxSpan];
  alignas(64) uint8_t m_psKeep[kMaxSpan];
};

}  // namespace platform::d3d8
