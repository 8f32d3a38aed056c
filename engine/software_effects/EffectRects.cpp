/*
 * Works out which destination pixels a software effect can change, and cuts requested areas until
 * they fit the images involved. For rotations it joins two estimates of the turned rectangle; for
 * transitions it moves three points in step until one area fits three images; for placed pairs it
 * unites two copy rectangles. Sums and products of caller values run in 64 bits and are narrowed
 * at the end. The two CSurface copies at the bottom refuse empty or negative rectangles before
 * they hand over to the general copies.
 */
#include "engine/software_effects/EffectRects.h"

#include <algorithm>
#include <cstdint>

#include "engine/foundation/SinTable.h"
#include "engine/software/BltClip.h"
#include "engine/software/Surface.h"
#include "engine/software_effects/RotateBlt.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace soft_effects;

namespace {

// An edge of exactly 0 passes here, so callers pair this test with Empty.
bool NegativeEdge(const RECT& r) { return r.right < 0 || r.bottom < 0; }

// Neither argument is tested for emptiness. Joining with kInvertedRect leaves the other rectangle
// as it is, but joining with {0, 0, 0, 0} stretches the result to the origin.
RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

// The corners of the rectangle turned by a 512ths of a turn about its centre, as a box widened by
// 2 and 3 pixels.
RECT CornerBox(const RotatePivot* offset, const POINT* point, const RECT* r, int a) {
  const int64_t w = static_cast<int64_t>(r->right) - r->left, h = static_cast<int64_t>(r->bottom) - r->top;
  const int64_t cx = offset->dx + (w >> 1), cy = offset->dy + (h >> 1);
  const int64_t px = point->x + cx, py = point->y + cy;
  const int64_t s = FixedSin(a), c = FixedSin(a + 128);
  int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (int corner = 0; corner < 4; ++corner) {
    // Bit 0 of corner picks the right edge and bit 1 the bottom edge, both measured from the
    // turning centre, which is why cx and cy come off before the turn and px and py go on after
    // it.
    const int64_t ex = (corner & 1 ? w : 0) - cx, ey = (corner & 2 ? h : 0) - cy;
    const int64_t x = px + ((ex * c - ey * s) >> 16), y = py + ((ex * s + ey * c) >> 16);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  return RECT{Fit(minX - 2), Fit(minY - 2), Fit(maxX + 3), Fit(maxY + 3)};
}

}  // namespace

// The angle is mirrored because the copy applies the inverse turn. At angle 256 the copy uses
// table step 128, while the box gets (1023 - 256) >> 1 = 383, which is 129 steps backwards on a
// circle of 512.
RECT GetRotatedBounds(const RotatePivot* offset, CSurface*, CSurface*, const POINT* point, const RECT* sourceRect,
                      const RECT*, int, int angle) {
  // The classic box turns the corners one table step further than the copy turns the picture, so
  // for large pictures it falls short of the drawn corners by a few pixels. Take in what the copy
  // really samples too: the changed area has to hold every pixel drawn.
  RECT box = CornerBox(offset, point, sourceRect, (1023 - angle) >> 1);
  RECT walked = RotatedFootprint(offset, point, sourceRect, sourceRect, std::clamp(angle, 0, 1023));
  // An empty source rectangle yields a footprint of {0, 0, 0, 0}, and joining that would drag the
  // box to the origin.
  return Empty(walked) ? box : Union(box, walked);
}

// Cuts local copies, so the caller's points and size stay as they were. The closing sums cannot
// overflow, because a surviving area lies inside the destination.
RECT ClipTransitionRect(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                        const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect) {
  if (destination == nullptr || oldImage == nullptr || newImage == nullptr) return RECT{0, 0, 0, 0};
  POINT d = *destinationPoint, o = *oldPoint, n = *newPoint;
  SIZE s = *size;
  ClipTransitionArea(destination, oldImage, newImage, &d, &o, &n, &s, clipRect, 0);
  if (s.cx <= 0 || s.cy <= 0) return RECT{0, 0, 0, 0};
  return RECT{d.x, d.y, d.x + s.cx, d.y + s.cy};
}

void ClipTransitionArea(CSurface* destination, CSurface* oldImage, CSurface* newImage, POINT* destinationPoint,
                        POINT* oldPoint, POINT* newPoint, SIZE* size, const RECT* clipRect, int) {
  if (destination == nullptr || oldImage == nullptr || newImage == nullptr) {
    *destinationPoint = *oldPoint = *newPoint = POINT{0, 0};
    *size = SIZE{0, 0};
    return;
  }
  ClipTransitionAreaToSizes(SizeOf(destination), SizeOf(oldImage), SizeOf(newImage), destinationPoint, oldPoint,
                            newPoint, size, clipRect);
}

// Cuts the two axes independently with the same steps, then accepts the area only if both axes
// passed. The points and the size are both input and output.
void ClipTransitionAreaToSizes(SIZE ds, SIZE os, SIZE ns, POINT* destinationPoint, POINT* oldPoint, POINT* newPoint,
                               SIZE* size, const RECT* clipRect) {
  auto zero = [&] {
    *destinationPoint = *oldPoint = *newPoint = POINT{0, 0};
    *size = SIZE{0, 0};
  };
  // Only the size is zeroed on this path and the points keep their values, so a caller has to
  // judge emptiness by the size.
  if (clipRect->right < 0 || clipRect->bottom < 0) {
    *size = SIZE{0, 0};
    return;
  }
  // In 64 bits, so no argument wraps while it is cut; what survives lies inside the images.
  struct Axis {
    int64_t d, o, n, w;
    // Moves the three starts forward by equal amounts, so the pixels that belong together stay
    // paired. With d 5, o 0, n 3, w 20 and a clip from 10 to 18, k is 5, giving d 10, o 5, n 8, w
    // 15, and the high edge then cuts w to 8.
    void Cut(int64_t clipLow, int64_t clipHigh, int64_t dSize, int64_t oSize, int64_t nSize) {
      if (d < clipLow) {
        const int64_t k = clipLow - d;
        o += k, n += k, w -= k, d = clipLow;
      }
      if (d + w > clipHigh) w = clipHigh - d;
      // The variable being fixed is set to 0 last, since the others still need its negative value.
      // These steps only raise the starts and leave d + w unchanged, so neither the earlier fixes
      // nor the cut at clipHigh are undone.
      if (d < 0) o -= d, n -= d, w += d, d = 0;
      if (o < 0) d -= o, n -= o, w += o, o = 0;
      if (n < 0) d -= n, o -= n, w += n, n = 0;
      // Can leave w at 0 or below when a start lies past the end of its image; Inside rejects
      // that.
      w = std::min({w, dSize - d, oSize - o, nSize - n});
    }
    bool Inside(int64_t dSize, int64_t oSize, int64_t nSize) const {
      return d >= 0 && o >= 0 && n >= 0 && w > 0 && d + w <= dSize && o + w <= oSize && n + w <= nSize;
    }
  };
  Axis x{destinationPoint->x, oldPoint->x, newPoint->x, size->cx};
  Axis y{destinationPoint->y, oldPoint->y, newPoint->y, size->cy};
  x.Cut(clipRect->left, clipRect->right, ds.cx, os.cx, ns.cx);
  y.Cut(clipRect->top, clipRect->bottom, ds.cy, os.cy, ns.cy);
  // Passing both tests also guarantees that the narrowing casts below lose nothing.
  if (!x.Inside(ds.cx, os.cx, ns.cx) || !y.Inside(ds.cy, os.cy, ns.cy)) return zero();
  *destinationPoint = POINT{static_cast<LONG>(x.d), static_cast<LONG>(y.d)};
  *oldPoint = POINT{static_cast<LONG>(x.o), static_cast<LONG>(y.o)};
  *newPoint = POINT{static_cast<LONG>(x.n), static_cast<LONG>(y.n)};
  *size = SIZE{static_cast<LONG>(x.w), static_cast<LONG>(y.w)};
}

// Applies no clipping. An old image of 20 by 20 at (10, 10) and a new one of 10 by 10 at (50, 0)
// give {10, 0, 60, 30}.
RECT GetPlacedUnionRect(CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                        const POINT* newDestination, const SIZE* oldSize, const SIZE* newSize) {
  RECT result = kInvertedRect;
  auto take = [&](const POINT* p, const SIZE* s) {
    result = Union(result, RECT{p->x, p->y, Fit(static_cast<int64_t>(p->x) + s->cx),
                                Fit(static_cast<int64_t>(p->y) + s->cy)});
  };
  if (oldImage != nullptr) take(oldDestination, oldSize);
  if (newImage != nullptr) take(newDestination, newSize);
  return result;
}

RECT GetPlacedPairRect(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                       const POINT* newDestination, const POINT* oldSource, const POINT* newSource,
                       const SIZE* oldSize, const SIZE* newSize, const RECT* clipRect, int progress) {
  if (destination == nullptr) return RECT{0, 0, 0, 0};
  auto part = [&](CSurface* image, const POINT* at, const POINT* from, const SIZE* size) {
    // The neutral rectangle lets the other image decide the union alone. With both images absent
    // the result is kInvertedRect, unlike the zero rectangle for an absent destination.
    if (image == nullptr) return kInvertedRect;
    RECT sourceRect{from->x, from->y, Fit(static_cast<int64_t>(from->x) + size->cx),
                    Fit(static_cast<int64_t>(from->y) + size->cy)};
    RECT r;
    GetBltDestRect(&r, destination, image, at, &sourceRect, clipRect, 256, progress / 2);
    return r;
  };
  return Union(part(oldImage, oldDestination, oldSource, oldSize), part(newImage, newDestination, newSource, newSize));
}

// The far side grows more than the near one. With spread 8, a range of 100 to 200 becomes 96 to
// 215 before the cuts: 4 before, 8 + 7 after. The other axis is neither widened nor cut.
RECT WidenForSpread(CSurface* destination, const RECT& changed, const RECT* clipRect, int spread, bool horizontal) {
  if (destination == nullptr || spread <= 0 || Empty(changed)) return changed;
  const SIZE ds = SizeOf(destination);
  // The first step starts up to spread / 2 before the area; the last may start spread - 1 past its
  // end (the source image can go on beyond the rectangle) and reach a step's width further.
  const int64_t before = spread / 2, after = static_cast<int64_t>(spread) + std::max(spread - 1, 2);
  RECT r = changed;
  if (horizontal) {
    r.left = Fit(std::max<int64_t>({static_cast<int64_t>(r.left) - before, clipRect->left, 0}));
    r.right = Fit(std::min<int64_t>({static_cast<int64_t>(r.right) + after, clipRect->right, ds.cx}));
  } else {
    r.top = Fit(std::max<int64_t>({static_cast<int64_t>(r.top) - before, clipRect->top, 0}));
    r.bottom = Fit(std::min<int64_t>({static_cast<int64_t>(r.bottom) + after, clipRect->bottom, ds.cy}));
  }
  // The cuts can push the edges past each other, so such a result is normalised to zeros.
  return Empty(r) ? RECT{0, 0, 0, 0} : r;
}

// ---------------------------------------------------------------------------------------------
// Checked copies of the destination image.

void CSurface::DrawToRect(CSurface* source, const RECT* destinationRect, int opacity) {
  if (source == nullptr || NegativeEdge(*destinationRect) || Empty(*destinationRect)) return;
  const SIZE s = SizeOf(source), d = SizeOf(this);
  // Passes the whole source image and the full extent of this surface, so the caller's rectangle
  // is the only limit given.
  BltRect(source, *destinationRect, RECT{0, 0, s.cx, s.cy}, RECT{0, 0, d.cx, d.cy}, opacity);
}

void CSurface::BltChecked(CSurface* source, int x, int y, const RECT* sourceRect, const RECT* clipRect,
                          int opacity) {
  if (source == nullptr) return;
  // Both rectangles are dereferenced here, so neither pointer may be null.
  for (const RECT* r : {sourceRect, clipRect}) {
    if (NegativeEdge(*r) || Empty(*r)) return;
  }
  const POINT point{x, y};
  Blt(source, &point, sourceRect, clipRect, opacity, 0);
}
