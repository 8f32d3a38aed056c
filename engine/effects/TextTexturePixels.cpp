#include "engine/effects/TextTexturePixels.h"

#include <cstring>
#include <type_traits>

namespace {

inline void Put16(uint8_t* p, uint32_t v) {
  const uint16_t value = static_cast<uint16_t>(v);
  std::memcpy(p, &value, sizeof value);
}

inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof v); }

inline uint32_t Get32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t R3G3B2(uint32_t r, uint32_t g, uint32_t b) { return (r >> 5) << 5 | (g >> 5) << 2 | b >> 6; }

// Calls store(destination pixel, red, green, blue, alpha, source pixel) for every pixel.
template <int kBytes, class Store>
void ConvertRows(uint8_t* destination, int destinationPitch, const uint8_t* colour, int colourPitch,
                 const uint8_t* alpha, int alphaPitch, int width, int height, Store store) {
  for (int y = 0; y < height; ++y) {
    uint8_t* d = destination + static_cast<ptrdiff_t>(y) * destinationPitch;
    const uint8_t* s = colour + static_cast<ptrdiff_t>(y) * colourPitch;
    const uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * alphaPitch;
    for (int x = 0; x < width; ++x, d += kBytes, s += 4) store(d, s[2], s[1], s[0], a[x], s);
  }
}

}  // namespace

bool ConvertTextPixels(D3DFORMAT format, uint8_t* destination, int destinationPitch, const uint8_t* colour,
                       int colourPitch, const uint8_t* alpha, int alphaPitch, int width, int height) {
  if (destination == nullptr || colour == nullptr || alpha == nullptr) return false;
  auto rows = [&](auto bytes, auto store) {
    ConvertRows<decltype(bytes)::value>(destination, destinationPitch, colour, colourPitch, alpha, alphaPitch,
                                        width, height, store);
    return true;
  };
  using Three = std::integral_constant<int, 3>;
  using Two = std::integral_constant<int, 2>;
  using Four = std::integral_constant<int, 4>;
  using One = std::integral_constant<int, 1>;
  switch (format) {
    case D3DFMT_R8G8B8:
      return rows(Three{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t, const uint8_t*) {
        d[0] = static_cast<uint8_t>(b), d[1] = static_cast<uint8_t>(g), d[2] = static_cast<uint8_t>(r);
      });
    case D3DFMT_A8R8G8B8:
      return rows(Four{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t*) {
        Put32(d, a << 24 | r << 16 | g << 8 | b);
      });
    case D3DFMT_X8R8G8B8:
      return rows(Four{}, [](uint8_t* d, uint32_t, uint32_t, uint32_t, uint32_t, const uint8_t* s) {
        Put32(d, Get32(s));
      });
    case D3DFMT_R5G6B5:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t, const uint8_t*) {
        Put16(d, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
      });
    case D3DFMT_X1R5G5B5:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t, const uint8_t*) {
        Put16(d, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      });
    case D3DFMT_A1R5G5B5:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t*) {
        Put16(d, (a != 0 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      });
    case D3DFMT_A4R4G4B4:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t*) {
        Put16(d, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
      });
    case D3DFMT_R3G3B2:
      return rows(One{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t, const uint8_t*) {
        d[0] = static_cast<uint8_t>(R3G3B2(r, g, b));
      });
    case D3DFMT_A8R3G3B2:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, const uint8_t*) {
        Put16(d, a << 8 | R3G3B2(r, g, b));
      });
    case D3DFMT_X4R4G4B4:
      return rows(Two{}, [](uint8_t* d, uint32_t r, uint32_t g, uint32_t b, uint32_t, const uint8_t*) {
        Put16(d, 0xF000u | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
      });
    default:
      return false;
  }
}
