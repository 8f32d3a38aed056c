// The mosaic (effect mode 11, transition modes 21 and 22): the source painted as square cells of
// one colour each, the grid anchored half a cell before the caller's point. A cell size of 0 or
// less is a plain copy.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

void MosaicBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
               const RECT* clipRect, int opacity, int cellSize);
// Locks and picks the member; the point and rectangle are clipped, origin is the caller's point.
void MosaicBltByDepth(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                      const POINT* origin, int opacity, int cellSize);

#define VELMORA_MOSAIC_MEMBER(name)                                                                             \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            const POINT* point, const RECT* sourceRect, const POINT* origin, int opacity, int cellSize)
VELMORA_MOSAIC_MEMBER(MosaicCopy16);
VELMORA_MOSAIC_MEMBER(MosaicCopy24);
VELMORA_MOSAIC_MEMBER(MosaicCopy32);
VELMORA_MOSAIC_MEMBER(MosaicBlend555);
VELMORA_MOSAIC_MEMBER(MosaicBlend565);
VELMORA_MOSAIC_MEMBER(MosaicBlend24);
VELMORA_MOSAIC_MEMBER(MosaicBlend32);
#undef VELMORA_MOSAIC_MEMBER
