// Inside the software effects: the clamps every family applies, the pixel formats it draws
// with, the images' locked pixels, and the switch between each member's fast loops and its
// plain one (which defines it; tests compare the two).
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/software/PixelFormats.h"
#include "engine/software/Surface.h"

namespace soft_effects {

inline int ClampOpacity(int opacity) { return std::clamp(opacity, 0, 255); }
// 1023 already counts as complete.
inline int ClampProgress(int progress) { return progress < 0 ? 0 : progress >= 1023 ? 1024 : progress; }

inline bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A coordinate worked out in 64 bits, saturated to what a LONG holds.
inline LONG Fit(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

inline SIZE SizeOf(CSurface* image) {
  SIZE size{0, 0};
  image->GetSize(&size.cx, &size.cy);
  return size;
}

inline int AlphaType(CSurface* image) { return image->GetKind() & 3; }

// A pixel's bytes as the format stores them, to compare with a packed key.
template <class F>
uint32_t Stored(const uint8_t* p) {
  return F::kBytes == 2 ? pixel_format::Get16(p) : F::kBytes == 3 ? pixel_format::Get24(p) : pixel_format::Get32(p);
}

// The images' first pixel bytes and pitch, taken while locked.
struct Pixels {
  uint8_t* bits = nullptr;
  int pitch = 0;
  uint8_t* alpha = nullptr;
  int alphaPitch = 0;

  static Pixels Of(CSurface* image) {
    return Pixels{image->GetBits(), image->GetPitch(), image->GetAlphaBits(), image->GetAlphaPitch()};
  }
  uint8_t* At(int x, int y, int bytes) const {
    return bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(x) * bytes;
  }
  uint8_t* AlphaAt(int x, int y) const { return alpha + static_cast<ptrdiff_t>(y) * alphaPitch + x; }
};

// The source's colour key as its pixels hold it: packed to 5-5-5 or 5-6-5, three bytes, or the
// whole 0x00RRGGBB value at 32 bits.
uint32_t PackedKeyOf(CSurface* source);

// Whether the members may run their fast loops; off, every member runs its plain loop.
bool FastPathsEnabled();

}  // namespace soft_effects

namespace soft_effects::testing {
void SetFastPaths(bool enabled);
}  // namespace soft_effects::testing
