// The blend tables and the per-pixel operators every mixing software blit goes through.
// 16-bit pixels blend by levels of 1/31 through the 555 and 565 tables (L = opacity >> 3);
// 8-bit channels by 1/255 through the 888 table. Two entries whose weights sum to at most the
// full level never carry into the next channel, so a plain addition combines them.
#pragma once

#include <cstdint>
#include <cstring>

extern uint16_t g_blendTable555[32][65536];
extern uint16_t g_blendTable565[32][65536];
extern uint8_t g_blendTable888[256 * 256];  // [x][y] at x * 256 + y = x * y / 255

// Fills the three tables; called once by the start-up record before any blit.
void InitBlendTables();

namespace blend_detail {

inline uint8_t Mul(unsigned x, unsigned y) { return g_blendTable888[x * 256 + y]; }

inline uint32_t Load24(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }

inline uint32_t Load32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

inline uint16_t Blend16(const uint16_t (*table)[65536], unsigned destinationLevel, uint16_t destination,
                        unsigned sourceLevel, uint16_t source) {
  return static_cast<uint16_t>(table[destinationLevel][destination] + table[sourceLevel][source]);
}

// Channels of a 24- or 32-bit pixel written R, G, B (memory order B, G, R).
inline void BlendBytes(uint8_t* destination, const uint8_t* source, unsigned destinationWeight,
                       unsigned sourceWeight) {
  for (int channel = 2; channel >= 0; --channel) {
    destination[channel] =
        static_cast<uint8_t>(Mul(destinationWeight, destination[channel]) + Mul(sourceWeight, source[channel]));
  }
}

// The "over" rule on the destination's alpha, and the weights of source and destination (they
// need not sum to 255).
inline void CoverWeights(uint8_t* destinationAlpha, unsigned coverage, unsigned* sourceWeight,
                         unsigned* destinationWeight) {
  unsigned shown = Mul(*destinationAlpha, 255 - coverage);
  *destinationAlpha = static_cast<uint8_t>(coverage + shown);
  *sourceWeight = 255 * coverage / (coverage + shown);
  *destinationWeight = 255 * shown / (coverage + shown);
}

inline unsigned ThresholdCoverage(unsigned sourceAlpha, unsigned opacity) {
  int coverage = static_cast<int>(sourceAlpha + opacity) - 255;
  return opacity == 0 || coverage <= 0 ? 0u : static_cast<unsigned>(coverage);
}

inline uint16_t* BlendPixel16(const uint16_t (*table)[65536], uint16_t* destination, const uint16_t* source,
                              uint8_t opacity) {
  if (opacity == 0 || *destination == *source) return destination;
  if (opacity == 255) {
    *destination = *source;
    return destination;
  }
  unsigned level = opacity >> 3;
  *destination = Blend16(table, 31 - level, *destination, level, *source);
  return destination;
}

inline void CompositePixel16(const uint16_t (*table)[65536], uint16_t* destination, const uint16_t* source,
                             uint8_t* destinationAlpha, unsigned coverage) {
  if (coverage == 0) return;
  if (*destinationAlpha == 0) {
    *destination = *source;
    *destinationAlpha = static_cast<uint8_t>(coverage);
    return;
  }
  unsigned sourceWeight, destinationWeight;
  CoverWeights(destinationAlpha, coverage, &sourceWeight, &destinationWeight);
  *destination = Blend16(table, destinationWeight >> 3, *destination, sourceWeight >> 3, *source);
}

inline void CompositePixelBytes(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha,
                                unsigned coverage, int copyBytes) {
  if (coverage == 0) return;
  if (*destinationAlpha == 0) {
    std::memcpy(destination, source, copyBytes);
    *destinationAlpha = static_cast<uint8_t>(coverage);
    return;
  }
  unsigned sourceWeight, destinationWeight;
  CoverWeights(destinationAlpha, coverage, &sourceWeight, &destinationWeight);
  BlendBytes(destination, source, destinationWeight, sourceWeight);
}

}  // namespace blend_detail

// Blend the destination pixel toward the source by the opacity (0 leaves it, 255 replaces it).
// A destination that already equals the source is not written.
inline uint16_t* BlendPixel555(uint16_t* destination, const uint16_t* source, uint8_t opacity) {
  return blend_detail::BlendPixel16(g_blendTable555, destination, source, opacity);
}
inline uint16_t* BlendPixel565(uint16_t* destination, const uint16_t* source, uint8_t opacity) {
  return blend_detail::BlendPixel16(g_blendTable565, destination, source, opacity);
}
inline uint8_t* BlendPixel24(uint8_t* destination, const uint8_t* source, uint8_t opacity) {
  if (opacity == 0 || blend_detail::Load24(destination) == blend_detail::Load24(source)) return destination;
  if (opacity == 255) {
    std::memcpy(destination, source, 3);
    return destination;
  }
  blend_detail::BlendBytes(destination, source, 255u - opacity, opacity);
  return destination;
}
// As the 24-bit blend, but equality covers all four bytes, 255 copies the fourth byte too and a
// blend leaves it alone.
inline uint8_t* BlendPixel32(uint8_t* destination, const uint8_t* source, uint8_t opacity) {
  if (opacity == 0 || blend_detail::Load32(destination) == blend_detail::Load32(source)) return destination;
  if (opacity == 255) {
    std::memcpy(destination, source, 4);
    return destination;
  }
  blend_detail::BlendBytes(destination, source, 255u - opacity, opacity);
  return destination;
}

// Draw the source with the coverage over a destination that carries its own alpha byte, which is
// updated by the "over" rule. A destination alpha of 0 takes the source as it is.
inline void CompositePixel555(uint16_t* destination, const uint16_t* source, uint8_t* destinationAlpha,
                              uint8_t coverage) {
  blend_detail::CompositePixel16(g_blendTable555, destination, source, destinationAlpha, coverage);
}
inline void CompositePixel565(uint16_t* destination, const uint16_t* source, uint8_t* destinationAlpha,
                              uint8_t coverage) {
  blend_detail::CompositePixel16(g_blendTable565, destination, source, destinationAlpha, coverage);
}
inline void CompositePixel24(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha,
                             uint8_t coverage) {
  blend_detail::CompositePixelBytes(destination, source, destinationAlpha, coverage, 3);
}
inline void CompositePixel32(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha,
                             uint8_t coverage) {
  blend_detail::CompositePixelBytes(destination, source, destinationAlpha, coverage, 4);
}

// The composite with coverage = source alpha + opacity - 255: the opacity takes 255 - opacity off
// every source alpha, and pixels left at 0 or below are not drawn.
inline void CompositePixel555Thresholded(uint16_t* destination, const uint16_t* source, uint8_t* destinationAlpha,
                                         uint8_t sourceAlpha, uint8_t opacity) {
  blend_detail::CompositePixel16(g_blendTable555, destination, source, destinationAlpha,
                                 blend_detail::ThresholdCoverage(sourceAlpha, opacity));
}
inline void CompositePixel565Thresholded(uint16_t* destination, const uint16_t* source, uint8_t* destinationAlpha,
                                         uint8_t sourceAlpha, uint8_t opacity) {
  blend_detail::CompositePixel16(g_blendTable565, destination, source, destinationAlpha,
                                 blend_detail::ThresholdCoverage(sourceAlpha, opacity));
}
inline void CompositePixel24Thresholded(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha,
                                        uint8_t sourceAlpha, uint8_t opacity) {
  blend_detail::CompositePixelBytes(destination, source, destinationAlpha,
                                    blend_detail::ThresholdCoverage(sourceAlpha, opacity), 3);
}
inline void CompositePixel32Thresholded(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha,
                                        uint8_t sourceAlpha, uint8_t opacity) {
  blend_detail::CompositePixelBytes(destination, source, destinationAlpha,
                                    blend_detail::ThresholdCoverage(sourceAlpha, opacity), 4);
}
