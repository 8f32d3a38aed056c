/*
 * Holds a picture in plain heap memory: a pixel block, an optional plane with one alpha byte per
 * pixel, and a kind code worked out from depth, alpha and colour key. Create and Load both begin
 * with Release, so the old picture is gone even when they fail. The fills and the alpha copy clip
 * to the surface before writing. Restore rebuilds the picture at the desktop's depth, from its
 * file or blank, and then puts the key and the flags back.
 */
#include "engine/software/MemorySurface.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/FastMemCopy.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/picture/ImageFile.h"
#include "engine/graphics/picture/PixelPack.h"
#include "engine/software/PixelConversion.h"
#include "engine/software/SurfaceRegistry.h"
#include "platform/gdi/DeviceContext.h"

namespace {

constexpr int64_t kLargestBlock = 0x7FFFFFFF;

}  // namespace

CMemorySurface::CMemorySurface() : m_Owner(CAppManager::GetHWnd()) {}

CMemorySurface::~CMemorySurface() { CMemorySurface::Release(); }

int CMemorySurface::DesktopDepth() {
  HDC screen = ::GetDC(nullptr);
  int depth = GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  return depth;
}

// Gives the row length in bytes rounded up to a multiple of four, or -1 for a size that is
// refused. A row of 15 bytes has 15 & 3 = 3, gets 4 - 3 = 1 more and becomes 16.
int CMemorySurface::ValidPitch(int width, int height, int bpp) {
  if (width <= 0 || height <= 0 || bpp < 0) return -1;
  int64_t pitch = static_cast<int64_t>(width) * SurfaceBytesPerPixel(bpp);
  if (pitch & 3) pitch += 4 - (pitch & 3);
  // The alpha plane an image may get later must be addressable as well.
  int64_t alphaPitch = RoundUp4(width);
  if (pitch * height > kLargestBlock || alphaPitch * height > kLargestBlock) return -1;
  return static_cast<int>(pitch);
}

// A depth of 0 means the desktop's. The old picture is released before the size is checked, so a
// refused size leaves the surface empty.
bool CMemorySurface::Create(int width, int height, int bpp, bool) {
  if (bpp == 0) bpp = DesktopDepth();
  Release();
  const int pitch = ValidPitch(width, height, bpp);
  if (pitch < 0) return false;
  // The trailing () zeroes the block, so a new picture is black, and nothrow turns lack of memory
  // into the false below.
  m_PixelBlock.reset(new (std::nothrow) uint8_t[static_cast<size_t>(pitch) * height + 1]());
  if (!m_PixelBlock) return false;
  m_Pixels = m_PixelBlock.get();
  m_Bpp = bpp;
  m_Width = width;
  m_Height = height;
  m_Pitch = pitch;
  SetColorKey(kDefaultColorKey);
  UpdateKind();
  if (IsAutoRestore()) GetSurfaceRegistry().Add(this, m_Owner);
  return true;
}

// The image keeps its file's size but is converted to bpp. A failure, including no memory for the
// file's alpha plane, ends in Release and false, so no half-loaded picture stays.
bool CMemorySurface::Load(const std::string& fileName, int bpp, bool useDIB) {
  if (bpp == 0) bpp = DesktopDepth();
  Release();
  CImageFile file;
  int width = 0, height = 0;
  if (file.Open(fileName)) {
    file.GetSize(&width, &height);
    // The pixels must exist before anything converts into them.
    if (Create(width, height, bpp, useDIB) && GetBits() != nullptr) {
      // Set after Create, whose Release clears the name; Restore loads from it later.
      m_FileName = fileName;
      ConvertPixels(GetBits(), file.GetBits(), m_Bpp, file.GetBitCount(), m_Pitch, file.GetPitch());
      bool planeTaken = true;
      if (file.GetAlpha() != nullptr) {
        const int alphaPitch = file.GetAlphaPitch();
        AllocAlphaPlane(alphaPitch * height);
        planeTaken = m_AlphaPlane != nullptr;
        if (planeTaken) {
          FastMemCopy(m_AlphaPlane.get(), file.GetAlpha(), static_cast<uint32_t>(alphaPitch * height));
          m_AlphaPitch = alphaPitch;
          SetAlphaEnable(true);
        }
      }
      if (planeTaken) {
        SetColorKey(kDefaultColorKey);
        return true;
      }
    }
  }
  Release();
  return false;
}

bool CMemorySurface::SaveBMP(const std::string& fileName) { return SaveSurfaceBMP(this, fileName); }

void CMemorySurface::Release() {
  GetSurfaceRegistry().Remove(this);
  Unlock();
  ReleaseDC();
  m_PixelBlock.reset();
  m_Pixels = nullptr;
  m_AlphaPlane.reset();
  m_AlphaPitch = 0;
  UpdateKind();
  m_Bpp = 0;
  m_Pitch = 0;
  m_ColorKey = 0;
  m_Kind = -1;
  m_ColorKeyEnabled = false;
  m_AlphaEnabled = false;
  // Lost with the picture, like the key and the flags: whoever wants them afterwards must copy
  // them first, as Restore does.
  m_FileName.clear();
  m_Width = 0;
  m_Height = 0;
}

void CMemorySurface::SetColorKeyEnable(bool enable) {
  m_ColorKeyEnabled = enable;
  UpdateKind();
}

// Turning alpha on makes a plane when there is none, zero in every pixel, and keeps an existing
// one. Turning it off leaves the plane, so its values come back with the next enable.
void CMemorySurface::SetAlphaEnable(bool enable) {
  if (enable) MakeAlphaPlane();
  m_AlphaEnabled = enable;
  UpdateKind();
}

void CMemorySurface::GetSize(int* width, int* height) {
  if (width != nullptr) *width = m_Width;
  if (height != nullptr) *height = m_Height;
}

void CMemorySurface::UpdateKind() {
  m_Kind = IsCreated() ? SurfaceKind(kSurfaceBaseMemory, m_Bpp, m_AlphaEnabled, HasAlphaPlane(), m_ColorKeyEnabled) : -1;
}

void CMemorySurface::MakeAlphaPlane() {
  if (!IsCreated() || m_AlphaPlane != nullptr) return;
  const int pitch = RoundUp4(m_Width);
  AllocAlphaPlane(pitch * m_Height);
  if (m_AlphaPlane != nullptr) m_AlphaPitch = pitch;
}

// Drops the old plane and its values. The pitch is left at 0 even on success and the caller sets
// it, since Load uses the file's pitch and MakeAlphaPlane its own.
void CMemorySurface::AllocAlphaPlane(int size) {
  m_AlphaPlane.reset();
  m_AlphaPitch = 0;
  UpdateKind();
  if (size >= 0) m_AlphaPlane.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size) + 1]());
  UpdateKind();
}

void CMemorySurface::ConvertPixels(uint8_t* destination, const uint8_t* source, int destinationDepth,
                                   int sourceDepth, int destinationPitch, int sourcePitch) {
  ConvertPixelRows(destination, source, destinationDepth, sourceDepth, destinationPitch, sourcePitch, m_Width,
                   m_Height);
}

// ---------------------------------------------------------------------------------------------
// Fills.

void CMemorySurface::FillAll(COLORREF color) { Fill(color, 0, 0, m_Width, m_Height); }

void CMemorySurface::FillAlphaAll(int value) { FillAlpha(value, 0, 0, m_Width, m_Height); }

void CMemorySurface::Fill(COLORREF color, int left, int top, int right, int bottom) {
  if (!IsCreated()) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_Width);
  bottom = std::min(bottom, m_Height);
  if (right <= left || bottom <= top) return;
  uint8_t* bits = GetBits();
  if (bits == nullptr) return;
  FillColor(bits, m_Pitch, m_Bpp, m_Width, m_Height, left, top, right, bottom, color);
}

void CMemorySurface::FillColor(uint8_t* bits, int pitch, int bpp, int width, int height, int left, int top,
                               int right, int bottom, COLORREF color) {
  // Black over the whole surface is zero bytes at every depth handled here, so one memset clears
  // it, row padding included.
  if (right - left == width && bottom - top == height && color == 0) {
    std::memset(bits, 0, static_cast<size_t>(pitch) * height);
    return;
  }
  // A COLORREF keeps red in the low byte, while pixels keep blue there: 0x0080FF (red 255, green
  // 128) becomes 0xFF8000, giving bgr = {0x00, 0x80, 0xFF}.
  const uint32_t rgb = SwapRedBlue(color);
  const uint8_t bgr[3] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16)};
  uint16_t packed = 0;
  switch (bpp) {
    case 15:
      FillPixels16(bits, pitch, left, top, right, bottom, PackPixel555(packed, bgr));
      break;
    case 16:
      FillPixels16(bits, pitch, left, top, right, bottom, PackPixel565(packed, bgr));
      break;
    case 24:
      FillPixels24(bits, pitch, left, top, right, bottom, rgb);
      break;
    case 32:
      FillPixels32(bits, pitch, left, top, right, bottom, rgb);
      break;
    default:
      break;
  }
}

namespace {

// Eight pixels a step, then the rest one by one.
template <int Bytes, class Store>
void FillRows(uint8_t* bits, int pitch, int left, int top, int right, int bottom, Store store) {
  const int count = right - left;
  // Rounded down to a multiple of 8: for 21 pixels, 21 & 7 = 5, so two steps cover 16 and the last
  // loop stores 5.
  const int groups = count - (count & 7);
  for (int y = top; y < bottom; ++y) {
    uint8_t* p = bits + static_cast<ptrdiff_t>(y) * pitch + static_cast<ptrdiff_t>(left) * Bytes;
    for (int x = 0; x < groups; x += 8) {
      for (int i = 0; i < 8; ++i) store(p + i * Bytes);
      p += 8 * Bytes;
    }
    for (int x = groups; x < count; ++x, p += Bytes) store(p);
  }
}

}  // namespace

void CMemorySurface::FillPixels16(uint8_t* bits, int pitch, int left, int top, int right, int bottom,
                                  uint16_t value) {
  FillRows<2>(bits, pitch, left, top, right, bottom, [value](uint8_t* p) { std::memcpy(p, &value, 2); });
}

void CMemorySurface::FillPixels24(uint8_t* bits, int pitch, int left, int top, int right, int bottom,
                                  uint32_t color) {
  // Three separate bytes, because a four-byte store would spill into the next pixel.
  const uint8_t bgr[3] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                          static_cast<uint8_t>(color >> 16)};
  FillRows<3>(bits, pitch, left, top, right, bottom, [&bgr](uint8_t* p) { std::memcpy(p, bgr, 3); });
}

void CMemorySurface::FillPixels32(uint8_t* bits, int pitch, int left, int top, int right, int bottom,
                                  uint32_t color) {
  const uint32_t value = color & 0xFFFFFF;
  FillRows<4>(bits, pitch, left, top, right, bottom, [value](uint8_t* p) { std::memcpy(p, &value, 4); });
}

void CMemorySurface::FillAlpha(int value, int left, int top, int right, int bottom) {
  if (!IsCreated()) return;
  // Made before clipping, so even an empty rectangle leaves the surface with a plane; in a new
  // plane the pixels outside the rectangle stay 0.
  MakeAlphaPlane();
  if (m_AlphaPlane == nullptr) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_Width);
  bottom = std::min(bottom, m_Height);
  if (right <= left || bottom <= top) return;
  for (int y = top; y < bottom; ++y) {
    std::memset(m_AlphaPlane.get() + static_cast<ptrdiff_t>(y) * m_AlphaPitch + left, static_cast<uint8_t>(value),
                static_cast<size_t>(right - left));
  }
}

void CMemorySurface::CopyAlpha(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                               int destinationBottom, int sourceLeft, int sourceTop, int sourceRight,
                               int sourceBottom) {
  if (!IsCreated() || source == nullptr || !source->HasAlphaPlane()) return;
  MakeAlphaPlane();
  CopyAlphaRows(m_AlphaPlane.get(), m_AlphaPitch, m_Width, m_Height, source, destinationLeft, destinationTop,
                destinationRight, destinationBottom, sourceLeft, sourceTop, sourceRight, sourceBottom);
}

// Copies one to one, without scaling. The extent comes from the source rectangle; the
// destination's right and bottom only cut off what would pass the plane's edge.
void CMemorySurface::CopyAlphaRows(uint8_t* plane, int pitch, int planeWidth, int planeHeight, CSurface* source,
                                   int destinationLeft, int destinationTop, int destinationRight,
                                   int destinationBottom, int sourceLeft, int sourceTop, int sourceRight,
                                   int sourceBottom) {
  const uint8_t* from = source->GetAlphaBits();
  if (plane == nullptr || from == nullptr) return;
  int sourceWidth = 0, sourceHeight = 0;
  source->GetSize(&sourceWidth, &sourceHeight);

  int64_t dl = destinationLeft, dt = destinationTop, dr = destinationRight, db = destinationBottom;
  int64_t sl = sourceLeft, st = sourceTop, sr = sourceRight, sb = sourceBottom;
  // What is cut from one side's start moves the other side along: destination left -10 with source
  // left 0 becomes 0 and 10, so the same pixels still meet.
  if (dl < 0) { sl -= dl; dl = 0; }
  if (dt < 0) { st -= dt; dt = 0; }
  if (sl < 0) { dl -= sl; sl = 0; }
  if (st < 0) { dt -= st; st = 0; }
  if (dr > planeWidth) sr -= dr - planeWidth;
  if (db > planeHeight) sb -= db - planeHeight;
  sr = std::min<int64_t>(sr, sourceWidth);
  sb = std::min<int64_t>(sb, sourceHeight);
  // The shifts above can move the start past either plane's edge, so the extent is cut against
  // both planes from where the copy really starts.
  const int64_t width = std::min({sr - sl, planeWidth - dl, sourceWidth - sl});
  const int64_t rows = std::min({sb - st, planeHeight - dt, sourceHeight - st});
  if (width <= 0 || rows <= 0) return;
  const int sourcePitch = source->GetAlphaPitch();
  for (int64_t i = 0; i < rows; ++i) {
    uint8_t* to = plane + (dt + i) * pitch + dl;
    const uint8_t* row = from + (st + i) * sourcePitch + sl;
    // Within one plane a row may overlap its target, which memmove allows.
    if (from == plane) {
      std::memmove(to, row, static_cast<size_t>(width));
    } else {
      FastMemCopy(to, row, static_cast<uint32_t>(width));
    }
  }
}

bool CMemorySurface::Restore() {
  if (!IsCreated()) return false;
  // Read before Load or Create, whose Release resets them.
  const uint32_t key = GetColorKey();
  const bool keyEnabled = IsColorKeyEnabled();
  const bool alphaEnabled = IsAlphaEnabled();
  if (!m_FileName.empty()) {
    // A copy, because Load takes a reference and its Release clears m_FileName before the file is
    // opened.
    const std::string name = m_FileName;
    if (!Load(name, 0, false)) return false;
  } else {
    const int width = m_Width, height = m_Height;
    const bool hadPlane = HasAlphaPlane();
    if (!Create(width, height, 0, false)) return false;
    // The old alpha values are gone, so the plane is made opaque; left as newly made it would be 0
    // throughout, fully transparent.
    if (hadPlane) FillAlphaAll(255);
  }
  // The key goes back as it was stored, so it is handed over in the form SetColorKey takes.
  SetColorKey(SwapRedBlue(key));
  SetColorKeyEnable(keyEnabled);
  // Set after loading, since Load turns alpha on for a file with an alpha plane even if it had
  // been switched off.
  SetAlphaEnable(alphaEnabled);
  return true;
}
