// The vertex colours of the fading transitions: white with an alpha that follows the progress
// (0 to 1024), a quarter of it rising or its complement falling.
#pragma once

#include <cstdint>

#include "engine/graphics/D3DImage.h"

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// A picture drawn whole at the origin, untinted: the first and last still of a transition.
inline bool DrawWhole(CD3DImage* image) { return image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr); }

// Alpha progress / 4.
constexpr uint32_t FadeInColor(int32_t progress) {
  return static_cast<uint32_t>(progress >> 2) << 24 | 0xFFFFFFu;
}

// Alpha 255 - progress / 4: the low byte of the complement.
constexpr uint32_t FadeOutColor(int32_t progress) {
  return static_cast<uint32_t>(~(progress >> 2)) << 24 | 0xFFFFFFu;
}
