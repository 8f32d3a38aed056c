// Scaled draws with smoothing: each destination pixel blends the four source pixels around its
// sampling position, first across, then down, with 16-bit weights; the last usable source column
// and row are taken unblended. Dispatch, mapping and clipping are those of the nearest family. A
// colour key suppresses every destination pixel that any of its four neighbours keys; an alpha
// plane is interpolated like a colour channel.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

// Nothing for a null image, or a rectangle narrower or lower than 2 pixels.
void SoftStretchBltSmooth(CSurface* destination, CSurface* source, const RECT* destinationRect,
                          const RECT* sourceRect, const RECT* clipRect, int opacity, int trailing);

#define VELMORA_SMOOTH_PLAIN(name)                                                                         \
  void name(uint8_t* destination, const uint8_t* source, const RECT* destinationRect, const RECT* sourceRect, \
            const RECT* clipRect, int destinationPitch, int sourcePitch, SIZE destinationSize, SIZE sourceSize, \
            int opacity, int trailing)
#define VELMORA_SMOOTH_KEY(name)                                                                         \
  void name(uint8_t* destination, const uint8_t* source, uint32_t key, const RECT* destinationRect,          \
            const RECT* sourceRect, const RECT* clipRect, int destinationPitch, int sourcePitch,              \
            SIZE destinationSize, SIZE sourceSize, int opacity, int trailing)
#define VELMORA_SMOOTH_ALPHA(name)                                                                        \
  void name(uint8_t* destination, const uint8_t* source, const uint8_t* sourceAlpha, const RECT* destinationRect, \
            const RECT* sourceRect, const RECT* clipRect, int destinationPitch, int sourcePitch,              \
            int sourceAlphaPitch, SIZE destinationSize, SIZE sourceSize, int opacity, int trailing)
#define VELMORA_SMOOTH_COMPOSITE(name)                                                                    \
  void name(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha, const uint8_t* sourceAlpha, \
            const RECT* destinationRect, const RECT* sourceRect, const RECT* clipRect, int destinationPitch,  \
            int sourcePitch, int destinationAlphaPitch, int sourceAlphaPitch, SIZE destinationSize,          \
            SIZE sourceSize, int opacity, int trailing)

VELMORA_SMOOTH_PLAIN(SmoothCopy555);
VELMORA_SMOOTH_PLAIN(SmoothCopy565);
VELMORA_SMOOTH_PLAIN(SmoothCopy24);
VELMORA_SMOOTH_PLAIN(SmoothCopy32);
VELMORA_SMOOTH_PLAIN(SmoothBlend555);
VELMORA_SMOOTH_PLAIN(SmoothBlend565);
VELMORA_SMOOTH_PLAIN(SmoothBlend24);
VELMORA_SMOOTH_PLAIN(SmoothBlend32);
VELMORA_SMOOTH_KEY(SmoothKeyCopy555);
VELMORA_SMOOTH_KEY(SmoothKeyCopy565);
VELMORA_SMOOTH_KEY(SmoothKeyCopy24);
VELMORA_SMOOTH_KEY(SmoothKeyCopy32);
VELMORA_SMOOTH_KEY(SmoothKeyBlend555);
VELMORA_SMOOTH_KEY(SmoothKeyBlend565);
VELMORA_SMOOTH_KEY(SmoothKeyBlend24);
VELMORA_SMOOTH_KEY(SmoothKeyBlend32);
VELMORA_SMOOTH_ALPHA(SmoothAlpha555);
VELMORA_SMOOTH_ALPHA(SmoothAlpha565);
VELMORA_SMOOTH_ALPHA(SmoothAlpha24);
VELMORA_SMOOTH_ALPHA(SmoothAlpha32);
VELMORA_SMOOTH_ALPHA(SmoothAlphaFaded555);
VELMORA_SMOOTH_ALPHA(SmoothAlphaFaded565);
VELMORA_SMOOTH_ALPHA(SmoothAlphaFaded24);
VELMORA_SMOOTH_ALPHA(SmoothAlphaFaded32);
VELMORA_SMOOTH_COMPOSITE(SmoothComposite555);
VELMORA_SMOOTH_COMPOSITE(SmoothComposite565);
VELMORA_SMOOTH_COMPOSITE(SmoothComposite24);
VELMORA_SMOOTH_COMPOSITE(SmoothComposite32);
VELMORA_SMOOTH_COMPOSITE(SmoothCompositeFaded555);
VELMORA_SMOOTH_COMPOSITE(SmoothCompositeFaded565);
VELMORA_SMOOTH_COMPOSITE(SmoothCompositeFaded24);
VELMORA_SMOOTH_COMPOSITE(SmoothCompositeFaded32);

#undef VELMORA_SMOOTH_PLAIN
#undef VELMORA_SMOOTH_KEY
#undef VELMORA_SMOOTH_ALPHA
#undef VELMORA_SMOOTH_COMPOSITE
