// Three-image dissolves (transition modes 15 to 17): every pixel of the area is taken whole from
// the old or the new image, as the 4x4 dither, the 4x4 spiral or one random draw per 2x2 block
// chooses at the progress. One member per pixel size serves depths 15 and 16 alike.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

void DitherTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress);
void SpiralTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress);
void RandomTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress);

#define VELMORA_PATTERN_TRANSITION_MEMBER(name)                                                                 \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,     \
            int oldPitch, int newPitch, SIZE destinationSize, SIZE oldSize, SIZE newSize,                        \
            const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,       \
            const RECT* clipRect, int progress)
#define VELMORA_RANDOM_TRANSITION_MEMBER(name)                                                                  \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,     \
            int oldPitch, int newPitch, const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, \
            const SIZE* size, int progress)
VELMORA_PATTERN_TRANSITION_MEMBER(DitherTransition16);
VELMORA_PATTERN_TRANSITION_MEMBER(DitherTransition24);
VELMORA_PATTERN_TRANSITION_MEMBER(DitherTransition32);
VELMORA_PATTERN_TRANSITION_MEMBER(SpiralTransition16);
VELMORA_PATTERN_TRANSITION_MEMBER(SpiralTransition24);
VELMORA_PATTERN_TRANSITION_MEMBER(SpiralTransition32);
VELMORA_RANDOM_TRANSITION_MEMBER(RandomTransition16);
VELMORA_RANDOM_TRANSITION_MEMBER(RandomTransition24);
VELMORA_RANDOM_TRANSITION_MEMBER(RandomTransition32);
#undef VELMORA_PATTERN_TRANSITION_MEMBER
#undef VELMORA_RANDOM_TRANSITION_MEMBER
