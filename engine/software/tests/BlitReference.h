// The pixel operators' rules as the blit tests' references apply them, on raw pixel bytes.
#pragma once

#include <cstdint>
#include <cstring>

#include <random>

#include "engine/software/BlendTables.h"
#include "engine/software/tests/SurfaceTestSupport.h"

namespace cpuimage_test {

// Source alpha plus opacity counts only beyond 255: alpha 100 with opacity 156 gives 1, with 155
// it gives 0.
inline unsigned Effective(unsigned a, unsigned o) { return a + o > 255 ? a + o - 255 : 0; }

// Computes the product directly instead of reading the table, rounding down: T(100, 200) is 78.
inline uint8_t T(unsigned x, unsigned y) { return static_cast<uint8_t>(x * y / 255); }

inline void Blend(int depth, uint8_t* d, const uint8_t* s, unsigned o) {
  uint16_t dv, sv;
  switch (depth) {
    case 15:
    case 16:
      // Pixels arrive as byte pointers that may not be aligned for 16-bit access, so they are
      // copied into locals and the result is copied back.
      std::memcpy(&dv, d, 2), std::memcpy(&sv, s, 2);
      depth == 15 ? BlendPixel555(&dv, &sv, static_cast<uint8_t>(o)) : BlendPixel565(&dv, &sv, static_cast<uint8_t>(o));
      std::memcpy(d, &dv, 2);
      break;
    case 24:
      BlendPixel24(d, s, static_cast<uint8_t>(o));
      break;
    default:
      BlendPixel32(d, s, static_cast<uint8_t>(o));
  }
}

// The coverage must already include the opacity, and the operator updates the destination alpha
// through da.
inline void Composite(int depth, uint8_t* d, const uint8_t* s, uint8_t* da, unsigned coverage) {
  uint16_t dv, sv;
  switch (depth) {
    case 15:
    case 16:
      std::memcpy(&dv, d, 2), std::memcpy(&sv, s, 2);
      depth == 15 ? CompositePixel555(&dv, &sv, da, static_cast<uint8_t>(coverage))
                  : CompositePixel565(&dv, &sv, da, static_cast<uint8_t>(coverage));
      std::memcpy(d, &dv, 2);
      break;
    case 24:
      CompositePixel24(d, s, da, static_cast<uint8_t>(coverage));
      break;
    default:
      CompositePixel32(d, s, da, static_cast<uint8_t>(coverage));
  }
}

// Takes the key with red in bits 16 to 23 and cuts low bits to fit: 0xFF8040 becomes 0x7E08 at
// depth 15 and 0xFC08 at depth 16.
inline uint32_t PackedKey(int depth, uint32_t key) {
  unsigned r = (key >> 16) & 0xFF, g = (key >> 8) & 0xFF, b = key & 0xFF;
  if (depth == 15) return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
  if (depth == 16) return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
  return key & 0xFFFFFF;
}

// Makes a few source pixels equal to the key, in the forms each rule singles out.
inline void PlantKeys(CMemorySurface& source, uint32_t seed) {
  std::mt19937 random(seed);
  const int depth = source.GetBpp();
  const uint32_t key = source.GetColorKey();
  // Picks may repeat a pixel, so at most a quarter of the image becomes key.
  for (int n = 0; n < source.GetSize().cx * source.GetSize().cy / 4; ++n) {
    int x = static_cast<int>(random() % source.GetSize().cx), y = static_cast<int>(random() % source.GetSize().cy);
    uint32_t v = PackedKey(depth, key);
    // About half the picks set the bits outside the colour, so both forms of the key occur.
    if (depth == 15 && random() % 2) v |= 0x8000;
    if (depth == 32 && random() % 2) v |= 0xFF000000u;
    SetRaw(source, x, y, v);
  }
}

}  // namespace cpuimage_test
