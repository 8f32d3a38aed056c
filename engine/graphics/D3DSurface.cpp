/*
 * Holds one reference to a Direct3D surface and works on it in two ways: through locked memory for
 * pixels and pictures, and through the device for rectangle copies. Create, CreateStencil and
 * Attach release the previous surface first, so at most one is held. The pixel and picture
 * functions lock and unlock by themselves and therefore fail while the caller holds a lock.
 * Loading runs from LoadFromFile through CreateFromImage to LoadFromImage, and SaveToFile goes the
 * other way.
 */
#include "engine/graphics/D3DSurface.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PlainFile.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DError.h"
#include "engine/graphics/D3DTexture.h"
#include "engine/graphics/PixelConvert.h"
#include "engine/graphics/picture/BMPHeader.h"
#include "engine/graphics/picture/ImageFile.h"
#include "platform/kernel/File.h"

CD3DSurface::~CD3DSurface() { Release(); }

bool CD3DSurface::Create(UINT width, UINT height, D3DFORMAT format) {
  // Released before anything can fail, so a false answer leaves the holder empty and not with its
  // old surface.
  Release();
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  m_Surface = device->CreateSurface(width, height, format);
  // After this fall-back the surface differs from the format asked for, which is why the pixel
  // code asks GetFormat.
  if (m_Surface == nullptr && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8))
    m_Surface = device->CreateSurface(width, height, D3DFMT_A4R4G4B4);
  return m_Surface != nullptr;
}

bool CD3DSurface::CreateStencil(UINT width, UINT height, D3DFORMAT format) {
  Release();
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  m_Surface = device->CreateStencilSurface(width, height, format);
  return m_Surface != nullptr;
}

bool CD3DSurface::Attach(IDirect3DSurface8* surface) {
  Release();
  if (surface == nullptr) return false;
  m_Surface = surface;
  return true;
}

void CD3DSurface::Release() {
  if (m_Surface != nullptr) {
    // m_Bits doubles as the lock flag: a surface still locked is unlocked before its reference is
    // given back.
    if (m_Bits != nullptr) m_Surface->UnlockRect();
    m_Surface->Release();
  }
  m_Surface = nullptr;
  m_Bits = nullptr;
  m_Pitch = 0;
}

bool CD3DSurface::Lock() {
  // Locks do not nest. A refused second Lock leaves the first in force, so a caller that got false
  // must not call Unlock.
  if (m_Surface == nullptr || m_Bits != nullptr) return false;
  D3DLOCKED_RECT locked{};
  HRESULT hr = m_Surface->LockRect(&locked, nullptr, 0);
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::Lock() LockRect()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return false;
  }
  // The pitch is the distance in bytes between rows and can exceed the width times the pixel size,
  // so rows must be stepped by it.
  m_Pitch = locked.Pitch;
  m_Bits = locked.pBits;
  return true;
}

bool CD3DSurface::Unlock() {
  if (m_Surface == nullptr || m_Bits == nullptr) return false;
  HRESULT hr = m_Surface->UnlockRect();
  // Forgotten even when UnlockRect fails, so the old pointer is not used again and a later Lock
  // may try afresh.
  m_Bits = nullptr;
  m_Pitch = 0;
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::Unlock() UnlockRect()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return false;
  }
  return true;
}

D3DSURFACE_DESC CD3DSurface::GetDesc() {
  D3DSURFACE_DESC desc{};
  if (m_Surface == nullptr) return desc;
  HRESULT hr = m_Surface->GetDesc(&desc);
  if (FAILED(hr)) {
    DebugPrintf("CD3DSurface::GetDesc() GetDesc()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    // An empty description makes GetSize answer 0 by 0, and FillRect then finds nothing to fill.
    return D3DSURFACE_DESC{};
  }
  return desc;
}

std::pair<int, int> CD3DSurface::GetSize() {
  D3DSURFACE_DESC desc = GetDesc();
  return {static_cast<int>(desc.Width), static_cast<int>(desc.Height)};
}

D3DFORMAT CD3DSurface::GetFormat() { return GetDesc().Format; }

bool CD3DSurface::SetPixel(int x, int y, D3DCOLOR color) {
  if (m_Surface == nullptr) return false;
  // Right and bottom are exclusive, so this is one pixel. At x = -1 the clipped left and right are
  // both 0, and FillRect answers false.
  return FillRect(color, x, y, x + 1, y + 1);
}

D3DCOLOR CD3DSurface::GetPixel(int x, int y) {
  if (m_Surface == nullptr) return 0;
  auto [width, height] = GetSize();
  // Checked before locking, since the address below is computed straight from x and y.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  if (!Lock()) return 0;
  D3DFORMAT format = GetFormat();
  // With a pitch of 1024 and four-byte pixels, pixel (3, 2) lies at 2 * 1024 + 3 * 4 = 2060 bytes.
  const uint8_t* row = static_cast<const uint8_t*>(m_Bits) + static_cast<ptrdiff_t>(y) * m_Pitch;
  D3DCOLOR color = ReadPixelColor(row + static_cast<ptrdiff_t>(x) * PixelFormatBytes(format), format);
  Unlock();
  return color;
}

bool CD3DSurface::FillRect(D3DCOLOR color, int left, int top, int right, int bottom) {
  if (m_Surface == nullptr) return false;
  auto [width, height] = GetSize();
  // On a 64 by 64 surface the rectangle (-10, 50, 20, 80) becomes (0, 50, 20, 64), which is 20 by
  // 14 pixels.
  RECT clipped{std::max(left, 0), std::max(top, 0), std::min(right, width), std::min(bottom, height)};
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return false;
  if (!Lock()) return false;
  FillPixels(m_Bits, m_Pitch, clipped, color, GetFormat());
  Unlock();
  return true;
}

bool CD3DSurface::Fill(D3DCOLOR color) {
  auto [width, height] = GetSize();
  return FillRect(color, 0, 0, width, height);
}

bool CD3DSurface::CopyRect(CD3DSurface* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  if (source == nullptr || m_Surface == nullptr || source->m_Surface == nullptr) return false;
  CD3DDevice* device = GetDevice();
  if (device == nullptr) return false;
  POINT point{x, y};
  // Width and height become exclusive edges: sourceX 8 with width 16 covers columns 8 to 23.
  RECT rect{sourceX, sourceY, sourceX + width, sourceY + height};
  return device->CopyRects(m_Surface, source->m_Surface, point, rect);
}

bool CD3DSurface::CopyFromTexture(ID3DTexture* texture, int x, int y, int sourceX, int sourceY, int width,
                                  int height) {
  if (texture == nullptr || m_Surface == nullptr || !texture->IsCreated()) return false;
  bool result = texture->AttachSurface() &&
                CopyRect(texture->GetAttachedSurface(), x, y, sourceX, sourceY, width, height);
  // Detached whatever the copy answered, so a failed copy does not leave the texture holding a
  // surface reference.
  texture->DetachSurface();
  return result;
}

bool CD3DSurface::LoadFromImage(IImageFile* image, bool colorKey) {
  if (image == nullptr || !Lock()) return false;
  auto [surfaceWidth, surfaceHeight] = GetSize();
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  // Only what the surface holds is written.
  width = std::min(width, surfaceWidth);
  height = std::min(height, surfaceHeight);
  // Fetched again because height may just have been cut down to the surface.
  int pictureHeight = 0;
  image->GetSize(nullptr, &pictureHeight);
  // Rows are bottom-up: the picture's top rows are its last ones.
  const uint8_t* rows = image->GetBits();
  // A picture 100 rows high on a surface of 64 starts 36 rows into the buffer, which skips the
  // picture's bottom 36 rows.
  if (rows != nullptr) rows += static_cast<ptrdiff_t>(pictureHeight - height) * image->GetPitch();
  if (width > 0 && height > 0)
    ConvertImagePixels(m_Bits, rows, image->GetAlpha(), m_Pitch, image->GetPitch(), image->GetAlphaPitch(), width,
                       height, colorKey, image->GetBitCount(), GetFormat());
  Unlock();
  return true;
}

bool CD3DSurface::CreateFromImage(IImageFile* image, D3DFORMAT format, bool colorKey) {
  if (image == nullptr) return false;
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  if (width <= 0 || height <= 0) return false;
  if (!Create(static_cast<UINT>(width), static_cast<UINT>(height), format)) return false;
  return LoadFromImage(image, colorKey);
}

bool CD3DSurface::LoadFromFile(const std::string& name, D3DFORMAT format, bool colorKey) {
  CImageFile image;
  // Opened before anything is released, so a file that cannot be opened leaves the present surface
  // as it was.
  if (!image.Open(name)) return false;
  return CreateFromImage(&image, format, colorKey);
}

bool CD3DSurface::SaveToFile(const std::string& name) {
  auto [width, height] = GetSize();
  uint8_t header[kBMPHeaderBytes];
  int rowBytes = MakeBMP24Header(header, width, height);
  // Must be tested before the cast below, which would turn a negative value into a huge size.
  if (rowBytes < 0) return false;
  // Zero-filled, so any bytes of a row beyond its three per pixel are saved as zeros.
  std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
  if (width > 0 && height > 0) {
    if (!Lock()) return false;
    D3DFORMAT format = GetFormat();
    int bytes = PixelFormatBytes(format);
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = static_cast<const uint8_t*>(m_Bits) + static_cast<ptrdiff_t>(y) * m_Pitch;
      // The file stores the bottom row first: with a height of 4, surface row 0 goes to row 3 of
      // the buffer.
      uint8_t* to = rows.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(rowBytes);
      for (int x = 0; x < width; ++x, to += 3) {
        // A format without a known pixel size is saved as black instead of being read.
        D3DCOLOR color = bytes > 0 ? ReadPixelColor(from + static_cast<ptrdiff_t>(x) * bytes, format) : 0;
        // Blue, green, red, with the alpha dropped: 0xFF102030 is stored as 30 20 10.
        to[0] = static_cast<uint8_t>(color);
        to[1] = static_cast<uint8_t>(color >> 8);
        to[2] = static_cast<uint8_t>(color >> 16);
      }
    }
    Unlock();
  }
  // A save that stops half-way must not cost the file it replaces. The pictures the game writes
  // are a save thumbnail's scratch copies, read back at once: not waited onto the disc.
  return CPlainFile::WriteReplacing(name.c_str(), {{header, sizeof header}, {rows.data(), rows.size()}},
                                    CPlainFile::Keeping::kScratch);
}
