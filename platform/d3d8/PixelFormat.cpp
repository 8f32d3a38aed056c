/*
 * Answers run-time questions about pixel formats and converts single pixels or whole rows. The
 * conversions go through DispatchColorFormat, which turns the format value into a template
 * argument and so picks the matching Layout. A format without a layout yields 0 from the pixel
 * functions and null from the row getters.
 */
#include "platform/d3d8/PixelFormat.h"

namespace platform::d3d8 {

int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8: return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_D32:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4: return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_D16: return 2;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8: return 1;
    default: return 0;
  }
}

// Relies on the colour formats being numbered in one unbroken range.
bool IsColorFormat(D3DFORMAT format) { return format >= D3DFMT_R8G8B8 && format <= D3DFMT_X4R4G4B4; }

bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D32:
    case D3DFMT_D15S1:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D16: return true;
    default: return false;
  }
}

bool FormatHasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_A8R3G3B2: return true;
    default: return false;
  }
}

uint32_t PackColor(D3DFORMAT format, D3DCOLOR argb) {
  uint8_t bytes[4] = {0, 0, 0, 0};
  bool ok = DispatchColorFormat(format, [&]<D3DFORMAT F>() { Layout<F>::Store(bytes, argb); });
  if (!ok) return 0;
  // Only the format's own bytes are read back: white in R5G6B5 gives 0xFFFF.
  return ReadRaw(bytes, BytesPerPixel(format));
}

D3DCOLOR UnpackColor(D3DFORMAT format, uint32_t raw) {
  uint8_t bytes[4];
  // All four bytes are written whatever the format, so Load never meets an uninitialised one;
  // narrow layouts use just the low bytes.
  WriteRaw(bytes, 4, raw);
  D3DCOLOR result = 0;
  DispatchColorFormat(format, [&]<D3DFORMAT F>() { result = Layout<F>::Load(bytes); });
  return result;
}

namespace {

template <D3DFORMAT F>
void UnpackRowT(const uint8_t* src, uint32_t* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = Layout<F>::Load(src + i * Layout<F>::kBytes);
}

template <D3DFORMAT F>
void PackRowT(const uint32_t* src, uint8_t* dst, int n) {
  for (int i = 0; i < n; ++i) Layout<F>::Store(dst + i * Layout<F>::kBytes, src[i]);
}

}  // namespace

RowUnpacker GetRowUnpacker(D3DFORMAT format) {
  RowUnpacker fn = nullptr;
  // Fixing the format in the function pointer spares the row loop a dispatch for each pixel.
  DispatchColorFormat(format, [&]<D3DFORMAT F>() { fn = &UnpackRowT<F>; });
  return fn;
}

RowPacker GetRowPacker(D3DFORMAT format) {
  RowPacker fn = nullptr;
  DispatchColorFormat(format, [&]<D3DFORMAT F>() { fn = &PackRowT<F>; });
  return fn;
}

}  // namespace platform::d3d8
