// Dissolves of one image onto another (effect modes 7 to 9): only the pixels a pattern lets
// through at the progress are copied (opacity 255) or blended; the rest keep what they held. The
// patterns are a 4x4 ordered dither, a 4x4 spiral and one random draw per 2x2 block. The
// dispatchers check and lock the two images and pick a member by depth; they notify nothing.
#pragma once

#include <cstdint>

#include "engine/effects/DissolveTransition.h"
#include "platform/kernel/Types.h"

class CSurface;

// The effects' dither and spiral thresholds by (row, column); a cell is on at progress p when
// p >= value - half-step.
constexpr int kDitherHalfStep = 64;
constexpr int kSpiralHalfStep = 32;

// Two bits a cell, cell 4 x row + column at bit 2 x cell, both set when the cell is on (the
// progress already clamped).
uint32_t DissolveCells(const int32_t (*matrix)[4], int halfStep, int progress);

void DitherDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress);
void SpiralDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress);
void RandomDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress);

// Pattern members clip for themselves; the point is the caller's, from which the pattern tiles.
#define VELMORA_PATTERN_DISSOLVE_MEMBER(name)                                                                   \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            SIZE destinationSize, SIZE sourceSize, const POINT* point, const RECT* sourceRect, const RECT* clipRect, \
            int opacity, int progress)
// Random members take the clipped point and rectangle; the clip rectangle is not read.
#define VELMORA_RANDOM_DISSOLVE_MEMBER(name)                                                                    \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            const POINT* point, const RECT* sourceRect, const RECT* clipRect, int opacity, int progress)
VELMORA_PATTERN_DISSOLVE_MEMBER(DitherDissolve555);
VELMORA_PATTERN_DISSOLVE_MEMBER(DitherDissolve565);
VELMORA_PATTERN_DISSOLVE_MEMBER(DitherDissolve24);
VELMORA_PATTERN_DISSOLVE_MEMBER(DitherDissolve32);
VELMORA_PATTERN_DISSOLVE_MEMBER(SpiralDissolve555);
VELMORA_PATTERN_DISSOLVE_MEMBER(SpiralDissolve565);
VELMORA_PATTERN_DISSOLVE_MEMBER(SpiralDissolve24);
VELMORA_PATTERN_DISSOLVE_MEMBER(SpiralDissolve32);
VELMORA_RANDOM_DISSOLVE_MEMBER(RandomDissolve555);
VELMORA_RANDOM_DISSOLVE_MEMBER(RandomDissolve565);
VELMORA_RANDOM_DISSOLVE_MEMBER(RandomDissolve24);
VELMORA_RANDOM_DISSOLVE_MEMBER(RandomDissolve32);
#undef VELMORA_PATTERN_DISSOLVE_MEMBER
#undef VELMORA_RANDOM_DISSOLVE_MEMBER

// Inside the software effects: the 2x2 blocks of a width x height area in the order the random
// dissolves draw them, each as (column, row, columns, rows).
template <class Visit>
void ForEachDissolveBlock(int width, int height, Visit visit) {
  for (int y = 0; y + 1 < height; y += 2) {
    int x = 0;
    for (; x + 1 < width; x += 2) visit(x, y, 2, 2);
    if (x < width) visit(x, y, 1, 2);
  }
  if (height & 1) {
    const int y = height - 1;
    int x = 0;
    for (; x + 1 < width; x += 2) visit(x, y, 2, 1);
    if (x < width) visit(x, y, 1, 1);
  }
}
