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
  RECT area{};                   // the part of the picture decoded
  std::vector<uint32_t> pixels;  // the area's ARGB, top row first
};

uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Uncompressed 8-, 24- and 32-bit BMP files, bottom-up or top-down. Anything else, or a file
// shorter than its headers say, is refused. Only the area asked for is decoded when it lies
// within the picture; otherwise the whole of it.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& picture, const RECT* area = nullptr) {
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
  const bool inside = area != nullptr && area->left >= 0 && area->top >= 0 && area->left < area->right &&
                      area->top < area->bottom && area->right <= width && area->bottom <= rows;
  picture.area = inside ? *area : RECT{0, 0, width, rows};
  const int left = picture.area.left, areaWidth = picture.area.right - picture.area.left;
  picture.pixels.resize(static_cast<size_t>(areaWidth) * (picture.area.bottom - picture.area.top));
  uint32_t* out = picture.pixels.data();
  for (int y = picture.area.top; y < picture.area.bottom; ++y, out += areaWidth) {
    const uint8_t* row = data + offset + rowBytes * static_cast<size_t>(topDown ? y : rows - 1 - y);
    if (bits == 8) {
      row += left;
      for (int x = 0; x < areaWidth; ++x) out[x] = palette[row[x]];
    } else if (bits == 24) {
      row += static_cast<size_t>(left) * 3;
      for (int x = 0; x < areaWidth; ++x, row += 3) out[x] = 0xFF000000u | row[0] | (row[1] << 8) | (row[2] << 16);
    } else {
      row += static_cast<size_t>(left) * 4;
      for (int x = 0; x < areaWidth; ++x, row += 4) out[x] = 0xFF000000u | row[0] | (row[1] << 8) | (row[2] << 16);
    }
  }
  return true;
}

// Weights of the source pixels that make each destination pixel along one axis, all taps of the
// axis in one array. Taps of weight 0 are left out: adding 0 to a non-negative sum changes nothing.
struct AxisTaps {
  std::vector<int> first;   // per destination pixel
  std::vector<int> start;   // per destination pixel, and one past the end
  std::vector<float> weights;
};

AxisTaps MakeAxisTaps(int source, int dest, DWORD filter) {
  AxisTaps taps;
  taps.first.resize(dest);
  taps.start.resize(dest + 1);
  taps.weights.reserve(static_cast<size_t>(dest) * 2);
  double scale = static_cast<double>(source) / dest;
  auto add = [&taps](float weight) {
    if (weight != 0.0f) taps.weights.push_back(weight);
  };
  for (int d = 0; d < dest; ++d) {
    taps.start[d] = static_cast<int>(taps.weights.size());
    if (filter == D3DX_FILTER_POINT || filter == D3DX_FILTER_NONE) {
      taps.first[d] = std::min(source - 1, static_cast<int>((d + 0.5) * scale));
      add(1.0f);
    } else if (scale > 1.0 && (filter == D3DX_FILTER_TRIANGLE || filter == D3DX_FILTER_BOX)) {
      // Shrinking: the average over the destination pixel's footprint.
      double lo = d * scale, hi = (d + 1) * scale;
      taps.first[d] = static_cast<int>(std::floor(lo));
      int last = std::min(source - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int s = taps.first[d]; s <= last; ++s) {
        double cover = std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s));
        taps.weights.push_back(static_cast<float>(cover / scale));
      }
    } else {
      // Growing, or linear: between the two nearest source centres.
      double c = (d + 0.5) * scale - 0.5;
      int i0 = static_cast<int>(std::floor(c));
      double f = c - i0;
      int a = std::clamp(i0, 0, source - 1), b = std::clamp(i0 + 1, 0, source - 1);
      taps.first[d] = a;
      if (b == a) {
        add(1.0f);
      } else {
        add(static_cast<float>(1.0 - f));  // never 0: f is below 1
        add(static_cast<float>(f));
      }
    }
  }
  taps.start[dest] = static_cast<int>(taps.weights.size());
  return taps;
}

// std::lround clamped to a channel; the sums are never negative, and widening to double makes
// the half added exact.
inline uint32_t RoundChannel(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 254.5f) return 255;
  return static_cast<uint32_t>(static_cast<double>(value) + 0.5);
}

// Scales (sw x sh) to (dw x dh); the filter's kind is in its low byte. Rows first, then
// columns, each sum taken in tap order, so every filter gives the same pixels as the plain
// per-pixel form.
std::vector<uint32_t> Resample(const uint32_t* src, int sw, int sh, int pitch, int dw, int dh, DWORD filter) {
  std::vector<uint32_t> out(static_cast<size_t>(dw) * dh);
  if (sw == dw && sh == dh) {
    for (int y = 0; y < dh; ++y) std::memcpy(&out[static_cast<size_t>(y) * dw], src + static_cast<size_t>(y) * pitch, dw * 4u);
    return out;
  }
  const AxisTaps tx = MakeAxisTaps(sw, dw, filter), ty = MakeAxisTaps(sh, dh, filter);
  // Only the source rows some destination row uses are filtered across.
  std::vector<char> rowUsed(static_cast<size_t>(sh), 0);
  for (int y = 0; y < dh; ++y)
    for (int k = ty.start[y]; k < ty.start[y + 1]; ++k) rowUsed[static_cast<size_t>(ty.first[y] + k - ty.start[y])] = 1;
  std::vector<float> horizontal(static_cast<size_t>(dw) * sh * 4);
  std::vector<float> channels(static_cast<size_t>(sw) * 4);
  for (int y = 0; y < sh; ++y) {
    if (!rowUsed[static_cast<size_t>(y)]) continue;
    const uint32_t* row = src + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < sw; ++x) {
      const uint32_t c = row[x];
      float* ch = &channels[static_cast<size_t>(x) * 4];
      ch[0] = static_cast<float>(c & 255u);
      ch[1] = static_cast<float>((c >> 8) & 255u);
      ch[2] = static_cast<float>((c >> 16) & 255u);
      ch[3] = static_cast<float>(c >> 24);
    }
    float* h = &horizontal[static_cast<size_t>(y) * dw * 4];
    for (int x = 0; x < dw; ++x) {
      float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
      const float* ch = &channels[static_cast<size_t>(tx.first[x]) * 4];
      for (int k = tx.start[x]; k < tx.start[x + 1]; ++k, ch += 4) {
        const float w = tx.weights[static_cast<size_t>(k)];
        a0 += w * ch[0];
        a1 += w * ch[1];
        a2 += w * ch[2];
        a3 += w * ch[3];
      }
      h[x * 4] = a0;
      h[x * 4 + 1] = a1;
      h[x * 4 + 2] = a2;
      h[x * 4 + 3] = a3;
    }
  }
  std::vector<float> sums(static_cast<size_t>(dw) * 4);
  const size_t rowFloats = static_cast<size_t>(dw) * 4;
  for (int y = 0; y < dh; ++y) {
    std::fill(sums.begin(), sums.end(), 0.0f);
    const float* h = &horizontal[static_cast<size_t>(ty.first[y]) * rowFloats];
    for (int k = ty.start[y]; k < ty.start[y + 1]; ++k, h += rowFloats) {
      const float w = ty.weights[static_cast<size_t>(k)];
      for (size_t i = 0; i < rowFloats; ++i) sums[i] += w * h[i];
    }
    uint32_t* o = &out[static_cast<size_t>(y) * dw];
    for (int x = 0; x < dw; ++x) {
      const float* a = &sums[static_cast<size_t>(x) * 4];
      o[x] = RoundChannel(a[0]) | RoundChannel(a[1]) << 8 | RoundChannel(a[2]) << 16 | RoundChannel(a[3]) << 24;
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

HRESULT FillFromPicture(SoftSurface* surface, const RECT* destRect, Picture& picture, const RECT* sourceRect,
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
  DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFFu);
  if (kind < D3DX_FILTER_NONE || kind > D3DX_FILTER_BOX) return D3DERR_INVALIDCALL;
  // The source's pixels, the key taken out before filtering so that keyed pixels blend in as
  // transparent black; the decoded area is used as it is when it is the source.
  const RECT& area = picture.area;
  std::vector<uint32_t> keyed;
  if (area.left == src.left && area.top == src.top && area.right == src.right && area.bottom == src.bottom) {
    keyed = std::move(picture.pixels);
  } else {
    const int areaWidth = area.right - area.left;
    keyed.resize(static_cast<size_t>(sw) * sh);
    for (int y = 0; y < sh; ++y)
      std::memcpy(&keyed[static_cast<size_t>(y) * sw],
                  &picture.pixels[static_cast<size_t>(src.top - area.top + y) * areaWidth + (src.left - area.left)],
                  static_cast<size_t>(sw) * 4);
  }
  if (colorKey != 0)
    for (uint32_t& c : keyed)
      if (c == colorKey) c = 0u;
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
  if (!DecodeBmp(static_cast<const uint8_t*>(data), dataSize, picture, sourceRect)) return D3DXERR_INVALIDDATA;
  auto* surface = static_cast<SoftSurface*>(destination);
  if (surface->IsLocked()) return D3DERR_INVALIDCALL;
  HRESULT hr = FillFromPicture(surface, destRect, picture, sourceRect, filter, colorKey);
  if (SUCCEEDED(hr)) FillInfo(picture, info);
  return hr;
}
