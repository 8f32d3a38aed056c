/*
 * Draws scaled images with bilinear smoothing for 15, 16, 24 and 32-bit pixels.
 * SoftStretchBltSmooth hands a table of members to SoftStretchBlt, which picks one for the draw;
 * the member gathers its arguments into planes and runs SmoothWalk. The walk maps both axes with
 * MapSmooth, widens four neighbours to 8-bit channels, mixes them, packs the result back into the
 * pixel format and passes it to the member's operation, which copies, blends or composites it.
 * With SSE2 the 32-bit copy replaces the walk by its own loops, so a change to the mixing or the
 * edge rules has to be made in both.
 */
#include "engine/software/SmoothStretch.h"

#include <cstring>

#include "engine/software/PixelFormats.h"
#include "engine/software/StretchCommon.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace pixel_format;

namespace {

// Channels widened to 8 bits without filling the low bits, and the sample packed back without
// rounding: blue, green, red in c[0], c[1], c[2].
template <int Format>
struct Sample16 {
  static constexpr int kBytes = 2;
  static void Widen(const uint8_t* p, int* c) {
    const unsigned v = Get16(p);
    if (Format == 555) {
      // Multiplying by 8 moves five bits to the top of a byte, so full intensity 31 becomes 248,
      // not 255. Pack undoes exactly this, so four equal neighbours give back the same channels.
      c[2] = ((v >> 10) & 31) * 8, c[1] = ((v >> 5) & 31) * 8, c[0] = (v & 31) * 8;
    } else {
      // Green has six bits here and is scaled by 4: 63 becomes 252.
      c[2] = ((v >> 11) & 31) * 8, c[1] = ((v >> 5) & 63) * 4, c[0] = (v & 31) * 8;
    }
  }
  static void Pack(const int* c, uint8_t* out) {
    if (Format == 555) {
      // The masks drop the low bits that mixing leaves behind; without them red's would spill into
      // green's field and green's into blue's. Red 248 << 7 equals 31 << 10, its place in the
      // pixel.
      Put16(out, ((c[2] & 0xF8) << 7) | ((c[1] & 0xF8) << 2) | (c[0] >> 3));
    } else {
      // Green keeps six bits, hence the wider mask: 252 << 3 equals 63 << 5.
      Put16(out, ((c[2] & 0xF8) << 8) | ((c[1] & 0xFC) << 3) | (c[0] >> 3));
    }
  }
};

// The whole-byte counterpart of Sample16: channels are already 8 bits wide, so nothing is lost on
// the way in or out. The mixed values stay within 0..255 because a mix never leaves the range of
// its two ends, which makes the narrowing casts exact.
template <int Bytes>
struct SampleBytes {
  static constexpr int kBytes = Bytes;
  static void Widen(const uint8_t* p, int* c) { c[0] = p[0], c[1] = p[1], c[2] = p[2]; }
  static void Pack(const int* c, uint8_t* out) {
    out[0] = static_cast<uint8_t>(c[0]), out[1] = static_cast<uint8_t>(c[1]), out[2] = static_cast<uint8_t>(c[2]);
    // The source's fourth byte is not interpolated; a mixed 32-bit sample has 0 there, while an
    // edge pixel is passed on with its own fourth byte.
    if (Bytes == 4) out[3] = 0;
  }
};

using S555 = Sample16<555>;
using S565 = Sample16<565>;
using S24 = SampleBytes<3>;
using S32 = SampleBytes<4>;

// a + (b - a) x f / 65536, the division an arithmetic shift (rounding toward minus infinity).
inline int Mix(int a, int b, int f) { return a + (((b - a) * f) >> 16); }

// One draw's images: colour planes d and s, alpha planes da and sa with one byte per pixel, then
// their pitches in bytes and the image sizes in pixels. An alpha pointer is null when the member
// has no such plane, and the walk tests it before forming any address from it.
struct SmoothPlanes {
  uint8_t* d;
  const uint8_t* s;
  uint8_t* da;
  const uint8_t* sa;
  int dp, sp, dap, sap;
  SIZE ds, ss;
};

// The usable runs of both axes and the limits of the neighbours, counted from the source
// rectangle's edges. The limits stop at the image's edge, so no neighbour is read outside it
// even when the source rectangle starts inside the image and reaches past it.
struct SmoothMap {
  // Each axis holds an inclusive run of destination pixels, first to last, and the source position
  // of the first one with its step, in 65536ths of a source pixel relative to the source
  // rectangle's edge.
  StretchAxis ax, ay;
  // Counts of source columns and rows that exist from the rectangle's left and top edges, so the
  // last usable offset is one less.
  int lastW, lastH;
};

// Returns false when either axis reports nothing to draw; the limits are then left unset, so
// callers must leave at once.
bool MapSmooth(const RECT* dr, const RECT* sr, const RECT* clip, SIZE ds, SIZE ss, SmoothMap* m) {
  if (!MapStretchAxis(dr->left, dr->right, sr->left, sr->right, clip->left, clip->right, ds.cx, ss.cx, &m->ax) ||
      !MapStretchAxis(dr->top, dr->bottom, sr->top, sr->bottom, clip->top, clip->bottom, ds.cy, ss.cy, &m->ay)) {
    return false;
  }
  // With a rectangle from 10 to 50 in an image 40 wide, lastW is 40 - 10 = 30, and offset 29
  // (column 39) is the last one that may be read.
  m->lastW = static_cast<int>(std::min<int64_t>(sr->right, ss.cx) - sr->left);
  m->lastH = static_cast<int>(std::min<int64_t>(sr->bottom, ss.cy) - sr->top);
  return true;
}

// One member's walk. keyed(pixel) tells a keyed source pixel; op(destination, pixel, destination
// alpha, a) draws the sample (or an edge pixel itself) with its alpha.
template <class S, class Keyed, class Op>
void SmoothWalk(const SmoothPlanes& p, const RECT* dr, const RECT* sr, const RECT* clip, Keyed keyed, Op op) {
  SmoothMap m;
  // Nothing is written when the mapping fails.
  if (!MapSmooth(dr, sr, clip, p.ds, p.ss, &m)) return;
  constexpr int B = S::kBytes;
  // Scratch pixel large enough for the widest format. It is overwritten for each mixed pixel, so
  // an operation must use it before returning and not keep the pointer.
  uint8_t sample[4] = {};
  int64_t accY = m.ay.start;
  // The accumulator advances in the loop header, so the continue statements below still move the
  // source position on.
  for (int y = m.ay.first; y <= m.ay.last; ++y, accY += m.ay.step) {
    // Position 2.25 is held as 147456: the high part gives row 2 and the low 16 bits give 16384, a
    // quarter weight for the row below.
    const int sy = static_cast<int>(accY >> 16);
    const int fy = static_cast<int>(accY & 0xFFFF);
    uint8_t* d = p.d + static_cast<ptrdiff_t>(y) * p.dp;
    uint8_t* da = p.da ? p.da + static_cast<ptrdiff_t>(y) * p.dap : nullptr;
    int64_t accX = m.ax.start;
    // No row lies below this one, so the last usable row is drawn by itself. Columns are not mixed
    // here either: each destination pixel takes the source pixel at the whole part of its
    // position.
    if (sy + 1 >= m.lastH) {
      const int row = sr->top + m.lastH - 1;
      const uint8_t* s = p.s + static_cast<ptrdiff_t>(row) * p.sp;
      const uint8_t* sa = p.sa ? p.sa + static_cast<ptrdiff_t>(row) * p.sap : nullptr;
      for (int x = m.ax.first; x <= m.ax.last; ++x, accX += m.ax.step) {
        const int column = sr->left + static_cast<int>(accX >> 16);
        const uint8_t* pixel = s + static_cast<ptrdiff_t>(column) * B;
        // On this row only the pixel itself is tested against the key, since no neighbour
        // contributes.
        if (keyed(pixel)) continue;
        // Members without an alpha plane get 0 and ignore it.
        op(d + static_cast<ptrdiff_t>(x) * B, pixel, da ? da + x : nullptr, sa ? sa[column] : 0u);
      }
      continue;
    }
    const uint8_t* row0 = p.s + static_cast<ptrdiff_t>(sr->top + sy) * p.sp;
    const uint8_t* row1 = row0 + p.sp;
    const uint8_t* alpha0 = p.sa ? p.sa + static_cast<ptrdiff_t>(sr->top + sy) * p.sap : nullptr;
    const uint8_t* alpha1 = alpha0 ? alpha0 + p.sap : nullptr;
    for (int x = m.ax.first; x <= m.ax.last; ++x, accX += m.ax.step) {
      const int sx = static_cast<int>(accX >> 16);
      const int fx = static_cast<int>(accX & 0xFFFF);
      uint8_t* to = d + static_cast<ptrdiff_t>(x) * B;
      // No column lies to the right, so the last usable column of the upper row is taken as it is.
      // It is not mixed with the row below, even when fy is not 0.
      if (sx + 1 >= m.lastW) {
        const int column = sr->left + m.lastW - 1;
        const uint8_t* pixel = row0 + static_cast<ptrdiff_t>(column) * B;
        if (keyed(pixel)) continue;
        op(to, pixel, da ? da + x : nullptr, alpha0 ? alpha0[column] : 0u);
        continue;
      }
      const int column = sr->left + sx;
      const uint8_t* tl = row0 + static_cast<ptrdiff_t>(column) * B;
      const uint8_t* bl = row1 + static_cast<ptrdiff_t>(column) * B;
      // All four are tested before any mixing, or the key colour would bleed into the edges of the
      // picture. A neighbour suppresses the pixel even at weight 0, for example the right one when
      // fx is 0.
      if (keyed(tl) || keyed(tl + B) || keyed(bl) || keyed(bl + B)) continue;
      int ctl[3], ctr[3], cbl[3], cbr[3], c[3];
      S::Widen(tl, ctl), S::Widen(tl + B, ctr), S::Widen(bl, cbl), S::Widen(bl + B, cbr);
      // Across both rows first, then down. The order matters because each mix rounds down: ends 10
      // and 5 at weight 32768 give 10 + floor(-2.5) = 7. A weight is at most 65535, so 0 and 255
      // give at most 254.
      for (int i = 0; i < 3; ++i) c[i] = Mix(Mix(ctl[i], ctr[i], fx), Mix(cbl[i], cbr[i], fx), fy);
      S::Pack(c, sample);
      unsigned a = 0;
      if (alpha0) {
        // Alpha uses the same positions, weights and rounding as the colours, so transparency and
        // picture stay aligned.
        a = static_cast<unsigned>(Mix(Mix(alpha0[column], alpha0[column + 1], fx),
                                      Mix(alpha1[column], alpha1[column + 1], fx), fy));
      }
      op(to, sample, da ? da + x : nullptr, a);
    }
  }
}

// For members without a key; as a constant false it makes the walk draw each mapped pixel.
constexpr auto kNotKeyed = [](const uint8_t*) { return false; };

#if defined(__SSE2__)
// Bilinear 32-bit samples of the interior columns, two pixels a step, for one destination row or
// for two that sample the same pair of source rows (then the horizontal blends serve both). Every
// lane gives exactly the integer rule: mulhi forms (b - a) x f / 65536 rounded down, and a weight
// of 32768 or more, negative as a signed lane, is made up by adding b - a back.
template <bool Two>
void SmoothRows32(uint8_t* d, uint8_t* d2, const uint8_t* row0, const uint8_t* row1, int left, int64_t acc,
                  int64_t step, int count, int fy, int fy2) {
  const __m128i zero = _mm_setzero_si128();
  // A weight of 32768 or more turns negative as a short; the arithmetic shift spreads that sign
  // into an all-ones mask, which mix uses to add the difference back.
  const __m128i fyv = _mm_set1_epi16(static_cast<short>(fy)), fyHigh = _mm_srai_epi16(fyv, 15);
  const __m128i fyv2 = _mm_set1_epi16(static_cast<short>(fy2)), fyHigh2 = _mm_srai_epi16(fyv2, 15);
  // Clears the fourth byte of both pixels, as SampleBytes::Pack does.
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  auto mix = [](__m128i a, __m128i b, __m128i f, __m128i high) {
    // For a difference of 100 and weight 49152, the lane holds -16384, mulhi gives -25, and adding
    // 100 back gives 75, the same as 100 x 49152 / 65536.
    const __m128i diff = _mm_sub_epi16(b, a);
    return _mm_add_epi16(a, _mm_add_epi16(_mm_mulhi_epi16(diff, f), _mm_and_si128(diff, high)));
  };
  auto pair = [](const uint8_t* p, const uint8_t* q) {
    // The loads accept any alignment but read 8 bytes from each address, so the caller may count
    // only columns that have a right neighbour inside the usable source.
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
  };
  // The two pixels' fractions, four lanes each; they advance modulo 65536 like the accumulator's
  // low half.
  __m128i fx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(acc & 0xFFFF)),
                                  _mm_set1_epi16(static_cast<short>((acc + step) & 0xFFFF)));
  // Two pixels are made per pass, so the weights move by twice the step. With a step of 40000 that
  // is 80000, or 14464 after wrapping; the whole pixels lost here are picked up from acc.
  const __m128i advance = _mm_set1_epi16(static_cast<short>((2 * step) & 0xFFFF));
  int c = 0;
  // Both acc and fx must advance together: acc chooses the pixels and fx their weights. An odd
  // last pixel is left to the loop below, and a count of 0 runs neither loop.
  for (; c + 2 <= count; c += 2, acc += 2 * step, fx = _mm_add_epi16(fx, advance)) {
    const ptrdiff_t x0 = 4 * (left + static_cast<ptrdiff_t>(acc >> 16));
    const ptrdiff_t x1 = 4 * (left + static_cast<ptrdiff_t>((acc + step) >> 16));
    // Each 8-byte load takes a pixel and its right neighbour.
    const __m128i top = pair(row0 + x0, row0 + x1);
    const __m128i bottom = pair(row1 + x0, row1 + x1);
    // Bytes become 16-bit lanes because a difference between channels spans -255 to 255.
    const __m128i topLo = _mm_unpacklo_epi8(top, zero), topHi = _mm_unpackhi_epi8(top, zero);
    const __m128i bottomLo = _mm_unpacklo_epi8(bottom, zero), bottomHi = _mm_unpackhi_epi8(bottom, zero);
    // Lanes: pixel 0's channels, then pixel 1's; left neighbours, then right ones.
    const __m128i fxHigh = _mm_srai_epi16(fx, 15);
    // Taking the low halves of topLo and topHi collects the left neighbours of both pixels, the
    // high halves their right neighbours, so one mix serves both.
    const __m128i upper = mix(_mm_unpacklo_epi64(topLo, topHi), _mm_unpackhi_epi64(topLo, topHi), fx, fxHigh);
    const __m128i lower =
        mix(_mm_unpacklo_epi64(bottomLo, bottomHi), _mm_unpackhi_epi64(bottomLo, bottomHi), fx, fxHigh);
    // The lanes already lie in 0..255, so packing with saturation changes nothing. The store
    // writes exactly 8 bytes, the two finished pixels.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 4 * c),
                     _mm_and_si128(_mm_packus_epi16(mix(upper, lower, fyv, fyHigh), zero), colour));
    if (Two) {
      // Only the vertical weight differs for the second row; upper and lower are reused.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d2 + 4 * c),
                       _mm_and_si128(_mm_packus_epi16(mix(upper, lower, fyv2, fyHigh2), zero), colour));
    }
  }
  // At most one pixel remains, done with the scalar rule so that its result does not depend on
  // whether the count is odd.
  for (; c < count; ++c, acc += step) {
    const ptrdiff_t x0 = 4 * (left + static_cast<ptrdiff_t>(acc >> 16));
    const int f = static_cast<int>(acc & 0xFFFF);
    for (int i = 0; i < 3; ++i) {
      const int upper = Mix(row0[x0 + i], row0[x0 + 4 + i], f), lower = Mix(row1[x0 + i], row1[x0 + 4 + i], f);
      d[4 * c + i] = static_cast<uint8_t>(Mix(upper, lower, fy));
      if (Two) d2[4 * c + i] = static_cast<uint8_t>(Mix(upper, lower, fy2));
    }
    d[4 * c + 3] = 0;
    if (Two) d2[4 * c + 3] = 0;
  }
}
#endif

}  // namespace

// ---------------------------------------------------------------------------------------------
// Members.

#define PLAIN_ARGS                                                                                          \
  uint8_t *d, const uint8_t *s, const RECT *dr, const RECT *sr, const RECT *clip, int dp, int sp, SIZE ds, \
      SIZE ss, int opacity, int
// The unnamed last int is the trailing argument, which no member here reads; it stays in the list
// so the signatures match those the family table expects.
#define KEY_ARGS                                                                                          \
  uint8_t *d, const uint8_t *s, uint32_t key, const RECT *dr, const RECT *sr, const RECT *clip, int dp, int sp, \
      SIZE ds, SIZE ss, int opacity, int
#define ALPHA_ARGS                                                                                        \
  uint8_t *d, const uint8_t *s, const uint8_t *sa, const RECT *dr, const RECT *sr, const RECT *clip, int dp, \
      int sp, int sap, SIZE ds, SIZE ss, int opacity, int
#define COMPOSITE_ARGS                                                                                    \
  uint8_t *d, const uint8_t *s, uint8_t *da, const uint8_t *sa, const RECT *dr, const RECT *sr,            \
      const RECT *clip, int dp, int sp, int dap, int sap, SIZE ds, SIZE ss, int opacity, int

// Both alpha planes are null, so the walk passes a null destination alpha and level 0 to the
// operation.
#define PLAIN_PLANES SmoothPlanes{d, s, nullptr, nullptr, dp, sp, 0, 0, ds, ss}
#define ALPHA_PLANES SmoothPlanes{d, s, nullptr, sa, dp, sp, 0, sap, ds, ss}
// The only set with a destination alpha plane, which the composite members receive along with the
// colours.
#define COMPOSITE_PLANES SmoothPlanes{d, s, da, sa, dp, sp, dap, sap, ds, ss}

// The full-opacity case: the sample, already in the destination's format, simply replaces the
// pixel, so opacity is not needed.
#define SMOOTH_COPY(name, S)                                                                             \
  void name(PLAIN_ARGS) {                                                                                \
    (void)opacity;                                                                                       \
    SmoothWalk<S>(PLAIN_PLANES, dr, sr, clip, kNotKeyed,                                                 \
                  [](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) { std::memcpy(to, from, S::kBytes); }); \
  }
SMOOTH_COPY(SmoothCopy555, S555)
SMOOTH_COPY(SmoothCopy565, S565)
SMOOTH_COPY(SmoothCopy24, S24)
#undef SMOOTH_COPY

void SmoothCopy32(PLAIN_ARGS) {
  (void)opacity;
#if defined(__SSE2__)
  // The interior of every row that has a lower neighbour goes two pixels a step; the edge row and
  // the edge columns take the general walk's rules.
  SmoothMap m;
  if (!MapSmooth(dr, sr, clip, ds, ss, &m)) return;
  // Starts from the whole run and drops columns from its right end while they lack a right
  // neighbour. With lastW 4 and positions 0, 0.5 up to 3.5, those at 3 and 3.5 go and 6 of 8
  // remain. This relies on positions growing to the right.
  int interior = m.ax.last - m.ax.first + 1;
  while (interior > 0 && (m.ax.At(interior - 1) >> 16) + 1 >= m.lastW) --interior;
  // Fills the columns after the interior with the last usable pixel of the upper row, unmixed,
  // just as SmoothWalk does.
  auto edges = [&](uint8_t* row, const uint8_t* row0) {
    const uint8_t* edgePixel = row0 + 4 * (static_cast<ptrdiff_t>(sr->left) + m.lastW - 1);
    for (int x = m.ax.first + interior; x <= m.ax.last; ++x) std::memcpy(row + 4 * static_cast<ptrdiff_t>(x), edgePixel, 4);
  };
  for (int y = m.ay.first; y <= m.ay.last; ++y) {
    // The position is computed from the row number, not accumulated, so handling two rows in one
    // pass cannot put it out of step.
    const int64_t accY = m.ay.At(y - m.ay.first);
    const int sy = static_cast<int>(accY >> 16);
    uint8_t* row = d + static_cast<ptrdiff_t>(y) * dp;
    // The bottom edge: without this branch the loads from row0 + sp would go past the usable rows.
    if (sy + 1 >= m.lastH) {
      const uint8_t* edge = s + static_cast<ptrdiff_t>(sr->top + m.lastH - 1) * sp;
      int64_t accX = m.ax.start;
      for (int x = m.ax.first; x <= m.ax.last; ++x, accX += m.ax.step) {
        std::memcpy(row + 4 * static_cast<ptrdiff_t>(x), edge + 4 * (sr->left + static_cast<ptrdiff_t>(accX >> 16)), 4);
      }
      continue;
    }
    const uint8_t* row0 = s + static_cast<ptrdiff_t>(sr->top + sy) * sp;
    uint8_t* first = row + 4 * static_cast<ptrdiff_t>(m.ax.first);
    // Used only after the test for a further row below, since on the last row it lies beyond the
    // mapped run.
    const int64_t nextY = m.ay.At(y + 1 - m.ay.first);
    // Happens mostly when enlarging: rows at 3.0 and 3.5 both mix source rows 3 and 4. As sy is
    // equal, the second row is known to have a lower neighbour too.
    if (y < m.ay.last && (nextY >> 16) == sy) {
      // The next row samples the same source rows: both come from one set of horizontal blends.
      uint8_t* row2 = row + dp;
      SmoothRows32<true>(first, row2 + 4 * static_cast<ptrdiff_t>(m.ax.first), row0, row0 + sp, sr->left, m.ax.start,
                         m.ax.step, interior, static_cast<int>(accY & 0xFFFF), static_cast<int>(nextY & 0xFFFF));
      edges(row, row0);
      edges(row2, row0);
      // The second row is finished, so it is skipped here in addition to the loop's own increment.
      ++y;
      continue;
    }
    // With Two false the second destination is never touched, so null and weight 0 are just
    // fillers.
    SmoothRows32<false>(first, nullptr, row0, row0 + sp, sr->left, m.ax.start, m.ax.step, interior,
                        static_cast<int>(accY & 0xFFFF), 0);
    edges(row, row0);
  }
#else
  // Without SSE2 the general walk does the whole copy.
  SmoothWalk<S32>(PLAIN_PLANES, dr, sr, clip, kNotKeyed,
                  [](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) { std::memcpy(to, from, 4); });
#endif
}

// The sample is packed to the pixel format before blending, so the blend works on truncated
// channels at 15 and 16 bits, not on the wider mixed values.
#define SMOOTH_BLEND(name, S, F)                                                                        \
  void name(PLAIN_ARGS) {                                                                               \
    const unsigned o = static_cast<unsigned>(opacity);                                                  \
    SmoothWalk<S>(PLAIN_PLANES, dr, sr, clip, kNotKeyed,                                                \
                  [o](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) { F::Blend(to, from, o); }); \
  }
SMOOTH_BLEND(SmoothBlend555, S555, F555)
SMOOTH_BLEND(SmoothBlend565, S565, F565)
SMOOTH_BLEND(SmoothBlend24, S24, F24)
SMOOTH_BLEND(SmoothBlend32, S32, F32)
#undef SMOOTH_BLEND

// Keyed members: Read gives a neighbour as it is compared with the key.
#define SMOOTH_KEY(name, S, Read, Action)                                                                 \
  void name(KEY_ARGS) {                                                                                   \
    const unsigned o = static_cast<unsigned>(opacity);                                                    \
    (void)o;                                                                                              \
    SmoothWalk<S>(                                                                                        \
        PLAIN_PLANES, dr, sr, clip, [key](const uint8_t* p) { return Read(p) == key; },                   \
        [=](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) { Action; });                           \
  }
SMOOTH_KEY(SmoothKeyCopy555, S555, Get16, std::memcpy(to, from, 2))
SMOOTH_KEY(SmoothKeyCopy565, S565, Get16, std::memcpy(to, from, 2))
SMOOTH_KEY(SmoothKeyCopy24, S24, Get24, std::memcpy(to, from, 3))
SMOOTH_KEY(SmoothKeyCopy32, S32, Get32, std::memcpy(to, from, 4))
SMOOTH_KEY(SmoothKeyBlend555, S555, Get16, F555::Blend(to, from, o))
SMOOTH_KEY(SmoothKeyBlend565, S565, Get16, F565::Blend(to, from, o))
SMOOTH_KEY(SmoothKeyBlend24, S24, Get24, F24::Blend(to, from, o))
SMOOTH_KEY(SmoothKeyBlend32, S32, Get32, F32::Blend(to, from, o))
#undef SMOOTH_KEY

#define SMOOTH_ALPHA(name, S, F, Level)                                                              \
  void name(ALPHA_ARGS) {                                                                            \
    const unsigned o = static_cast<unsigned>(opacity);                                               \
    (void)o;                                                                                         \
    SmoothWalk<S>(ALPHA_PLANES, dr, sr, clip, kNotKeyed,                                             \
                  [=](uint8_t* to, const uint8_t* from, uint8_t*, unsigned a) {                      \
                    unsigned level = Level;                                                          \
                    if (level > 0) F::Blend(to, from, level);                                        \
                  });                                                                                \
  }
SMOOTH_ALPHA(SmoothAlpha555, S555, F555, a)
SMOOTH_ALPHA(SmoothAlpha565, S565, F565, a)
SMOOTH_ALPHA(SmoothAlpha24, S24, F24, a)
SMOOTH_ALPHA(SmoothAlpha32, S32, F32, a)
SMOOTH_ALPHA(SmoothAlphaFaded555, S555, F555, Effective(a, o))
SMOOTH_ALPHA(SmoothAlphaFaded565, S565, F565, Effective(a, o))
SMOOTH_ALPHA(SmoothAlphaFaded24, S24, F24, Effective(a, o))
SMOOTH_ALPHA(SmoothAlphaFaded32, S32, F32, Effective(a, o))
#undef SMOOTH_ALPHA

#define SMOOTH_COMPOSITE(name, S, Call)                                                                    \
  void name(COMPOSITE_ARGS) {                                                                              \
    const unsigned o = static_cast<unsigned>(opacity);                                                     \
    (void)o;                                                                                               \
    SmoothWalk<S>(COMPOSITE_PLANES, dr, sr, clip, kNotKeyed,                                               \
                  [=](uint8_t* to, const uint8_t* from, uint8_t* toAlpha, unsigned a) { Call; });          \
  }
SMOOTH_COMPOSITE(SmoothComposite555, S555, F555::Composite(to, from, toAlpha, a))
SMOOTH_COMPOSITE(SmoothComposite565, S565, F565::Composite(to, from, toAlpha, a))
SMOOTH_COMPOSITE(SmoothComposite24, S24, F24::Composite(to, from, toAlpha, a))
SMOOTH_COMPOSITE(SmoothComposite32, S32, F32::Composite(to, from, toAlpha, a))
SMOOTH_COMPOSITE(SmoothCompositeFaded555, S555, F555::CompositeThresholded(to, from, toAlpha, a, o))
SMOOTH_COMPOSITE(SmoothCompositeFaded565, S565, F565::CompositeThresholded(to, from, toAlpha, a, o))
SMOOTH_COMPOSITE(SmoothCompositeFaded24, S24, F24::CompositeThresholded(to, from, toAlpha, a, o))
SMOOTH_COMPOSITE(SmoothCompositeFaded32, S32, F32::CompositeThresholded(to, from, toAlpha, a, o))
#undef SMOOTH_COMPOSITE

#undef PLAIN_PLANES
#undef ALPHA_PLANES
#undef COMPOSITE_PLANES
#undef PLAIN_ARGS
#undef KEY_ARGS
#undef ALPHA_ARGS
#undef COMPOSITE_ARGS

void SoftStretchBltSmooth(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                          const RECT* clipRect, int opacity, int trailing) {
  // Rows must follow the field order of StretchFamily, and columns run 15, 16, 24, 32 bits. Each
  // full-opacity row is followed by its faded one. Faded alpha members lower the mixed alpha with
  // Effective and skip a result of 0: at opacity 100, alpha 200 becomes 200 - 155 = 45, while
  // alpha 150 draws nothing.
  static const StretchFamily kSmoothFamily = {
      {SmoothCopy555, SmoothCopy565, SmoothCopy24, SmoothCopy32},
      {SmoothBlend555, SmoothBlend565, SmoothBlend24, SmoothBlend32},
      {SmoothKeyCopy555, SmoothKeyCopy565, SmoothKeyCopy24, SmoothKeyCopy32},
      {SmoothKeyBlend555, SmoothKeyBlend565, SmoothKeyBlend24, SmoothKeyBlend32},
      {SmoothAlpha555, SmoothAlpha565, SmoothAlpha24, SmoothAlpha32},
      {SmoothAlphaFaded555, SmoothAlphaFaded565, SmoothAlphaFaded24, SmoothAlphaFaded32},
      {SmoothComposite555, SmoothComposite565, SmoothComposite24, SmoothComposite32},
      {SmoothCompositeFaded555, SmoothCompositeFaded565, SmoothCompositeFaded24, SmoothCompositeFaded32},
  };
  SoftStretchBlt(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing, kSmoothFamily);
}
