/*
 * Backs a memory image with a GDI bitmap, so GDI drawing and CPU code work on the same bytes.
 * Create describes the format, has GDI allocate the section and points the inherited pixel pointer
 * into it; Release drops the context and bitmap before the base class clears the rest. GetDC and
 * Lock are the GDI and CPU ways in, and they flush GDI's batched drawing so that the other side
 * finds it finished.
 */
#include "engine/software/DIBSurface.h"

#include "engine/software/SurfaceRegistry.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"

namespace {

// The section's header and, for BI_BITFIELDS, its masks right behind it.
struct SectionInfo {
  BITMAPINFOHEADER header;
  DWORD masks[3];
};

SectionInfo DescribeSection(int width, int height, int bpp, int pitch) {
  SectionInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // The negative height puts row 0 first in memory; a positive one would store the rows bottom-up.
  info.header.biHeight = -height;
  info.header.biPlanes = 1;
  // A DIB header has no depth of 15, so both 15 and 16 are declared as 16 bits and only the masks
  // tell 5-5-5 from 5-6-5.
  info.header.biBitCount = static_cast<WORD>(bpp == 15 ? 16 : bpp);
  info.header.biCompression = bpp == 24 ? BI_RGB : BI_BITFIELDS;
  info.header.biSizeImage = static_cast<DWORD>(pitch) * static_cast<DWORD>(height);
  switch (bpp) {
    case 15:
      info.masks[0] = 0x7C00, info.masks[1] = 0x03E0, info.masks[2] = 0x001F;
      break;
    case 16:
      info.masks[0] = 0xF800, info.masks[1] = 0x07E0, info.masks[2] = 0x001F;
      break;
    case 32:
      info.masks[0] = 0xFF0000, info.masks[1] = 0xFF00, info.masks[2] = 0xFF;
      break;
    default:
      break;  // 24 needs none; any other depth leaves an inconsistent header the section refuses
  }
  return info;
}

}  // namespace

CDIBSurface::~CDIBSurface() { CDIBSurface::Release(); }

bool CDIBSurface::Create(int width, int height, int bpp, bool) {
  if (bpp == 0) bpp = DesktopDepth();
  Release();
  const int pitch = ValidPitch(width, height, bpp);
  if (pitch < 0) return false;
  m_Bpp = bpp;
  m_Width = width;
  m_Height = height;
  m_Pitch = pitch;
  SectionInfo info = DescribeSection(width, height, bpp, pitch);
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  m_Bitmap = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (m_Bitmap == nullptr || bits == nullptr) {
    Release();
    return false;
  }
  m_Pixels = static_cast<uint8_t*>(bits);
  SetColorKey(kDefaultColorKey);
  UpdateKind();
  if (IsAutoRestore()) GetSurfaceRegistry().Add(this, m_Owner);
  return true;
}

bool CDIBSurface::Load(const std::string& fileName, int bpp, bool useDIB) {
  if (!CMemorySurface::Load(fileName, bpp, useDIB)) return false;
  GdiFlush();
  return true;
}

void CDIBSurface::Release() {
  GetSurfaceRegistry().Remove(this);
  Unlock();
  // Has to come before the bitmap is deleted and cleared: ReleaseDC does its work only while
  // IsCreated holds, and GDI will not delete a bitmap that is still selected into a context.
  ReleaseDC();
  if (m_Bitmap != nullptr) DeleteObject(m_Bitmap);
  m_Bitmap = nullptr;
  m_PreviousObject = nullptr;
  m_DC = nullptr;
  m_Locked = false;
  // The pixels pointed into the section; the rest is the memory image's.
  m_Pixels = nullptr;
  CMemorySurface::Release();
}

HDC CDIBSurface::GetDC() {
  if (!IsCreated()) return nullptr;
  // GDI lets a bitmap be selected into one memory context at a time, so the earlier one must go
  // first.
  ReleaseDC();
  GdiFlush();
  m_DC = CreateCompatibleDC(nullptr);
  m_PreviousObject = SelectObject(m_DC, m_Bitmap);
  return m_DC;
}

void CDIBSurface::ReleaseDC() {
  if (IsCreated() && m_DC != nullptr) {
    SelectObject(m_DC, m_PreviousObject);
    DeleteDC(m_DC);
    GdiFlush();
  }
  m_DC = nullptr;
  m_PreviousObject = nullptr;
}

bool CDIBSurface::Lock() {
  if (!m_Locked) GdiFlush();
  // A flag, not a count: one Unlock ends however many Locks came before it.
  m_Locked = true;
  return true;
}

void CDIBSurface::Unlock() {
  if (m_Locked) GdiFlush();
  m_Locked = false;
}

void CDIBSurface::UpdateKind() {
  m_Kind = IsCreated() ? SurfaceKind(kSurfaceBaseDIB, m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled) : -1;
}
