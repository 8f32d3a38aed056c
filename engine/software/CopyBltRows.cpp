/*
 * Blends or copies one row of pixels at a time, without clipping or any notion of rows below. The
 * opacity rows run a main loop that weighs out of 256 over whole groups, then finish the remaining
 * pixels by a separate tail, so where the groups end decides which arithmetic a pixel gets. The
 * alpha rows first join each pixel's alpha with the opacity and leave stretches of zero alpha
 * alone. The two keyed rows do no arithmetic: they compare source pixels with the key and keep the
 * destination under those that match. Nothing is kept between calls, so rows may be done in any
 * order.
 */
#include "engine/software/CopyBltRows.h"

#include <cstring>

#include "engine/software/CopyBlt.h"
#include "engine/software/PixelFormats.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace pixel_format;

namespace {

// Hints go out once per cache line of row, this far ahead of the row position.
constexpr int kPrefetchAhead = 96;

// Near the end of a row the hinted address lies beyond the pixels. That is harmless, since a
// prefetch reads nothing into the program and does not fault.
template <bool Prefetch>
inline void Hint(const void* p) {
#if defined(__SSE2__)
  if (Prefetch) _mm_prefetch(static_cast<const char*>(p) + kPrefetchAhead, _MM_HINT_NTA);
#else
  (void)p;
#endif
}

// The 256-step weighting of the MMX members: (s x w + d x (256 - w)) / 256 rounded down, which is
// d + floor((s - d) x w / 256); w runs 0..256.
inline unsigned Lerp(unsigned d, unsigned s, unsigned w) { return (s * w + d * (256 - w)) >> 8; }

#if defined(__SSE2__)
// The same on eight 16-bit lanes. Both products and their sum stay below 65536.
inline __m128i Lerp16(__m128i d, __m128i s, __m128i w) {
  // At w = 0 the rest is 256 and d x 256 >> 8 gives d back unchanged; at w = 256 the same holds
  // for s. The largest sum is 255 x 256 = 65280, so the unsigned reading of the lanes and the
  // logical shift matter.
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, rest)), 8);
}
#endif

// Byte stream: d = (d x v + s x (256 - v)) / 256 over count bytes.
template <bool Prefetch>
void LerpStream(uint8_t* d, const uint8_t* s, int count, unsigned v) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The parameter v is the destination's share, so the source gets 256 - v: v = 127 gives the
  // source 129, and 255 over 0 becomes 255 x 129 >> 8 = 128.
  const __m128i weight = _mm_set1_epi16(static_cast<short>(256 - v));
  for (; i + 16 <= count; i += 16) {
    // Blocks are 16 bytes, so this is true on every fourth one, once per 64 bytes.
    if ((i & 63) == 0) {
      Hint<Prefetch>(s + i);
      Hint<Prefetch>(d + i);
    }
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i lo = Lerp16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), weight);
    __m128i hi = Lerp16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), weight);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
  }
#endif
  // Same formula as the lanes above, so where the vector loop stops does not show in the result.
  // Without SSE2 this loop does the whole stream.
  for (; i < count; ++i) d[i] = static_cast<uint8_t>(Lerp(d[i], s[i], 256 - v));
}

// A 16-bit pixel with every 5- or 6-bit channel weighed by w out of 256; bit 15 comes out 0.
template <int GreenBits>
inline unsigned LerpPixel16(unsigned d, unsigned s, unsigned w) {
  // Red starts at bit 10 with five green bits and at bit 11 with six. Channels are taken apart
  // first so that no product spills into its neighbour: d = 10, s = 31, w = 128 gives 5248 >> 8 =
  // 20.
  const int redShift = 5 + GreenBits;
  const unsigned greenMask = (1u << GreenBits) - 1;
  unsigned r = Lerp((d >> redShift) & 31, (s >> redShift) & 31, w);
  unsigned g = Lerp((d >> 5) & greenMask, (s >> 5) & greenMask, w);
  unsigned b = Lerp(d & 31, s & 31, w);
  return (r << redShift) | (g << 5) | b;
}

template <int GreenBits, bool Prefetch>
void BlendRow16(uint8_t* d, const uint8_t* s, int width, unsigned opacity) {
  // Width 10 gives 8 grouped pixels and 2 tail pixels. The tail blends by other rounding, so a
  // different group size would change the picture and not just the speed.
  const int groups = width & ~3;
  for (int x = 0; x < groups; x += 4) {
    // 32 pixels of two bytes make 64 bytes, hence one hint per 32 pixels.
    if ((x & 31) == 0) {
      Hint<Prefetch>(s + 2 * x);
      Hint<Prefetch>(d + 2 * x);
    }
    for (int k = x; k < x + 4; ++k) Put16(d + 2 * k, LerpPixel16<GreenBits>(Get16(d + 2 * k), Get16(s + 2 * k), opacity));
  }
  for (int x = groups; x < width; ++x) {
    if (GreenBits == 5) {
      F555::Blend(d + 2 * x, s + 2 * x, opacity);
    } else {
      F565::Blend(d + 2 * x, s + 2 * x, opacity);
    }
  }
}

template <int GreenBits, bool Prefetch>
void AlphaRow16(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, unsigned opacity) {
  // Groups are 8 pixels although the loop steps by 4: at width 13 the last 5 pixels all go to the
  // tail, even though 4 of them would fill another half group.
  const int groups = width & ~7;
  for (int x = 0; x < groups; x += 4) {
    if ((x & 31) == 0) {
      Hint<Prefetch>(s + 2 * x);
      Hint<Prefetch>(d + 2 * x);
      Hint<Prefetch>(a + x);
    }
    // A half group whose raw alphas are all 0 is not touched; the others are written whole.
    uint32_t four;
    std::memcpy(&four, a + x, 4);
    // For 15-bit pixels this skip also protects bit 15, which LerpPixel16 clears even at weight 0.
    // A pixel of alpha 0 beside a visible one in the same half group is rewritten and loses that
    // bit.
    if (four == 0) continue;
    for (int k = x; k < x + 4; ++k) {
      unsigned e = Effective(a[k], opacity);
      // Adding 1 lets 255 become 256, at which the source colour comes through exactly, while 0
      // stays 0 and keeps the destination colour.
      unsigned w = e > 0 ? e + 1 : 0;
      Put16(d + 2 * k, LerpPixel16<GreenBits>(Get16(d + 2 * k), Get16(s + 2 * k), w));
    }
  }
  for (int x = groups; x < width; ++x) {
    unsigned e = Effective(a[x], opacity);
    if (e == 0) continue;
    // A weight of 255 out of 256 would fall short of the source (31 over 0 gives 30), so full
    // alpha is copied instead, bit 15 included.
    if (e == 255) {
      std::memcpy(d + 2 * x, s + 2 * x, 2);
      continue;
    }
    // The weighted blend takes uint16_t pointers while the rows are byte pointers, so the pixels
    // pass through aligned locals and the result is written back afterwards.
    uint16_t dv = Get16(d + 2 * x), sv = Get16(s + 2 * x);
    if (GreenBits == 5) {
      BlendPixel555Weighted(&dv, &sv, static_cast<uint8_t>(e));
    } else {
      BlendPixel565Weighted(&dv, &sv, static_cast<uint8_t>(e));
    }
    Put16(d + 2 * x, dv);
  }
}

}  // namespace

template <bool Prefetch>
void BlendRow555MMX(uint8_t* d, const uint8_t* s, int width, unsigned opacity) {
  BlendRow16<5, Prefetch>(d, s, width, opacity);
}

template <bool Prefetch>
void BlendRow565MMX(uint8_t* d, const uint8_t* s, int width, unsigned opacity) {
  BlendRow16<6, Prefetch>(d, s, width, opacity);
}

// Groups are 8 bytes and ignore pixel borders: width 5 is 15 bytes, 8 grouped and 7 in the tail,
// so the third pixel is split between them. Groups give the source opacity + 1 and the tail gives
// it opacity: at 128, 255 over 0 becomes 128 in a group and 127 in the tail. Without the special
// case for opacity 0, the groups would still give the source a weight of 1 and turn a 255 over 0
// into 254.
template <bool Prefetch>
void BlendRow24MMX(uint8_t* d, const uint8_t* s, int width, unsigned opacity) {
  const int bytes = 3 * width;
  const int groups = bytes & ~7;
  // The groups weigh the destination by 255 - opacity (256 at opacity 0, so it stays exact).
  LerpStream<Prefetch>(d, s, groups, opacity == 0 ? 256 : 255 - opacity);
  for (int i = groups; i < bytes; ++i) d[i] = static_cast<uint8_t>(Lerp(d[i], s[i], opacity));
}

template <bool Prefetch>
void BlendRow32MMX(uint8_t* d, const uint8_t* s, int width, unsigned opacity) {
  // An odd last pixel goes through F32::Blend instead of the stream. Width 7 sends 24 bytes to
  // LerpStream, which takes 16 in a register and 8 singly by the same formula, and leaves one
  // pixel over. The fourth byte of a pixel is blended like the colour bytes.
  const int pairs = width & ~1;
  LerpStream<Prefetch>(d, s, 4 * pairs, opacity == 0 ? 256 : 255 - opacity);
  if (pairs < width) F32::Blend(d + 4 * pairs, s + 4 * pairs, opacity);
}

template <bool Prefetch>
void AlphaRow555MMX(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, unsigned opacity) {
  AlphaRow16<5, Prefetch>(d, s, a, width, opacity);
}

template <bool Prefetch>
void AlphaRow565MMX(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, unsigned opacity) {
  AlphaRow16<6, Prefetch>(d, s, a, width, opacity);
}

// The groups use the effective alpha as it is, without the + 1 of the 16-bit rows, so at 255 a
// source byte of 255 over 0 gives 254. The tail copies such a pixel exactly.
template <bool Prefetch>
void AlphaRow24MMX(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, unsigned opacity) {
  const int groups = width & ~7;
  for (int x = 0; x < groups; x += 8) {
    Hint<Prefetch>(s + 3 * x);
    Hint<Prefetch>(d + 3 * x);
    Hint<Prefetch>(a + x);
    uint64_t eight;
    // Copying the alphas into an integer works at any address, and the test for zero does not
    // depend on byte order.
    std::memcpy(&eight, a + x, 8);
    if (eight == 0) continue;
    for (int k = x; k < x + 8; ++k) {
      unsigned e = Effective(a[k], opacity);
      for (int c = 0; c < 3; ++c) d[3 * k + c] = static_cast<uint8_t>(Lerp(d[3 * k + c], s[3 * k + c], e));
    }
  }
  for (int x = groups; x < width; ++x) {
    unsigned e = Effective(a[x], opacity);
    if (e == 0) continue;
    if (e == 255) {
      std::memcpy(d + 3 * x, s + 3 * x, 3);
      continue;
    }
    // Tail pixels add two separately looked-up products, so they may differ slightly from a
    // grouped pixel of the same alpha.
    for (int c = 0; c < 3; ++c) {
      d[3 * x + c] = static_cast<uint8_t>(blend_detail::Mul(e, s[3 * x + c]) + blend_detail::Mul(255 - e, d[3 * x + c]));
    }
  }
}

template <bool Prefetch>
void AlphaRow32MMX(uint8_t* d, const uint8_t* s, const uint8_t* a, int width, unsigned opacity) {
  const int groups = width & ~7;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // The amount a saturating subtraction takes from every alpha, stopping at 0. At opacity 155 it
  // is 100: alpha 200 becomes 100 and alpha 80 becomes 0.
  const __m128i removed = _mm_set1_epi16(static_cast<short>(255 - opacity));
#endif
  for (int x = 0; x < groups; x += 8) {
    Hint<Prefetch>(s + 4 * x);
    Hint<Prefetch>(d + 4 * x);
    Hint<Prefetch>(a + x);
    uint64_t eight;
    std::memcpy(&eight, a + x, 8);
    if (eight == 0) continue;
    for (int half = x; half < x + 8; half += 4) {
      uint32_t four;
      std::memcpy(&four, a + half, 4);
      if (four == 0) continue;
#if defined(__SSE2__)
      // Each pixel's effective alpha spread over its four byte lanes.
      __m128i e = _mm_subs_epu16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero), removed);
      // Alphas 1 2 3 4 become 1 1 2 2 3 3 4 4 here. The next step makes four lanes of 1 and four
      // of 2 in eLo, and likewise 3 and 4 in eHi, matching the order in which the low and high
      // unpacks deliver pixel bytes.
      e = _mm_unpacklo_epi16(e, e);
      const __m128i eLo = _mm_unpacklo_epi32(e, e), eHi = _mm_unpackhi_epi32(e, e);
      uint8_t* dp = d + 4 * half;
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * half));
      const __m128i lo = Lerp16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi8(sv, zero), eLo);
      const __m128i hi = Lerp16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi8(sv, zero), eHi);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
#else
      for (int k = half; k < half + 4; ++k) {
        unsigned e = Effective(a[k], opacity);
        for (int c = 0; c < 4; ++c) d[4 * k + c] = static_cast<uint8_t>(Lerp(d[4 * k + c], s[4 * k + c], e));
      }
#endif
    }
  }
  for (int x = groups; x < width; ++x) {
    unsigned e = Effective(a[x], opacity);
    if (e == 0) continue;
    if (e == 255) {
      std::memcpy(d + 4 * x, s + 4 * x, 4);
      continue;
    }
    F32::Blend(d + 4 * x, s + 4 * x, e);
  }
}

// The row templates have their bodies here and only declarations in the header, so both Prefetch
// versions must be instantiated for other sources to link. A new row template needs its own line
// below; the variadic part carries its parameter list, commas included.
#define VELMORA_INSTANTIATE(row, ...)                    \
  template void row<false>(__VA_ARGS__);                 \
  template void row<true>(__VA_ARGS__);
VELMORA_INSTANTIATE(BlendRow555MMX, uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(BlendRow565MMX, uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(BlendRow24MMX, uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(BlendRow32MMX, uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(AlphaRow555MMX, uint8_t*, const uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(AlphaRow565MMX, uint8_t*, const uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(AlphaRow24MMX, uint8_t*, const uint8_t*, const uint8_t*, int, unsigned)
VELMORA_INSTANTIATE(AlphaRow32MMX, uint8_t*, const uint8_t*, const uint8_t*, int, unsigned)
#undef VELMORA_INSTANTIATE

// ---------------------------------------------------------------------------------------------
// Keyed copies at full opacity.

void CopyKeyedRow24(uint8_t* d, const uint8_t* s, int width, uint32_t key) {
  int x = 0;
#if defined(__SSE2__)
  // Sixteen pixels are three registers. A byte matches when it equals the key's byte at its place
  // in the pixel; a pixel is keyed when its three bytes match; the keyed pixels keep the
  // destination.
  static const uint8_t starts[48] = {0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF,
                                     0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0,
                                     0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0};
  uint8_t pattern[48];
  // Repeats the key's low three bytes, lowest first: 0x00112233 gives 33 22 11 33 22 11 and so on.
  // 48 bytes hold 16 whole pixels, so the pattern fits every block, but each register starts at a
  // different byte of a pixel and needs its own part.
  for (int i = 0; i < 48; i += 3) std::memcpy(pattern + i, &key, 3);
  auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
  const __m128i pa = load(pattern), pb = load(pattern + 16), pc = load(pattern + 32);
  const __m128i sa = load(starts), sb = load(starts + 16), sc = load(starts + 32);
  for (; x + 16 <= width; x += 16) {
    const uint8_t* sp = s + 3 * x;
    uint8_t* dp = d + 3 * x;
    const __m128i a = load(sp), b = load(sp + 16), c = load(sp + 32);
    const __m128i ea = _mm_cmpeq_epi8(a, pa), eb = _mm_cmpeq_epi8(b, pb), ec = _mm_cmpeq_epi8(c, pc);
    // Most blocks are all key or hold no byte of it at its place: those need no pixel masks.
    if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(ea, eb), ec)) == 0xFFFF) continue;
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ea, eb), ec)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 32), c);
      continue;
    }
    // Byte i of the stream and the two after it, at every pixel's first byte.
    const __m128i e1a = _mm_or_si128(_mm_srli_si128(ea, 1), _mm_slli_si128(eb, 15));
    const __m128i e1b = _mm_or_si128(_mm_srli_si128(eb, 1), _mm_slli_si128(ec, 15));
    // The last register has no successor, and zeros may shift in: the block's last pixel starts at
    // byte 13 of it and ends at byte 15.
    const __m128i e1c = _mm_srli_si128(ec, 1);
    // Shifting the next register up by 14 puts its first two bytes at places 14 and 15. Pixel 5
    // starts at byte 15 of the first register, so its third byte is byte 1 of the second.
    const __m128i e2a = _mm_or_si128(_mm_srli_si128(ea, 2), _mm_slli_si128(eb, 14));
    const __m128i e2b = _mm_or_si128(_mm_srli_si128(eb, 2), _mm_slli_si128(ec, 14));
    const __m128i e2c = _mm_srli_si128(ec, 2);
    // The start mask drops matches that straddle two pixels: bytes 1, 2 and 3 can all equal the
    // pattern although neither pixel is the key.
    const __m128i ga = _mm_and_si128(_mm_and_si128(ea, e1a), _mm_and_si128(e2a, sa));
    const __m128i gb = _mm_and_si128(_mm_and_si128(eb, e1b), _mm_and_si128(e2b, sb));
    const __m128i gc = _mm_and_si128(_mm_and_si128(ec, e1c), _mm_and_si128(e2c, sc));
    // Single bytes matched but no whole pixel did, so the block is copied without reading the
    // destination.
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ga, gb), gc)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 16), b);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dp + 32), c);
      continue;
    }
    // Spread each keyed pixel's mark over its three bytes.
    const __m128i ma = _mm_or_si128(ga, _mm_or_si128(_mm_slli_si128(ga, 1), _mm_slli_si128(ga, 2)));
    // Marks near a register's end continue in the next one. Pixel 5 is marked at byte 15 of ga, so
    // its other two bytes are bytes 0 and 1 here.
    const __m128i mb = _mm_or_si128(
        _mm_or_si128(gb, _mm_or_si128(_mm_slli_si128(gb, 1), _mm_slli_si128(gb, 2))),
        _mm_or_si128(_mm_srli_si128(ga, 15), _mm_srli_si128(ga, 14)));
    const __m128i mc = _mm_or_si128(
        _mm_or_si128(gc, _mm_or_si128(_mm_slli_si128(gc, 1), _mm_slli_si128(gc, 2))),
        _mm_or_si128(_mm_srli_si128(gb, 15), _mm_srli_si128(gb, 14)));
    // Where the mark is set the old destination byte is written back; elsewhere the source byte
    // replaces it.
    auto merge = [](uint8_t* to, __m128i mark, __m128i from) {
      __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(_mm_and_si128(mark, old), _mm_andnot_si128(mark, from)));
    };
    merge(dp, ma, a);
    merge(dp + 16, mb, b);
    merge(dp + 32, mc, c);
  }
#endif
  for (; x < width; ++x) {
    if (Get24(s + 3 * x) != key) std::memcpy(d + 3 * x, s + 3 * x, 3);
  }
}

// The source is masked to 24 bits before either comparison, so its fourth byte never affects the
// match, and a key with any of its top eight bits set matches no pixel. Copied pixels bring their
// fourth byte along.
void CopyKeyedRow32(uint8_t* d, const uint8_t* s, int width, uint32_t key) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
  for (; x + 4 <= width; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * x));
    const __m128i mark = _mm_cmpeq_epi32(_mm_and_si128(sv, colour), keys);
    const int keyed = _mm_movemask_epi8(mark);
    if (keyed == 0xFFFF) continue;
    __m128i* dp = reinterpret_cast<__m128i*>(d + 4 * x);
    if (keyed == 0) {
      _mm_storeu_si128(dp, sv);
      continue;
    }
    const __m128i old = _mm_loadu_si128(dp);
    _mm_storeu_si128(dp, _mm_or_si128(_mm_and_si128(mark, old), _mm_andnot_si128(mark, sv)));
  }
#endif
  for (; x < width; ++x) {
    if ((Get32(s + 4 * x) & 0xFFFFFF) != key) std::memcpy(d + 4 * x, s + 4 * x, 4);
  }
}
