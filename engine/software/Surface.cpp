/*
 * Holds the pixel access and drawing front-ends that image classes inherit, working through the
 * virtual accessors and leaving storage to the subclass. DrawAll, Draw, BltRect and DrawStretched
 * build or check rectangles and narrow down to Blt or one of the two stretches. Those three run a
 * software blitter on this image, work out the changed rectangle from the same arguments, and pass
 * it to a virtual notification whose result becomes their own. Depth numbers become table indices
 * and kinds here, and the scoped lock pairs each successful Lock with one Unlock.
 */
#include "engine/software/Surface.h"

#include <cstring>

#include "engine/graphics/picture/PixelPack.h"
#include "engine/software/BltClip.h"
#include "engine/software/CopyBlt.h"
#include "engine/software/NearestStretch.h"
#include "engine/software/SmoothStretch.h"

int SurfaceDepthIndex(int bpp) {
  switch (bpp) {
    case 15:
      return 0;
    case 16:
      return 1;
    case 24:
      return 2;
    case 32:
      return 3;
    default:
      return -1;
  }
}

// Integer division would turn 15 into 1 byte, so it is counted as 16 first: 15 and 16 give 2, 24
// gives 3, 32 gives 4.
int SurfaceBytesPerPixel(int bpp) { return (bpp == 15 ? 16 : bpp) / 8; }

// An enabled alpha plane wins over an enabled colour key; alpha enabled without a plane falls
// through to the key, then to plain. A DIB image of depth 24 with its plane in use gives 16 + 4 x
// 2 + 2 = 26. The part added to the base is at most 14, so bases 16 apart never share a kind.
int SurfaceKind(int base, int bpp, bool alphaEnabled, bool hasAlphaPlane, bool colorKeyEnabled) {
  int index = SurfaceDepthIndex(bpp);
  if (index < 0) return -1;
  int type = (alphaEnabled && hasAlphaPlane) ? kAlphaTypeAlphaPlane
             : colorKeyEnabled                ? kAlphaTypeColorKey
                                              : kAlphaTypePlain;
  return base + 4 * index + type;
}

// ---------------------------------------------------------------------------------------------
// Bodies every implementation keeps.

namespace {

// Right and bottom are exclusive: in an image 10 wide, x 9 is inside and x 10 is not. A 0 x 0
// image contains no point.
bool Inside(CSurface* image, int x, int y) {
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace

// Points outside the image are dropped silently, so callers need not clip. The bits are fetched
// after the lock because GetBits is valid only while it is held.
void CSurface::SetPixel(int x, int y, uint32_t color) {
  if (!IsCreated() || !Inside(this, x, y)) return;
  CImageLock lock(this);
  uint8_t* bits = GetBits();
  if (bits == nullptr) return;
  uint8_t* row = bits + static_cast<ptrdiff_t>(y) * GetPitch();
  // Lowest byte first, which is blue for a 0x00RRGGBB colour: 0x00112233 becomes 33, 22, 11, the
  // order a 24-bit row stores.
  const uint8_t bgr[3] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                          static_cast<uint8_t>(color >> 16)};
  uint16_t packed = 0;
  switch (GetBpp()) {
    case 15:
      std::memcpy(row + 2 * x, &PackPixel555(packed, bgr), 2);
      break;
    case 16:
      std::memcpy(row + 2 * x, &PackPixel565(packed, bgr), 2);
      break;
    case 24:
      std::memcpy(row + 3 * x, bgr, 3);
      break;
    case 32:
      // Copies all four bytes, so the top byte of the colour lands in the pixel's fourth byte as
      // given.
      std::memcpy(row + 4 * x, &color, 4);
      break;
    default:
      break;
  }
}

// Returns 0 for a point outside, an image not created, missing bits or an unknown depth, which a
// caller cannot tell from a black pixel.
uint32_t CSurface::GetPixel(int x, int y) {
  if (!IsCreated() || !Inside(this, x, y)) return 0;
  CImageLock lock(this);
  const uint8_t* bits = GetBits();
  if (bits == nullptr) return 0;
  const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * GetPitch();
  uint16_t v;
  uint32_t blue, green, red;
  switch (GetBpp()) {
    case 15:
      std::memcpy(&v, row + 2 * x, 2);
      // Each 5-bit channel moves to the top of its byte and the low three bits stay 0, so white,
      // 0x7FFF, reads back as 0xF8F8F8 and not 0xFFFFFF.
      blue = (v << 3) & 0xF8, green = (v >> 2) & 0xF8, red = (v >> 7) & 0xF8;
      return (red << 16) | (green << 8) | blue;
    case 16:
      std::memcpy(&v, row + 2 * x, 2);
      // Green has six bits here and keeps them under the mask 0xFC: 0xFFFF reads back as 0xF8FCF8.
      blue = (v << 3) & 0xF8, green = (v >> 3) & 0xFC, red = (v >> 8) & 0xF8;
      return (red << 16) | (green << 8) | blue;
    case 24:
      return (static_cast<uint32_t>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
    case 32: {
      uint32_t whole;
      std::memcpy(&whole, row + 4 * x, 4);
      return whole;
    }
    default:
      return 0;
  }
}

// Does nothing on an image without an alpha plane. Only the low eight bits of the value are kept,
// so 256 would store 0.
void CSurface::SetAlpha(int x, int y, int value) {
  if (!IsCreated() || !Inside(this, x, y)) return;
  uint8_t* alpha = GetAlphaBits();
  if (alpha != nullptr) alpha[static_cast<ptrdiff_t>(y) * GetAlphaPitch() + x] = static_cast<uint8_t>(value);
}

uint8_t CSurface::GetAlpha(int x, int y) {
  if (!IsCreated() || !Inside(this, x, y)) return 0;
  const uint8_t* alpha = GetAlphaBits();
  return alpha == nullptr ? 0 : alpha[static_cast<ptrdiff_t>(y) * GetAlphaPitch() + x];
}

// The default notifications ignore the change and return 0; a subclass that tracks changes
// overrides them.
int CSurface::OnStretchBlt(CSurface*, const RECT*, const RECT*, const RECT*, int, int, int, int, int, int) {
  return 0;
}

int CSurface::OnBlt(CSurface*, const POINT*, const RECT*, const RECT*, int, int, int, int, int, int) { return 0; }

int CSurface::OnEffect(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const SIZE*, const RECT*, int,
                       int, int, int, int) {
  return 0;
}

int CSurface::OnTransition(CSurface*, CSurface*, const POINT*, const POINT*, const POINT*, const POINT*,
                           const SIZE*, const SIZE*, const RECT*, int, int, int, int, int) {
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Front-ends.

namespace {

// Inverted rectangles count as empty too, not just those of zero width or height.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// Looks at right and bottom only, since a negative left or top is legal and means the rectangle
// starts before the origin.
bool NegativeEdge(const RECT& r) { return r.right < 0 || r.bottom < 0; }

RECT WholeOf(CSurface* image) {
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  return RECT{0, 0, width, height};
}

}  // namespace

// The rectangle is recomputed after drawing, not reported by the blitter, so a change to the
// clipping in SoftCopyBlt needs the same change in GetBltDestRect. The return value is the
// notification's, and does not say whether anything was drawn.
int CSurface::Blt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity,
                  int trailing) {
  SoftCopyBlt(this, source, point, sourceRect, clipRect, opacity, trailing);
  RECT changed;
  GetBltDestRect(&changed, this, source, point, sourceRect, clipRect, opacity, trailing);
  return OnBlt(source, point, sourceRect, clipRect, opacity, trailing, changed.left, changed.top, changed.right,
               changed.bottom);
}

void CSurface::DrawAll(CSurface* source, int x, int y, int opacity) {
  if (source == nullptr) return;
  POINT point{x, y};
  RECT sourceRect = WholeOf(source);
  RECT clip = WholeOf(this);
  Blt(source, &point, &sourceRect, &clip, opacity, 0);
}

void CSurface::Draw(CSurface* source, int x, int y, int left, int top, int right, int bottom, int opacity) {
  if (source == nullptr || right <= left || bottom <= top || right < 0 || bottom < 0) return;
  POINT point{x, y};
  RECT sourceRect{left, top, right, bottom};
  RECT clip = WholeOf(this);
  Blt(source, &point, &sourceRect, &clip, opacity, 0);
}

// Compares sizes, not positions: 100 x 50 to 100 x 50 elsewhere is a copy, 100 x 50 to 200 x 50 a
// stretch. A null source, or any one of the three rectangles being empty or ending before the
// origin, returns 0 with no notification.
int CSurface::BltRect(CSurface* source, RECT destinationRect, RECT sourceRect, RECT clipRect, int opacity) {
  if (source == nullptr) return 0;
  for (const RECT* r : {&destinationRect, &sourceRect, &clipRect}) {
    if (NegativeEdge(*r) || Empty(*r)) return 0;
  }
  // Widened before subtracting because left may be far below zero: 2000000000 minus -2000000000
  // does not fit in 32 bits.
  int64_t dw = static_cast<int64_t>(destinationRect.right) - destinationRect.left;
  int64_t dh = static_cast<int64_t>(destinationRect.bottom) - destinationRect.top;
  int64_t sw = static_cast<int64_t>(sourceRect.right) - sourceRect.left;
  int64_t sh = static_cast<int64_t>(sourceRect.bottom) - sourceRect.top;
  if (dw == sw && dh == sh) {
    POINT point{destinationRect.left, destinationRect.top};
    return Blt(source, &point, &sourceRect, &clipRect, opacity, 0);
  }
  // The smoothing switch is read from the image being drawn, not from the destination.
  if (source->IsSmoothing()) return StretchBltSmooth(source, &destinationRect, &sourceRect, &clipRect, opacity, 0);
  return StretchBltNearest(source, &destinationRect, &sourceRect, &clipRect, opacity, 0);
}

int CSurface::DrawStretched(CSurface* source, int destinationLeft, int destinationTop, int destinationRight,
                            int destinationBottom, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                            int opacity) {
  if (source == nullptr) return 0;
  RECT destinationRect{destinationLeft, destinationTop, destinationRight, destinationBottom};
  RECT sourceRect{sourceLeft, sourceTop, sourceRight, sourceBottom};
  if (NegativeEdge(destinationRect) || NegativeEdge(sourceRect) || Empty(destinationRect) || Empty(sourceRect)) {
    return 0;
  }
  // The clip is the whole destination, so one reporting a size of 0 x 0 gives an empty clip and
  // BltRect draws nothing.
  return BltRect(source, destinationRect, sourceRect, WholeOf(this), opacity);
}

// Differs from the smooth version only in the blitter; both use IntersectBltRect for the changed
// rectangle, so the two must go on covering the same area.
int CSurface::StretchBltNearest(CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                                const RECT* clipRect, int opacity, int trailing) {
  SoftStretchBltNearest(this, source, destinationRect, sourceRect, clipRect, opacity, trailing);
  RECT changed;
  IntersectBltRect(&changed, this, source, destinationRect, sourceRect, clipRect, opacity, trailing);
  return OnStretchBlt(source, destinationRect, sourceRect, clipRect, opacity, trailing, changed.left, changed.top,
                      changed.right, changed.bottom);
}

int CSurface::StretchBltSmooth(CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                               const RECT* clipRect, int opacity, int trailing) {
  SoftStretchBltSmooth(this, source, destinationRect, sourceRect, clipRect, opacity, trailing);
  RECT changed;
  IntersectBltRect(&changed, this, source, destinationRect, sourceRect, clipRect, opacity, trailing);
  return OnStretchBlt(source, destinationRect, sourceRect, clipRect, opacity, trailing, changed.left, changed.top,
                      changed.right, changed.bottom);
}

// ---------------------------------------------------------------------------------------------

CImageLock::CImageLock(CSurface* image) : m_Image(image), m_Locked(image != nullptr && image->Lock()) {}

CImageLock::~CImageLock() {
  if (m_Locked) m_Image->Unlock();
}
