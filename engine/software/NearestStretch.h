// Scaled draws that sample the nearest source pixel. SoftStretchBltNearest picks a set of members
// by the source's kind (and, for an alpha-plane source, the destination's), locks both images and
// picks a member by opacity 255 or not and the source's depth. Opacity and alpha
// combine by subtraction: an alpha-plane source at opacity k shows where alpha > 255 - k.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

// Nothing for a null image, or a rectangle narrower or lower than 2 pixels.
void SoftStretchBltNearest(CSurface* destination, CSurface* source, const RECT* destinationRect,
                           const RECT* sourceRect, const RECT* clipRect, int opacity, int trailing);

#define VELMORA_NEAREST_PLAIN(name)                                                                         \
  void name(uint8_t* destination, const uint8_t* source, const RECT* destinationRect, const RECT* sourceRect, \
            const RECT* clipRect, int destinationPitch, int sourcePitch, SIZE destinationSize, SIZE sourceSize, \
            int opacity, int trailing)
#define VELMORA_NEAREST_KEY(name)                                                                         \
  void name(uint8_t* destination, const uint8_t* source, uint32_t key, const RECT* destinationRect,          \
            const RECT* sourceRect, const RECT* clipRect, int destinationPitch, int sourcePitch,              \
            SIZE destinationSize, SIZE sourceSize, int opacity, int trailing)
#define VELMORA_NEAREST_ALPHA(name)                                                                        \
  void name(uint8_t* destination, const uint8_t* source, const uint8_t* sourceAlpha, const RECT* destinationRect, \
            const RECT* sourceRect, const RECT* clipRect, int destinationPitch, int sourcePitch,              \
            int sourceAlphaPitch, SIZE destinationSize, SIZE sourceSize, int opacity, int trailing)
#define VELMORA_NEAREST_COMPOSITE(name)                                                                    \
  void name(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha, const uint8_t* sourceAlpha, \
            const RECT* destinationRect, const RECT* sourceRect, const RECT* clipRect, int destinationPitch,  \
            int sourcePitch, int destinationAlphaPitch, int sourceAlphaPitch, SIZE destinationSize,          \
            SIZE sourceSize, int opacity, int trailing)

VELMORA_NEAREST_PLAIN(NearestCopy16);
VELMORA_NEAREST_PLAIN(NearestCopy24);
VELMORA_NEAREST_PLAIN(NearestCopy32);
VELMORA_NEAREST_PLAIN(NearestBlend555);
VELMORA_NEAREST_PLAIN(NearestBlend565);
VELMORA_NEAREST_PLAIN(NearestBlend24);
VELMORA_NEAREST_PLAIN(NearestBlend32);
VELMORA_NEAREST_KEY(NearestKeyCopy16);
VELMORA_NEAREST_KEY(NearestKeyCopy24);
VELMORA_NEAREST_KEY(NearestKeyCopy32);
VELMORA_NEAREST_KEY(NearestKeyBlend555);
VELMORA_NEAREST_KEY(NearestKeyBlend565);
VELMORA_NEAREST_KEY(NearestKeyBlend24);
VELMORA_NEAREST_KEY(NearestKeyBlend32);
VELMORA_NEAREST_ALPHA(NearestAlpha555);
VELMORA_NEAREST_ALPHA(NearestAlpha565);
VELMORA_NEAREST_ALPHA(NearestAlpha24);
VELMORA_NEAREST_ALPHA(NearestAlpha32);
VELMORA_NEAREST_ALPHA(NearestAlphaFaded555);
VELMORA_NEAREST_ALPHA(NearestAlphaFaded565);
VELMORA_NEAREST_ALPHA(NearestAlphaFaded24);
VELMORA_NEAREST_ALPHA(NearestAlphaFaded32);
VELMORA_NEAREST_COMPOSITE(NearestComposite555);
VELMORA_NEAREST_COMPOSITE(NearestComposite565);
VELMORA_NEAREST_COMPOSITE(NearestComposite24);
VELMORA_NEAREST_COMPOSITE(NearestComposite32);
VELMORA_NEAREST_COMPOSITE(NearestCompositeFaded555);
VELMORA_NEAREST_COMPOSITE(NearestCompositeFaded565);
VELMORA_NEAREST_COMPOSITE(NearestCompositeFaded24);
VELMORA_NEAREST_COMPOSITE(NearestCompositeFaded32);

#undef VELMORA_NEAREST_PLAIN
#undef VELMORA_NEAREST_KEY
#undef VELMORA_NEAREST_ALPHA
#undef VELMORA_NEAREST_COMPOSITE
