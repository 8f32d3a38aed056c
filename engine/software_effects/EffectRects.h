// Rectangle arithmetic shared by the software effects: the area a rotated copy may touch, the
// area a transition covers, the cut of one area across three images, and the changed rectangles
// of the placed transitions. Points, sizes and rectangles go in by address; results come back by
// value. An empty result is {0, 0, 0, 0}.
#pragma once

#include <climits>

#include "platform/kernel/Types.h"

class CSurface;
struct RotatePivot;

// Where nothing has been taken in yet: left and top at the largest int, right and bottom at the
// smallest.
constexpr RECT kInvertedRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

// The destination pixels a rotated copy of the source rectangle placed at point may change.
// Reads no image; the opacity is not read either.
RECT GetRotatedBounds(const RotatePivot* offset, CSurface* destination, CSurface* source, const POINT* point,
                      const RECT* sourceRect, const RECT* clipRect, int opacity, int angle);

// The destination rectangle a transition call covers: the area cut to the clip rectangle and to
// all three images.
RECT ClipTransitionRect(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                        const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect);

// Cuts the three points and the size in place so the area lies inside all three images and the
// clip rectangle; everything comes back zero when nothing is left. The progress is not read.
void ClipTransitionArea(CSurface* destination, CSurface* oldImage, CSurface* newImage, POINT* destinationPoint,
                        POINT* oldPoint, POINT* newPoint, SIZE* size, const RECT* clipRect, int progress);

// The same cut from the three images' sizes, for members that hold only pixels. A two-image copy
// passes the source's size and point twice.
void ClipTransitionAreaToSizes(SIZE destinationSize, SIZE oldSize, SIZE newSize, POINT* destinationPoint,
                               POINT* oldPoint, POINT* newPoint, SIZE* size, const RECT* clipRect);

// The union of the two placed rectangles of the images that are there; kInvertedRect when none is.
RECT GetPlacedUnionRect(CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                        const POINT* newDestination, const SIZE* oldSize, const SIZE* newSize);

// The union of the copy rectangles of the two placed images, each cut as a copy would cut it.
RECT GetPlacedPairRect(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* oldDestination,
                       const POINT* newDestination, const POINT* oldSource, const POINT* newSource,
                       const SIZE* oldSize, const SIZE* newSize, const RECT* clipRect, int progress);

// Widens a copy's changed rectangle by half a spread on one axis (a scatter moves pixels that far),
// cut to the destination and the clip rectangle. horizontal picks the axis.
RECT WidenForSpread(CSurface* destination, const RECT& changed, const RECT* clipRect, int spread, bool horizontal);
