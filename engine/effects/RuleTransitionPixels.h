// How the CPU transitions read a captured pixel of each source format and write a result pixel:
// every channel is moved to the top bits of its byte with zeros below (nothing is replicated),
// and a result is either A8R8G8B8 or the A4R4G4B4 a device falls back to. One trait per format
// lets each pixel loop be instantiated per (result, source) pair with no per-pixel format test.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/d3d8/d3d8.h"

namespace transitionpixels {

inline uint32_t Load16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
inline uint32_t FromR3G3B2(uint32_t u) { return Argb(0, u & 0xE0u, (u & 0x1Cu) << 3, (u & 0x03u) << 6); }

// Source formats: Bytes per pixel and Read (ARGB, alpha as the dissolves keep it).
template <D3DFORMAT F>
struct Source;

template <>
struct Source<D3DFMT_R8G8B8> {
  static constexpr int kBytes = 3;
  static uint32_t Read(const uint8_t* p) { return Argb(255, p[2], p[1], p[0]); }
};
template <>
struct Source<D3DFMT_A8R8G8B8> {
  static constexpr int kBytes = 4;
  static uint32_t Read(const uint8_t* p) { return Load32(p); }
};
template <>
struct Source<D3DFMT_X8R8G8B8> {
  static constexpr int kBytes = 4;
  static uint32_t Read(const uint8_t* p) { return Load32(p) | 0xFF000000u; }
};
template <>
struct Source<D3DFMT_R5G6B5> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v = Load16(p);
    return Argb(255, (v >> 8) & 0xF8u, (v >> 3) & 0xFCu, (v & 0x1Fu) << 3);
  }
};
template <>
struct Source<D3DFMT_X1R5G5B5> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v = Load16(p);
    return Argb(255, (v >> 7) & 0xF8u, (v >> 2) & 0xF8u, (v & 0x1Fu) << 3);
  }
};
template <>
struct Source<D3DFMT_A1R5G5B5> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v = Load16(p);
    return Argb((v & 0x8000u) != 0 ? 255 : 0, (v >> 7) & 0xF8u, (v >> 2) & 0xF8u, (v & 0x1Fu) << 3);
  }
};
template <>
struct Source<D3DFMT_A4R4G4B4> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v = Load16(p), a = v >> 12;
    return Argb(a == 0 ? 0 : a * 16 + 15, (v >> 4) & 0xF0u, v & 0xF0u, (v & 0x0Fu) << 4);
  }
};
template <>
struct Source<D3DFMT_X4R4G4B4> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) {
    uint32_t v = Load16(p);
    return Argb(255, (v >> 4) & 0xF0u, v & 0xF0u, (v & 0x0Fu) << 4);
  }
};
template <>
struct Source<D3DFMT_R3G3B2> {
  static constexpr int kBytes = 1;
  static uint32_t Read(const uint8_t* p) { return FromR3G3B2(p[0]) | 0xFF000000u; }
};
template <>
struct Source<D3DFMT_A8R3G3B2> {
  static constexpr int kBytes = 2;
  static uint32_t Read(const uint8_t* p) { return FromR3G3B2(p[0]) | (static_cast<uint32_t>(p[1]) << 24); }
};

// Result formats: Write an ARGB colour; Clear makes a pixel fully transparent.
template <D3DFORMAT F>
struct Result;

template <>
struct Result<D3DFMT_A8R8G8B8> {
  static constexpr int kBytes = 4;
  static void Write(uint8_t* p, uint32_t argb) { std::memcpy(p, &argb, 4); }
};
template <>
struct Result<D3DFMT_A4R4G4B4> {
  static constexpr int kBytes = 2;
  static void Write(uint8_t* p, uint32_t argb) {
    uint32_t v = ((argb >> 16) & 0xF000u) | ((argb >> 12) & 0x0F00u) | ((argb >> 8) & 0x00F0u) | ((argb >> 4) & 0x000Fu);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
};

// Calls fn.template operator()<ResultFormat, SourceFormat>() for the pair, answering true, or
// answers false when either format has no loop (a result other than the two, a D3DFMT_A8 source).
template <class Fn>
bool DispatchFormats(D3DFORMAT result, D3DFORMAT source, Fn&& fn) {
  auto bySource = [&]<D3DFORMAT R>() {
    switch (source) {
      case D3DFMT_R8G8B8: fn.template operator()<R, D3DFMT_R8G8B8>(); return true;
      case D3DFMT_A8R8G8B8: fn.template operator()<R, D3DFMT_A8R8G8B8>(); return true;
      case D3DFMT_X8R8G8B8: fn.template operator()<R, D3DFMT_X8R8G8B8>(); return true;
      case D3DFMT_R5G6B5: fn.template operator()<R, D3DFMT_R5G6B5>(); return true;
      case D3DFMT_X1R5G5B5: fn.template operator()<R, D3DFMT_X1R5G5B5>(); return true;
      case D3DFMT_A1R5G5B5: fn.template operator()<R, D3DFMT_A1R5G5B5>(); return true;
      case D3DFMT_A4R4G4B4: fn.template operator()<R, D3DFMT_A4R4G4B4>(); return true;
      case D3DFMT_R3G3B2: fn.template operator()<R, D3DFMT_R3G3B2>(); return true;
      case D3DFMT_A8R3G3B2: fn.template operator()<R, D3DFMT_A8R3G3B2>(); return true;
      case D3DFMT_X4R4G4B4: fn.template operator()<R, D3DFMT_X4R4G4B4>(); return true;
      default: return false;
    }
  };
  if (result == D3DFMT_A8R8G8B8) return bySource.template operator()<D3DFMT_A8R8G8B8>();
  if (result == D3DFMT_A4R4G4B4) return bySource.template operator()<D3DFMT_A4R4G4B4>();
  return false;
}

}  // namespace transitionpixels
