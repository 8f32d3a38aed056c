// Random scatters (effect modes 12 to 14, transition modes 31 to 36): source pixels moved
// sideways by random amounts up to the spread, in pairs along each row, in runs along each row,
// or in runs down each column. A spread of 0 is a plain copy. Each member draws from its own
// clock-seeded generator, so two calls in one millisecond make the same pattern. The operations
// of the destination (CSurface::ScatterHorizontalBlt, ScatterBlt, ScatterVerticalBlt) notify it.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

void ScatterHorizontalBltByDepth(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                                 const RECT* clipRect, int opacity, int spread);
void ScatterBltByKind(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                      const RECT* clipRect, int opacity, int spread);
void ScatterVerticalBltByKind(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                              const RECT* clipRect, int opacity, int spread);

// What a member walks: both images' locked pixels, the clipped point and rectangle, the clip
// rectangle, both sizes, and the key (packed) or the source's alpha plane where its kind has one.
struct ScatterWalk {
  uint8_t* destinationBits;
  const uint8_t* sourceBits;
  int destinationPitch, sourcePitch;
  uint32_t key;
  const uint8_t* sourceAlpha;
  int sourceAlphaPitch;
  POINT point;
  RECT sourceRect;
  RECT clipRect;
  SIZE destinationSize, sourceSize;
  int opacity;
  int spread;
};

#define VELMORA_SCATTER_MEMBER(name) void name(const ScatterWalk& walk)
VELMORA_SCATTER_MEMBER(ScatterHorizontal555);
VELMORA_SCATTER_MEMBER(ScatterHorizontal565);
VELMORA_SCATTER_MEMBER(ScatterHorizontal24);
VELMORA_SCATTER_MEMBER(ScatterHorizontal32);
VELMORA_SCATTER_MEMBER(ScatterPlain555);
VELMORA_SCATTER_MEMBER(ScatterPlain565);
VELMORA_SCATTER_MEMBER(ScatterPlain24);
VELMORA_SCATTER_MEMBER(ScatterPlain32);
VELMORA_SCATTER_MEMBER(ScatterColorKey555);
VELMORA_SCATTER_MEMBER(ScatterColorKey565);
VELMORA_SCATTER_MEMBER(ScatterColorKey24);
VELMORA_SCATTER_MEMBER(ScatterColorKey32);
VELMORA_SCATTER_MEMBER(ScatterAlpha555);
VELMORA_SCATTER_MEMBER(ScatterAlpha565);
VELMORA_SCATTER_MEMBER(ScatterAlpha24);
VELMORA_SCATTER_MEMBER(ScatterAlpha32);
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain555);
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain565);
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain24);
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain32);
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey555);
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey565);
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey24);
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey32);
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha555);
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha565);
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha24);
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha32);
#undef VELMORA_SCATTER_MEMBER
