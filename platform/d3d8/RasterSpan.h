// What every stage of the rasteriser shares: the span limit, a span's values with what is known
// about them, and the channel arithmetic. The general path and every fast path (scalar or vector)
// compute exactly these expressions, so that their pixels agree bit for bit.
#pragma once

#include <cstdint>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::d3d8 {

// Rows longer than this are shaded in pieces; it bounds the span buffers.
constexpr int kMaxSpan = 1024;

// The span loops are written once as an always-inline body and compiled twice: inlined into an
// AVX2 copy and into the caller's baseline one; the processor picks the copy, asked once. (No
// load-time resolver as target_clones makes: it runs before a sanitizer's runtime is up.)
#if defined(__GNUC__) && defined(__x86_64__)
#define VELMORA_AVX2 __attribute__((target("avx2")))
#define VELMORA_SPAN_BODY __attribute__((always_inline)) inline
inline bool SpanLoopsUseAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// Every AVX2 routine leaves the upper halves of the vector registers clear on each way out, and
// before it hands a tail to baseline code: while they are dirty, every SSE instruction that
// follows (ours, the C library's, pixman's in the same process) pays the AVX-SSE transition. The
// compiler clears them only when it optimises fully, and not before every tail call, so each
// routine opens with a WideExit and calls LeaveWide before a baseline tail.
VELMORA_AVX2 inline void LeaveWide() { _mm256_zeroupper(); }
struct WideExit {
  WideExit() = default;
  WideExit(const WideExit&) = delete;
  WideExit& operator=(const WideExit&) = delete;
  VELMORA_AVX2 ~WideExit() { _mm256_zeroupper(); }
};
#else
#define VELMORA_AVX2
#define VELMORA_SPAN_BODY inline
inline bool SpanLoopsUseAvx2() { return false; }
inline void LeaveWide() {}
struct WideExit {};
#endif

// A span value: the pixels (ARGB words), and what is known about them for the shortcuts.
struct SpanRef {
  const uint32_t* p = nullptr;
  bool opaque = false;   // every alpha is 255
  bool isConst = false;  // every pixel is value
  uint32_t value = 0;
  bool white = false;  // every colour is white (alpha aside)
};

// a / b rounded down, for b > 0 (edge and texel positions go negative).
inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// ---------------------------------------------------------------------------------------
// Channels as bytes, 0..255 standing for 0..1.

// a b / 255, rounded.
inline uint32_t Mul255(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}
// (a f + b (255 - f)) / 255, rounded once.
inline uint32_t Lerp255(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t t = a * f + b * (255 - f) + 128;
  return (t + (t >> 8)) >> 8;
}
inline uint32_t Sat(int v) { return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }

// Two ARGB words blended by f / 256 (f 0..255), each channel (a (256 - f) + b f + 128) / 256:
// one step of the bilinear filter. Every product fits 16 bits, so vector code works in 16-bit lanes.
inline uint32_t Lerp256(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t g = 256 - f;
  uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  uint32_t ag = (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u) & 0xFF00FF00u;
  return rb | ag;
}

// The bilinear filter of the texels c00 c10 / c01 c11: down the columns first (fy), then across
// (fx), so that a stretch along one texel row blends its two rows once.
inline uint32_t Bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
  return Lerp256(Lerp256(c00, c01, fy), Lerp256(c10, c11, fy), fx);
}

// s over d by the source's alpha a: a s + (255 - a) d per channel, alpha included, rounded once.
inline uint32_t BlendOver(uint32_t s, uint32_t d) {
  uint32_t a = s >> 24, ia = 255u - a;
  uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
  uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * ia + 0x800080u;
  ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
  return rb | ag;
}

// The word's alpha times a, its colour kept.
inline uint32_t ModulateAlpha(uint32_t w, uint32_t a) { return (w & 0x00FFFFFFu) | (Mul255(w >> 24, a) << 24); }

// A Gouraud channel at pixel i of a span: 16.16 start (already rounded by half) plus i steps,
// clamped to a byte.
inline uint32_t GouraudChannel(int32_t start, int32_t step, int i) {
  int32_t v = (start + step * i) >> 16;
  return static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

}  // namespace platform::d3d8
