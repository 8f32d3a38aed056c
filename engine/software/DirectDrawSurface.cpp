/*
 * Wraps a DirectDraw surface and keeps a process-wide list of the wrappers by owner.
 * CreateOffscreen chooses flags and memory type, and Create makes the surface and then reads back
 * its real format, from which the depth is set. CPU access through Lock and GDI access through
 * GetDC exclude each other, with m_Locked and m_DC recording which is active. Release returns the
 * wrapper to its empty state, from which it can be created again. The registry lets a CDirectDraw
 * empty its surfaces while the wrappers themselves live on.
 */
#include "engine/software/DirectDrawSurface.h"

#include <cstring>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Singleton.h"
#include "engine/software/DirectDraw.h"

namespace {

DDSURFACEDESC2 EmptyDesc() {
  DDSURFACEDESC2 desc;
  std::memset(&desc, 0, sizeof desc);
  // DirectDraw checks dwSize and rejects a structure that leaves it unset.
  desc.dwSize = sizeof desc;
  return desc;
}

// The requested format of a depth; false for a depth none of 15, 16, 24 and 32.
bool FormatOf(int bpp, DDPIXELFORMAT* format) {
  std::memset(format, 0, sizeof *format);
  format->dwSize = sizeof(DDPIXELFORMAT);
  format->dwFlags = DDPF_RGB;
  switch (bpp) {
    case 15:
      // 5-5-5 pixels still occupy 16 bits; the masks alone set this format apart from the next.
      format->dwRGBBitCount = 16;
      format->dwRBitMask = 0x7C00, format->dwGBitMask = 0x03E0, format->dwBBitMask = 0x001F;
      return true;
    case 16:
      format->dwRGBBitCount = 16;
      format->dwRBitMask = 0xF800, format->dwGBitMask = 0x07E0, format->dwBBitMask = 0x001F;
      return true;
    case 24:
    case 32:
      format->dwRGBBitCount = static_cast<DWORD>(bpp);
      format->dwRBitMask = 0xFF0000, format->dwGBitMask = 0x00FF00, format->dwBBitMask = 0x0000FF;
      return true;
    default:
      return false;
  }
}

}  // namespace

CDirectDrawSurface::CDirectDrawSurface(CDirectDraw* owner) : m_Owner(owner) {
  CDirectDrawSurfaceRegistry::Add(this, owner);
}

CDirectDrawSurface::~CDirectDrawSurface() {
  // Leaves the registry first, so that a RestoreAll or ReleaseAll on another thread cannot reach
  // this object while it is being torn down.
  CDirectDrawSurfaceRegistry::Remove(this);
  Release();
}

void CDirectDrawSurface::GetSize(int* width, int* height) {
  if (width != nullptr) *width = m_Width;
  if (height != nullptr) *height = m_Height;
}

bool CDirectDrawSurface::CreateOffscreen(int width, int height, int bpp, bool systemMemory) {
  Release();
  DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
  // Without this flag DirectDraw ignores the pixel format and picks the display's own.
  if (bpp != 0) flags |= DDSD_PIXELFORMAT;
  const DWORD caps = DDSCAPS_OFFSCREENPLAIN | (systemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  if (Create(width, height, bpp, systemMemory, flags, caps)) return true;
  // The second try passes true for systemMemory, so m_SystemMemory tells where the surface really
  // is, not what was asked for. IsLost depends on that.
  if (!systemMemory && Create(width, height, bpp, true, flags, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY))
    return true;
  Release();
  return false;
}

bool CDirectDrawSurface::Create(int width, int height, int bpp, bool systemMemory, DWORD flags, DWORD caps) {
  Release();
  IDirectDraw7* ddraw = m_Owner != nullptr ? m_Owner->GetInterface() : nullptr;
  if (ddraw == nullptr || width <= 0 || height <= 0) return false;
  DDSURFACEDESC2 desc = EmptyDesc();
  desc.dwFlags = flags;
  desc.dwHeight = static_cast<DWORD>(height);
  desc.dwWidth = static_cast<DWORD>(width);
  desc.ddsCaps.dwCaps = caps;
  // Nothing has been created yet and Release has run, so a depth such as 8 leaves the object
  // empty.
  if (bpp != 0 && !FormatOf(bpp, &desc.ddpfPixelFormat)) return false;
  if (FAILED(ddraw->CreateSurface(&desc, &m_Surface, nullptr))) {
    m_Surface = nullptr;
    Release();
    return false;
  }
  m_Width = width;
  m_Height = height;
  m_SystemMemory = systemMemory;

  // The format obtained is read back because it decides m_Bpp, above all when bpp was 0 and none
  // was requested.
  DDSURFACEDESC2 got = EmptyDesc();
  if (FAILED(m_Surface->GetSurfaceDesc(&got))) {
    // Without the format obtained nobody could tell what the pixels mean.
    DebugPrintf("CDirectDrawSurface::Create() GetSurfaceDescに失敗しました");
    Release();
    return false;
  }
  const DDPIXELFORMAT& f = got.ddpfPixelFormat;
  int depth = 0;
  switch (f.dwRGBBitCount) {
    case 16:
      // The bit count is 16 for both layouts, so the masks decide: red 0x7C00, green 0x3E0 and
      // blue 0x1F give 15, while red 0xF800 and green 0x7E0 give 16. An unknown 16-bit layout is
      // logged but kept as 16.
      if (f.dwRBitMask == 0x7C00 && f.dwGBitMask == 0x3E0 && f.dwBBitMask == 0x1F) {
        depth = 15;
      } else {
        if (!(f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x7E0 && f.dwBBitMask == 0x1F))
          DebugPrintf("CDirectDrawSurface::Create() 16bpp不明フォーマット[RGB:%x,%x,%x]", f.dwRBitMask, f.dwGBitMask,
                      f.dwBBitMask);
        depth = 16;
      }
      break;
    case 24:
    case 32:
      if (!(f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 && f.dwBBitMask == 0xFF))
        DebugPrintf("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]",
                    static_cast<int>(f.dwRGBBitCount), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
      depth = static_cast<int>(f.dwRGBBitCount);
      break;
    // Any other bit count, for example 8, is refused and the new surface given back.
    default:
      DebugPrintf("CDirectDrawSurface::Create() %dbpp不明フォーマット[RGB:0x%X,0x%X,0x%X]",
                  static_cast<int>(f.dwRGBBitCount), f.dwRBitMask, f.dwGBitMask, f.dwBBitMask);
      Release();
      return false;
  }
  m_Bpp = depth;
  return true;
}

void CDirectDrawSurface::Release() {
  // The lock and the device context are ended first, since both calls need m_Surface. On an empty
  // object the whole function only resets fields, so it may be called repeatedly, as
  // CreateOffscreen and Create do.
  if (m_Locked) Unlock();
  ReleaseDC();
  if (m_Surface != nullptr) m_Surface->Release();
  m_Surface = nullptr;
  m_SystemMemory = false;
  m_Bpp = 0;
  m_Width = 0;
  m_Height = 0;
  m_ColorKey = 0;
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
  m_Locked = false;
  m_DC = nullptr;
}

bool CDirectDrawSurface::SetColorKey(int key) {
  if (!IsCreated()) return false;
  m_ColorKey = key;
  DWORD value;
  switch (m_Bpp) {
    case 15:
    case 16:
      // Only the bits a pixel has are passed on: key 0x12345 becomes 0x2345 here, while m_ColorKey
      // keeps the full number.
      value = static_cast<DWORD>(key) & 0xFFFF;
      break;
    case 24:
      value = static_cast<DWORD>(key) & 0xFFFFFF;
      break;
    case 32:
      value = static_cast<DWORD>(key);
      break;
    default:
      return false;
  }
  // DirectDraw takes a range of colours; equal low and high ends make it a single one. The key
  // belongs to this surface as the source of a blit.
  DDCOLORKEY colorKey{value, value};
  return SUCCEEDED(m_Surface->SetColorKey(DDCKEY_SRCBLT, &colorKey));
}

HDC CDirectDrawSurface::GetDC() {
  if (!IsCreated()) return nullptr;
  // A repeated call hands out the same context and nothing is counted, so the first ReleaseDC ends
  // it for every holder.
  if (m_DC != nullptr) return m_DC;
  if (m_Locked) {
    DebugPrintf("CDirectDrawSurface::GetDC() Lock中にデバイスコンテキストを取得できません");
    return nullptr;
  }
  if (FAILED(m_Surface->GetDC(&m_DC))) m_DC = nullptr;
  return m_DC;
}

bool CDirectDrawSurface::ReleaseDC() {
  if (!IsCreated() || m_DC == nullptr) return false;
  HDC dc = m_DC;
  // Cleared before the call, so the context counts as returned even when DirectDraw reports a
  // failure.
  m_DC = nullptr;
  return SUCCEEDED(m_Surface->ReleaseDC(dc));
}

bool CDirectDrawSurface::Lock() {
  if (!IsCreated()) return false;
  if (m_Locked) {
    DebugPrintf("CDirectDrawSurface::Lock() Lock中に再度lockしようとしました");
    return false;
  }
  if (m_DC != nullptr) {
    DebugPrintf("CDirectDrawSurface::Lock() デバイスコンテキスト取得中にLockはできません");
    return false;
  }
  m_LockDesc = EmptyDesc();
  // The null rectangle locks the whole surface, and DDLOCK_WAIT keeps trying while the surface is
  // busy. On success m_LockDesc holds the address and pitch that GetBits and GetPitch give out.
  if (FAILED(m_Surface->Lock(nullptr, &m_LockDesc, DDLOCK_WAIT, nullptr))) {
    std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
    return false;
  }
  m_Locked = true;
  return true;
}

bool CDirectDrawSurface::Unlock() {
  if (!IsCreated() || !m_Locked) return false;
  // The state is cleared whatever DirectDraw answers, so GetBits gives null afterwards; pointers
  // fetched earlier must no longer be used.
  m_Locked = false;
  std::memset(&m_LockDesc, 0, sizeof m_LockDesc);
  return SUCCEEDED(m_Surface->Unlock(nullptr));
}

uint8_t* CDirectDrawSurface::GetBits() {
  return m_Locked ? static_cast<uint8_t*>(m_LockDesc.lpSurface) : nullptr;
}

// The pitch is the byte distance between rows as DirectDraw laid them out. It can exceed width
// times pixel size, so rows must be stepped by it.
int CDirectDrawSurface::GetPitch() { return m_Locked ? m_LockDesc.lPitch : 0; }

bool CDirectDrawSurface::Blt(IDirectDrawSurfaceObject* source, RECT* destinationRect, RECT* sourceRect,
                             bool useSourceKey) {
  if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
  // DDBLT_KEYSRC applies the key stored in the source surface, so SetColorKey must have been
  // called on the source, not on this one. Rectangles of different sizes are stretched.
  return SUCCEEDED(m_Surface->Blt(destinationRect, source->GetInterface(), sourceRect,
                                  DDBLT_WAIT | (useSourceKey ? DDBLT_KEYSRC : 0), nullptr));
}

bool CDirectDrawSurface::BltFast(IDirectDrawSurfaceObject* source, int x, int y, RECT* sourceRect,
                                 bool useSourceKey) {
  if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
  // BltFast takes only a position; the size comes from sourceRect, so it cannot stretch, and it
  // does not work with a clipper attached to the destination.
  return SUCCEEDED(m_Surface->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), source->GetInterface(),
                                      sourceRect, DDBLTFAST_WAIT | (useSourceKey ? DDBLTFAST_SRCCOLORKEY : 0)));
}

bool CDirectDrawSurface::IsLost() {
  // System memory surfaces do not get lost, so DirectDraw is asked only about video memory.
  if (!IsCreated() || m_SystemMemory) return false;
  return FAILED(m_Surface->IsLost());
}

bool CDirectDrawSurface::Restore() {
  if (!IsCreated()) return false;
  // Restoring brings back the surface's memory but not its pixels, which have to be drawn or
  // loaded again.
  return SUCCEEDED(m_Surface->Restore());
}

// ---------------------------------------------------------------------------------------------
// Registry.

CDirectDrawSurfaceRegistry& GetDirectDrawSurfaceRegistry() { return EngineSingleton<CDirectDrawSurfaceRegistry>(); }

void CDirectDrawSurfaceRegistry::Add(CDirectDrawSurface* surface, CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry& registry = GetDirectDrawSurfaceRegistry();
  CCriticalLock lock(&registry.m_Lock);
  // The record is made by the constructor, before any DirectDraw surface exists, so a record may
  // stand for an empty object.
  registry.m_Entries.push_back(Entry{surface, owner});
}

void CDirectDrawSurfaceRegistry::Remove(CDirectDrawSurface* surface) {
  CDirectDrawSurfaceRegistry& registry = GetDirectDrawSurfaceRegistry();
  CCriticalLock lock(&registry.m_Lock);
  for (auto it = registry.m_Entries.begin(); it != registry.m_Entries.end(); ++it) {
    if (it->surface == surface) {
      registry.m_Entries.erase(it);
      return;
    }
  }
}

void CDirectDrawSurfaceRegistry::RestoreAll(CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry& registry = GetDirectDrawSurfaceRegistry();
  CCriticalLock lock(&registry.m_Lock);
  // Restore leaves the list alone, so walking it is valid. An empty surface just answers false,
  // and one failure does not stop the rest.
  for (Entry& entry : registry.m_Entries)
    if (entry.owner == owner) entry.surface->Restore();
}

void CDirectDrawSurfaceRegistry::ReleaseAll(CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry& registry = GetDirectDrawSurfaceRegistry();
  CCriticalLock lock(&registry.m_Lock);
  // Only the DirectDraw interfaces go here. The wrappers then report IsCreated false, and each
  // removes its own record when it is destroyed.
  for (Entry& entry : registry.m_Entries)
    if (entry.owner == owner) entry.surface->Release();
}

size_t CDirectDrawSurfaceRegistry::CountOf(CDirectDraw* owner) {
  CDirectDrawSurfaceRegistry& registry = GetDirectDrawSurfaceRegistry();
  CCriticalLock lock(&registry.m_Lock);
  // Counts wrapper objects, including those that hold no surface, so ReleaseAll does not lower the
  // number.
  size_t count = 0;
  for (const Entry& entry : registry.m_Entries)
    if (entry.owner == owner) ++count;
  return count;
}
