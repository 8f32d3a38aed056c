// Pictures for the transition tests: images painted from a colour function through a locked
// surface, and the whole render target read back at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"
#include "engine/graphics/D3DSurface.h"

namespace transitiontest {

// Every pixel of an X8R8G8B8 image set to colour(x, y) (0x00RRGGBB).
inline bool Paint(CD3DImage& image, const std::function<uint32_t(int, int)>& colour) {
  auto [w, h] = image.GetSize();
  CD3DSurface surface;
  if (image.GetFormat() != D3DFMT_X8R8G8B8 || !surface.Create(w, h, D3DFMT_X8R8G8B8) || !surface.Lock())
    return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface.GetBits()) + y * surface.GetPitch());
    for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | colour(x, y);
  }
  surface.Unlock();
  return image.CopyFromSurface(&surface, 0, 0, 0, 0, w, h);
}

// The colours (0x00RRGGBB) of the current render target, row by row; empty when unreadable.
struct TargetPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  explicit TargetPixels(CD3DDevice* device) {
    CD3DSurface target;
    if (!target.Attach(device->GetRenderTargetSurface())) return;
    auto [w, h] = target.GetSize();
    if (target.GetFormat() != D3DFMT_X8R8G8B8 && target.GetFormat() != D3DFMT_A8R8G8B8) return;
    if (!target.Lock()) return;
    width = w;
    height = h;
    pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(target.GetBits()) +
                                                          y * target.GetPitch());
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = row[x] & 0xFFFFFFu;
    }
    target.Unlock();
  }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// A picture that differs at every pixel of an 800 x 600 screen.
inline uint32_t Pattern(int x, int y) {
  return (static_cast<uint32_t>(x & 0xFF) << 16) | (static_cast<uint32_t>(y & 0xFF) << 8) |
         static_cast<uint32_t>(((x >> 8) * 64 + (y >> 8) * 16 + 5) & 0xFF);
}

}  // namespace transitiontest
