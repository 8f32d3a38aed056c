/*
 * Keeps the pixels of an image, back buffer, depth buffer or texture level in one block of 32-bit
 * words and lends them out through LockRect. The constructor and Reallocate both use Allocate,
 * which works out the row pitch and takes the block from the device's pool or the heap. A surface
 * inside a texture shares the texture's lifetime, so its reference counting and device lookup go
 * to the container. m_locked allows one lock at a time.
 */
#include "platform/d3d8/SoftSurface.h"

#include <cstdlib>
#include <new>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftDevice.h"
#include "platform/d3d8/SoftTexture.h"

namespace platform::d3d8 {

SoftSurface::SoftSurface(SoftDevice* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                         DWORD usage, SoftTexture* container, bool deviceOwned)
    : DeviceChild(device, !deviceOwned && (kind == Kind::Image || kind == Kind::DepthStencil),
                  !deviceOwned && kind == Kind::DepthStencil && pool == D3DPOOL_DEFAULT),
      m_kind(kind),
      m_width(width),
      m_height(height),
      m_format(format),
      m_pool(pool),
      m_usage(usage),
      m_container(container) {
  Allocate();
}

SoftSurface::~SoftSurface() {
  // Returned under the same word count that Allocate passed to Take. Without an owner there is no
  // pool to reach, and m_storage frees the block itself.
  if (Pooled() && Owner() != nullptr) Owner()->StoragePool().Give(std::move(m_storage), m_words);
}

void SoftSurface::Allocate() {
  m_bytes = platform::d3d8::BytesPerPixel(m_format);
  // Rows are rounded up to 4 bytes: 5 pixels of 2 bytes take 10 and get a pitch of 12. This also
  // makes the word count below exact.
  m_pitch = static_cast<int>((static_cast<size_t>(m_width) * m_bytes + 3) & ~static_cast<size_t>(3));
  m_words = static_cast<size_t>(m_pitch) / 4 * m_height;
  // Reallocate arrives with a block still held; it is let go before the new one is taken.
  m_storage.reset();
  if (Pooled() && Owner() != nullptr) {
    m_storage = Owner()->StoragePool().Take(m_words);
  } else {
    // Heap storage starts zeroed. An empty surface still asks for one word, because calloc may
    // return null for size 0 and that would be taken as a failure.
    m_storage.reset(static_cast<uint32_t*>(std::calloc(m_words == 0 ? 1 : m_words, sizeof(uint32_t))));
  }
  if (m_storage == nullptr) throw std::bad_alloc();  // as the allocation of the object itself
}

// Pixels are not carried over, and pointers from an earlier LockRect no longer refer to this
// surface's storage, so the lock is dropped too.
void SoftSurface::Reallocate(UINT width, UINT height, D3DFORMAT format) {
  m_width = width;
  m_height = height;
  m_format = format;
  m_locked = false;
  Allocate();
}

void SoftSurface::Orphan() { DeviceChild::Orphan(); }

ULONG SoftSurface::AddRef() {
  if (m_container != nullptr) return m_container->AddRef();
  return ComObject::AddRef();
}

ULONG SoftSurface::Release() {
  if (m_container != nullptr) return m_container->Release();
  return ComObject::Release();
}

HRESULT SoftSurface::GetDevice(IDirect3DDevice8** device) {
  if (m_container != nullptr) return m_container->GetDevice(device);
  return GetOwnerInterface(device);
}

HRESULT SoftSurface::GetDesc(D3DSURFACE_DESC* desc) {
  if (desc == nullptr) return D3DERR_INVALIDCALL;
  desc->Format = m_format;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = m_usage;
  desc->Pool = m_pool;
  // Counts whole rows with their padding, not just the visible pixels.
  desc->Size = static_cast<UINT>(static_cast<size_t>(m_pitch) * m_height);
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = m_width;
  desc->Height = m_height;
  return D3D_OK;
}

bool SoftSurface::IsRenderTarget() const {
  return m_kind == Kind::BackBuffer || (m_usage & D3DUSAGE_RENDERTARGET) != 0;
}

bool SoftSurface::IsLockable() const {
  switch (m_kind) {
    case Kind::Image:
    case Kind::BackBuffer: return true;
    case Kind::DepthStencil: return m_format == D3DFMT_D16_LOCKABLE;
    // A texture level in the default pool can be locked only if it was created as dynamic.
    case Kind::TextureLevel: return m_pool != D3DPOOL_DEFAULT || (m_usage & D3DUSAGE_DYNAMIC) != 0;
  }
  return false;
}

HRESULT SoftSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (locked == nullptr) return D3DERR_INVALIDCALL;
  // Cleared before the checks, so a refused lock leaves a null pointer instead of an old one.
  locked->pBits = nullptr;
  locked->Pitch = 0;
  // A format with no whole number of bytes per pixel gives m_bytes 0, and no pixel address can be
  // worked out for it.
  if (m_locked || !IsLockable() || m_bytes == 0) return D3DERR_INVALIDCALL;
  LONG left = 0, top = 0;
  if (rect != nullptr) {
    // Negative and empty rectangles are rejected first, so right and bottom are positive when cast
    // to unsigned.
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        static_cast<UINT>(rect->right) > m_width || static_cast<UINT>(rect->bottom) > m_height)
      return D3DERR_INVALIDCALL;
    left = rect->left;
    top = rect->top;
  }
  m_locked = true;
  locked->Pitch = m_pitch;
  // With a pitch of 12 and 2 bytes per pixel, left 3 and top 2 start at byte 24 + 6 = 30. The
  // pitch stays that of the full surface.
  locked->pBits = Bits() + static_cast<size_t>(top) * m_pitch + static_cast<size_t>(left) * m_bytes;
  return D3D_OK;
}

HRESULT SoftSurface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  return D3D_OK;
}

}  // namespace platform::d3d8
