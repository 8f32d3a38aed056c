/*
 * Fades an old image into a new one, either with one progress for a whole rectangle or with a
 * separate opacity per pixel. CrossfadeBlt checks and clips, locks the three images, and picks a
 * worker by processor level and depth; the workers walk their rows through EachRow. Two kinds of
 * arithmetic are in use: blend tables with opacities out of 255, and direct mixing out of 256.
 * CrossfadeRow32 stands apart: it handles one 32-bit row, looks opacities up through a mask and a
 * ramp, and neither clips nor locks. The blend tables must be filled before any table mix runs.
 */
#include "engine/software_effects/Crossfade.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/CpuInfo.h"
#include "engine/software/BlendTables.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/SoftEffectPixels.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

using namespace pixel_format;
using namespace soft_effects;

// ---------------------------------------------------------------------------------------------
// Per-pixel operations.

namespace {

// The two table rows add up to 31 for any o, because 255 - o flips the bits of o: for o = 100 they
// are 19 and 12. Equal pixels and the two ends return early, so they come through unrounded, with
// bit 15 intact.
inline uint16_t Cross16(const uint16_t (*table)[65536], uint16_t a, uint16_t b, unsigned o) {
  if (o == 0 || a == b) return a;
  if (o == 255) return b;
  return static_cast<uint16_t>(table[(255 - o) >> 3][a] + table[o >> 3][b]);
}

template <int Bytes>
inline void CrossBytes(uint8_t* d, const uint8_t* a, const uint8_t* b, unsigned o) {
  // Equality is tested over the whole pixel, the fourth byte included at 32 bits. The copies use
  // memmove, so the destination may be one of the sources.
  if (o == 0 || std::memcmp(a, b, Bytes) == 0) {
    std::memmove(d, a, Bytes);
    return;
  }
  if (o == 255) {
    std::memmove(d, b, Bytes);
    return;
  }
  // Three channels even when Bytes is 4: a mixed 32-bit pixel keeps the destination's fourth byte,
  // while the copies above replace it.
  for (int i = 0; i < 3; ++i) {
    // A table row is 256 entries for one weight. With o = 100, an old byte of 10 is read at 155 x
    // 256 + 10 = 39690.
    d[i] = static_cast<uint8_t>(g_blendTable888[(255 - o) * 256 + a[i]] + g_blendTable888[o * 256 + b[i]]);
  }
}

}  // namespace

// The pointer comes back unadvanced, here and in the three functions below, so a caller steps to
// the next pixel itself.
uint16_t* CrossfadePixel555(uint16_t* destination, const uint16_t* oldPixel, const uint16_t* newPixel,
                            uint8_t opacity) {
  *destination = Cross16(g_blendTable555, *oldPixel, *newPixel, opacity);
  return destination;
}

uint16_t* CrossfadePixel565(uint16_t* destination, const uint16_t* oldPixel, const uint16_t* newPixel,
                            uint8_t opacity) {
  *destination = Cross16(g_blendTable565, *oldPixel, *newPixel, opacity);
  return destination;
}

uint8_t* CrossfadePixel24(uint8_t* destination, const uint8_t* oldPixel, const uint8_t* newPixel, uint8_t opacity) {
  CrossBytes<3>(destination, oldPixel, newPixel, opacity);
  return destination;
}

uint8_t* CrossfadePixel32(uint8_t* destination, const uint8_t* oldPixel, const uint8_t* newPixel, uint8_t opacity) {
  CrossBytes<4>(destination, oldPixel, newPixel, opacity);
  return destination;
}

// ---------------------------------------------------------------------------------------------
// Members.

namespace {

constexpr int kPrefetchAhead = 96;

template <bool Prefetch>
inline void Hint(const uint8_t* p) {
#if defined(__SSE2__)
  // A prefetch does not fault, so looking 96 bytes ahead may run past the end of a row. With
  // Prefetch false the call does nothing.
  if (Prefetch) _mm_prefetch(reinterpret_cast<const char*>(p) + kPrefetchAhead, _MM_HINT_NTA);
#else
  (void)p;
#endif
}

// The out-of-256 mix: a + floor((b - a) x L / 256), written without negative products.
inline unsigned Lerp(unsigned a, unsigned b, unsigned level) { return (a * (256 - level) + b * level) >> 8; }

// Row walk shared by every member: the three rows of each line of the clipped area.
template <int Bytes, class Row>
void EachRow(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
             const POINT* opt, const POINT* npt, const SIZE* size, Row row) {
  // An empty or negative size ends here, before the points are used for any address.
  if (size->cx <= 0 || size->cy <= 0) return;
  // Widened before multiplying, so a large offset does not overflow int.
  d += static_cast<ptrdiff_t>(dpt->y) * dp + static_cast<ptrdiff_t>(dpt->x) * Bytes;
  o += static_cast<ptrdiff_t>(opt->y) * op + static_cast<ptrdiff_t>(opt->x) * Bytes;
  n += static_cast<ptrdiff_t>(npt->y) * np + static_cast<ptrdiff_t>(npt->x) * Bytes;
  for (int y = 0; y < size->cy; ++y, d += dp, o += op, n += np) row(d, o, n, static_cast<int>(size->cx));
}

// Progress runs in quarters of an opacity step: 400 gives 100, negative values give 0, and 1020 or
// more gives 255.
inline unsigned PlainOpacity(int progress) { return static_cast<unsigned>(std::clamp(progress >> 2, 0, 255)); }
// For mixing out of 256 the top value has to be 256, where Lerp yields the new byte exactly. So
// 1019 gives 254, 1020 jumps to 256, and 255 does not occur.
inline unsigned Level(int progress) {
  const int l = progress >> 2;
  return l < 0 ? 0u : l >= 255 ? 256u : static_cast<unsigned>(l);
}

template <int Format>
void Plain16(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
             const POINT* opt, const POINT* npt, const SIZE* size, int progress) {
  // Worked out once, since the whole rectangle shares one opacity.
  const unsigned opacity = PlainOpacity(progress);
  const uint16_t (*table)[65536] = Format == 555 ? g_blendTable555 : g_blendTable565;
  EachRow<2>(d, o, n, dp, op, np, dpt, opt, npt, size,
             [&](uint8_t* dr, const uint8_t* orow, const uint8_t* nrow, int w) {
               for (int x = 0; x < w; ++x) Put16(dr + 2 * x, Cross16(table, Get16(orow + 2 * x), Get16(nrow + 2 * x), opacity));
             });
}

template <int Bytes>
void PlainBytes(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
                const POINT* opt, const POINT* npt, const SIZE* size, int progress) {
  const unsigned opacity = PlainOpacity(progress);
  EachRow<Bytes>(d, o, n, dp, op, np, dpt, opt, npt, size,
                 [&](uint8_t* dr, const uint8_t* orow, const uint8_t* nrow, int w) {
                   for (int x = 0; x < w; ++x) CrossBytes<Bytes>(dr + Bytes * x, orow + Bytes * x, nrow + Bytes * x, opacity);
                 });
}

// A 16-bit pixel with every channel mixed out of 256; bit 15 comes out 0.
template <int Format>
inline unsigned LerpPixel16(unsigned a, unsigned b, unsigned level) {
  constexpr int redShift = Format == 555 ? 10 : 11;
  constexpr unsigned greenMask = Format == 555 ? 31 : 63;
  // The masks keep neighbouring channels out of the product. Mixing 31 with 0 at level 128 gives
  // 3968 >> 8 = 15.
  const unsigned r = Lerp((a >> redShift) & 31, (b >> redShift) & 31, level);
  const unsigned g = Lerp((a >> 5) & greenMask, (b >> 5) & greenMask, level);
  const unsigned bl = Lerp(a & 31, b & 31, level);
  return (r << redShift) | (g << 5) | bl;
}

#if defined(__SSE2__)
// The lanes cannot overflow: the weights add up to 256 and the channels are at most 255, so the
// sum is at most 65280. The shift must be the logical one, as sums above 32767 would look
// negative.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i level, __m128i rest) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, rest), _mm_mullo_epi16(b, level)), 8);
}
#endif

// Blocks of 4 pixels by the channel arithmetic, the rest by the table operation.
template <int Format, bool Prefetch>
void Mixed16(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
             const POINT* opt, const POINT* npt, const SIZE* size, int progress) {
  const unsigned level = Level(progress);
  // The table operation works out of 255, so 256 is brought down to the value it treats as fully
  // new; passed on as it is, 256 would make 255 - o wrap around.
  const unsigned tailOpacity = std::min(level, 255u);
  const uint16_t (*table)[65536] = Format == 555 ? g_blendTable555 : g_blendTable565;
  const bool fast = FastPathsEnabled();
  EachRow<2>(d, o, n, dp, op, np, dpt, opt, npt, size, [&](uint8_t* dr, const uint8_t* orow, const uint8_t* nrow, int w) {
    // The last one to three pixels follow the table rule and may round differently from the rest.
    // At width 15 with the fast path, 8 pixels go through the vector loop, 4 through the next loop
    // and 3 through the tables.
    const int blocks = w & ~3;
    int x = 0;
#if defined(__SSE2__)
    if (fast) {
      constexpr int redShift = Format == 555 ? 10 : 11;
      const __m128i lv = _mm_set1_epi16(static_cast<short>(level));
      const __m128i rest = _mm_set1_epi16(static_cast<short>(256 - level));
      const __m128i five = _mm_set1_epi16(31);
      const __m128i green = _mm_set1_epi16(Format == 555 ? 31 : 63);
      for (; x + 8 <= blocks; x += 8) {
        // Once per 32 pixels, which is 64 bytes of each source.
        if ((x & 31) == 0) Hint<Prefetch>(orow + 2 * x), Hint<Prefetch>(nrow + 2 * x);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(orow + 2 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nrow + 2 * x));
        const __m128i r = Lerp16(_mm_and_si128(_mm_srli_epi16(a, redShift), five),
                                 _mm_and_si128(_mm_srli_epi16(b, redShift), five), lv, rest);
        const __m128i g = Lerp16(_mm_and_si128(_mm_srli_epi16(a, 5), green),
                                 _mm_and_si128(_mm_srli_epi16(b, 5), green), lv, rest);
        const __m128i bl = Lerp16(_mm_and_si128(a, five), _mm_and_si128(b, five), lv, rest);
        // The channels are back within their own widths after the mix, so shifting and joining
        // cannot make them overlap.
        const __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, redShift), _mm_slli_epi16(g, 5)), bl);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dr + 2 * x), v);
      }
    }
#endif
    // Takes the four pixels the vector loop may leave, or the whole block part when the fast path
    // is off. It uses the same formula, so the switch does not change the result.
    for (; x < blocks; ++x) {
      if ((x & 15) == 0) Hint<Prefetch>(orow + 2 * x), Hint<Prefetch>(nrow + 2 * x);
      Put16(dr + 2 * x, LerpPixel16<Format>(Get16(orow + 2 * x), Get16(nrow + 2 * x), level));
    }
    for (; x < w; ++x) Put16(dr + 2 * x, Cross16(table, Get16(orow + 2 * x), Get16(nrow + 2 * x), tailOpacity));
  });
}

// Every byte mixed out of 256 over count bytes.
template <bool Prefetch>
void LerpBytes(uint8_t* d, const uint8_t* a, const uint8_t* b, int count, unsigned level, bool fast) {
  // Shared by both loops, so the bytewise one carries on where the vector one stopped.
  int i = 0;
#if defined(__SSE2__)
  if (fast) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lv = _mm_set1_epi16(static_cast<short>(level));
    const __m128i rest = _mm_set1_epi16(static_cast<short>(256 - level));
    for (; i + 16 <= count; i += 16) {
      if ((i & 63) == 0) Hint<Prefetch>(a + i), Hint<Prefetch>(b + i);
      const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
      const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      // Bytes are widened to 16 bits against zero, since the products need up to 65280.
      const __m128i lo = Lerp16(_mm_unpacklo_epi8(av, zero), _mm_unpacklo_epi8(bv, zero), lv, rest);
      const __m128i hi = Lerp16(_mm_unpackhi_epi8(av, zero), _mm_unpackhi_epi8(bv, zero), lv, rest);
      // Unpacking split the register into a low and a high half, and packing in that order puts
      // the bytes back in place. The values are at most 255, so nothing saturates.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
  }
#endif
  for (; i < count; ++i) {
    if ((i & 63) == 0) Hint<Prefetch>(a + i), Hint<Prefetch>(b + i);
    d[i] = static_cast<uint8_t>(Lerp(a[i], b[i], level));
  }
}

template <bool Prefetch>
void Mixed24(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
             const POINT* opt, const POINT* npt, const SIZE* size, int progress) {
  const unsigned level = Level(progress);
  const bool fast = FastPathsEnabled();
  // 8-byte blocks and the tail bytes follow one formula, so the row is one stream.
  EachRow<3>(d, o, n, dp, op, np, dpt, opt, npt, size, [&](uint8_t* dr, const uint8_t* orow, const uint8_t* nrow, int w) {
    // The level goes in unreduced, because the leftover bytes are mixed out of 256 too; no table
    // is involved at this depth.
    LerpBytes<Prefetch>(dr, orow, nrow, 3 * w, level, fast);
  });
}

template <bool Prefetch>
void Mixed32(uint8_t* d, const uint8_t* o, const uint8_t* n, int dp, int op, int np, const POINT* dpt,
             const POINT* opt, const POINT* npt, const SIZE* size, int progress) {
  const unsigned level = Level(progress);
  const unsigned tailOpacity = std::min(level, 255u);
  const bool fast = FastPathsEnabled();
  EachRow<4>(d, o, n, dp, op, np, dpt, opt, npt, size, [&](uint8_t* dr, const uint8_t* orow, const uint8_t* nrow, int w) {
    // Pairs have their four bytes mixed, the fourth included. An odd last pixel follows the table
    // rule, where a real mix keeps the destination's fourth byte. Width 5 gives 16 mixed bytes and
    // one such pixel.
    const int pairs = w & ~1;
    LerpBytes<Prefetch>(dr, orow, nrow, 4 * pairs, level, fast);
    if (pairs < w) CrossBytes<4>(dr + 4 * pairs, orow + 4 * pairs, nrow + 4 * pairs, tailOpacity);
  });
}

}  // namespace

// Gives the workers plain functions with one shared signature, as the table in CrossfadeBlt
// requires. Bodies with two template arguments are wrapped in parentheses, or the preprocessor
// would split them at the comma.
#define VELMORA_CROSSFADE_MEMBER(name, body)                                                                    \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,     \
            int oldPitch, int newPitch, const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, \
            const SIZE* size, int progress) {                                                                   \
    body(destinationBits, oldBits, newBits, destinationPitch, oldPitch, newPitch, destinationPoint, oldPoint,   \
         newPoint, size, progress);                                                                             \
  }
// The MMX and SSE names run the same arithmetic and differ just in prefetching. The names without
// a suffix use the tables throughout.
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555, Plain16<555>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565, Plain16<565>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24, PlainBytes<3>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32, PlainBytes<4>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555MMX, (Mixed16<555, false>))
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565MMX, (Mixed16<565, false>))
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24MMX, Mixed24<false>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32MMX, Mixed32<false>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555SSE, (Mixed16<555, true>))
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565SSE, (Mixed16<565, true>))
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24SSE, Mixed24<true>)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32SSE, Mixed32<true>)
#undef VELMORA_CROSSFADE_MEMBER

void CrossfadeBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                  const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect, int progress) {
  if (destination == nullptr || oldImage == nullptr || newImage == nullptr) return;
  const int depth = oldImage->GetBpp();
  // No conversion happens here: three images of differing depths draw nothing.
  if (depth != destination->GetBpp() || newImage->GetBpp() != destination->GetBpp()) return;
  // Clipping changes the points and the size, so it works on copies and the caller's values stay
  // as they were.
  POINT d = *destinationPoint, o = *oldPoint, n = *newPoint;
  SIZE s = *size;
  ClipTransitionArea(destination, oldImage, newImage, &d, &o, &n, &s, clipRect, progress);
  // The lock objects last until the function ends, so the pixel pointers fetched below are used
  // while the three images are locked.
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock oldLock(oldImage);
  if (!oldLock.IsLocked()) return;
  CImageLock newLock(newImage);
  if (!newLock.IsLocked()) return;
  if (AlphaType(oldImage) != kAlphaTypePlain) return;
  const int index = SurfaceDepthIndex(depth);
  // A depth without a column in the table draws nothing; the index must not reach the table
  // negative.
  if (index < 0) return;
  using Member = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, const POINT*, const POINT*,
                          const POINT*, const SIZE*, int);
  // By processor level (rows) and depth 15, 16, 24, 32 (columns).
  static constexpr Member kMembers[3][4] = {
      {CrossfadeBlt555, CrossfadeBlt565, CrossfadeBlt24, CrossfadeBlt32},
      {CrossfadeBlt555MMX, CrossfadeBlt565MMX, CrossfadeBlt24MMX, CrossfadeBlt32MMX},
      {CrossfadeBlt555SSE, CrossfadeBlt565SSE, CrossfadeBlt24SSE, CrossfadeBlt32SSE},
  };
  const uint32_t level = GetCpuFeatures() & 3;
  uint8_t* db = destination->GetBits();
  const uint8_t* ob = oldImage->GetBits();
  const uint8_t* nb = newImage->GetBits();
  // A granted lock does not guarantee pixels, so the pointers are tested as well.
  if (db == nullptr || ob == nullptr || nb == nullptr) return;
  // Levels 2 and 3 both take the last row. If clipping left an empty area, EachRow does nothing
  // with it.
  kMembers[level == 0 ? 0 : level == 1 ? 1 : 2][index](db, ob, nb, destination->GetPitch(), oldImage->GetPitch(),
                                                        newImage->GetPitch(), &d, &o, &n, &s, progress);
}

// ---------------------------------------------------------------------------------------------

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Lets single functions use AVX2 while the rest is built for any processor. They may run only
// after HasWideVectors has answered true, or the processor stops at an unknown instruction.
#define VELMORA_WIDE __attribute__((target("avx2")))

// x * y / 255 floored for products of two bytes.
VELMORA_WIDE inline __m256i Div255Wide(__m256i t) {
  // The high half of the product followed by a shift of 7 makes a shift of 23. For t = 25500 the
  // high half is 12800, giving 100; for 25499 it is 12799, giving 99.
  return _mm256_srli_epi16(_mm256_mulhi_epu16(t, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// Four pixels of old a and new b mixed at the four opacity bytes of o, as 16-bit channels.
VELMORA_WIDE inline __m256i MixWide(__m128i a, __m128i b, __m128i o) {
  const __m256i full = _mm256_set1_epi16(255);
  // Repeats each opacity over its pixel's four channels before widening.
  const __m256i w = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(o, _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3)));
  // The two products are floored separately, so even equal bytes can lose one: 10 and 10 at
  // opacity 100 give 6 + 3 = 9. Equal pixels are therefore put back by the caller.
  return _mm256_add_epi16(Div255Wide(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(a), _mm256_sub_epi16(full, w))),
                          Div255Wide(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(b), w)));
}

// Eight pixels a step on processors with AVX2: the same arithmetic as the four-pixel loop below,
// chosen at run time. Answers how many pixels it did.
VELMORA_WIDE int CrossfadeRow32Wide(uint8_t* destination, const uint8_t* oldRow,
                                                       const uint8_t* newRow, const uint8_t* mask,
                                                       const uint8_t* ramp, int width) {
  const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi32(255);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    uint8_t o[8];
    // The ramp is indexed by mask bytes, so it needs an entry for any value the mask holds.
    for (int i = 0; i < 8; ++i) o[i] = ramp[mask[x + i]];
    uint64_t eight;
    std::memcpy(&eight, o, 8);
    const __m128i ob = _mm_cvtsi64_si128(static_cast<long long>(eight));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldRow + 4 * x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(newRow + 4 * x));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + 4 * x));
    const __m256i first = MixWide(_mm256_castsi256_si128(a), _mm256_castsi256_si128(b), ob);
    // The upper four pixels go with opacity bytes 4 to 7, moved down to where MixWide reads them.
    const __m256i second = MixWide(_mm256_extracti128_si256(a, 1), _mm256_extracti128_si256(b, 1), _mm_srli_si128(ob, 4));
    // Packing works within each 128-bit half and leaves the quarters in the order 0, 2, 1, 3; 0xD8
    // swaps the middle two back.
    __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
    v = _mm256_or_si256(_mm256_and_si256(v, colour), _mm256_andnot_si256(colour, d));
    const __m256i o32 = _mm256_cvtepu8_epi32(ob);
    // Covers whole pixels, so the fourth byte also comes from the old row here, not from the
    // destination.
    const __m256i keepOld = _mm256_or_si256(_mm256_cmpeq_epi32(a, b), _mm256_cmpeq_epi32(o32, zero));
    // At opacity 255 the mixed colours already equal the new ones; the choice matters for the
    // fourth byte, which the mix took from the destination.
    const __m256i takeNew = _mm256_andnot_si256(keepOld, _mm256_cmpeq_epi32(o32, top));
    v = _mm256_blendv_epi8(v, a, keepOld);
    v = _mm256_blendv_epi8(v, b, takeNew);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 4 * x), v);
  }
  // A multiple of 8; the caller must finish the up to seven pixels that remain.
  return x;
}

bool HasWideVectors() {
  // The processor is asked once and the answer is kept for later rows.
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace
#endif

// A mask byte picks a ramp entry and that entry is the pixel's opacity, so changing the ramp
// between frames moves the fade without touching the mask. The loops share x: with AVX2, width 23
// splits into 16, 4 and 3 pixels.
void CrossfadeRow32(uint8_t* destination, const uint8_t* oldRow, const uint8_t* newRow, const uint8_t* mask,
                    const uint8_t* ramp, int width) {
  int x = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (FastPathsEnabled() && HasWideVectors()) x = CrossfadeRow32Wide(destination, oldRow, newRow, mask, ramp, width);
#endif
#if defined(__SSE2__)
  if (FastPathsEnabled()) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    // x * y / 255 floored, exactly, for x and y up to 255: t * 0x8081 >> 23 with t = x * y.
    const __m128i reciprocal = _mm_set1_epi16(static_cast<short>(0x8081));
    auto div255 = [&](__m128i t) { return _mm_srli_epi16(_mm_mulhi_epu16(t, reciprocal), 7); };
    const __m128i top = _mm_set1_epi32(255);
    for (; x + 4 <= width; x += 4) {
      // Once per 16 pixels, or 64 bytes, reaching 64 pixels ahead.
      if ((x & 15) == 0) {
        _mm_prefetch(reinterpret_cast<const char*>(oldRow + 4 * x) + 256, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(newRow + 4 * x) + 256, _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(destination + 4 * x) + 256, _MM_HINT_T0);
      }
      // The last entry is widened to unsigned first, because a byte of 128 or more shifted by 24
      // would run into the sign bit of an int.
      const uint32_t four = ramp[mask[x]] | (ramp[mask[x + 1]] << 8) | (ramp[mask[x + 2]] << 16) |
                            (static_cast<uint32_t>(ramp[mask[x + 3]]) << 24);
      // The four opacities as 16-bit lanes, each repeated over its pixel's four channels, and as
      // 32-bit lanes for the per-pixel choices.
      const __m128i o16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero);
      const __m128i o32 = _mm_unpacklo_epi16(o16, zero);
      const __m128i pairs = _mm_unpacklo_epi16(o16, o16);
      // Doubling twice turns four opacities into four lanes for each pixel, with pixels 0 and 1 in
      // wlo and 2 and 3 in whi.
      const __m128i wlo = _mm_unpacklo_epi32(pairs, pairs), whi = _mm_unpackhi_epi32(pairs, pairs);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(oldRow + 4 * x));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(newRow + 4 * x));
      const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination + 4 * x));
      const __m128i lo = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(full, wlo))),
                                       div255(_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wlo)));
      const __m128i hi = _mm_add_epi16(div255(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(full, whi))),
                                       div255(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), whi)));
      // The mix keeps the destination's fourth byte; equal pixels and the two ends are copied whole.
      __m128i v = _mm_or_si128(_mm_and_si128(_mm_packus_epi16(lo, hi), colour), _mm_andnot_si128(colour, d));
      const __m128i keepOld = _mm_or_si128(_mm_cmpeq_epi32(a, b), _mm_cmpeq_epi32(o32, zero));
      const __m128i takeNew = _mm_andnot_si128(keepOld, _mm_cmpeq_epi32(o32, top));
      // The choices are made with masks: and, and-not, or. They come after the mix, since they
      // replace whole pixels including the fourth byte.
      v = _mm_or_si128(_mm_and_si128(keepOld, a), _mm_andnot_si128(keepOld, v));
      v = _mm_or_si128(_mm_and_si128(takeNew, b), _mm_andnot_si128(takeNew, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 4 * x), v);
    }
  }
#endif
  // Finishes the row, or does all of it when the fast paths are off, through the blend tables and
  // with the same treatment of equal pixels, the two ends and the fourth byte.
  for (; x < width; ++x) CrossBytes<4>(destination + 4 * x, oldRow + 4 * x, newRow + 4 * x, ramp[mask[x]]);
}
