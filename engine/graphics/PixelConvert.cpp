/*
 * Fills, converts and reads raw pixels in a Direct3D format known only at run time. For fills and
 * conversions, Dispatch turns the format into a template argument, and the small helpers then
 * settle bit layout and pixel size at compile time, which keeps format tests out of the pixel
 * loops. Colours are packed by ColorBits, joined with AlphaField and written by Store. Reading one
 * pixel back has its own switch, which also covers D3DFMT_A8, a format that Dispatch does not
 * take.
 */
#include "engine/graphics/PixelConvert.h"

#include <cstring>

#include "engine/graphics/picture/PixelPack.h"

namespace {

// The bits a format stores for red, green and blue (truncated, never rounded); the 16-bit
// colours pack as the CPU images do.
template <DWORD F>
inline uint32_t ColorBits(uint32_t b, uint32_t g, uint32_t r) {
  // Blue comes first, the order the 16-bit packers are handed. The other formats use neither
  // local, hence the attributes.
  [[maybe_unused]] const uint8_t bgr[3] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)};
  [[maybe_unused]] uint16_t packed;
  if constexpr (F == D3DFMT_R8G8B8 || F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8) return (r << 16) | (g << 8) | b;
  if constexpr (F == D3DFMT_R5G6B5) return PackPixel565(packed, bgr);
  if constexpr (F == D3DFMT_X1R5G5B5 || F == D3DFMT_A1R5G5B5) return PackPixel555(packed, bgr);
  // Keeps the high four bits of each channel: red 0xAB, green 0xCD and blue 0xEF give 0xA00, 0xC0
  // and 0xE, together 0xACE.
  if constexpr (F == D3DFMT_A4R4G4B4 || F == D3DFMT_X4R4G4B4) return ((r & 0xF0) << 4) | (g & 0xF0) | (b >> 4);
  // Three bits of red, three of green, two of blue: red 0x80, green 0x60 and blue 0xC0 give 0x80,
  // 0x0C and 0x03, together 0x8F.
  if constexpr (F == D3DFMT_R3G3B2 || F == D3DFMT_A8R3G3B2) return (r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6);
  return 0;
}

// The alpha field of a format holding an alpha byte a.
template <DWORD F>
inline uint32_t AlphaField(uint32_t a) {
  if constexpr (F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8) return a << 24;
  // One bit is all there is, so any alpha but zero counts as opaque, even 1.
  if constexpr (F == D3DFMT_A1R5G5B5) return a != 0 ? 0x8000u : 0;
  if constexpr (F == D3DFMT_A4R4G4B4) return (a >> 4) << 12;
  if constexpr (F == D3DFMT_A8R3G3B2) return a << 8;
  // The unused bits are set to ones whatever the alpha.
  if constexpr (F == D3DFMT_X4R4G4B4) return 0xF000u;
  return 0;
}

// The X formats answer false even where AlphaField gives them bits: those bits are padding, which
// Fill need not preserve and the colour key does not clear.
template <DWORD F>
constexpr bool HasAlpha() {
  return F == D3DFMT_A8R8G8B8 || F == D3DFMT_A1R5G5B5 || F == D3DFMT_A4R4G4B4 || F == D3DFMT_A8R3G3B2;
}

// The bits Fill keeps and the colour key clears. It must name a mask for each format HasAlpha
// accepts, since zero would make both do nothing to the alpha.
template <DWORD F>
constexpr uint32_t AlphaMask() {
  if constexpr (F == D3DFMT_A8R8G8B8) return 0xFF000000u;
  if constexpr (F == D3DFMT_A1R5G5B5) return 0x8000u;
  if constexpr (F == D3DFMT_A4R4G4B4) return 0xF000u;
  if constexpr (F == D3DFMT_A8R3G3B2) return 0xFF00u;
  return 0;
}

// Formats not named here count as two bytes wide, so a new format of another size needs its own
// line. The sizes must agree with PixelFormatBytes.
template <DWORD F>
constexpr int Bytes() {
  if constexpr (F == D3DFMT_R8G8B8) return 3;
  if constexpr (F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8) return 4;
  if constexpr (F == D3DFMT_R3G3B2 || F == D3DFMT_A8) return 1;
  return 2;
}

// Copies bytes instead of casting the pointer, so the pixel need not be aligned. The first byte
// ends up lowest, as in the three-byte case: 11 22 33 reads as 0x332211.
template <DWORD F>
inline uint32_t Load(const uint8_t* p) {
  if constexpr (Bytes<F>() == 4) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else if constexpr (Bytes<F>() == 3) {
    return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
  } else if constexpr (Bytes<F>() == 2) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  } else {
    return p[0];
  }
}

template <DWORD F>
inline void Store(uint8_t* p, uint32_t v) {
  if constexpr (Bytes<F>() == 4) {
    std::memcpy(p, &v, 4);
  } else if constexpr (Bytes<F>() == 3) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  } else if constexpr (Bytes<F>() == 2) {
    uint16_t s = static_cast<uint16_t>(v);
    std::memcpy(p, &s, 2);
  } else {
    p[0] = static_cast<uint8_t>(v);
  }
}

// The rectangle is not clipped here, so the caller must keep it inside the surface; an empty one
// writes nothing. As an example, colour 0x80FF8000 in A4R4G4B4 becomes 0x8F80. With keepAlpha, a
// pixel whose alpha digit was 3 becomes 0x3F80 instead.
template <DWORD F>
void Fill(uint8_t* bits, int pitch, const RECT& rect, D3DCOLOR color, bool keepAlpha) {
  uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  uint32_t colour = ColorBits<F>(b, g, r);
  uint32_t value = colour | AlphaField<F>(a);
  for (LONG y = rect.top; y < rect.bottom; ++y) {
    uint8_t* p = bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(rect.left) * Bytes<F>();
    if constexpr (HasAlpha<F>()) {
      if (keepAlpha) {
        for (LONG x = rect.left; x < rect.right; ++x, p += Bytes<F>())
          Store<F>(p, (Load<F>(p) & AlphaMask<F>()) | colour);
        continue;
      }
    }
    for (LONG x = rect.left; x < rect.right; ++x, p += Bytes<F>()) Store<F>(p, value);
  }
}

// A 24-bit row into a 32-bit format, without the colour key: the common picture. Each pixel but
// the last is read as one word, whose fourth byte (the next pixel's) is masked off.
template <DWORD F, bool Plane>
void ConvertRow24To32(uint8_t* d, const uint8_t* s, const uint8_t* plane, int width) {
  // With no pixels, last would be -1 and the final store would write in front of the row.
  if (width <= 0) return;
  const uint32_t fixed = HasAlpha<F>() ? AlphaField<F>(0xFFu) : 0;
  auto extra = [&](int x) { return Plane ? AlphaField<F>(plane[x]) : fixed; };
  const int last = width - 1;
  for (int x = 0; x < last; ++x) {
    uint32_t colour;
    // Reading four bytes stays inside the row because a later pixel follows. At width 4, x = 2
    // reads bytes 6 to 9 of 12, while the same read for the last pixel would touch byte 12, past
    // the end.
    std::memcpy(&colour, s + 3 * x, 4);
    Store<F>(d + 4 * x, (colour & 0xFFFFFFu) | extra(x));
  }
  Store<F>(d + 4 * last, ColorBits<F>(s[3 * last], s[3 * last + 1], s[3 * last + 2]) | extra(last));
}

template <DWORD F, int SourceBits>
void Convert(uint8_t* destination, const uint8_t* source, const uint8_t* alpha, int destinationPitch,
             int sourcePitch, int alphaPitch, int width, int height, bool colorKey) {
  constexpr int step = SourceBits / 8;
  if constexpr (SourceBits == 24 && (F == D3DFMT_A8R8G8B8 || F == D3DFMT_X8R8G8B8)) {
    // Keyed pictures take the general loop below, because a key pixel must leave the destination's
    // colour bits alone.
    if (!colorKey) {
      // Without an alpha channel in the destination the plane has nowhere to go and is ignored.
      const bool plane = HasAlpha<F>() && alpha != nullptr;
      for (int row = 0; row < height; ++row) {
        uint8_t* d = destination + static_cast<ptrdiff_t>(row) * destinationPitch;
        // Source rows run bottom to top, while the destination and the alpha plane run top to
        // bottom. At height 3, destination row 0 takes source row 2 and alpha row 0.
        const uint8_t* s = source + static_cast<ptrdiff_t>(height - 1 - row) * sourcePitch;
        if (plane)
          ConvertRow24To32<F, true>(d, s, alpha + static_cast<ptrdiff_t>(row) * alphaPitch, width);
        else
          ConvertRow24To32<F, false>(d, s, nullptr, width);
      }
      return;
    }
  }
  for (int row = 0; row < height; ++row) {
    uint8_t* d = destination + static_cast<ptrdiff_t>(row) * destinationPitch;
    const uint8_t* s = source + static_cast<ptrdiff_t>(height - 1 - row) * sourcePitch;
    const uint8_t* plane = alpha != nullptr ? alpha + static_cast<ptrdiff_t>(row) * alphaPitch : nullptr;
    for (int x = 0; x < width; ++x, d += Bytes<F>(), s += step) {
      uint32_t b = s[0], g = s[1], r = s[2];
      // Tested before the alpha plane is looked at, so a key pixel becomes transparent whatever
      // the plane says.
      if (colorKey && b == 0 && g == 0xFF && r == 0) {
        // The key: only the alpha bits change, and formats without alpha keep the pixel.
        if constexpr (HasAlpha<F>()) Store<F>(d, Load<F>(d) & ~AlphaMask<F>());
        continue;
      }
      uint32_t extra;
      if constexpr (HasAlpha<F>()) {
        // With no plane, the picture is opaque. A 32-bit source's fourth byte is not used as alpha
        // here.
        extra = AlphaField<F>(plane != nullptr ? plane[x] : 0xFFu);
      } else if constexpr (F == D3DFMT_X8R8G8B8) {
        // The fourth byte of a 32-bit source is carried along in the padding, unlike in the alpha
        // formats.
        extra = SourceBits == 32 ? static_cast<uint32_t>(s[3]) << 24 : 0;
      } else {
        // Zero for the remaining formats except X4R4G4B4, whose padding is filled with ones.
        extra = AlphaField<F>(0);
      }
      Store<F>(d, ColorBits<F>(b, g, r) | extra);
    }
  }
}

// Turns the source depth into a template argument too, so the step between source pixels is a
// constant in the loop.
template <DWORD F>
bool ConvertFrom(int sourceBits, uint8_t* destination, const uint8_t* source, const uint8_t* alpha,
                 int destinationPitch, int sourcePitch, int alphaPitch, int width, int height, bool colorKey) {
  if (sourceBits == 24)
    Convert<F, 24>(destination, source, alpha, destinationPitch, sourcePitch, alphaPitch, width, height, colorKey);
  else if (sourceBits == 32)
    Convert<F, 32>(destination, source, alpha, destinationPitch, sourcePitch, alphaPitch, width, height, colorKey);
  return true;
}

// Calls fn.template operator()<F>() for the format; false for a format outside the table.
template <class Fn>
bool Dispatch(D3DFORMAT format, Fn&& fn) {
  // The word template is needed because the type of fn depends on a template parameter. A new
  // format needs a case here as well as in the helpers above, PixelFormatBytes and ReadPixelColor.
  switch (format) {
    case D3DFMT_R8G8B8: fn.template operator()<D3DFMT_R8G8B8>(); return true;
    case D3DFMT_A8R8G8B8: fn.template operator()<D3DFMT_A8R8G8B8>(); return true;
    case D3DFMT_X8R8G8B8: fn.template operator()<D3DFMT_X8R8G8B8>(); return true;
    case D3DFMT_R5G6B5: fn.template operator()<D3DFMT_R5G6B5>(); return true;
    case D3DFMT_X1R5G5B5: fn.template operator()<D3DFMT_X1R5G5B5>(); return true;
    case D3DFMT_A1R5G5B5: fn.template operator()<D3DFMT_A1R5G5B5>(); return true;
    case D3DFMT_A4R4G4B4: fn.template operator()<D3DFMT_A4R4G4B4>(); return true;
    case D3DFMT_R3G3B2: fn.template operator()<D3DFMT_R3G3B2>(); return true;
    case D3DFMT_A8R3G3B2: fn.template operator()<D3DFMT_A8R3G3B2>(); return true;
    case D3DFMT_X4R4G4B4: fn.template operator()<D3DFMT_X4R4G4B4>(); return true;
    default: return false;
  }
}

}  // namespace

// Zero marks a format this code does not know, so a caller can test for it before computing
// offsets.
int PixelFormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: return 4;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8: return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4: return 2;
    default: return 0;
  }
}

// Overwrites alpha along with colour. A null pointer or a format outside Dispatch's table leaves
// memory untouched.
void FillPixels(void* bits, int pitch, const RECT& rect, D3DCOLOR color, D3DFORMAT format) {
  if (bits == nullptr) return;
  Dispatch(format, [&]<DWORD F>() { Fill<F>(static_cast<uint8_t*>(bits), pitch, rect, color, false); });
}

// Leaves each pixel's alpha as it was and ignores the alpha in color. Formats without an alpha
// channel have nothing to keep, so for them the result is the same as FillPixels.
void FillPixelColors(void* bits, int pitch, const RECT& rect, D3DCOLOR color, D3DFORMAT format) {
  if (bits == nullptr) return;
  Dispatch(format, [&]<DWORD F>() { Fill<F>(static_cast<uint8_t*>(bits), pitch, rect, color, true); });
}

// The pitches are in bytes. A null alpha means no plane, which makes the pixels opaque in formats
// with alpha.
bool ConvertImagePixels(void* destination, const uint8_t* source, const uint8_t* alpha, int destinationPitch,
                        int sourcePitch, int alphaPitch, int width, int height, bool colorKey, int sourceBits,
                        D3DFORMAT format) {
  if (destination == nullptr || source == nullptr) return false;
  Dispatch(format, [&]<DWORD F>() {
    ConvertFrom<F>(sourceBits, static_cast<uint8_t*>(destination), source, alpha, destinationPitch, sourcePitch,
                   alphaPitch, width, height, colorKey);
  });
  return true;
}

D3DCOLOR ReadPixelColor(const void* pixel, D3DFORMAT format) {
  const uint8_t* p = static_cast<const uint8_t*>(pixel);
  uint8_t bgra[4] = {0, 0, 0, 0};
  uint16_t wide = 0;
  // Copied only for two-byte formats, so that a one-byte pixel at the end of a buffer is not read
  // past its end.
  if (PixelFormatBytes(format) == 2) std::memcpy(&wide, p, 2);
  switch (format) {
    case D3DFMT_R8G8B8: return 0xFF000000u | (static_cast<uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
    case D3DFMT_A8R8G8B8: return Load<D3DFMT_A8R8G8B8>(p);
    // The padding byte may hold anything, so it is replaced with full alpha.
    case D3DFMT_X8R8G8B8: return 0xFF000000u | (Load<D3DFMT_X8R8G8B8>(p) & 0xFFFFFFu);
    case D3DFMT_R5G6B5: UnpackR5G6B5(bgra, wide); break;
    case D3DFMT_X1R5G5B5: UnpackX1R5G5B5(bgra, wide); break;
    case D3DFMT_A1R5G5B5: UnpackA1R5G5B5(bgra, wide); break;
    case D3DFMT_A4R4G4B4: UnpackA4R4G4B4(bgra, wide); break;
    case D3DFMT_X4R4G4B4: UnpackX4R4G4B4(bgra, wide); break;
    case D3DFMT_R3G3B2: UnpackR3G3B2(bgra, p[0]); break;
    case D3DFMT_A8R3G3B2: UnpackA8R3G3B2(bgra, wide); break;
    // An alpha-only pixel reads as black with its alpha.
    case D3DFMT_A8: return static_cast<uint32_t>(p[0]) << 24;
    default: return 0;
  }
  // The unpackers leave blue, green, red, alpha in that order: 0x10, 0x20, 0x30, 0xFF becomes
  // 0xFF302010.
  return (static_cast<uint32_t>(bgra[3]) << 24) | (static_cast<uint32_t>(bgra[2]) << 16) | (bgra[1] << 8) | bgra[0];
}
