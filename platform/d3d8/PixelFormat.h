// Pixel layouts of the colour formats 20 to 30 and the depth formats, as the bytes lie in
// memory (little-endian). Colours inside the device are 32-bit ARGB words; reading a stored
// pixel replicates its top bits into the low bits (white stays white), writing one keeps the
// top bits of each channel (truncation, no dithering).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// Bytes per pixel of a colour or depth format; 0 for formats the device does not store.
int BytesPerPixel(D3DFORMAT format);
bool IsColorFormat(D3DFORMAT format);  // 20 to 30
bool IsDepthFormat(D3DFORMAT format);
bool FormatHasAlpha(D3DFORMAT format);

// One pixel, raw value in the format <-> ARGB.
uint32_t PackColor(D3DFORMAT format, D3DCOLOR argb);
D3DCOLOR UnpackColor(D3DFORMAT format, uint32_t raw);

// Puts the lowest byte first and touches exactly the given number of bytes, so the last pixel of a
// buffer can be read. Other widths, such as the 0 of BytesPerPixel, give 0.
inline uint32_t ReadRaw(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1: return p[0];
    case 2: return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
    case 3:
      return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
             (static_cast<uint32_t>(p[2]) << 16);
    // Copies in memory order, which agrees with the shifts above on a little-endian machine only.
    // memcpy also allows an unaligned p.
    case 4: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: return 0;
  }
}

// Stores the low bytes of v and drops the rest; a width outside 1 to 4 writes nothing.
inline void WriteRaw(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1: p[0] = static_cast<uint8_t>(v); break;
    case 2:
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    case 3:
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      break;
    case 4: std::memcpy(p, &v, 4); break;
    default: break;
  }
}

// Whole rows: n pixels between the format's bytes and ARGB words. Null for formats without
// a colour layout.
using RowUnpacker = void (*)(const uint8_t* src, uint32_t* dst, int n);
using RowPacker = void (*)(const uint32_t* src, uint8_t* dst, int n);
RowUnpacker GetRowUnpacker(D3DFORMAT format);
RowPacker GetRowPacker(D3DFORMAT format);

// Per-format layouts for the rasteriser's templates.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
// v must fit in 6 bits. The top bits refill the low ones: 63 gives 252 | 3 = 255, and 32 gives 128
// | 2 = 130.
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
// Multiplying by 17 repeats the four bits: 0xA becomes 0xAA.
inline uint32_t Expand4(uint32_t v) { return v * 17u; }
// The three bits are repeated until the byte is full: 5 gives 160 | 20 | 2 = 182.
inline uint32_t Expand3(uint32_t v) { return (v << 5) | (v << 2) | (v >> 1); }
// Repeats the two bits four times: 2 becomes 0xAA.
inline uint32_t Expand2(uint32_t v) { return v * 0x55u; }

// Left undefined, so using a format without a specialisation fails to compile. Each specialisation
// supplies kBytes, Load to ARGB and Store from ARGB, which the row templates rely on.
template <D3DFORMAT F>
struct Layout;

template <>
struct Layout<D3DFMT_R8G8B8> {
  static constexpr int kBytes = 3;
  static uint32_t Load(const uint8_t* p) {
    // Blue lies in the first byte. The format stores no alpha, so the pixel reads as opaque.
    return 0xFF000000u | p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  }
  static void Store(uint8_t* p, uint32_t c) {
    p[0] = static_cast<uint8_t>(c);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c >> 16);
  }
};

template <>
struct Layout<D3DFMT_A8R8G8B8> {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void Store(uint8_t* p, uint32_t c) { std::memcpy(p, &c, 4); }
};

template <>
struct Layout<D3DFMT_X8R8G8B8> {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v | 0xFF000000u;
  }
  // The colour's top byte is stored as it comes, which is why Load forces alpha to 255 whatever
  // the byte holds.
  static void Store(uint8_t* p, uint32_t c) { std::memcpy(p, &c, 4); }
};

// Copying avoids the alignment and aliasing rules that a cast to a uint16_t pointer would have to
// meet.
inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}

template <>
struct Layout<D3DFMT_R5G6B5> {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Load16(p);
    // Red needs no mask, since v has only 16 bits.
    return 0xFF000000u | (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
  }
  static void Store(uint8_t* p, uint32_t c) {
    // Each channel shifts straight from its ARGB place to its packed place and the mask cuts the
    // low bits: 0x00FF8000 gives 0xF800 | 0x0400 = 0xFC00.
    Store16(p, ((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
  }
};

template <>
struct Layout<D3DFMT_X1R5G5B5> {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Load16(p);
    return 0xFF000000u | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
  }
  static void Store(uint8_t* p, uint32_t c) {
    // The unused top bit is written as 0, and Load ignores it.
    Store16(p, ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
  }
};

template <>
struct Layout<D3DFMT_A1R5G5B5> {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Load16(p);
    return ((v & 0x8000u) ? 0xFF000000u : 0u) | (Expand5((v >> 10) & 31) << 16) |
           (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
  }
  static void Store(uint8_t* p, uint32_t c) {
    // Alpha keeps its top bit alone, so 128 and above read back as 255 and 127 and below as 0.
    Store16(p, ((c >> 16) & 0x8000u) | ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
  }
};

template <>
struct Layout<D3DFMT_A4R4G4B4> {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = Load16(p);
    return (Expand4(v >> 12) << 24) | (Expand4((v >> 8) & 15) << 16) | (Expand4((v >> 4) & 15) << 8) |
           Expand4(v & 15);
  }
  static void Store(uint8_t* p, uint32_t c) {
    Store16(p, ((c >> 16) & 0xF000u) | ((c >> 12) & 0x0F00u) | ((c >> 8) & 0x00F0u) | ((c >> 4) & 0x000Fu));
  }
};

template <>
struct Layout<D3DFMT_X4R4G4B4> {
  static constexpr int kBytes = 2;
  // The OR comes after the shared decoding, so it overrides whatever the unused four bits gave as
  // alpha.
  static uint32_t Load(const uint8_t* p) { return Layout<D3DFMT_A4R4G4B4>::Load(p) | 0xFF000000u; }
  static void Store(uint8_t* p, uint32_t c) {
    // The unused four bits are stored as ones, so the same bytes read as A4R4G4B4 are opaque.
    Store16(p, 0xF000u | ((c >> 12) & 0x0F00u) | ((c >> 8) & 0x00F0u) | ((c >> 4) & 0x000Fu));
  }
};

template <>
struct Layout<D3DFMT_R3G3B2> {
  static constexpr int kBytes = 1;
  static uint32_t Load(const uint8_t* p) {
    uint32_t v = p[0];
    return 0xFF000000u | (Expand3(v >> 5) << 16) | (Expand3((v >> 2) & 7) << 8) | Expand2(v & 3);
  }
  static void Store(uint8_t* p, uint32_t c) {
    // Red and green keep three bits and blue two: white gives 0xE0 | 0x1C | 0x03 = 0xFF.
    p[0] = static_cast<uint8_t>(((c >> 16) & 0xE0u) | ((c >> 11) & 0x1Cu) | ((c >> 6) & 0x03u));
  }
};

template <>
struct Layout<D3DFMT_A8> {
  static constexpr int kBytes = 1;
  // The colour channels read as black, since only alpha is stored.
  static uint32_t Load(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24; }
  static void Store(uint8_t* p, uint32_t c) { p[0] = static_cast<uint8_t>(c >> 24); }
};

template <>
struct Layout<D3DFMT_A8R3G3B2> {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p) {
    // The colour byte comes first in memory and alpha second. The opaque alpha from the R3G3B2
    // loader is masked off, or it would swamp the stored one.
    return (static_cast<uint32_t>(p[1]) << 24) | (Layout<D3DFMT_R3G3B2>::Load(p) & 0x00FFFFFFu);
  }
  static void Store(uint8_t* p, uint32_t c) {
    Layout<D3DFMT_R3G3B2>::Store(p, c);
    p[1] = static_cast<uint8_t>(c >> 24);
  }
};

// Calls fn.template operator()<F>() with the format as a template argument; false for a
// format without a colour layout.
template <class Fn>
bool DispatchColorFormat(D3DFORMAT format, Fn&& fn) {
  // Each case instantiates fn, so its body has to compile for all these layouts. A new colour
  // format needs both a Layout and a case here; fn runs at most once.
  switch (format) {
    case D3DFMT_R8G8B8: fn.template operator()<D3DFMT_R8G8B8>(); return true;
    case D3DFMT_A8R8G8B8: fn.template operator()<D3DFMT_A8R8G8B8>(); return true;
    case D3DFMT_X8R8G8B8: fn.template operator()<D3DFMT_X8R8G8B8>(); return true;
    case D3DFMT_R5G6B5: fn.template operator()<D3DFMT_R5G6B5>(); return true;
    case D3DFMT_X1R5G5B5: fn.template operator()<D3DFMT_X1R5G5B5>(); return true;
    case D3DFMT_A1R5G5B5: fn.template operator()<D3DFMT_A1R5G5B5>(); return true;
    case D3DFMT_A4R4G4B4: fn.template operator()<D3DFMT_A4R4G4B4>(); return true;
    case D3DFMT_R3G3B2: fn.template operator()<D3DFMT_R3G3B2>(); return true;
    case D3DFMT_A8: fn.template operator()<D3DFMT_A8>(); return true;
    case D3DFMT_A8R3G3B2: fn.template operator()<D3DFMT_A8R3G3B2>(); return true;
    case D3DFMT_X4R4G4B4: fn.template operator()<D3DFMT_X4R4G4B4>(); return true;
    default: return false;
  }
}

}  // namespace platform::d3d8
