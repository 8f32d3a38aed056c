// Helpers shared by the CPU image suites: images filled from a seed, raw pixel access, a forced
// processor level, and BMP files written by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/software/BlendTables.h"
#include "engine/software/MemorySurface.h"
#include "platform/kernel/Cpu.h"

namespace cpuimage_test {

// The tables are built once per test program, as the start-up record does.
inline void EnsureBlendTables() {
  static bool built = false;
  if (!built) {
    InitBlendTables();
    built = true;
  }
}

// Forces the processor level the blitters see while it lives (0 integer, 1 MMX, 3 MMX + SSE).
class CpuLevel {
 public:
  explicit CpuLevel(long bits) { platform::testing::ForceCpuFeatures(bits); }
  ~CpuLevel() { platform::testing::ForceCpuFeatures(-1); }
  CpuLevel(const CpuLevel&) = delete;
  CpuLevel& operator=(const CpuLevel&) = delete;
};

// The levels worth comparing: integer, MMX, MMX + SSE.
constexpr long kLevelBits[] = {0, 1, 3};

inline bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline uint8_t* PixelAt(CSurface& image, int x, int y) {
  return image.GetBits() + static_cast<ptrdiff_t>(y) * image.GetPitch() +
         static_cast<ptrdiff_t>(x) * SurfaceBytesPerPixel(image.GetBpp());
}

inline uint32_t Raw(CSurface& image, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, PixelAt(image, x, y), SurfaceBytesPerPixel(image.GetBpp()));
  return v;
}

inline void SetRaw(CSurface& image, int x, int y, uint32_t v) {
  std::memcpy(PixelAt(image, x, y), &v, SurfaceBytesPerPixel(image.GetBpp()));
}

// Every pixel byte (padding included) and every alpha byte from the seed.
inline void FillRandom(CSurface& image, uint32_t seed, bool alpha = false) {
  std::mt19937 random(seed);
  int width = 0, height = 0;
  image.GetSize(&width, &height);
  uint8_t* bits = image.GetBits();
  for (int i = 0; i < image.GetPitch() * height; ++i) bits[i] = static_cast<uint8_t>(random());
  if (alpha) {
    image.FillAlphaAll(0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Plenty of the values the rules single out: 0, 255 and near the opacity thresholds.
        uint32_t r = random() % 8;
        uint8_t a = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(random());
        image.GetAlphaBits()[y * image.GetAlphaPitch() + x] = a;
      }
    }
  }
}

// A copy of the image's pixel rows (without padding) and alpha rows.
struct Snapshot {
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> alpha;
  bool operator==(const Snapshot& other) const = default;
};

inline Snapshot Snap(CSurface& image) {
  Snapshot s;
  int width = 0, height = 0;
  image.GetSize(&width, &height);
  const int rowBytes = width * SurfaceBytesPerPixel(image.GetBpp());
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = image.GetBits() + static_cast<ptrdiff_t>(y) * image.GetPitch();
    s.pixels.insert(s.pixels.end(), row, row + rowBytes);
    if (image.GetAlphaBits() != nullptr) {
      const uint8_t* alpha = image.GetAlphaBits() + static_cast<ptrdiff_t>(y) * image.GetAlphaPitch();
      s.alpha.insert(s.alpha.end(), alpha, alpha + width);
    }
  }
  return s;
}

inline void PutLE(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A 24-bit BMP whose pixel (x, y), y from the top, is colour(x, y) as 0x00RRGGBB.
template <class Colour>
std::string MakeBmp24(int width, int height, Colour colour) {
  const int stride = (width * 3 + 3) & ~3;
  std::string file(54 + static_cast<size_t>(stride) * height, '\0');
  file[0] = 'B', file[1] = 'M';
  PutLE(file, 2, static_cast<uint32_t>(file.size()), 4);
  PutLE(file, 10, 54, 4);
  PutLE(file, 14, 40, 4);
  PutLE(file, 18, static_cast<uint32_t>(width), 4);
  PutLE(file, 22, static_cast<uint32_t>(height), 4);
  PutLE(file, 26, 1, 2);
  PutLE(file, 28, 24, 2);
  for (int y = 0; y < height; ++y) {
    const size_t row = 54 + static_cast<size_t>(stride) * (height - 1 - y);
    for (int x = 0; x < width; ++x) PutLE(file, row + 3 * x, colour(x, y), 3);
  }
  return file;
}

}  // namespace cpuimage_test
