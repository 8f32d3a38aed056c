// Inside the blitters: loads and stores of unaligned pixels, and the four pixel formats with the
// blend and composite operators of each, so one loop body serves every depth.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/software/BlendTables.h"

namespace pixel_format {

inline uint16_t Get16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Put16(uint8_t* p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}
inline uint32_t Get24(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }
inline uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// A 16-bit format: the operators work on local copies, so rows need no alignment.
template <int Format>
struct Pixel16 {
  static constexpr int kBytes = 2;
  static constexpr bool kIs555 = Format == 555;
  static const uint16_t (*Table())[65536] { return kIs555 ? g_blendTable555 : g_blendTable565; }

  static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 2); }
  static void Blend(uint8_t* d, const uint8_t* s, unsigned opacity) {
    uint16_t dv = Get16(d), sv = Get16(s);
    if (kIs555) {
      BlendPixel555(&dv, &sv, static_cast<uint8_t>(opacity));
    } else {
      BlendPixel565(&dv, &sv, static_cast<uint8_t>(opacity));
    }
    Put16(d, dv);
  }
  static void Composite(uint8_t* d, const uint8_t* s, uint8_t* alpha, unsigned coverage) {
    uint16_t dv = Get16(d), sv = Get16(s);
    blend_detail::CompositePixel16(Table(), &dv, &sv, alpha, coverage);
    Put16(d, dv);
  }
  static void CompositeThresholded(uint8_t* d, const uint8_t* s, uint8_t* alpha, unsigned sourceAlpha,
                                   unsigned opacity) {
    Composite(d, s, alpha, blend_detail::ThresholdCoverage(sourceAlpha, opacity));
  }
};

// A format of whole bytes B, G, R (and a fourth byte at 32 bits).
template <int Bytes>
struct PixelBytes {
  static constexpr int kBytes = Bytes;

  static void Copy(uint8_t* d, const uint8_t* s) { std::memcpy(d, s, Bytes); }
  static void Blend(uint8_t* d, const uint8_t* s, unsigned opacity) {
    if (Bytes == 3) {
      BlendPixel24(d, s, static_cast<uint8_t>(opacity));
    } else {
      BlendPixel32(d, s, static_cast<uint8_t>(opacity));
    }
  }
  static void Composite(uint8_t* d, const uint8_t* s, uint8_t* alpha, unsigned coverage) {
    blend_detail::CompositePixelBytes(d, s, alpha, coverage, Bytes);
  }
  static void CompositeThresholded(uint8_t* d, const uint8_t* s, uint8_t* alpha, unsigned sourceAlpha,
                                   unsigned opacity) {
    Composite(d, s, alpha, blend_detail::ThresholdCoverage(sourceAlpha, opacity));
  }
};

using F555 = Pixel16<555>;
using F565 = Pixel16<565>;
using F24 = PixelBytes<3>;
using F32 = PixelBytes<4>;

// The effective alpha of an alpha-plane source drawn at an opacity: 0 when not positive.
inline unsigned Effective(unsigned alpha, unsigned opacity) {
  int e = static_cast<int>(alpha) - static_cast<int>(255 - opacity);
  return e > 0 ? static_cast<unsigned>(e) : 0u;
}

}  // namespace pixel_format
