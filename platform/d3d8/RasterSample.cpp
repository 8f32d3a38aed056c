/*
 * Turns runs of 16.16 texture coordinates into 32-bit texels, by point or bilinear sampling. The
 * general route steps the coordinates with StepCoordinates and passes them to the function
 * PickSampler chose, which applies the address modes, gathers the texels and filters them in
 * separate passes. The quick route asks InsideRun which pixels need no address mode and walks the
 * 32-bit texture directly for those; SampleLinearRowPair32 covers flat spans that cross an edge.
 * Scratch buffers belong to the thread and hold one span, so spans must not exceed kMaxSpan.
 * Vector loops hand their leftover pixels to scalar ones.
 */
#include "platform/d3d8/RasterSample.h"

#include <algorithm>

#include "platform/d3d8/FastPathTable.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/RasterSpan.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VELMORA_X86 1
#else
#define VELMORA_X86 0
#endif

namespace platform::d3d8 {
namespace {

// Texels of one row pair blended ahead of a stretched span, and room for the vector loads
// that read past its end.
constexpr int kRowBlendLength = 2 * kMaxSpan + 2;
constexpr int kRowBlendSlack = 16;
// Users of this buffer first check their column count against kRowBlendLength. A thread has one
// such row, and it is overwritten by the next flat bilinear span.
alignas(32) thread_local uint32_t t_blended[kRowBlendLength + kRowBlendSlack];

// ---------------------------------------------------------------------------------------
// The general samplers.

// The general samplers work in passes over the span, each simple enough for the vectoriser:
// texel columns and rows through the address modes, then the texels, then the filter.
struct SampleScratch {
  // Columns (xa, xb) and rows (ya, yb) of the first and second texel about each pixel. Point
  // sampling fills just xa and ya.
  alignas(64) int32_t xa[kMaxSpan];
  alignas(64) int32_t xb[kMaxSpan];
  alignas(64) int32_t ya[kMaxSpan];
  alignas(64) int32_t yb[kMaxSpan];
  // Weights of the second column and the second row, 0..255 out of 256.
  alignas(64) uint32_t fx[kMaxSpan];
  alignas(64) uint32_t fy[kMaxSpan];
  // The four corners in the order FilterBilinear takes them: first row left and right, then second
  // row left and right.
  alignas(64) uint32_t c[4][kMaxSpan];
};
thread_local SampleScratch t_scratch;

inline bool PowerOfTwo(int size) { return (size & (size - 1)) == 0; }

// Texel index i within [0, size) by the address mode; pow2: size is a power of two.
template <Addr A, bool Pow2>
inline int AddressT(int i, int size) {
  if constexpr (A == Addr::Clamp) {
    i = i < 0 ? 0 : i;
    return i > size - 1 ? size - 1 : i;
  } else if constexpr (A == Addr::Wrap) {
    // The mask wraps negative indices too, since they are two's complement: -1 & 7 is 7.
    if constexpr (Pow2) return i & (size - 1);
    // The remainder takes the sign of i, so a negative one is moved up by a period: with size 6,
    // -1 % 6 is -1 and becomes 5.
    int r = i % size;
    return r < 0 ? r + size : r;
  } else {
    // The pattern repeats every two sizes, the second half running backwards, and the edge texel
    // appears twice in a row. With size 4, index 4 gives 7 - 4 = 3, and index -1 lands on 7 and
    // gives 0.
    int period = 2 * size, r;
    if constexpr (Pow2) {
      r = i & (period - 1);
    } else {
      r = i % period;
      if (r < 0) r += period;
    }
    return r < size ? r : period - 1 - r;
  }
}

// Point sampling: the texel containing each coordinate (16.16).
template <Addr A, bool Pow2>
VELMORA_SPAN_BODY void AddressPointsBody(const int32_t* c, int n, int size, int32_t* out) {
  // The shift rounds down, not towards zero, so a coordinate just below 0 yields texel -1 and is
  // left for the address mode to place.
  for (int i = 0; i < n; ++i) out[i] = AddressT<A, Pow2>(c[i] >> 16, size);
}
// Shares its body with the plain version, so the two cannot differ in what they compute.
template <Addr A, bool Pow2>
VELMORA_AVX2 void AddressPointsAvx2(const int32_t* c, int n, int size, int32_t* out) {
  WideExit wideExit;
  AddressPointsBody<A, Pow2>(c, n, size, out);
}
template <Addr A, bool Pow2>
void AddressPoints(const int32_t* c, int n, int size, int32_t* out) {
  if (SpanLoopsUseAvx2()) AddressPointsAvx2<A, Pow2>(c, n, size, out);
  else AddressPointsBody<A, Pow2>(c, n, size, out);
}

// Bilinear: the two texels about each coordinate, half a texel back, and the weight of the second.
template <Addr A, bool Pow2>
VELMORA_SPAN_BODY void AddressPairsBody(const int32_t* c, int n, int size, int32_t* first, int32_t* second,
                                        uint32_t* weight) {
  for (int i = 0; i < n; ++i) {
    // Texel centres lie at half coordinates. A coordinate of 1.5 becomes exactly 1.0: texels 1 and
    // 2 with weight 0, which is texel 1 unblended. A coordinate of 0.25 becomes -0.25: texels -1
    // and 0, with weight 192 for texel 0.
    int32_t v = c[i] - 32768;
    first[i] = AddressT<A, Pow2>(v >> 16, size);
    // The neighbour goes through the address mode on its own and is not simply first + 1: when
    // wrapping a size of 8, texel 7 is paired with texel 0.
    second[i] = AddressT<A, Pow2>((v >> 16) + 1, size);
    weight[i] = static_cast<uint32_t>(v >> 8) & 255u;
  }
}
template <Addr A, bool Pow2>
VELMORA_AVX2 void AddressPairsAvx2(const int32_t* c, int n, int size, int32_t* first, int32_t* second,
                                   uint32_t* weight) {
  WideExit wideExit;
  AddressPairsBody<A, Pow2>(c, n, size, first, second, weight);
}
template <Addr A, bool Pow2>
void AddressPairs(const int32_t* c, int n, int size, int32_t* first, int32_t* second, uint32_t* weight) {
  if (SpanLoopsUseAvx2()) AddressPairsAvx2<A, Pow2>(c, n, size, first, second, weight);
  else AddressPairsBody<A, Pow2>(c, n, size, first, second, weight);
}

// Tests the size once per span, so that the common power-of-two case runs without divisions. For
// point sampling second and weight are not touched and may be null.
template <Addr A>
void Address(bool linear, const int32_t* c, int n, int size, int32_t* first, int32_t* second, uint32_t* weight) {
  bool pow2 = PowerOfTwo(size);
  if (linear) {
    if (pow2) AddressPairs<A, true>(c, n, size, first, second, weight);
    else AddressPairs<A, false>(c, n, size, first, second, weight);
  } else {
    if (pow2) AddressPoints<A, true>(c, n, size, first);
    else AddressPoints<A, false>(c, n, size, first);
  }
}

// Turns the run-time mode into a template argument, which keeps the switch out of the pixel loops.
void AddressAxis(Addr mode, bool linear, const int32_t* c, int n, int size, int32_t* first, int32_t* second,
                 uint32_t* weight) {
  switch (mode) {
    case Addr::Clamp: return Address<Addr::Clamp>(linear, c, n, size, first, second, weight);
    case Addr::Wrap: return Address<Addr::Wrap>(linear, c, n, size, first, second, weight);
    case Addr::Mirror: return Address<Addr::Mirror>(linear, c, n, size, first, second, weight);
  }
}

// A texel of a 32-bit texture by its index in words (which the vectoriser gathers), any other
// by its address.
template <D3DFORMAT F>
inline uint32_t LoadTexel(const uint8_t* bits, int pitch, int x, int y) {
  if constexpr (Layout<F>::kBytes == 4) {
    // The index counts in words, so the pitch has to be a multiple of 4 bytes.
    uint32_t v = reinterpret_cast<const uint32_t*>(bits)[y * (pitch >> 2) + x];
    return F == D3DFMT_X8R8G8B8 ? v | 0xFF000000u : v;
  } else {
    return Layout<F>::Load(bits + static_cast<ptrdiff_t>(y) * pitch + x * Layout<F>::kBytes);
  }
}

// Declared ahead because the samplers below call them, while their definitions follow the vector
// loops they choose from.
void Gather32(const uint32_t* texels, int pitch, const int32_t* xs, const int32_t* ys, int n, uint32_t orMask,
              uint32_t* out);
void GatherClamped32(const uint32_t* texels, int pitch, int width, int height, const int32_t* us, const int32_t* vs,
                     int n, uint32_t orMask, uint32_t* out);

template <D3DFORMAT F>
void Gather(const uint8_t* bits, int pitch, const int32_t* xs, const int32_t* ys, int n, uint32_t* out) {
  if constexpr (Layout<F>::kBytes == 4) {
    // From here on the pitch counts words, not bytes. The unused byte of X8R8G8B8 is forced to
    // 255, so that such texels come out opaque whatever it holds.
    Gather32(reinterpret_cast<const uint32_t*>(bits), pitch >> 2, xs, ys, n,
             F == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u, out);
  } else {
    for (int i = 0; i < n; ++i) out[i] = LoadTexel<F>(bits, pitch, xs[i], ys[i]);
  }
}

VELMORA_SPAN_BODY void FilterBilinearBody(const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                                          const uint32_t* c11, const uint32_t* fx, const uint32_t* fy, int n,
                                          uint32_t* out) {
  for (int i = 0; i < n; ++i) out[i] = Bilinear(c00[i], c10[i], c01[i], c11[i], fx[i], fy[i]);
}
VELMORA_AVX2 void FilterBilinearAvx2(const uint32_t* c00, const uint32_t* c10, const uint32_t* c01,
                                     const uint32_t* c11, const uint32_t* fx, const uint32_t* fy, int n,
                                     uint32_t* out) {
  WideExit wideExit;
  FilterBilinearBody(c00, c10, c01, c11, fx, fy, n, out);
}
void FilterBilinear(const uint32_t* c00, const uint32_t* c10, const uint32_t* c01, const uint32_t* c11,
                    const uint32_t* fx, const uint32_t* fy, int n, uint32_t* out) {
  if (SpanLoopsUseAvx2()) FilterBilinearAvx2(c00, c10, c01, c11, fx, fy, n, out);
  else FilterBilinearBody(c00, c10, c01, c11, fx, fy, n, out);
}

// Written per format, with the address modes as ordinary arguments: one body serves the nine mode
// pairs, and SamplePoint and SampleLinear merely bind a pair to it.
template <D3DFORMAT F>
struct GeneralSampler {
  static void Point(const TexInfo& t, Addr au, Addr av, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
    if constexpr (Layout<F>::kBytes == 4) {
      // The engine's pictures are clamped: addressed and gathered in one pass.
      if (au == Addr::Clamp && av == Addr::Clamp)
        return GatherClamped32(reinterpret_cast<const uint32_t*>(t.bits), t.pitch >> 2, t.width, t.height, us, vs, n,
                               F == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u, out);
    }
    // The scratch arrays hold kMaxSpan entries and nothing here checks n against that.
    SampleScratch& s = t_scratch;
    AddressAxis(au, false, us, n, t.width, s.xa, nullptr, nullptr);
    AddressAxis(av, false, vs, n, t.height, s.ya, nullptr, nullptr);
    Gather<F>(t.bits, t.pitch, s.xa, s.ya, n, out);
  }
  static void Linear(const TexInfo& t, Addr au, Addr av, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
    SampleScratch& s = t_scratch;
    AddressAxis(au, true, us, n, t.width, s.xa, s.xb, s.fx);
    AddressAxis(av, true, vs, n, t.height, s.ya, s.yb, s.fy);
    // The two column sets and two row sets combine into the four corners, so a bilinear span costs
    // four gathers.
    Gather<F>(t.bits, t.pitch, s.xa, s.ya, n, s.c[0]);
    Gather<F>(t.bits, t.pitch, s.xb, s.ya, n, s.c[1]);
    Gather<F>(t.bits, t.pitch, s.xa, s.yb, n, s.c[2]);
    Gather<F>(t.bits, t.pitch, s.xb, s.yb, n, s.c[3]);
    FilterBilinear(s.c[0], s.c[1], s.c[2], s.c[3], s.fx, s.fy, n, out);
  }
};

// Gives the sampler the SampleFn signature, which has no room for the address modes; they are
// carried by the instantiation instead.
template <D3DFORMAT F, Addr AU, Addr AV>
void SamplePoint(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  GeneralSampler<F>::Point(t, AU, AV, us, vs, n, out);
}

template <D3DFORMAT F, Addr AU, Addr AV>
void SampleLinear(const TexInfo& t, const int32_t* us, const int32_t* vs, int n, uint32_t* out) {
  GeneralSampler<F>::Linear(t, AU, AV, us, vs, n, out);
}

template <D3DFORMAT F, Addr AU>
SampleFn PickSamplerV(bool linear, Addr av) {
  switch (av) {
    case Addr::Clamp: return linear ? &SampleLinear<F, AU, Addr::Clamp> : &SamplePoint<F, AU, Addr::Clamp>;
    case Addr::Wrap: return linear ? &SampleLinear<F, AU, Addr::Wrap> : &SamplePoint<F, AU, Addr::Wrap>;
    case Addr::Mirror: return linear ? &SampleLinear<F, AU, Addr::Mirror> : &SamplePoint<F, AU, Addr::Mirror>;
  }
  return nullptr;
}

// The pixels i of [0, n) with lo <= a + d i < hi, as [first, last).
void LinearRun(int64_t a, int64_t d, int64_t lo, int64_t hi, int n, int64_t& first, int64_t& last) {
  if (d == 0) {
    // Without a step the pixels share one position, so the run is the whole span or nothing.
    bool in = a >= lo && a < hi;
    first = 0;
    last = in ? n : 0;
    return;
  }
  if (d > 0) {
    first = FloorDiv(lo - a + d - 1, d);  // ceil((lo - a) / d)
    last = FloorDiv(hi - 1 - a, d) + 1;
  } else {
    // With a falling position the upper bound decides where the run starts and the lower one where
    // it ends. The position must be strictly below hi, hence the floor plus one.
    first = FloorDiv(a - hi, -d) + 1;
    last = FloorDiv(a - lo, -d) + 1;
  }
  // Trimming to the span may leave first at or above last, which means no pixels; the caller has
  // to allow for that.
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, n);
}

// ---------------------------------------------------------------------------------------
// The affine loops, scalar: the reference the vector loops match.

void BlendRowsScalar(const uint32_t* top, const uint32_t* bottom, uint32_t fy, int count, uint32_t* out) {
  for (int k = 0; k < count; ++k) out[k] = Lerp256(top[k], bottom[k], fy);
}

// Across a blended row: u (16.16, less half a texel) from the row's first texel.
void LerpAlongScalar(const uint32_t* row, int32_t u, int32_t du, int from, int n, uint32_t orMask, uint32_t* out) {
  // The position is computed from i and not accumulated, so a vector loop can stop at any pixel
  // and let this one go on from there with identical coordinates. row[x + 1] is read even when its
  // weight is 0, so it must exist.
  for (int i = from; i < n; ++i) {
    int32_t ui = u + du * i;
    int x = ui >> 16;
    out[i] = Lerp256(row[x], row[x + 1], static_cast<uint32_t>(ui >> 8) & 255u) | orMask;
  }
}

// Nothing is bounds-checked: the texel, its right neighbour and the two below them must lie within
// the texture for the whole span, as InsideRun establishes for bilinear sampling.
void BilinearGatherScalar(const uint32_t* texels, int pitch, int32_t u, int32_t du, int32_t v, int32_t dv, int from,
                          int n, uint32_t orMask, uint32_t* out) {
  for (int i = from; i < n; ++i) {
    int32_t ui = u + du * i, vi = v + dv * i;
    const uint32_t* p = texels + static_cast<ptrdiff_t>(vi >> 16) * pitch + (ui >> 16);
    out[i] = Bilinear(p[0], p[1], p[pitch], p[pitch + 1], static_cast<uint32_t>(ui >> 8) & 255u,
                      static_cast<uint32_t>(vi >> 8) & 255u) |
             orMask;
  }
}

void PointGatherScalar(const uint32_t* texels, int pitch, int32_t u, int32_t du, int32_t v, int32_t dv, int from,
                       int n, uint32_t orMask, uint32_t* out) {
  for (int i = from; i < n; ++i) {
    int32_t ui = u + du * i, vi = v + dv * i;
    out[i] = texels[static_cast<ptrdiff_t>(vi >> 16) * pitch + (ui >> 16)] | orMask;
  }
}

#if VELMORA_X86
// ---------------------------------------------------------------------------------------
// SSE2: four pixels at a time, channels in 16-bit lanes.

// (a (256 - f) + b f + 128) >> 8 in each 16-bit lane; every intermediate fits 16 bits unsigned.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
  // The largest sum is 255 * 256 + 128 = 65408, just under 65536. The shift must be the logical
  // one, because sums above 32767 would count as negative.
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), f)), _mm_mullo_epi16(b, f));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_set1_epi16(128)), 8);
}

// Per-pixel weights (32-bit lanes, 0..255) spread over the 16-bit lanes of the low and high
// pixel pairs, as _mm_unpacklo/hi_epi8 lay the channels out.
inline void SpreadWeights(__m128i f, __m128i& lo, __m128i& hi) {
  // A pixel's four channels take up four 16-bit lanes, so its weight is needed four times: the OR
  // doubles it within 32 bits, and the unpack doubles that again.
  __m128i f2 = _mm_or_si128(f, _mm_slli_epi32(f, 16));
  lo = _mm_unpacklo_epi32(f2, f2);
  hi = _mm_unpackhi_epi32(f2, f2);
}

void BlendRowsSse2(const uint32_t* top, const uint32_t* bottom, uint32_t fy, int count, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128(), f = _mm_set1_epi16(static_cast<short>(fy));
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
    __m128i lo = Lerp16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero), f);
    __m128i hi = Lerp16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero), f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
  // The last 0 to 3 texels. A row can therefore have any length, and nothing beyond count is read
  // or written.
  BlendRowsScalar(top + k, bottom + k, fy, count - k, out + k);
}

void LerpAlongSse2(const uint32_t* row, int32_t u, int32_t du, int n, uint32_t orMask, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128(), orv = _mm_set1_epi32(static_cast<int>(orMask));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t u0 = u + du * i, u1 = u0 + du, u2 = u1 + du, u3 = u2 + du;
    const uint32_t *p0 = row + (u0 >> 16), *p1 = row + (u1 >> 16), *p2 = row + (u2 >> 16), *p3 = row + (u3 >> 16);
    // SSE2 has no gather, so the left and right texels are loaded one by one; just the blending is
    // done four at a time.
    __m128i left = _mm_setr_epi32(static_cast<int>(p0[0]), static_cast<int>(p1[0]), static_cast<int>(p2[0]),
                                  static_cast<int>(p3[0]));
    __m128i right = _mm_setr_epi32(static_cast<int>(p0[1]), static_cast<int>(p1[1]), static_cast<int>(p2[1]),
                                   static_cast<int>(p3[1]));
    // A logical shift serves although coordinates are signed, because the mask keeps bits 8 to 15
    // alone and those are the same either way.
    __m128i fx = _mm_and_si128(_mm_srli_epi32(_mm_setr_epi32(u0, u1, u2, u3), 8), _mm_set1_epi32(255));
    __m128i fLo, fHi;
    SpreadWeights(fx, fLo, fHi);
    __m128i lo = Lerp16(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(right, zero), fLo);
    __m128i hi = Lerp16(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(right, zero), fHi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(lo, hi), orv));
  }
  LerpAlongScalar(row, u, du, i, n, orMask, out);
}

void BilinearGatherSse2(const uint32_t* texels, int pitch, int32_t u, int32_t du, int32_t v, int32_t dv, int n,
                        uint32_t orMask, uint32_t* out) {
  const __m128i zero = _mm_setzero_si128(), orv = _mm_set1_epi32(static_cast<int>(orMask));
  const __m128i m255 = _mm_set1_epi32(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    int32_t us[4], vs[4];
    const uint32_t* p[4];
    for (int k = 0; k < 4; ++k) {
      us[k] = u + du * (i + k);
      vs[k] = v + dv * (i + k);
      p[k] = texels + static_cast<ptrdiff_t>(vs[k] >> 16) * pitch + (us[k] >> 16);
    }
    // The four pixels' texels at one corner, dx columns and dy rows from each pixel's own first
    // texel.
    auto at = [&](int dx, int dy) {
      ptrdiff_t o = static_cast<ptrdiff_t>(dy) * pitch + dx;
      return _mm_setr_epi32(static_cast<int>(p[0][o]), static_cast<int>(p[1][o]), static_cast<int>(p[2][o]),
                            static_cast<int>(p[3][o]));
    };
    __m128i c00 = at(0, 0), c10 = at(1, 0), c01 = at(0, 1), c11 = at(1, 1);
    __m128i fxLo, fxHi, fyLo, fyHi;
    SpreadWeights(_mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(us)), 8), m255), fxLo,
                  fxHi);
    SpreadWeights(_mm_and_si128(_mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(vs)), 8), m255), fyLo,
                  fyHi);
    // Columns are blended vertically first, then across, with rounding at both steps. BlendRows
    // followed by LerpAlong works in the same order, so a flat span gives the same words by either
    // route.
    __m128i lo = Lerp16(Lerp16(_mm_unpacklo_epi8(c00, zero), _mm_unpacklo_epi8(c01, zero), fyLo),
                        Lerp16(_mm_unpacklo_epi8(c10, zero), _mm_unpacklo_epi8(c11, zero), fyLo), fxLo);
    __m128i hi = Lerp16(Lerp16(_mm_unpackhi_epi8(c00, zero), _mm_unpackhi_epi8(c01, zero), fyHi),
                        Lerp16(_mm_unpackhi_epi8(c10, zero), _mm_unpackhi_epi8(c11, zero), fyHi), fxHi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(lo, hi), orv));
  }
  BilinearGatherScalar(texels, pitch, u, du, v, dv, i, n, orMask, out);
}

// ---------------------------------------------------------------------------------------
// AVX2: eight pixels at a time.

VELMORA_AVX2 inline __m256i Lerp16x8(__m256i a, __m256i b, __m256i f) {
  __m256i t =
      _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), f)), _mm256_mullo_epi16(b, f));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), 8);
}

// The 256-bit unpack works within each 128-bit half, so lo holds pixels 0, 1, 4 and 5 and hi the
// others. The channels are unpacked in the same pattern and the pack undoes it, so weights and
// pixels stay matched.
VELMORA_AVX2 inline void SpreadWeights8(__m256i f, __m256i& lo, __m256i& hi) {
  __m256i f2 = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
  lo = _mm256_unpacklo_epi32(f2, f2);
  hi = _mm256_unpackhi_epi32(f2, f2);
}

// The positions of eight successive pixels, start + step * i. Callers then add eight steps to move
// on to the next eight.
VELMORA_AVX2 inline __m256i Ramp8(int32_t start, int32_t step) {
  return _mm256_add_epi32(_mm256_set1_epi32(start),
                          _mm256_mullo_epi32(_mm256_set1_epi32(step), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

VELMORA_AVX2 void BlendRowsAvx2(const uint32_t* top, const uint32_t* bottom, uint32_t fy, int count, uint32_t* out) {
  WideExit wideExit;
  const __m256i zero = _mm256_setzero_si256(), f = _mm256_set1_epi16(static_cast<short>(fy));
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + k));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + k));
    __m256i lo = Lerp16x8(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero), f);
    __m256i hi = Lerp16x8(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero), f);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_packus_epi16(lo, hi));
  }
  LeaveWide();
  BlendRowsScalar(top + k, bottom + k, fy, count - k, out + k);
}

// row must be readable 9 texels past the last pair a pixel uses (the blended row's slack).
VELMORA_AVX2 void LerpAlongAvx2(const uint32_t* row, int32_t u, int32_t du, int n, uint32_t orMask, uint32_t* out) {
  WideExit wideExit;
  const __m256i zero = _mm256_setzero_si256(), orv = _mm256_set1_epi32(static_cast<int>(orMask));
  const __m256i m255 = _mm256_set1_epi32(255);
  // With at most one texel per pixel, the eight pixels' pairs lie within nine texels from the
  // first: two loads and two permutes instead of two gathers.
  const bool near = du >= 0 && du <= 65536;
  int i = 0;
  // Short spans skip the vector setup and go straight to the scalar loop.
  if (n >= 8) {
    __m256i uv = Ramp8(u, du);
    const __m256i step = _mm256_set1_epi32(du * 8);
    for (; i + 8 <= n; i += 8) {
      __m256i idx = _mm256_srai_epi32(uv, 16);
      __m256i left, right;
      if (near) {
        int base = _mm256_cvtsi256_si32(idx);
        // Offsets from the first pixel's texel, 0 to 7, as the permute requires. Starting at 0.5
        // with a step of 0.5 they are 0, 1, 1, 2, 2, 3, 3, 4. The same offsets serve the right
        // neighbours, whose load begins one texel later.
        __m256i d = _mm256_sub_epi32(idx, _mm256_set1_epi32(base));
        left = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base)), d);
        right = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base + 1)), d);
      } else {
        // Gathers fetch exactly the texels named, so this branch does not rely on the slack.
        left = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4);
        right = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row + 1), idx, 4);
      }
      __m256i fLo, fHi;
      SpreadWeights8(_mm256_and_si256(_mm256_srli_epi32(uv, 8), m255), fLo, fHi);
      __m256i lo = Lerp16x8(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(right, zero), fLo);
      __m256i hi = Lerp16x8(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(right, zero), fHi);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv));
      uv = _mm256_add_epi32(uv, step);
    }
  }
  LeaveWide();
  LerpAlongScalar(row, u, du, i, n, orMask, out);
}

VELMORA_AVX2 void BilinearGatherAvx2(const uint32_t* texels, int pitch, int32_t u, int32_t du, int32_t v, int32_t dv,
                                     int n, uint32_t orMask, uint32_t* out) {
  WideExit wideExit;
  const __m256i zero = _mm256_setzero_si256(), orv = _mm256_set1_epi32(static_cast<int>(orMask));
  const __m256i m255 = _mm256_set1_epi32(255), pitchv = _mm256_set1_epi32(pitch);
  const int* base = reinterpret_cast<const int*>(texels);
  int i = 0;
  if (n >= 8) {
    __m256i uv = Ramp8(u, du), vv = Ramp8(v, dv);
    const __m256i ustep = _mm256_set1_epi32(du * 8), vstep = _mm256_set1_epi32(dv * 8);
    for (; i + 8 <= n; i += 8) {
      // The index is row * pitch + column in words. The other three corners reuse it with the base
      // pointer moved by one texel, one row, or both.
      __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), pitchv), _mm256_srai_epi32(uv, 16));
      __m256i c00 = _mm256_i32gather_epi32(base, idx, 4);
      __m256i c10 = _mm256_i32gather_epi32(base + 1, idx, 4);
      __m256i c01 = _mm256_i32gather_epi32(base + pitch, idx, 4);
      __m256i c11 = _mm256_i32gather_epi32(base + pitch + 1, idx, 4);
      __m256i fxLo, fxHi, fyLo, fyHi;
      SpreadWeights8(_mm256_and_si256(_mm256_srli_epi32(uv, 8), m255), fxLo, fxHi);
      SpreadWeights8(_mm256_and_si256(_mm256_srli_epi32(vv, 8), m255), fyLo, fyHi);
      __m256i lo = Lerp16x8(Lerp16x8(_mm256_unpacklo_epi8(c00, zero), _mm256_unpacklo_epi8(c01, zero), fyLo),
                            Lerp16x8(_mm256_unpacklo_epi8(c10, zero), _mm256_unpacklo_epi8(c11, zero), fyLo), fxLo);
      __m256i hi = Lerp16x8(Lerp16x8(_mm256_unpackhi_epi8(c00, zero), _mm256_unpackhi_epi8(c01, zero), fyHi),
                            Lerp16x8(_mm256_unpackhi_epi8(c10, zero), _mm256_unpackhi_epi8(c11, zero), fyHi), fxHi);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(_mm256_packus_epi16(lo, hi), orv));
      uv = _mm256_add_epi32(uv, ustep);
      vv = _mm256_add_epi32(vv, vstep);
    }
  }
  LeaveWide();
  BilinearGatherScalar(texels, pitch, u, du, v, dv, i, n, orMask, out);
}

// The point-sampled counterpart: no half-texel shift and no neighbours, so a texel needs just its
// own position inside the texture.
VELMORA_AVX2 void PointGatherAvx2(const uint32_t* texels, int pitch, int32_t u, int32_t du, int32_t v, int32_t dv,
                                  int n, uint32_t orMask, uint32_t* out) {
  WideExit wideExit;
  const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask)), pitchv = _mm256_set1_epi32(pitch);
  int i = 0;
  if (n >= 8) {
    __m256i uv = Ramp8(u, du), vv = Ramp8(v, dv);
    const __m256i ustep = _mm256_set1_epi32(du * 8), vstep = _mm256_set1_epi32(dv * 8);
    for (; i + 8 <= n; i += 8) {
      __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), pitchv), _mm256_srai_epi32(uv, 16));
      __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), idx, 4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(c, orv));
      uv = _mm256_add_epi32(uv, ustep);
      vv = _mm256_add_epi32(vv, vstep);
    }
  }
  LeaveWide();
  PointGatherScalar(texels, pitch, u, du, v, dv, i, n, orMask, out);
}
#endif

#if VELMORA_X86
// xs and ys are texel indices that have already been through the address modes; they are used as
// they come.
VELMORA_AVX2 void Gather32Avx2(const uint32_t* texels, int pitch, const int32_t* xs, const int32_t* ys, int n,
                               uint32_t orMask, uint32_t* out) {
  WideExit wideExit;
  const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask)), pitchv = _mm256_set1_epi32(pitch);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(xs + i));
    __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ys + i));
    __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(y, pitchv), x);
    __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), idx, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(c, orv));
  }
  for (; i < n; ++i) out[i] = texels[ys[i] * pitch + xs[i]] | orMask;
}
#endif

#if VELMORA_X86
// Shifts, clamps and gathers in one pass, without going through the scratch arrays. For a width of
// 8, a coordinate of -0.5 gives texel -1, raised to 0, and one of 9.25 gives texel 9, lowered to
// 7.
VELMORA_AVX2 void GatherClamped32Avx2(const uint32_t* texels, int pitch, int width, int height, const int32_t* us,
                                      const int32_t* vs, int n, uint32_t orMask, uint32_t* out) {
  WideExit wideExit;
  const __m256i orv = _mm256_set1_epi32(static_cast<int>(orMask)), pitchv = _mm256_set1_epi32(pitch);
  const __m256i zero = _mm256_setzero_si256(), right = _mm256_set1_epi32(width - 1),
                bottom = _mm256_set1_epi32(height - 1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i u = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(us + i)), 16);
    __m256i v = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(vs + i)), 16);
    __m256i x = _mm256_min_epi32(_mm256_max_epi32(u, zero), right);
    __m256i y = _mm256_min_epi32(_mm256_max_epi32(v, zero), bottom);
    __m256i c = _mm256_i32gather_epi32(reinterpret_cast<const int*>(texels),
                                       _mm256_add_epi32(_mm256_mullo_epi32(y, pitchv), x), 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(c, orv));
  }
  // The power-of-two argument has no bearing on clamping, so false fits any size.
  for (; i < n; ++i)
    out[i] = texels[AddressT<Addr::Clamp, false>(vs[i] >> 16, height) * pitch +
                    AddressT<Addr::Clamp, false>(us[i] >> 16, width)] |
             orMask;
}
#endif

void GatherClamped32(const uint32_t* texels, int pitch, int width, int height, const int32_t* us, const int32_t* vs,
                     int n, uint32_t orMask, uint32_t* out) {
#if VELMORA_X86
  if (WideVectorsEnabled()) return GatherClamped32Avx2(texels, pitch, width, height, us, vs, n, orMask, out);
#endif
  for (int i = 0; i < n; ++i)
    out[i] = texels[AddressT<Addr::Clamp, false>(vs[i] >> 16, height) * pitch +
                    AddressT<Addr::Clamp, false>(us[i] >> 16, width)] |
             orMask;
}

// The texels at (xs, ys) of a 32-bit texture: a plain indexed load the vectoriser will not
// gather by itself.
void Gather32(const uint32_t* texels, int pitch, const int32_t* xs, const int32_t* ys, int n, uint32_t orMask,
              uint32_t* out) {
#if VELMORA_X86
  if (WideVectorsEnabled()) return Gather32Avx2(texels, pitch, xs, ys, n, orMask, out);
#endif
  for (int i = 0; i < n; ++i) out[i] = texels[ys[i] * pitch + xs[i]] | orMask;
}

void BlendRows(const uint32_t* top, const uint32_t* bottom, uint32_t fy, int count, uint32_t* out, bool wide) {
#if VELMORA_X86
  if (wide) return BlendRowsAvx2(top, bottom, fy, count, out);
  // SSE2 is part of the x86-64 baseline and needs no test at run time; AVX2 is used when the
  // caller says so.
  return BlendRowsSse2(top, bottom, fy, count, out);
#else
  (void)wide;
  BlendRowsScalar(top, bottom, fy, count, out);
#endif
}

void LerpAlong(const uint32_t* row, int32_t u, int32_t du, int n, uint32_t orMask, uint32_t* out, bool wide) {
#if VELMORA_X86
  if (wide) return LerpAlongAvx2(row, u, du, n, orMask, out);
  return LerpAlongSse2(row, u, du, n, orMask, out);
#else
  (void)wide;
  LerpAlongScalar(row, u, du, 0, n, orMask, out);
#endif
}

}  // namespace

Addr ToAddr(DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_WRAP: return Addr::Wrap;
    case D3DTADDRESS_MIRROR: return Addr::Mirror;
    default: return Addr::Clamp;  // clamp, border and mirror-once sample the edge texels
  }
}

// The format becomes a template argument through the dispatch, then the two modes through the
// switches. fn stays null if the dispatch does not call the lambda, so the result needs a check
// for formats that may not be covered.
SampleFn PickSampler(D3DFORMAT format, bool linear, Addr au, Addr av) {
  SampleFn fn = nullptr;
  DispatchColorFormat(format, [&]<D3DFORMAT F>() {
    switch (au) {
      case Addr::Clamp: fn = PickSamplerV<F, Addr::Clamp>(linear, av); break;
      case Addr::Wrap: fn = PickSamplerV<F, Addr::Wrap>(linear, av); break;
      case Addr::Mirror: fn = PickSamplerV<F, Addr::Mirror>(linear, av); break;
    }
  });
  return fn;
}

namespace {
VELMORA_SPAN_BODY void StepCoordinatesBody(const TexStep& s, int n, int32_t* us, int32_t* vs) {
  // Where the span's coordinates fit, plain 32-bit steps suffice and the loop is simple enough to
  // vectorise. Otherwise positions are formed in the step's wider type and clamped to the texel
  // limit before narrowing, so that a far-off coordinate does not wrap round into the picture.
  if (s.Fits(n)) {
    int32_t u0 = static_cast<int32_t>(s.u0), du = static_cast<int32_t>(s.du);
    int32_t v0 = static_cast<int32_t>(s.v0), dv = static_cast<int32_t>(s.dv);
    for (int i = 0; i < n; ++i) {
      us[i] = u0 + du * i;
      vs[i] = v0 + dv * i;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    us[i] = static_cast<int32_t>(std::clamp(s.u0 + s.du * i, -kTexelLimit, kTexelLimit));
    vs[i] = static_cast<int32_t>(std::clamp(s.v0 + s.dv * i, -kTexelLimit, kTexelLimit));
  }
}
VELMORA_AVX2 void StepCoordinatesAvx2(const TexStep& s, int n, int32_t* us, int32_t* vs) {
  WideExit wideExit;
  StepCoordinatesBody(s, n, us, vs);
}
}  // namespace

void StepCoordinates(const TexStep& s, int n, int32_t* us, int32_t* vs) {
  if (SpanLoopsUseAvx2()) StepCoordinatesAvx2(s, n, us, vs);
  else StepCoordinatesBody(s, n, us, vs);
}

void InsideRun(const TexInfo& t, const TexStep& s, bool linear, int n, int& first, int& last) {
  // Point: texel x in [0, width); bilinear: x and x + 1 in it, from half a texel back.
  int64_t bias = linear ? 32768 : 0, pair = linear ? 1 : 0;
  int64_t uFirst, uLast, vFirst, vLast;
  // For bilinear sampling at a width of 8 the shifted coordinate must stay below 7.0, so that x is
  // at most 6 and x + 1 at most 7. A texture one texel wide has an upper bound of 0 and so no
  // inside pixels.
  LinearRun(s.u0 - bias, s.du, 0, (static_cast<int64_t>(t.width) - pair) << 16, n, uFirst, uLast);
  LinearRun(s.v0 - bias, s.dv, 0, (static_cast<int64_t>(t.height) - pair) << 16, n, vFirst, vLast);
  // Both axes yield one unbroken run, so the pixels inside on both are simply the overlap.
  first = static_cast<int>(std::max(uFirst, vFirst));
  last = static_cast<int>(std::min(uLast, vLast));
  // An empty overlap is always reported as 0, 0, so callers can split the span at first and last
  // without a special case.
  if (first >= last) first = last = 0;
}

namespace {

// A point-sampled magnification along one texel row (a small picture or a fill stretched over
// the screen): each texel repeats over a run of pixels, which is filled instead of gathered.
// Worth it once the runs are a few pixels long.
constexpr int32_t kRunFillStep = 65536 / 4;

// Expects a step from 0 to kRunFillStep and a row whose texels are inside for the whole span. With
// a step of 0 a single run covers everything.
void FillPointRuns(const uint32_t* row, int32_t u, int32_t du, int n, uint32_t orMask, uint32_t* out) {
  // Past the first, partial run each run starts on a texel's edge and is `whole` or one more
  // pixels long, so only the first needs a division.
  const int whole = du > 0 ? 65536 / du : n;
  int i = 0;
  bool first = true;
  while (i < n) {
    const int32_t k = (u + du * i) >> 16;
    int64_t end = n;
    if (du > 0) {
      if (first) {
        // The first pixel past this texel: u + du * end >= (k + 1) * 65536.
        end = ((static_cast<int64_t>(k) + 1) * 65536 - u + du - 1) / du;
      } else {
        end = static_cast<int64_t>(i) + whole;
        if (((u + du * end) >> 16) == k) ++end;  // int64: end may pass the span
      }
      end = std::min<int64_t>(end, n);
    }
    first = false;
    const uint32_t texel = row[k] | orMask;
    int stop = static_cast<int>(end);
#if VELMORA_X86
    // The compiler leaves a fill of unknown words a word at a time.
    const __m128i four = _mm_set1_epi32(static_cast<int>(texel));
    for (; i + 4 <= stop; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), four);
#endif
    // Finishes the up to three pixels left by the vector stores, or the whole run where there are
    // none.
    std::fill(out + i, out + stop, texel);
    i = stop;
  }
}

}  // namespace

// For pixels that InsideRun found inside, with s starting at the first of them: no address mode or
// bounds test is applied. The format is not looked at either, so an opaque alpha for X8R8G8B8 has
// to come in through orMask.
void SamplePointInside32(const TexInfo& t, const TexStep& s, int n, uint32_t orMask, uint32_t* out, bool wide) {
  const uint32_t* texels = reinterpret_cast<const uint32_t*>(t.bits);
  int pitch = t.pitch / 4;
  auto u = static_cast<int32_t>(s.u0), du = static_cast<int32_t>(s.du);
  auto v = static_cast<int32_t>(s.v0), dv = static_cast<int32_t>(s.dv);
  // A flat span whose texels last at least four pixels is filled in runs; steeper or backward
  // steps are gathered.
  if (dv == 0 && du >= 0 && du <= kRunFillStep)
    return FillPointRuns(texels + static_cast<ptrdiff_t>(v >> 16) * pitch, u, du, n, orMask, out);
#if VELMORA_X86
  if (wide) return PointGatherAvx2(texels, pitch, u, du, v, dv, n, orMask, out);
#else
  (void)wide;
#endif
  PointGatherScalar(texels, pitch, u, du, v, dv, 0, n, orMask, out);
}

// As for the point version, the pixels must be inside, here with their right and lower neighbours,
// and orMask alone decides about a forced alpha.
void SampleLinearInside32(const TexInfo& t, const TexStep& s, int n, uint32_t orMask, uint32_t* out, bool wide) {
  const uint32_t* texels = reinterpret_cast<const uint32_t*>(t.bits);
  int pitch = t.pitch / 4;
  auto u = static_cast<int32_t>(s.u0 - 32768), du = static_cast<int32_t>(s.du);
  auto v = static_cast<int32_t>(s.v0 - 32768), dv = static_cast<int32_t>(s.dv);
  // Along one texel row pair (a stretch without turning): blend the two rows once, then only
  // across, when that blends fewer texels than the pixels would.
  if (dv == 0) {
    int a = u >> 16, b = (u + du * (n - 1)) >> 16;
    // The ends may come in either order, as du can be negative. The 2 counts the last column
    // itself and its right neighbour: 100 pixels from column 0 at a quarter texel each end in
    // column 24, so 26 columns are blended rather than two for each of the 100 pixels.
    int first = std::min(a, b), count = std::max(a, b) - first + 2;
    if (count <= kRowBlendLength && count <= 2 * n + 2) {
      uint32_t* blended = t_blended;
      const uint32_t* top = texels + static_cast<ptrdiff_t>(v >> 16) * pitch + first;
      BlendRows(top, top + pitch, static_cast<uint32_t>(v >> 8) & 255u, count, blended, wide);
      // Column first is now entry 0 of the blended row, so u moves back by that many whole texels;
      // its fraction, and with it the weights, stays as it was.
      LerpAlong(blended, u - first * 65536, du, n, orMask, out, wide);
      return;
    }
  }
#if VELMORA_X86
  if (wide) return BilinearGatherAvx2(texels, pitch, u, du, v, dv, n, orMask, out);
  return BilinearGatherSse2(texels, pitch, u, du, v, dv, n, orMask, out);
#else
  (void)wide;
  BilinearGatherScalar(texels, pitch, u, du, v, dv, 0, n, orMask, out);
#endif
}

// Bilinear sampling of a flat span that may run over the texture's edges. The address modes are
// applied while the blended row is built, so going across it needs none. False means out is
// untouched and the caller must sample another way: the span turns, u is mirrored, n is not
// positive or too many columns are involved.
bool SampleLinearRowPair32(const TexInfo& t, Addr au, Addr av, const TexStep& s, int n, uint32_t orMask,
                           uint32_t* out, bool wide) {
  if (s.dv != 0 || au == Addr::Mirror || n <= 0) return false;
  auto u = static_cast<int32_t>(s.u0 - 32768), du = static_cast<int32_t>(s.du);
  auto v = static_cast<int32_t>(s.v0 - 32768);
  int a = u >> 16, b = (u + du * (n - 1)) >> 16;
  int first = std::min(a, b), count = std::max(a, b) - first + 2;
  // The first limit protects the blended row's buffer; the second declines strong reductions,
  // where blending whole rows would cost more than sampling the pixels.
  if (count > kRowBlendLength || count > 2 * n + 2) return false;
  const uint32_t* texels = reinterpret_cast<const uint32_t*>(t.bits);
  int pitch = t.pitch / 4;
  const uint32_t* top = texels;
  const uint32_t* bottom = texels;
  // Both rows are addressed separately, since they need not be neighbours. In a texture 8 rows
  // high, row 7 pairs with itself when clamped or mirrored and with row 0 when wrapped.
  switch (av) {
    case Addr::Clamp:
      top += static_cast<ptrdiff_t>(AddressT<Addr::Clamp, false>(v >> 16, t.height)) * pitch;
      bottom += static_cast<ptrdiff_t>(AddressT<Addr::Clamp, false>((v >> 16) + 1, t.height)) * pitch;
      break;
    case Addr::Wrap:
      top += static_cast<ptrdiff_t>(AddressT<Addr::Wrap, false>(v >> 16, t.height)) * pitch;
      bottom += static_cast<ptrdiff_t>(AddressT<Addr::Wrap, false>((v >> 16) + 1, t.height)) * pitch;
      break;
    case Addr::Mirror:
      top += static_cast<ptrdiff_t>(AddressT<Addr::Mirror, false>(v >> 16, t.height)) * pitch;
      bottom += static_cast<ptrdiff_t>(AddressT<Addr::Mirror, false>((v >> 16) + 1, t.height)) * pitch;
      break;
  }
  const uint32_t fy = static_cast<uint32_t>(v >> 8) & 255u;
  // Texel column first + k of the blended row, in runs the address mode keeps contiguous; a
  // clamped run beyond an edge repeats the edge column.
  uint32_t* blended = t_blended;
  const int width = t.width;
  for (int k = 0; k < count;) {
    int i = first + k, run;
    if (au == Addr::Wrap) {
      int x = AddressT<Addr::Wrap, false>(i, width);
      // A run stops at the right edge and the next starts again at column 0. With a width of 8,
      // five columns from 6 on become a run of 2 and a run of 3.
      run = std::min(count - k, width - x);
      BlendRows(top + x, bottom + x, fy, run, blended + k, wide);
    } else if (i < 0 || i >= width) {
      int x = i < 0 ? 0 : width - 1;
      // Left of the texture the run lasts up to column 0, right of it to the end. With a width of
      // 4, nine columns from -3 on become 3 copies of column 0, the 4 real columns and 2 copies of
      // column 3.
      run = i < 0 ? std::min(count - k, -i) : count - k;
      uint32_t c = Lerp256(top[x], bottom[x], fy);
      std::fill(blended + k, blended + k + run, c);
    } else {
      run = std::min(count - k, width - i);
      BlendRows(top + i, bottom + i, fy, run, blended + k, wide);
    }
    // Each branch yields a run of at least one column, so the loop always advances.
    k += run;
  }
  // The unused byte was blended along with the rest, but channels do not affect one another, so
  // forcing the alpha at the end is enough.
  if (t.format == D3DFMT_X8R8G8B8) orMask |= 0xFF000000u;
  LerpAlong(blended, u - first * 65536, du, n, orMask, out, wide);
  return true;
}

}  // namespace platform::d3d8
