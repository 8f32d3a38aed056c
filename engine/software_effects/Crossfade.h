// The crossfade (transition mode 1): every pixel of the area becomes a mix of the old and the new
// image's pixel weighted by the progress. CrossfadeBlt checks, clips and locks the three images
// and picks one of twelve members by depth and processor level (GetCpuFeatures() & 3: 0 the plain
// members through the blend tables, 1 the MMX members weighing out of 256, 2 and 3 the same with
// prefetch hints). The per-pixel operations serve the plain members, the MMX members' row tails
// and the rule transition.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

// Only destination pixels of the clipped area change; no notification is sent (the caller does).
void CrossfadeBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                  const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect, int progress);

// The destination becomes the old pixel at opacity 0, the new one at 255, the old one whole when
// the two are equal, and otherwise the table mix of the two (the 32-bit mix keeps the
// destination's fourth byte). Answers the destination.
uint16_t* CrossfadePixel555(uint16_t* destination, const uint16_t* oldPixel, const uint16_t* newPixel, uint8_t opacity);
uint16_t* CrossfadePixel565(uint16_t* destination, const uint16_t* oldPixel, const uint16_t* newPixel, uint8_t opacity);
uint8_t* CrossfadePixel24(uint8_t* destination, const uint8_t* oldPixel, const uint8_t* newPixel, uint8_t opacity);
uint8_t* CrossfadePixel32(uint8_t* destination, const uint8_t* oldPixel, const uint8_t* newPixel, uint8_t opacity);

// The members: first bytes and pitches of the three images, the clipped points and size, and the
// progress as the caller gave it.
#define VELMORA_CROSSFADE_MEMBER(name)                                                                           \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,      \
            int oldPitch, int newPitch, const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, \
            const SIZE* size, int progress)
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555MMX);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565MMX);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24MMX);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32MMX);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt555SSE);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt565SSE);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt24SSE);
VELMORA_CROSSFADE_MEMBER(CrossfadeBlt32SSE);
#undef VELMORA_CROSSFADE_MEMBER

// Inside the software effects: one 32-bit row of CrossfadePixel32, each pixel at the opacity
// ramp[mask byte].
void CrossfadeRow32(uint8_t* destination, const uint8_t* oldRow, const uint8_t* newRow, const uint8_t* mask,
                    const uint8_t* ramp, int width);
