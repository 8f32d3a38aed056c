// Texture sampling of the rasteriser. The general samplers take each pixel's texel coordinates
// and fetch every texel through the address modes; the affine samplers of the fast paths know a
// span's start and step, so they tell at once which pixels need no addressing and fetch those
// with vector loops (AVX2 when the processor has it, SSE2 otherwise), bilinear interpolation in
// 16-bit lanes. Both compute the filter of RasterSpan.h, so their texels are equal.
#pragma once

#include <cstdint>

#include "platform/d3d8/RasterSetup.h"
#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

struct TexInfo {
  const uint8_t* bits = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  int bytes = 0;
};

enum class Addr { Clamp, Wrap, Mirror };
Addr ToAddr(DWORD mode);

// A general sampler: n pixels from their 16.16 texel coordinates.
using SampleFn = void (*)(const TexInfo&, const int32_t* us, const int32_t* vs, int n, uint32_t* out);
SampleFn PickSampler(D3DFORMAT format, bool linear, Addr u, Addr v);

// The coordinates of each pixel of an affine span, clamped to the texel limit.
void StepCoordinates(const TexStep& step, int n, int32_t* us, int32_t* vs);

// The row of texels an affine span maps onto one to one (unit step along a row, texel centres),
// or null when it does not or leaves the texture.
inline const uint8_t* IdentityRow(const TexInfo& t, const TexStep& s, int n) {
  if (s.du != 65536 || s.dv != 0 || (s.u0 & 0xFFFF) != 0x8000 || (s.v0 & 0xFFFF) != 0x8000) return nullptr;
  int64_t xs = s.u0 >> 16, ys = s.v0 >> 16;
  if (xs < 0 || xs + n > t.width || ys < 0 || ys >= t.height) return nullptr;
  return t.bits + ys * t.pitch + xs * t.bytes;
}

// The pixels [first, last) of an affine span whose texels (both of each pair for the bilinear
// filter) lie inside the texture; first == last when none do.
void InsideRun(const TexInfo& t, const TexStep& step, bool linear, int n, int& first, int& last);

// The texels of a 32-bit texture along an affine span that InsideRun found wholly inside, each
// ORed with orMask (0xFF000000 for a texture without alpha). wide picks the AVX2 loops.
void SamplePointInside32(const TexInfo& t, const TexStep& step, int n, uint32_t orMask, uint32_t* out, bool wide);
void SampleLinearInside32(const TexInfo& t, const TexStep& step, int n, uint32_t orMask, uint32_t* out, bool wide);

// The bilinear texels of a 32-bit texture along an affine span on one texel row pair (no step
// down), through the address modes au (not mirror) and av: the row pair is blended once over the
// texels the span crosses. False, with nothing written, when that would blend more texels than
// sampling each pixel does.
bool SampleLinearRowPair32(const TexInfo& t, Addr au, Addr av, const TexStep& step, int n, uint32_t orMask,
                           uint32_t* out, bool wide);

}  // namespace platform::d3d8
