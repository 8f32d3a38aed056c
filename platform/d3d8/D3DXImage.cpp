// Pictures for D3DX: BMP files held in memory decoded to ARGB, scaled with the asked filter and
// written into texture levels and surfaces in their own formats.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// A pixel's four channels as floats, in the order of its bytes. With SSE2 the four lanes take
// the same IEEE operations, in the same order, as four separate floats would, so both forms
// give the same sums to the bit.
#if defined(__SSE2__)
struct Channels {
  __m128 v;
};

inline Channels ZeroChannels() { return Channels{_mm_setzero_ps()}; }

inline Channels ToChannels(uint32_t c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(c));
  v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero);
  return Channels{_mm_cvtepi32_ps(v)};
}

inline void ToChannelsRow(const uint32_t* pixels, Channels* out, int n) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 4 <= n; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
    const __m128i low = _mm_unpacklo_epi8(four, zero), high = _mm_unpackhi_epi8(four, zero);
    out[x].v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero));
    out[x + 1].v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero));
    out[x + 2].v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero));
    out[x + 3].v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero));
  }
  for (; x < n; ++x) out[x] = ToChannels(pixels[x]);
}

// A weight in all four lanes.
inline Channels SplatWeight(float weight) { return Channels{_mm_set1_ps(weight)}; }

inline Channels AddWeighted(Channels sum, Channels weight, Channels c) {
  return Channels{_mm_add_ps(sum.v, _mm_mul_ps(weight.v, c.v))};
}

// std::lround clamped to a channel, as floor(v + 0.5): the fraction v - trunc(v) is exact for
// these magnitudes; packing saturates to 0..255. A NaN (never met) falls to 0 through the
// conversion's out-of-range value.
inline uint32_t ToPixel(Channels sum) {
  const __m128 v = _mm_min_ps(_mm_set1_ps(256.0f), sum.v);
  __m128i whole = _mm_cvttps_epi32(v);
  const __m128 fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
  whole = _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f))));
  whole = _mm_packs_epi32(whole, whole);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(whole, whole)));
}
#else
struct Channels {
  float c[4];
};

inline Channels ZeroChannels() { return Channels{{0.0f, 0.0f, 0.0f, 0.0f}}; }

inline Channels ToChannels(uint32_t c) {
  return Channels{{static_cast<float>(c & 255u), static_cast<float>((c >> 8) & 255u),
                   static_cast<float>((c >> 16) & 255u), static_cast<float>(c >> 24)}};
}

inline void ToChannelsRow(const uint32_t* pixels, Channels* out, int n) {
  for (int x = 0; x < n; ++x) out[x] = ToChannels(pixels[x]);
}

inline Channels SplatWeight(float weight) { return Channels{{weight, weight, weight, weight}}; }

inline Channels AddWeighted(Channels sum, Channels weight, Channels c) {
  for (int i = 0; i < 4; ++i) sum.c[i] += weight.c[i] * c.c[i];
  return sum;
}

// std::lround clamped to a channel; widening to double makes the half added exact.
inline uint32_t RoundChannel(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 254.5f) return 255;
  return static_cast<uint32_t>(static_cast<double>(value) + 0.5);
}

inline uint32_t ToPixel(Channels sum) {
  return RoundChannel(sum.c[0]) | RoundChannel(sum.c[1]) << 8 | RoundChannel(sum.c[2]) << 16 |
         RoundChannel(sum.c[3]) << 24;
}
#endif

// Packs ARGB rows into a rectangle of a surface in the surface's own format.
class RowWriter {
 public:
  RowWriter(SoftSurface* surface, const RECT& rect)
      : m_Surface(surface), m_Pack(GetRowPacker(surface->Format())), m_Left(rect.left), m_Top(rect.top),
        m_Width(rect.right - rect.left) {}
  bool CanWrite() const { return m_Pack != nullptr; }
  void Write(int y, const uint32_t* pixels) const {
    uint8_t* row = m_Surface->Row(static_cast<UINT>(m_Top + y));
    m_Pack(pixels, row + static_cast<size_t>(m_Left) * m_Surface->BytesPerPixel(), m_Width);
  }

 private:
  SoftSurface* m_Surface;
  RowPacker m_Pack;
  LONG m_Left, m_Top;
  int m_Width;
};

// Scales (sw x sh) to (dw x dh) and hands each destination row to the writer; the filter's kind
// is in its low byte. Rows first, then columns, each channel's sum taken in tap order, so every
// filter gives the same pixels as the plain per-pixel form. A source row is filtered across only
// when some destination row uses it, once, into a ring of as many rows as one destination row
// spans.
void Resample(const uint32_t* src, int sw, int sh, int pitch, int dw, int dh, DWORD filter, const RowWriter& writer) {
  if (!writer.CanWrite()) return;
  if (sw == dw && sh == dh) {
    for (int y = 0; y < dh; ++y) writer.Write(y, src + static_cast<size_t>(y) * pitch);
    return;
  }
  const AxisTaps tx = MakeAxisTaps(sw, dw, filter), ty = MakeAxisTaps(sh, dh, filter);
  std::vector<Channels> across(tx.weights.size());
  for (size_t k = 0; k < across.size(); ++k) across[k] = SplatWeight(tx.weights[k]);
  int span = 1;
  for (int y = 0; y < dh; ++y) span = std::max(span, ty.start[y + 1] - ty.start[y]);
  const size_t ringRows = static_cast<size_t>(span);
  std::vector<Channels> ring(ringRows * dw);
  std::vector<int> ringRow(ringRows, -1);
  std::vector<Channels> source(static_cast<size_t>(sw));
  auto filterRow = [&](int y) -> const Channels* {
    const size_t slot = static_cast<size_t>(y) % ringRows;
    Channels* h = &ring[slot * dw];
    if (ringRow[slot] == y) return h;
    ringRow[slot] = y;
    ToChannelsRow(src + static_cast<size_t>(y) * pitch, source.data(), sw);
    for (int x = 0; x < dw; ++x) {
      const int begin = tx.start[x], end = tx.start[x + 1];
      const Channels* s = &source[static_cast<size_t>(tx.first[x])];
      if (end - begin == 1 && tx.weights[static_cast<size_t>(begin)] == 1.0f) {
        h[x] = *s;  // 0 + 1 * c is c
        continue;
      }
      Channels sum = ZeroChannels();
      for (int k = begin; k < end; ++k, ++s) sum = AddWeighted(sum, across[static_cast<size_t>(k)], *s);
      h[x] = sum;
    }
    return h;
  };
  std::vector<const Channels*> rows(ringRows);
  std::vector<Channels> down(ringRows);
  std::vector<uint32_t> out(static_cast<size_t>(dw));
  for (int y = 0; y < dh; ++y) {
    const int begin = ty.start[y], count = ty.start[y + 1] - begin;
    for (int k = 0; k < count; ++k) {
      rows[static_cast<size_t>(k)] = filterRow(ty.first[y] + k);
      down[static_cast<size_t>(k)] = SplatWeight(ty.weights[static_cast<size_t>(begin + k)]);
    }
    if (count == 1 && ty.weights[static_cast<size_t>(begin)] == 1.0f) {
      for (int x = 0; x < dw; ++x) out[static_cast<size_t>(x)] = ToPixel(rows[0][x]);
    } else if (count == 2) {
      const Channels *r0 = rows[0], *r1 = rows[1];
      for (int x = 0; x < dw; ++x)
        out[static_cast<size_t>(x)] = ToPixel(AddWeighted(AddWeighted(ZeroChannels(), down[0], r0[x]), down[1], r1[x]));
    } else {
      for (int x = 0; x < dw; ++x) {
        Channels sum = ZeroChannels();
        for (size_t k = 0; k < static_cast<size_t>(count); ++k) sum = AddWeighted(sum, down[k], rows[k][x]);
        out[static_cast<size_t>(x)] = ToPixel(sum);
      }
    }
    writer.Write(y, out.data());
  }
}

void WritePixels(SoftSurface* surface, const RECT& rect, const std::vector<uint32_t>& pixels) {
  RowWriter writer(surface, rect);
  if (!writer.CanWrite()) return;
  for (int y = 0; y < rect.bottom - rect.top; ++y)
    writer.Write(y, &pixels[static_cast<size_t>(y) * (rect.right - rect.left)]);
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
  Resample(keyed.data(), sw, sh, sw, dw, dh, kind, RowWriter(surface, dst));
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
    Resample(pixels.data(), static_cast<int>(above->Width()), static_cast<int>(above->Height()),
             static_cast<int>(above->Width()), static_cast<int>(below->Width()), static_cast<int>(below->Height()),
             mipKind,
             RowWriter(below, RECT{0, 0, static_cast<LONG>(below->Width()), static_cast<LONG>(below->Height())}));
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
