// The last stage of the rasteriser: alpha test, blending into the target and storing in its
// format. The general path reads each span's destination, blends by the factors and operation
// of the draw and writes it back; the fused blends of the fast paths take their source straight
// from a texture row and blend into 32-bit rows in one pass, testing a block of pixels' alphas
// at a time so that clear blocks are skipped and opaque ones copied.
#pragma once

#include <cstdint>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/RasterSetup.h"
#include "platform/d3d8/RasterSpan.h"
#include "platform/d3d8/Rasterizer.h"

namespace platform::d3d8 {

class RasterBlend {
 public:
  // The target and the blend states of one draw; false when nothing can be drawn into it.
  bool Begin(const DrawSetup& setup);
  // The viewport within the target.
  const RECT& Clip() const { return m_clip; }
  // The target's rows are 32-bit words blended and stored as they are (A8R8G8B8, or X8R8G8B8
  // when no factor reads the destination's alpha).
  bool Direct32() const { return m_direct32; }
  uint32_t* Row32(int y, int x) const {
    return reinterpret_cast<uint32_t*>(m_bits + static_cast<ptrdiff_t>(y) * m_pitch) + x;
  }
  // No blending: the source replaces the destination (or the source-alpha blend of an opaque source).
  bool CopyOnly() const { return m_copyOnly; }
  // The source-alpha blend: a s + (1 - a) d.
  bool Over() const { return m_over; }

  // Alpha test, blend and store of a span's result; keep, when not null, 0 for the pixels a
  // shader killed.
  void Output(int y, int x, int n, const SpanRef& result, const uint8_t* keep = nullptr);

  // The fused blends: s over d with the source alpha taken as the mode says (texel: the
  // word's own; const: a given alpha; mask: the word's alpha times it; varying: a Gouraud alpha
  // along the span), the source word's alpha replaced by it.
  enum class OverAlpha { Texel, Const, ConstMask, Varying, VaryingMask };
  static void OverSpan(OverAlpha mode, const uint32_t* s, uint32_t alpha, const ColorStep& varying, uint32_t* d,
                       int n, bool wide);
  // s ORed with orMask into d; wide: with AVX2 (WideVectorsEnabled).
  static void CopySpan(const uint32_t* s, uint32_t orMask, uint32_t* d, int n, bool wide);

 private:
  using BlendFn = void (*)(RasterBlend&, const uint32_t* s, const uint32_t* d, uint32_t* out, int n);
  static void BlendOverGeneral(RasterBlend&, const uint32_t* s, const uint32_t* d, uint32_t* out, int n);
  static void BlendFactors(RasterBlend&, const uint32_t* s, const uint32_t* d, uint32_t* out, int n);

  uint8_t* m_bits = nullptr;
  int m_pitch = 0;
  int m_bytes = 0;
  RowUnpacker m_unpack = nullptr;
  RowPacker m_pack = nullptr;
  RECT m_clip = {0, 0, 0, 0};
  bool m_direct32 = false;
  bool m_copyOnly = false;
  bool m_over = false;
  BlendFn m_blend = nullptr;
  DWORD m_src = D3DBLEND_ONE, m_dst = D3DBLEND_ZERO, m_op = D3DBLENDOP_ADD;
  bool m_alphaTest = false;
  DWORD m_alphaFunc = D3DCMP_ALWAYS;
  uint32_t m_alphaRef = 0;
  bool m_wide = false;

  alignas(64) uint32_t m_dstBuf[kMaxSpan];
  alignas(64) uint32_t m_outBuf[kMaxSpan];
  alignas(64) uint32_t m_srcFactor[kMaxSpan];
  alignas(64) uint32_t m_dstFactor[kMaxSpan];
  alignas(64) uint8_t m_mask[kMaxSpan];
};

}  // namespace platform::d3d8
