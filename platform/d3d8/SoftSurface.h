// A surface of the software device: pixels stored as the bytes of their format, rows 4-byte
// aligned. It is an image surface, a texture level (whose references are the texture's), the
// back buffer or a depth-stencil surface. Images and texture levels take their storage from the
// device's pool and give it back, so their pixels start undefined; the back buffer and depth
// surfaces start cleared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/SurfaceStoragePool.h"

namespace platform::d3d8 {

class SoftTexture;

class SoftSurface final : public platform::ComObject<IDirect3DSurface8>, public DeviceChild {
 public:
  enum class Kind { Image, TextureLevel, BackBuffer, DepthStencil };

  SoftSurface(SoftDevice* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
              DWORD usage, SoftTexture* container, bool deviceOwned = false);
  ~SoftSurface() override;

  // A texture level counts its texture's references.
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDevice(IDirect3DDevice8** device) override;
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  Kind GetKind() const { return m_kind; }
  UINT Width() const { return m_width; }
  UINT Height() const { return m_height; }
  D3DFORMAT Format() const { return m_format; }
  D3DPOOL Pool() const { return m_pool; }
  DWORD Usage() const { return m_usage; }
  int BytesPerPixel() const { return m_bytes; }
  int Pitch() const { return m_pitch; }
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(m_storage.get()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(m_storage.get()); }
  uint8_t* Row(UINT y) { return Bits() + static_cast<size_t>(y) * m_pitch; }
  bool IsLocked() const { return m_locked; }
  bool IsRenderTarget() const;
  bool IsLockable() const;
  SoftTexture* Container() const { return m_container; }

  // The back buffer keeps its object across a Reset and takes the new size and format.
  void Reallocate(UINT width, UINT height, D3DFORMAT format);
  void Orphan() override;

 private:
  void Allocate();
  bool Pooled() const { return m_kind == Kind::Image || m_kind == Kind::TextureLevel; }

  Kind m_kind;
  UINT m_width;
  UINT m_height;
  D3DFORMAT m_format;
  D3DPOOL m_pool;
  DWORD m_usage;
  SoftTexture* m_container;
  int m_bytes = 0;
  int m_pitch = 0;
  // 32-bit words, so 32-bit pixels are read as their own type; other sizes go through bytes.
  SurfaceStorage m_storage;
  size_t m_words = 0;
  bool m_locked = false;
};

}  // namespace platform::d3d8
