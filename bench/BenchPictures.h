// The pictures of a typical frame, written into the current folder: "bg.bmp", a full-screen
// gradient, and "sprite.bmp" with its "sprite.alp", a 64x64 sprite with a round alpha plane.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "tools/sample-data/lib/SamplePictures.h"

namespace bench {

constexpr int kSpriteSize = 64;

inline void WriteFile(const std::string& name, const std::string& bytes) {
  FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

inline void WriteFramePictures() {
  WriteFile("bg.bmp", sampledata::MakeBmp24(kFrameWidth, kFrameHeight, [](int x, int y) {
              return (static_cast<uint32_t>(x * 255 / kFrameWidth) << 16) |
                     (static_cast<uint32_t>(y * 255 / kFrameHeight) << 8) | static_cast<uint32_t>((x ^ y) & 0xFF);
            }));
  WriteFile("sprite.bmp", sampledata::MakeBmp24(kSpriteSize, kSpriteSize, [](int x, int y) {
              return (static_cast<uint32_t>(x * 4) << 16) | (static_cast<uint32_t>(y * 4) << 8) | 0x40u;
            }));
  WriteFile("sprite.alp", sampledata::MakeAlphaPlane(kSpriteSize, kSpriteSize, [](int x, int y) {
              int dx = x - kSpriteSize / 2, dy = y - kSpriteSize / 2;
              return static_cast<uint8_t>(std::max(0, 255 - (dx * dx + dy * dy) / 4));
            }));
}

}  // namespace bench
