// The stretch families' rules written out per destination pixel (multiplying where the blitters
// accumulate, testing every pixel where they find runs), as the reference their tests compare
// against.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/software/tests/BlitReference.h"

namespace cpuimage_test {

inline int64_t StretchStep(int64_t sourceExtent, int64_t destinationExtent) {
  return static_cast<int64_t>(static_cast<double>(sourceExtent - 1) / static_cast<double>(destinationExtent - 1) *
                              65536.0);
}

// The key as the stretch members compare it: packed at 15 and 16 bits, whole at 32.
inline uint32_t StretchKeyForTest(CSurface& source, int depth) {
  return depth == 32 ? source.GetColorKey() : PackedKey(depth, source.GetColorKey());
}

// Calls visit(x, y, source offset x, source offset y, fraction x, fraction y) for every
// destination pixel the stretch may draw.
template <class Visit>
void ForEachStretchedPixel(CSurface& destination, CSurface& source, RECT dr, RECT sr, RECT clip, Visit visit) {
  const int64_t dw = static_cast<int64_t>(dr.right) - dr.left, dh = static_cast<int64_t>(dr.bottom) - dr.top;
  const int64_t sw = static_cast<int64_t>(sr.right) - sr.left, sh = static_cast<int64_t>(sr.bottom) - sr.top;
  if (dw < 2 || dh < 2 || sw < 2 || sh < 2) return;
  const int64_t stepX = StretchStep(sw, dw), stepY = StretchStep(sh, dh);
  const SIZE ds = destination.GetSize(), ss = source.GetSize();
  for (int64_t y = dr.top; y < dr.bottom; ++y) {
    const int64_t ay = (y - dr.top) * stepY, sy = sr.top + (ay >> 16);
    if (y < clip.top || y >= clip.bottom || y < 0 || y >= ds.cy || sy < sr.top || sy >= sr.bottom || sy < 0 ||
        sy >= ss.cy) {
      continue;
    }
    for (int64_t x = dr.left; x < dr.right; ++x) {
      const int64_t ax = (x - dr.left) * stepX, sx = sr.left + (ax >> 16);
      if (x < clip.left || x >= clip.right || x < 0 || x >= ds.cx || sx < sr.left || sx >= sr.right || sx < 0 ||
          sx >= ss.cx) {
        continue;
      }
      visit(static_cast<int>(x), static_cast<int>(y), static_cast<int>(ax >> 16), static_cast<int>(ay >> 16),
            static_cast<int>(ax & 0xFFFF), static_cast<int>(ay & 0xFFFF));
    }
  }
}

// The operation every member applies to one destination pixel, given the pixel (sample or source
// pixel) and its alpha. sourceType: 0 plain, 1 keyed (already tested), 2 alpha plane.
inline void ApplyStretchOp(CSurface& destination, int x, int y, const uint8_t* pixel, unsigned a, int sourceType,
                           bool ontoAlpha, unsigned o, int depth) {
  uint8_t* d = PixelAt(destination, x, y);
  if (sourceType != 2) {
    if (o == 255) {
      std::memcpy(d, pixel, SurfaceBytesPerPixel(depth));
    } else {
      Blend(depth, d, pixel, o);
    }
    return;
  }
  if (ontoAlpha) {
    uint8_t* da = destination.GetAlphaBits() + y * destination.GetAlphaPitch() + x;
    Composite(depth, d, pixel, da, o == 255 ? a : Effective(a, o));
    return;
  }
  const unsigned level = o == 255 ? a : Effective(a, o);
  if (level > 0) Blend(depth, d, pixel, level);
}

}  // namespace cpuimage_test
