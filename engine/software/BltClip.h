// Rectangle arithmetic of the copy blits: what a copy may draw, what it touches, and what a
// stretch touches. The opacity and trailing integer only mirror the blits' argument lists.
#pragma once

#include "platform/kernel/Types.h"

class CSurface;

// Cuts the point and source rectangle to what may be drawn: inside the clip rectangle, the
// source and the destination. Both come back all zero when nothing can be drawn.
void ClipBltRects(CSurface* destination, CSurface* source, POINT* point, RECT* sourceRect, const RECT* clipRect,
                  int opacity, int trailing);

// The destination rectangle a copy touches, for its change notification: clipped to the clip
// rectangle, the source and the destination's left and top (not its right and bottom).
RECT* GetBltDestRect(RECT* result, CSurface* destination, CSurface* source, const POINT* point,
                     const RECT* sourceRect, const RECT* clipRect, int opacity, int trailing);

// The intersection of the destination and clip rectangles (all zero when they do not meet).
RECT* IntersectBltRect(RECT* result, CSurface* destination, CSurface* source, const RECT* destinationRect,
                       const RECT* sourceRect, const RECT* clipRect, int opacity, int trailing);
