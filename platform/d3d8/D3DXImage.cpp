// Pictures for D3DX: BMP files held in memory decoded to ARGB, scaled with the asked filter and
// written into texture levels and surfaces in their own formats.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftSurface.h"
#include "platform/d3d8/SoftTexture.h"
#include "platform/d3d8/d3dx8.h"

namespace platform::d3d8 {
namespace {

struct Picture {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<uint32_t> pixels;  // ARGB, top row first
};

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Uncompressed 8-, 24- and 32-bit BMP files, bottom-up or top-down. Anything else, or a file
// shorter than its headers say, is refused.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture) {
  if (data == nullptr || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t offset = Read32(data + 10);
  uint32_t headerSize = Read32(data + 14);
  if (headerSize < 40 || headerSize > size - 14) return false;
  int32_t width = static_cast<int32_t>(Read32(data + 18));
  int32_t height = static_cast<int32_t>(Read32(data + 22));
  int bits = Read16(data + 28);
  uint32_t compression = Read32(data + 30);
  if (width <= 0 || height == 0 || height == INT32_MIN || width > 16384) return false;
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  // Bit fields are read only in the usual layout (masks right after the 40-byte header).
  if (compression == 3 && (size < 66 || Read32(data + 54) != 0xFF0000u || Read32(data + 58) != 0xFF00u || Read32(data + 62) != 0xFFu))
    return false;
  if (bits != 8 && bits != 24 && bits != 32) return false;
  bool topDown = height < 0;
  int rows = topDown ? -height : height;
  if (rows > 16384) return false;
  size_t rowBytes = ((static_cast<size_t>(width) * bits / 8) + 3) & ~static_cast<size_t>(3);
  uint32_t palette[256] = {};
  if (bits == 8) {
    uint32_t colors = Read32(data + 46);
    if (colors == 0 || colors > 256) colors = 256;
    size_t paletteAt = 14 + headerSize;
    if (paletteAt + colors * 4 > size) return false;
    for (uint32_t i = 0; i < colors; ++i) palette[i] = 0xFF000000u | (Read32(data + paletteAt + i * 4) & 0xFFFFFFu);
  }
  if (offset >= size || rowBytes * rows > size - offset) return false;
  picture.width = width;
  picture.height = rows;
  picture.bits = bits;
  picture.pixels.assign(static_cast<size_t>(width) * rows, 0);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = data + offset + rowBytes * static_cast<size_t>(topDown ? y : rows - 1 - y);
    uint32_t* out = &picture.pixels[static_cast<size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      if (bits == 8) out[x] = palette[row[x]];
      else if (bits == 24) out[x] = 0xFF000000u | row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16);
      else out[x] = 0xFF000000u | (Read32(row + x * 4) & 0xFFFFFFu);
    }
  }
  return true;
}

// Weights of the source pixels that make each destination pixel along one axis.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Tap> AxisTaps(int source, int dest, DWORD filter) {
  std::vector<Tap> taps(dest);
  double scale = static_cast<double>(source) / dest;
  for (int d = 0; d < dest; ++d) {
    Tap& tap = taps[d];
    if (filter == D3DX_FILTER_POINT || filter == D3DX_FILTER_NONE) {
      tap.first = std::min(source - 1, static_cast<int>((d + 0.5) * scale));
      tap.weights = {1.0f};
    } else if (scale > 1.0 && (filter == D3DX_FILTER_TRIANGLE || filter == D3DX_FILTER_BOX)) {
      // Shrinking: the average over the destination pixel's footprint.
      double lo = d * scale, hi = (d + 1) * scale;
      tap.first = static_cast<int>(std::floor(lo));
      int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int s = tap.first; s <= last; ++s) {
        double cover = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
        tap.weights.push_back(static_cast<float>(cover / scale));
      }
    } else {
      // Growing, or linear: between the two nearest source centres.
      double c = (d + 0.5) * scale - 0.5;
      int i0 = static_cast<int>(std::floor(c));
      double f = c - i0;
      int a = std::clamp(i0, 0, source - 1), b = std::clamp(i0 + 1, 0, source - 1);
      tap.first = a;
      if (b == a) {
        tap.weights = {1.0f};
      } else {
        tap.weights = {static_cast<float>(1.0 - f), static_cast<float>(f)};
      }
    }
  }
  return taps;
}

// Scales (sw x sh) to (dw x dh); the filter's kind is in its low byte.
std::vector<uint32_t> Resample(const uint32_t* src, int sw, int sh, int pitch, int dw, int dh, DWORD filter) {
  std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
  if (sw == dw && sh == dh) {
    for (int y = 0; y < dh; ++y) std::memcpy(&out[static_cast<size_t>(y) * dw], src + static_cast<size_t>(y) * pitch, dw * 4u);
    return out;
  }
  std::vector<Tap> tx = AxisTaps(sw, dw, filter), ty = AxisTaps(sh, dh, filter);
  std::vector<float> horizontal(static_cast<size_t>(dw) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    for (int x = 0; x < dw; ++x) {
      float acc[4] = {0, 0, 0, 0};
      const Tap& t = tx[x];
      for (size_t k = 0; k < t.weights.size(); ++k) {
        uint32_t c = src[static_cast<size_t>(y) * pitch + t.first + k];
        for (int ch = 0; ch < 4; ++ch) acc[ch] += t.weights[k] * static_cast<float>((c >> (ch * 8)) & 255u);
      }
      std::memcpy(&horizontal[(static_cast<size_t>(y) * dw + x) * 4], acc, sizeof(acc));
    }
  }
  for (int y = 0; y < dh; ++y) {
    const Tap& t = ty[y];
    for (int x = 0; x < dw; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const float* h = &horizontal[((static_cast<size_t>(t.first) + k) * dw + x) * 4];
        for (int ch = 0; ch < 4; ++ch) acc[ch] += t.weights[k] * h[ch];
      }
      uint32_t c = 0;
      for (int ch = 0; ch < 4; ++ch)
        c |= static_cast<uint32_t>(std::clamp(std::lround(acc[ch]), 0L, 255L)) << (ch * 8);
      out[static_cast<size_t>(y) * dw + x] = c;
    }
  }
  return out;
}

void WritePixels(SoftSurface* surface, const RECT& rect, const std::vector<uint32_t>& pixels) {
  RowPacker pack = GetRowPacker(surface->Format());
  if (pack == nullptr) return;
  int w = rect.right - rect.left;
  for (LONG y = rect.top; y < rect.bottom; ++y)
    pack(&pixels[static_cast<size_t>(y - rect.top) * w],
         surface->Row(static_cast<UINT>(y)) + static_cast<size_t>(rect.left) * surface->BytesPerPixel(), w);
}

HRESULT FillFromPicture(SoftSurface* surface, const RECT* destRect, const Picture& picture, const RECT* sourceRect,
                        DWORD filter, D3DCOLOR colorKey) {
  RECT dst = destRect != nullptr ? *destRect
                                 : RECT{0, 0, static_cast<LONG>(surface->Width()), static_cast<LONG>(surface->Height())};
  RECT src = sourceRect != nullptr ? *sourceRect : RECT{0, 0, picture.width, picture.height};
  if (dst.left < 0 || dst.top < 0 || dst.left >= dst.right || dst.top >= dst.bottom ||
      dst.right > static_cast<LONG>(surface->Width()) || dst.bottom > static_cast<LONG>(surface->Height()))
    return D3DERR_INVALIDCALL;
  if (src.left < 0 || src.top < 0 || src.left >= src.right || src.top >= src.bottom || src.right > picture.width ||
      src.bottom > picture.height)
    return D3DERR_INVALIDCALL;
  if (!IsColorFormat(surface->Format())) return D3DERR_INVALIDCALL;
  int sw = src.right - src.left, sh = src.bottom - src.top;
  int dw = dst.right - dst.left, dh = dst.bottom - dst.top;
  // The key is taken out before filtering, so keyed pixels blend in as transparent black.
  std::vector<uint32_t> keyed(static_cast<size_t>(sw) * sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      uint32_t c = picture.pixels[static_cast<size_t>(src.top + y) * picture.width + src.left + x];
      keyed[static_cast<size_t>(y) * sw + x] = (colorKey != 0 && c == colorKey) ? 0u : c;
    }
  DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFFu);
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;
  if (kind == D3DX_FILTER_NONE) {
    // No scaling: the picture's corner, cut to what fits; the rest is transparent black.
    std::vector<uint32_t> placed(static_cast<size_t>(dw) * dh, 0u);
    for (int y = 0; y < std::min(dh, sh); ++y)
      std::memcpy(&placed[static_cast<size_t>(y) * dw], &keyed[static_cast<size_t>(y) * sw],
                  static_cast<size_t>(std::min(dw, sw)) * 4);
    WritePixels(surface, dst, placed);
    return D3D_OK;
  }
  WritePixels(surface, dst, Resample(keyed.data(), sw, sh, sw, dw, dh, kind));
  return D3D_OK;
}

void FillInfo(const Picture& picture, D3DXIMAGE_INFO* info) {
  if (info == nullptr) return;
  info->Width = static_cast<UINT>(picture.width);
  info->Height = static_cast<UINT>(picture.height);
  info->Depth = 1;
  info->MipLevels = 1;
  info->Format = picture.bits == 8 ? D3DFMT_P8 : (picture.bits == 24 ? D3DFMT_R8G8B8 : D3DFMT_X8R8G8B8);
  info->ResourceType = D3DRTYPE_TEXTURE;
  info->ImageFileFormat = D3DXIFF_BMP;
}

UINT NextPowerOfTwo(UINT v) {
  UINT p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

}  // namespace
}  // namespace platform::d3d8

using namespace platform::d3d8;

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, LPCVOID data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, LPDIRECT3DTEXTURE8* texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (device == nullptr || data == nullptr || dataSize == 0 || palette != nullptr) return D3DERR_INVALIDCALL;
  Picture picture;
  if (!DecodeBmp(static_cast<const uint8_t*>(data), dataSize, picture)) return D3DXERR_INVALIDDATA;
  D3DCAPS8 caps;
  device->GetDeviceCaps(&caps);
  if (width == 0 || width == D3DX_DEFAULT) width = static_cast<UINT>(picture.width);
  if (height == 0 || height == D3DX_DEFAULT) height = static_cast<UINT>(picture.height);
  if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) {
    width = NextPowerOfTwo(width);
    height = NextPowerOfTwo(height);
  }
  if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) width = height = std::max(width, height);
  width = std::min<UINT>(width, caps.MaxTextureWidth);
  height = std::min<UINT>(height, caps.MaxTextureHeight);
  if (format == D3DFMT_UNKNOWN) format = D3DFMT_X8R8G8B8;
  if (mipLevels == D3DX_DEFAULT) mipLevels = 0;
  IDirect3DTexture8* created = nullptr;
  HRESULT hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, &created);
  if (FAILED(hr)) return hr;
  auto* soft = static_cast<SoftTexture*>(created);
  hr = FillFromPicture(soft->Level(0), nullptr, picture, nullptr, filter, colorKey);
  if (FAILED(hr)) {
    created->Release();
    return hr;
  }
  // Lower levels from the one above.
  DWORD mipKind = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : (mipFilter & 0xFFu);
  if (mipKind == D3DX_FILTER_NONE) mipKind = D3DX_FILTER_BOX;
  for (UINT level = 1; level < soft->GetLevelCount(); ++level) {
    SoftSurface* above = soft->Level(level - 1);
    SoftSurface* below = soft->Level(level);
    std::vector<uint32_t> pixels(static_cast<size_t>(above->Width()) * above->Height());
    RowUnpacker unpack = GetRowUnpacker(above->Format());
    for (UINT y = 0; y < above->Height(); ++y)
      unpack(above->Row(y), &pixels[static_cast<size_t>(y) * above->Width()], static_cast<int>(above->Width()));
    std::vector<uint32_t> smaller =
        Resample(pixels.data(), static_cast<int>(above->Width()), static_cast<int>(above->Height()),
                 static_cast<int>(above->Width()), static_cast<int>(below->Width()), static_cast<int>(below->Height()),
                 mipKind);
    WritePixels(below, RECT{0, 0, static_cast<LONG>(below->Width()), static_cast<LONG>(below->Height())}, smaller);
  }
  FillInfo(picture, info);
  *texture = created;
  return D3D_OK;
}

HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE8 destination, const void* destPalette,
                                        const RECT* destRect, LPCVOID data, UINT dataSize, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info) {
  if (destination == nullptr || data == nullptr || dataSize == 0 || destPalette != nullptr) return D3DERR_INVALIDCALL;
  Picture picture;
  if (!DecodeBmp(static_cast<const uint8_t*>(data), dataSize, picture)) return D3DXERR_INVALIDDATA;
  auto* surface = static_cast<SoftSurface*>(destination);
  if (surface->IsLocked()) return D3DERR_INVALIDCALL;
  HRESULT hr = FillFromPicture(surface, destRect, picture, sourceRect, filter, colorKey);
  if (SUCCEEDED(hr)) FillInfo(picture, info);
  return hr;
}
