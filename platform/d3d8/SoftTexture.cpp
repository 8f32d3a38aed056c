/*
 * Builds a texture as a chain of level surfaces, halving the sides from one level to the next, and
 * passes the per-level calls on to the surface concerned. Level does the bounds check for them: it
 * gives null for an index past the chain, which the callers turn into D3DERR_INVALIDCALL.
 * Orphaning the texture orphans its levels as well.
 */
#include "platform/d3d8/SoftTexture.h"

#include "platform/d3d8/SoftDevice.h"

namespace platform::d3d8 {

// Halves both sides, rounding down and holding at 1, until both are 1: 8x2 goes to 4x1, 2x1 and
// 1x1, so 4 levels.
UINT SoftTexture::FullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

SoftTexture::SoftTexture(SoftDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                         D3DPOOL pool)
    : DeviceChild(device, true, pool == D3DPOOL_DEFAULT), m_usage(usage), m_format(format), m_pool(pool) {
  UINT full = FullChainLength(width, height);
  // Zero asks for the full chain, and a longer request is cut to it.
  if (levels == 0 || levels > full) levels = full;
  // Render targets have one level: only level 0 can be drawn into.
  if ((usage & D3DUSAGE_RENDERTARGET) != 0) levels = 1;
  UINT w = width, h = height;
  for (UINT i = 0; i < levels; ++i) {
    m_levels.push_back(std::make_unique<SoftSurface>(device, SoftSurface::Kind::TextureLevel, w, h, format, pool,
                                                     usage, this));
    // The same halving as in FullChainLength; the two must change together.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
}

SoftTexture::~SoftTexture() = default;

void SoftTexture::Orphan() {
  DeviceChild::Orphan();
  for (auto& level : m_levels) level->Orphan();
}

HRESULT SoftTexture::GetDevice(IDirect3DDevice8** device) { return GetOwnerInterface(device); }

HRESULT SoftTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  SoftSurface* surface = Level(level);
  if (surface == nullptr || desc == nullptr) return D3DERR_INVALIDCALL;
  return surface->GetDesc(desc);
}

HRESULT SoftTexture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  SoftSurface* found = Level(level);
  if (found == nullptr) return D3DERR_INVALIDCALL;
  // The reference goes on the texture, because a level surface counts its references there; the
  // caller's Release on the surface gives it back.
  AddRef();
  *surface = found;
  return D3D_OK;
}

HRESULT SoftTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  SoftSurface* surface = Level(level);
  if (surface == nullptr) {
    // Cleared so that a caller who ignores the result finds no stale pointer.
    if (locked != nullptr) *locked = D3DLOCKED_RECT{0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  return surface->LockRect(locked, rect, flags);
}

HRESULT SoftTexture::UnlockRect(UINT level) {
  SoftSurface* surface = Level(level);
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  return surface->UnlockRect();
}

}  // namespace platform::d3d8
