/*
 * Keeps a DirectDraw surface together with an optional alpha plane held in ordinary memory, and
 * offers loading, filling and blitting on the pair. Create and Load both begin by releasing what
 * was there, so an object can be reused, and Load builds its surface through Create. A cached kind
 * number sums up the depth, the memory the surface lies in, the alpha plane and the two enable
 * flags, and is worked out again when these change. Pixel access goes through a lock, while the
 * alpha plane is written directly. Restore rebuilds the surface from its file if it had one,
 * otherwise as a surface of the same size.
 */
#include "engine/software/DDSurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FastMemCopy.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/picture/ImageFile.h"
#include "engine/software/DirectDrawSurface.h"
#include "engine/software/MemorySurface.h"
#include "engine/software/PixelConversion.h"
#include "engine/software/SurfaceRegistry.h"

CDDSurface::CDDSurface(CDirectDraw* directDraw) : m_Owner(CAppManager::GetHWnd()), m_DirectDraw(directDraw) {}

// The qualified name fixes which Release runs. It also takes the object out of the registry, which
// would otherwise keep a pointer to a destroyed surface.
CDDSurface::~CDDSurface() { CDDSurface::Release(); }

bool CDDSurface::Create(int width, int height, int bpp, bool) {
  Release();
  m_Surface = std::make_unique<CDirectDrawSurface>(m_DirectDraw);
  if (!m_Surface->CreateOffscreen(width, height, bpp, true)) {
    Release();
    return false;
  }
  // Gives the new surface a key without switching keying on; Release left that flag false.
  SetColorKey(kDefaultColorKey);
  _UpdateKind();
  if (IsAutoRestore()) GetSurfaceRegistry().Add(this, m_Owner);
  return true;
}

bool CDDSurface::Load(const std::string& fileName, int bpp, bool useDIB) {
  Release();
  CImageFile file;
  int width = 0, height = 0;
  if (!file.Open(fileName)) {
    Release();
    return false;
  }
  file.GetSize(&width, &height);
  if (!Create(width, height, bpp, useDIB)) {
    Release();
    return false;
  }
  // Must follow Create, whose Release empties the name. Restore later depends on it to find the
  // file.
  m_FileName = fileName;
  if (!Lock()) {
    DebugPrintf("CDDSurface::Load() Lockに失敗しました");
    Release();
    return false;
  }
  ConvertPixelRows(GetBits(), file.GetBits(), GetBpp(), file.GetBitCount(), GetPitch(), file.GetPitch(), width,
                   height);
  Unlock();
  if (file.GetAlpha() != nullptr) {
    const int alphaPitch = file.GetAlphaPitch();
    // The extra byte keeps the allocation from being of size zero. If memory runs out the whole
    // load is undone, so no surface is left without the alpha its file had.
    m_AlphaPlane.reset(new (std::nothrow) uint8_t[static_cast<size_t>(alphaPitch) * height + 1]);
    if (m_AlphaPlane == nullptr) {
      Release();
      return false;
    }
    FastMemCopy(m_AlphaPlane.get(), file.GetAlpha(), static_cast<uint32_t>(alphaPitch * height));
    m_AlphaPitch = alphaPitch;
    // The plane already exists, so this makes no new one; it sets the flag and brings the kind up
    // to date.
    SetAlphaEnable(true);
  }
  return true;
}

bool CDDSurface::SaveBMP(const std::string& fileName) { return SaveSurfaceBMP(this, fileName); }

// Unlock and ReleaseDC work through m_Surface and so must come before it is dropped. The key, the
// flags and the file name are lost as well; whoever wants them afterwards has to save them first,
// as Restore does.
void CDDSurface::Release() {
  GetSurfaceRegistry().Remove(this);
  Unlock();
  ReleaseDC();
  if (m_Surface != nullptr) m_Surface->Release();
  m_Surface.reset();
  m_AlphaPlane.reset();
  m_AlphaPitch = 0;
  _UpdateKind();
  m_ColorKeyEnabled = false;
  m_AlphaEnabled = false;
  m_ColorKey = 0;
  m_Kind = -1;
  m_FileName.clear();
}

void CDDSurface::SetColorKeyEnable(bool enable) {
  m_ColorKeyEnabled = enable;
  _UpdateKind();
}

void CDDSurface::SetAlphaEnable(bool enable) {
  // Switching alpha off keeps the plane, so its contents are still there when alpha is switched on
  // again.
  if (enable) _MakeAlphaPlane();
  m_AlphaEnabled = enable;
  _UpdateKind();
}

void CDDSurface::SetColorKey(COLORREF key) {
  // The key is remembered even without a surface, but is passed on only when there is one.
  m_ColorKey = key;
  if (IsCreated()) m_Surface->SetColorKey(static_cast<int>(key));
}

// This and the getters below return an empty size, 0 or null while no surface exists, so they can
// be called before Create.
SIZE CDDSurface::GetSize() { return IsCreated() ? m_Surface->GetSize() : SIZE{0, 0}; }

void CDDSurface::GetSize(int* width, int* height) {
  SIZE size = GetSize();
  if (width != nullptr) *width = size.cx;
  if (height != nullptr) *height = size.cy;
}

int CDDSurface::GetBpp() { return IsCreated() ? m_Surface->GetBpp() : 0; }

HDC CDDSurface::GetDC() { return IsCreated() ? m_Surface->GetDC() : nullptr; }

void CDDSurface::ReleaseDC() {
  if (IsCreated()) m_Surface->ReleaseDC();
}

bool CDDSurface::Lock() { return IsCreated() && m_Surface->Lock(); }

void CDDSurface::Unlock() {
  if (IsCreated()) m_Surface->Unlock();
}

uint8_t* CDDSurface::GetBits() { return IsCreated() ? m_Surface->GetBits() : nullptr; }

int CDDSurface::GetPitch() { return IsCreated() ? m_Surface->GetPitch() : 0; }

// Has to run after a change to anything it reads, or m_Kind would describe the earlier state.
void CDDSurface::_UpdateKind() {
  if (!IsCreated()) {
    m_Kind = -1;
    return;
  }
  const int base = m_Surface->IsSystemMemory() ? kSurfaceBaseDirectDrawSystem : kSurfaceBaseDirectDrawVideo;
  m_Kind = SurfaceKind(base, GetBpp(), m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled);
}

// Does nothing if a plane exists, so callers may ask for one freely. A new plane's bytes are not
// initialised; FillAlpha or CopyAlpha gives them values.
void CDDSurface::_MakeAlphaPlane() {
  if (!IsCreated() || m_AlphaPlane != nullptr) return;
  int width = 0, height = 0;
  GetSize(&width, &height);
  const int pitch = RoundUp4(width);
  m_AlphaPlane.reset(new (std::nothrow) uint8_t[static_cast<size_t>(pitch) * height + 1]);
  m_AlphaPitch = m_AlphaPlane != nullptr ? pitch : 0;
  _UpdateKind();
}

// ---------------------------------------------------------------------------------------------
// Fills.

void CDDSurface::FillAll(COLORREF color) {
  int width = 0, height = 0;
  GetSize(&width, &height);
  Fill(color, 0, 0, width, height);
}

void CDDSurface::FillAlphaAll(int value) {
  int width = 0, height = 0;
  GetSize(&width, &height);
  FillAlpha(value, 0, 0, width, height);
}

void CDDSurface::Fill(COLORREF color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return;
  int width = 0, height = 0;
  GetSize(&width, &height);
  // Right and bottom are exclusive. On a surface 100 wide, left -5 and right 120 become 0 and 100.
  // An empty result returns before the surface is locked.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  if (right <= left || bottom <= top) return;
  CImageLock lock(this);
  if (!lock.IsLocked()) {
    DebugPrintf("CDDSurface::Fill() Lockに失敗しました");
    return;
  }
  // Address and pitch are asked for after locking, since DirectDraw surface memory is only valid
  // to use while locked.
  uint8_t* bits = GetBits();
  const int pitch = GetPitch();
  if (bits == nullptr) return;
  CMemorySurface::FillColor(bits, pitch, GetBpp(), width, height, left, top, right, bottom, color);
}

void CDDSurface::FillAlpha(int value, int left, int top, int right, int bottom) {
  if (!IsCreated()) return;
  _MakeAlphaPlane();
  if (m_AlphaPlane == nullptr) return;
  int width = 0, height = 0;
  GetSize(&width, &height);
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) {
    // The value is cut to its low byte, so 256 fills with 0. Rows step by m_AlphaPitch, which need
    // not equal the width.
    std::memset(m_AlphaPlane.get() + static_cast<ptrdiff_t>(y) * m_AlphaPitch + left, static_cast<uint8_t>(value),
                static_cast<size_t>(right - left));
  }
}

void CDDSurface::CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                           int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom) {
  // Checked before a plane is made, so a source without alpha does not give this surface a plane.
  if (!IsCreated() || source == nullptr || !source->HasAlphaPlane()) return;
  _MakeAlphaPlane();
  int width = 0, height = 0;
  GetSize(&width, &height);
  CMemorySurface::CopyAlphaRows(m_AlphaPlane.get(), m_AlphaPitch, width, height, source, destinationLeft,
                                destinationTop, destinationRight, destinationBottom, sourceLeft, sourceTop,
                                sourceRight, sourceBottom);
}

bool CDDSurface::Restore() {
  if (!IsCreated()) return false;
  // Load and Create both go through Release, which clears the key and both flags, so they are read
  // first.
  const uint32_t key = GetColorKey();
  const bool keyEnabled = IsColorKeyEnabled();
  const bool alphaEnabled = IsAlphaEnabled();
  if (!m_FileName.empty()) {
    // A copy is needed because Load takes a reference and its Release clears m_FileName, which
    // would empty the name before the file is opened.
    const std::string name = m_FileName;
    if (!Load(name, 0, false)) return false;
  } else {
    int width = 0, height = 0;
    GetSize(&width, &height);
    const bool hadPlane = HasAlphaPlane();
    if (!Create(width, height, 0, false)) return false;
    // The old plane was freed with the surface; its replacement starts at 255 everywhere, not with
    // the former values.
    if (hadPlane) FillAlphaAll(255);
  }
  // The key is stored as given, so it goes back unchanged.
  SetColorKey(key);
  SetColorKeyEnable(keyEnabled);
  // Load turns alpha on when the file has an alpha plane, so the saved flag is set last and wins.
  SetAlphaEnable(alphaEnabled);
  return true;
}

// ---------------------------------------------------------------------------------------------

CDirectDrawSurface* CDDSurface::GetDirectDrawSurface() { return IsCreated() ? m_Surface.get() : nullptr; }

// The rectangles arrive by value, so the surface gets pointers to copies and the caller's stay
// unchanged.
bool CDDSurface::DDBlt(CDDSurface* source, RECT destinationRect, RECT sourceRect) {
  if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
  return m_Surface->Blt(source->GetDirectDrawSurface(), &destinationRect, &sourceRect, m_ColorKeyEnabled);
}

bool CDDSurface::DDBltFast(CDDSurface* source, int x, int y, RECT sourceRect) {
  if (!IsCreated() || source == nullptr || !source->IsCreated()) return false;
  return m_Surface->BltFast(source->GetDirectDrawSurface(), x, y, &sourceRect, m_ColorKeyEnabled);
}
