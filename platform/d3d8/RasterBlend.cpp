/*
 * Puts finished spans of ARGB pixels into a colour surface, with alpha test, kill mask and
 * blending. Begin reads the draw's state once and settles the clip, the blend function and whether
 * words can be written straight into the target; if it answers false there is nothing to draw.
 * Output then handles one span: it tests, blends in place or through buffers of unpacked pixels,
 * and packs the result. OverSpan and CopySpan use none of that state and work directly on 32-bit
 * destinations. The vector loops must give the same pixels as the scalar ones.
 */
#include "platform/d3d8/RasterBlend.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/SoftSurface.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_X86 1
#else
// Without x86-64 the blends use the scalar loop, and copies the portable one. On x86-64, SSE2 is
// part of the base instruction set, so that path needs no check.
#define VELMORA_X86 0
#endif

namespace platform::d3d8 {
namespace {

bool CompareAlpha(DWORD func, uint32_t a, uint32_t ref) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return a < ref;
    case D3DCMP_EQUAL: return a == ref;
    case D3DCMP_LESSEQUAL: return a <= ref;
    case D3DCMP_GREATER: return a > ref;
    case D3DCMP_NOTEQUAL: return a != ref;
    case D3DCMP_GREATEREQUAL: return a >= ref;
    // D3DCMP_ALWAYS and any unknown function let the pixel pass.
    default: return true;
  }
}

// A blend factor over a span, as a word of per-channel factors.
void FactorSpan(DWORD f, bool isSource, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  auto each = [&](auto fn) {
    for (int i = 0; i < n; ++i) out[i] = fn(s[i], d[i]);
  };
  // Copies a byte into all four channels: 0x80 becomes 0x80808080. The argument must not exceed
  // 255, or the copies would carry into each other.
  auto spread = [](uint32_t a) { return a * 0x01010101u; };
  switch (f) {
    case D3DBLEND_ZERO: std::fill(out, out + n, 0u); break;
    case D3DBLEND_ONE: std::fill(out, out + n, 0xFFFFFFFFu); break;
    case D3DBLEND_SRCCOLOR: std::memcpy(out, s, sizeof(uint32_t) * n); break;
    // Inverting the bits of a byte is 255 minus it, so one operation does all four channels.
    case D3DBLEND_INVSRCCOLOR: each([](uint32_t x, uint32_t) { return ~x; }); break;
    case D3DBLEND_SRCALPHA: each([&](uint32_t x, uint32_t) { return spread(x >> 24); }); break;
    case D3DBLEND_INVSRCALPHA: each([&](uint32_t x, uint32_t) { return spread(255u - (x >> 24)); }); break;
    case D3DBLEND_DESTALPHA: each([&](uint32_t, uint32_t y) { return spread(y >> 24); }); break;
    case D3DBLEND_INVDESTALPHA: each([&](uint32_t, uint32_t y) { return spread(255u - (y >> 24)); }); break;
    case D3DBLEND_DESTCOLOR: std::memcpy(out, d, sizeof(uint32_t) * n); break;
    case D3DBLEND_INVDESTCOLOR: each([](uint32_t, uint32_t y) { return ~y; }); break;
    case D3DBLEND_SRCALPHASAT:
      // Colour takes the smaller of source alpha and inverse destination alpha, while alpha takes
      // a factor of one. With alphas 200 and 100 the minimum of 200 and 155 is 155, giving
      // 0xFF9B9B9B.
      each([](uint32_t x, uint32_t y) { return 0xFF000000u | (std::min(x >> 24, 255u - (y >> 24)) * 0x010101u); });
      break;
    case D3DBLEND_BOTHSRCALPHA:
      // isSource tells the two sides apart: the source is weighted by its alpha and the
      // destination by the inverse.
      each([&](uint32_t x, uint32_t) { return spread(isSource ? x >> 24 : 255u - (x >> 24)); });
      break;
    case D3DBLEND_BOTHINVSRCALPHA:
      each([&](uint32_t x, uint32_t) { return spread(isSource ? 255u - (x >> 24) : x >> 24); });
      break;
    // An unknown factor counts as one for the source and zero for the destination, which under an
    // add leaves the source as it is.
    default: std::fill(out, out + n, isSource ? 0xFFFFFFFFu : 0u); break;
  }
}

// Applies the blend operation channel by channel to the factors FactorSpan made. out may be d,
// because both words are read before the pixel is written.
template <DWORD Op>
void CombineFactors(const uint32_t* s, const uint32_t* d, const uint32_t* fs, const uint32_t* fd, uint32_t* out,
                    int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t x = s[i], y = d[i], result = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t sc = (x >> sh) & 255u, dc = (y >> sh) & 255u;
      // Each product is rounded on its own, so the sum can differ from BlendOver, which rounds
      // once. Min and max compare the raw channels and ignore the factors.
      int a = static_cast<int>(Mul255(sc, (fs[i] >> sh) & 255u));
      int b = static_cast<int>(Mul255(dc, (fd[i] >> sh) & 255u));
      int v;
      if constexpr (Op == D3DBLENDOP_SUBTRACT) v = a - b;
      else if constexpr (Op == D3DBLENDOP_REVSUBTRACT) v = b - a;
      else if constexpr (Op == D3DBLENDOP_MIN) v = static_cast<int>(std::min(sc, dc));
      else if constexpr (Op == D3DBLENDOP_MAX) v = static_cast<int>(std::max(sc, dc));
      else v = a + b;
      // A difference can fall to -255 and a sum can reach 510, so the value is brought back to a
      // byte before it is shifted into place.
      result |= Sat(v) << sh;
    }
    out[i] = result;
  }
}

VELMORA_SPAN_BODY void OrCopyBody(const uint32_t* s, uint32_t orMask, uint32_t* d, int n) {
  // A mask of 0xFF000000 makes every copied pixel opaque, and 0 makes this a plain copy.
  for (int i = 0; i < n; ++i) d[i] = s[i] | orMask;
}
VELMORA_AVX2 void OrCopyLoopAvx2(const uint32_t* s, uint32_t orMask, uint32_t* d, int n) {
  WideExit wideExit;
  OrCopyBody(s, orMask, d, n);
}
void OrCopyLoop(const uint32_t* s, uint32_t orMask, uint32_t* d, int n) {
  if (SpanLoopsUseAvx2()) OrCopyLoopAvx2(s, orMask, d, n);
  else OrCopyBody(s, orMask, d, n);
}

#if VELMORA_X86
// At memory speed only with whole-line stores: the destination is brought to 32 bytes first.
VELMORA_AVX2 void OrCopyAvx2(const uint32_t* s, uint32_t orMask, uint32_t* d, int n) {
  WideExit wideExit;
  int i = 0;
  // Steps one pixel at a time until d is on a 32-byte boundary, at most seven pixels for a 4-byte
  // aligned d. The aligned stores below would fault without it.
  for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 31u) != 0; ++i) d[i] = s[i] | orMask;
  const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask));
  for (; i + 16 <= n; i += 16) {
    // The source keeps whatever alignment it has, hence the unaligned loads.
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(a, orv));
    _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_or_si256(b, orv));
  }
  // Up to fifteen pixels are left once fewer than sixteen remain.
  for (; i < n; ++i) d[i] = s[i] | orMask;
}
#endif


// ---------------------------------------------------------------------------------------
// The source-over blends. The scalar loop is the reference. With Blocks (in place only), the
// vector loops test a block's alphas first: all 0 leaves the destination, all 255 stores the
// source.

using OverAlpha = RasterBlend::OverAlpha;

// Gives the alpha a pixel is blended with: its own, the constant, the interpolated one at pixel i,
// or its own times one of the latter two. The vector loops must work out the same values.
template <OverAlpha M>
inline uint32_t OverSourceAlpha(uint32_t s, uint32_t alpha, const ColorStep& g, int i) {
  if constexpr (M == OverAlpha::Texel) return s >> 24;
  if constexpr (M == OverAlpha::Const) return alpha;
  if constexpr (M == OverAlpha::ConstMask) return Mul255(s >> 24, alpha);
  if constexpr (M == OverAlpha::Varying) return GouraudChannel(g.start, g.step, i);
  return Mul255(s >> 24, GouraudChannel(g.start, g.step, i));
}

template <OverAlpha M>
void OverScalar(const uint32_t* s, uint32_t alpha, const ColorStep& g, const uint32_t* d, uint32_t* out, int from,
                int n) {
  // Starting at from with i still counted from the span's start lets a vector loop hand over its
  // tail and keep the alpha ramp in step.
  for (int i = from; i < n; ++i) {
    uint32_t a = OverSourceAlpha<M>(s[i], alpha, g, i);
    // The chosen alpha replaces the pixel's own before the blend, so it also becomes the source
    // value of the alpha channel.
    out[i] = BlendOver((s[i] & 0x00FFFFFFu) | (a << 24), d[i]);
  }
}

#if VELMORA_X86
// a s + (255 - a) d, rounded once, in 16-bit lanes: t = a s + (255 - a) d + 128 fits 16 bits
// unsigned, and (t + (t >> 8)) >> 8 is the high half of t 257.
inline __m128i Over16(__m128i s, __m128i d, __m128i a) {
  // With s 200, d 100 and a 128 the sum is 25600 + 12700 + 128 = 38428, and the high half of 38428
  // times 257 is 150. The largest sum is 65153, just within 16 bits.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a)));
  return _mm_mulhi_epu16(_mm_add_epi16(t, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// a b / 255 rounded, for bytes in 32-bit lanes.
inline __m128i Mul255x4(__m128i a, __m128i b) {
  // A 16-bit multiply is enough, since bytes leave the upper half of each lane zero and 255 times
  // 255 is 65025. For 200 and 100: 20128 plus 78 is 20206, and shifted by 8 that is 78.
  __m128i t = _mm_add_epi32(_mm_mullo_epi16(a, b), _mm_set1_epi32(128));
  return _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
}

template <OverAlpha M, bool Blocks>
void OverSse2(const uint32_t* s, uint32_t alpha, const ColorStep& g, const uint32_t* d, uint32_t* out, int n) {
  const __m128i zero = _mm_setzero_si128(), m255 = _mm_set1_epi32(255), rgb = _mm_set1_epi32(0x00FFFFFF);
  const __m128i constant = _mm_set1_epi32(static_cast<int>(alpha));
  // The ramp holds the 16.16 alpha of the next four pixels. The step over a block is multiplied as
  // unsigned, where wrapping is defined.
  __m128i ramp = _mm_setr_epi32(g.start, g.start + g.step, g.start + 2 * g.step, g.start + 3 * g.step);
  const __m128i rampStep = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(g.step) * 4u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i A;
    if constexpr (M == OverAlpha::Texel) {
      A = _mm_srli_epi32(S, 24);
    } else if constexpr (M == OverAlpha::Const) {
      A = constant;
    } else if constexpr (M == OverAlpha::ConstMask) {
      A = Mul255x4(_mm_srli_epi32(S, 24), constant);
    } else {
      // Takes the integer part and clamps it to 0..255 with compare masks, because SSE2 has no
      // 32-bit min or max. A ramp value of 0x01200000 is 288 and becomes 255; a negative one
      // becomes 0.
      __m128i v = _mm_srai_epi32(ramp, 16);
      v = _mm_and_si128(v, _mm_cmpgt_epi32(v, zero));
      __m128i over = _mm_cmpgt_epi32(v, m255);
      v = _mm_or_si128(_mm_andnot_si128(over, v), _mm_and_si128(over, m255));
      // The ramp must advance before the block tests below, whose continue would otherwise leave
      // the following blocks with stale alphas.
      ramp = _mm_add_epi32(ramp, rampStep);
      A = M == OverAlpha::Varying ? v : Mul255x4(_mm_srli_epi32(S, 24), v);
    }
    // Nothing is stored here, which is right only when out is d. A caller with a separate output
    // must set Blocks to false, or these pixels would be left unwritten.
    if (Blocks && _mm_movemask_epi8(_mm_cmpeq_epi32(A, zero)) == 0xFFFF) continue;
    // A texel's own alpha is already in the top byte; the other modes put theirs there.
    __m128i src = M == OverAlpha::Texel ? S : _mm_or_si128(_mm_and_si128(S, rgb), _mm_slli_epi32(A, 24));
    if (Blocks && _mm_movemask_epi8(_mm_cmpeq_epi32(A, m255)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), src);
      continue;
    }
    __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    // Doubling alpha into both halves of its 32-bit lane, then unpacking a2 with itself, gives
    // four 16-bit copies per pixel, matching the four channels unpacked beside them.
    __m128i a2 = _mm_or_si128(A, _mm_slli_epi32(A, 16));
    __m128i lo = Over16(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(D, zero), _mm_unpacklo_epi32(a2, a2));
    __m128i hi = Over16(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(D, zero), _mm_unpackhi_epi32(a2, a2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  // The last zero to three pixels go to the scalar loop, with i carrying the ramp position on.
  OverScalar<M>(s, alpha, g, d, out, i, n);
}

VELMORA_AVX2 inline __m256i Over16x8(__m256i s, __m256i d, __m256i a) {
  __m256i t =
      _mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)));
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

VELMORA_AVX2 inline __m256i Mul255x8(__m256i a, __m256i b) {
  __m256i t = _mm256_add_epi32(_mm256_mullo_epi16(a, b), _mm256_set1_epi32(128));
  return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_srli_epi32(t, 8)), 8);
}

template <OverAlpha M, bool Blocks>
VELMORA_AVX2 void OverAvx2(const uint32_t* s, uint32_t alpha, const ColorStep& g, const uint32_t* d, uint32_t* out,
                           int n) {
  WideExit wideExit;
  const __m256i zero = _mm256_setzero_si256(), m255 = _mm256_set1_epi32(255);
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), constant = _mm256_set1_epi32(static_cast<int>(alpha));
  // Same ramp as in the SSE2 loop, for eight pixels: start plus 0 to 7 steps.
  __m256i ramp = _mm256_add_epi32(_mm256_set1_epi32(g.start), _mm256_mullo_epi32(_mm256_set1_epi32(g.step),
                                                                                 _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
  const __m256i rampStep = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(g.step) * 8u));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i A;
    if constexpr (M == OverAlpha::Texel) {
      A = _mm256_srli_epi32(S, 24);
    } else if constexpr (M == OverAlpha::Const) {
      A = constant;
    } else if constexpr (M == OverAlpha::ConstMask) {
      A = Mul255x8(_mm256_srli_epi32(S, 24), constant);
    } else {
      __m256i v = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(ramp, 16), zero), m255);
      ramp = _mm256_add_epi32(ramp, rampStep);
      A = M == OverAlpha::Varying ? v : Mul255x8(_mm256_srli_epi32(S, 24), v);
    }
    // All 32 byte flags set read as -1 in an int. As in the SSE2 loop, skipping the store demands
    // that out is d.
    if (Blocks && _mm256_movemask_epi8(_mm256_cmpeq_epi32(A, zero)) == -1) continue;
    __m256i src = M == OverAlpha::Texel ? S : _mm256_or_si256(_mm256_and_si256(S, rgb), _mm256_slli_epi32(A, 24));
    if (Blocks && _mm256_movemask_epi8(_mm256_cmpeq_epi32(A, m255)) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), src);
      continue;
    }
    __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    __m256i a2 = _mm256_or_si256(A, _mm256_slli_epi32(A, 16));
    __m256i lo =
        Over16x8(_mm256_unpacklo_epi8(src, zero), _mm256_unpacklo_epi8(D, zero), _mm256_unpacklo_epi32(a2, a2));
    __m256i hi =
        Over16x8(_mm256_unpackhi_epi8(src, zero), _mm256_unpackhi_epi8(D, zero), _mm256_unpackhi_epi32(a2, a2));
    // The unpacks and this pack both work within each 128-bit half, so the pixels come back in
    // their original order without a permute.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  // Ends the wide part before the tail of up to seven pixels, since OverScalar is not built for
  // AVX2.
  LeaveWide();
  OverScalar<M>(s, alpha, g, d, out, i, n);
}
#endif

template <OverAlpha M, bool Blocks>
void OverT(const uint32_t* s, uint32_t alpha, const ColorStep& g, const uint32_t* d, uint32_t* out, int n,
           bool wide) {
#if VELMORA_X86
  // wide must be true only where AVX2 is available; nothing below checks it again.
  if (wide) return OverAvx2<M, Blocks>(s, alpha, g, d, out, n);
  OverSse2<M, Blocks>(s, alpha, g, d, out, n);
#else
  (void)wide;
  OverScalar<M>(s, alpha, g, d, out, 0, n);
#endif
}

}  // namespace

// Some members are already set when this answers false, so the caller must not go on to Output
// after a false.
bool RasterBlend::Begin(const DrawSetup& setup) {
  SoftSurface* target = setup.target;
  if (target == nullptr || !IsColorFormat(target->Format())) return false;
  m_bits = target->Bits();
  m_pitch = target->Pitch();
  m_bytes = target->BytesPerPixel();
  m_unpack = GetRowUnpacker(target->Format());
  m_pack = GetRowPacker(target->Format());
  // Cuts the draw's clip to the surface, and an empty rectangle ends the draw. Output does no
  // clipping of its own, so its spans must already lie inside.
  m_clip.left = std::max<LONG>(0, setup.clip.left);
  m_clip.top = std::max<LONG>(0, setup.clip.top);
  m_clip.right = std::min<LONG>(static_cast<LONG>(target->Width()), setup.clip.right);
  m_clip.bottom = std::min<LONG>(static_cast<LONG>(target->Height()), setup.clip.bottom);
  if (m_clip.left >= m_clip.right || m_clip.top >= m_clip.bottom) return false;

  m_src = setup.srcBlend;
  m_dst = setup.destBlend;
  m_op = setup.blendOp;
  // Blending with one, zero and add is the source itself, so it is treated like no blending and
  // the destination need not be read for it.
  m_copyOnly = !setup.blend || (m_src == D3DBLEND_ONE && m_dst == D3DBLEND_ZERO && m_op == D3DBLENDOP_ADD);
  m_over = setup.blend && m_src == D3DBLEND_SRCALPHA && m_dst == D3DBLEND_INVSRCALPHA && m_op == D3DBLENDOP_ADD;
  // The source-alpha blend is a blend between source and destination, rounded once; every
  // other pair is the sum of its two rounded terms.
  m_blend = m_copyOnly ? nullptr : (m_over ? &BlendOverGeneral : &BlendFactors);
  auto readsDestAlpha = [](DWORD f) {
    return f == D3DBLEND_DESTALPHA || f == D3DBLEND_INVDESTALPHA || f == D3DBLEND_SRCALPHASAT;
  };
  bool destAlphaMatters = !m_copyOnly && (readsDestAlpha(m_src) || readsDestAlpha(m_dst));
  // The top byte of an X8R8G8B8 pixel is not an alpha, so a blend that reads destination alpha
  // cannot use the raw words and goes through m_unpack. Other blends may work on them directly.
  m_direct32 = target->Format() == D3DFMT_A8R8G8B8 || (target->Format() == D3DFMT_X8R8G8B8 && !destAlphaMatters);
  m_alphaTest = setup.alphaTest && setup.alphaFunc != D3DCMP_ALWAYS;
  m_alphaFunc = setup.alphaFunc;
  // Alpha is compared as a byte, so only the low eight bits of the reference count.
  m_alphaRef = setup.alphaRef & 255u;
  m_wide = WideVectorsEnabled();
  // A test that never passes would reject each pixel, so the whole draw is skipped.
  return !(setup.alphaTest && setup.alphaFunc == D3DCMP_NEVER);
}

void RasterBlend::BlendOverGeneral(RasterBlend& b, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  // Blocks is off because Output may pass a separate out buffer, where a skipped block would leave
  // old data. The constant and the ramp are unused in Texel mode.
  OverT<OverAlpha::Texel, false>(s, 0, ColorStep(), d, out, n, b.m_wide);
}

void RasterBlend::BlendFactors(RasterBlend& b, const uint32_t* s, const uint32_t* d, uint32_t* out, int n) {
  // Both factor spans are finished before any pixel is written, which keeps the blend right when
  // out is d. n must fit the factor buffers.
  FactorSpan(b.m_src, true, s, d, b.m_srcFactor, n);
  FactorSpan(b.m_dst, false, s, d, b.m_dstFactor, n);
  switch (b.m_op) {
    case D3DBLENDOP_SUBTRACT: CombineFactors<D3DBLENDOP_SUBTRACT>(s, d, b.m_srcFactor, b.m_dstFactor, out, n); break;
    case D3DBLENDOP_REVSUBTRACT:
      CombineFactors<D3DBLENDOP_REVSUBTRACT>(s, d, b.m_srcFactor, b.m_dstFactor, out, n);
      break;
    case D3DBLENDOP_MIN: CombineFactors<D3DBLENDOP_MIN>(s, d, b.m_srcFactor, b.m_dstFactor, out, n); break;
    case D3DBLENDOP_MAX: CombineFactors<D3DBLENDOP_MAX>(s, d, b.m_srcFactor, b.m_dstFactor, out, n); break;
    // Add also serves any operation not listed above.
    default: CombineFactors<D3DBLENDOP_ADD>(s, d, b.m_srcFactor, b.m_dstFactor, out, n); break;
  }
}

// Writes n pixels at x, y. A null keep means no pixel was killed; otherwise zero drops the pixel.
// n must fit the mask and the pixel buffers.
void RasterBlend::Output(int y, int x, int n, const SpanRef& result, const uint8_t* keep) {
  uint8_t* row = m_bits + static_cast<ptrdiff_t>(y) * m_pitch + static_cast<ptrdiff_t>(x) * m_bytes;
  bool haveMask = false;
  if (m_alphaTest || keep != nullptr) {
    bool any = false, all = true;
    for (int i = 0; i < n; ++i) {
      // The alpha test looks at the source pixel before blending.
      bool pass = (keep == nullptr || keep[i] != 0) &&
                  (!m_alphaTest || CompareAlpha(m_alphaFunc, result.p[i] >> 24, m_alphaRef));
      m_mask[i] = pass ? 1 : 0;
      any |= pass;
      all &= pass;
    }
    if (!any) return;
    // When each pixel passes, the mask is dropped so that the span can still take the direct path.
    haveMask = !all;
  }
  BlendFn fn = m_blend;
  // An opaque source over anything is the source.
  if (m_over && result.opaque) fn = nullptr;
  if (m_direct32 && !haveMask) {
    uint32_t* d = reinterpret_cast<uint32_t*>(row);
    if (fn == nullptr) {
      // The span may have been produced in the target itself, in which case there is nothing to
      // move; memmove also allows a partial overlap.
      if (result.p != d) std::memmove(d, result.p, sizeof(uint32_t) * n);
    } else {
      fn(*this, result.p, d, d, n);
    }
    return;
  }
  // Reached for other pixel formats and for partly masked spans. The old pixels are unpacked for
  // the blend and for the places the mask rejects.
  m_unpack(row, m_dstBuf, n);
  const uint32_t* src = result.p;
  if (fn != nullptr) {
    // The result goes to m_outBuf rather than over m_dstBuf, as the mask step below still needs
    // the old pixels.
    fn(*this, result.p, m_dstBuf, m_outBuf, n);
    src = m_outBuf;
  }
  if (haveMask) {
    // src may already be m_outBuf, which is fine since each pixel is read before its own slot is
    // written. Rejected pixels go back as they were read.
    for (int i = 0; i < n; ++i) m_outBuf[i] = m_mask[i] ? src[i] : m_dstBuf[i];
    src = m_outBuf;
  }
  m_pack(src, row, n);
}

void RasterBlend::OverSpan(OverAlpha mode, const uint32_t* s, uint32_t alpha, const ColorStep& g, uint32_t* d, int n,
                           bool wide) {
  switch (mode) {
    // s is blended over d in place, so the block tests are on: runs of clear pixels cost no store
    // and runs of opaque ones no blend.
    case OverAlpha::Texel: return OverT<OverAlpha::Texel, true>(s, alpha, g, d, d, n, wide);
    case OverAlpha::Const: return OverT<OverAlpha::Const, true>(s, alpha, g, d, d, n, wide);
    case OverAlpha::ConstMask: return OverT<OverAlpha::ConstMask, true>(s, alpha, g, d, d, n, wide);
    case OverAlpha::Varying: return OverT<OverAlpha::Varying, true>(s, alpha, g, d, d, n, wide);
    case OverAlpha::VaryingMask: return OverT<OverAlpha::VaryingMask, true>(s, alpha, g, d, d, n, wide);
  }
}

void RasterBlend::CopySpan(const uint32_t* s, uint32_t orMask, uint32_t* d, int n, bool wide) {
  // Copying a span onto itself with no bits to add would change nothing.
  if (s == d && orMask == 0) return;
#if VELMORA_X86
  if (wide) return OrCopyAvx2(s, orMask, d, n);
#else
  (void)wide;
#endif
  // With wide false, OrCopyLoop still makes its own choice between the AVX2 and the plain build of
  // the loop.
  OrCopyLoop(s, orMask, d, n);
}

}  // namespace platform::d3d8
