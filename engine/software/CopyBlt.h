// Unscaled copies of a rectangle of one CPU image to a point of another: plain, with an opacity,
// colour-keyed, or through the source's alpha plane, onto a destination with or without an
// alpha plane of its own. SoftCopyBlt clips, then calls one member chosen by the source's kind,
// the destination's alpha plane, the opacity, the depth and the processor level
// (GetCpuFeatures() & 3: 0 integer members, 1 MMX members, 2 and 3 those with prefetch hints).
//
// Two roundings meet here. The integer members and every tail pixel blend through the tables
// (levels of 1/31 for 16-bit pixels, 1/255 for bytes); the MMX members weigh by n/256. Each
// level keeps its own arithmetic, so a level's pixels are the same on every processor.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

// 0 when an image is null; otherwise nothing of use. The caller's point and rectangles stay as
// they were. Images of different depths draw nothing.
int SoftCopyBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                const RECT* clipRect, int opacity, int trailing);

// The members: destination rectangle and source rectangle of one size, inside both images.
#define VELMORA_COPY_BLT_MEMBER(name)                                                                 \
  int name(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect, \
           int opacity, int trailing)

VELMORA_COPY_BLT_MEMBER(CopyBltOpaque);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend555);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend565);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend24);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend32);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend555MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend565MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend24MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend32MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend555Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend565Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend24Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltBlend32Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltKey555);
VELMORA_COPY_BLT_MEMBER(CopyBltKey565);
VELMORA_COPY_BLT_MEMBER(CopyBltKey24);
VELMORA_COPY_BLT_MEMBER(CopyBltKey32);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha555);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha565);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha24);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha32);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha555MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha565MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha24MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha32MMX);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha555Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha565Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha24Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltAlpha32Prefetch);
VELMORA_COPY_BLT_MEMBER(CopyBltOntoAlpha);
VELMORA_COPY_BLT_MEMBER(CopyBltKeyOntoAlpha);
VELMORA_COPY_BLT_MEMBER(CopyBltAlphaOnAlpha555);
VELMORA_COPY_BLT_MEMBER(CopyBltAlphaOnAlpha565);
VELMORA_COPY_BLT_MEMBER(CopyBltAlphaOnAlpha24);
VELMORA_COPY_BLT_MEMBER(CopyBltAlphaOnAlpha32);

#undef VELMORA_COPY_BLT_MEMBER

// Per-depth routines of the two members onto an alpha-plane destination. The bits are the
// images' first bytes; the rectangle and point place the copy.
void CopyBltOntoAlpha555(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                         const RECT* destinationRect, POINT sourcePoint, int destinationPitch, int sourcePitch,
                         int destinationAlphaPitch, int opacity);
void CopyBltOntoAlpha565(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                         const RECT* destinationRect, POINT sourcePoint, int destinationPitch, int sourcePitch,
                         int destinationAlphaPitch, int opacity);
void CopyBltOntoAlpha24(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                         const RECT* destinationRect, POINT sourcePoint, int destinationPitch, int sourcePitch,
                         int destinationAlphaPitch, int opacity);
void CopyBltOntoAlpha32(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                         const RECT* destinationRect, POINT sourcePoint, int destinationPitch, int sourcePitch,
                         int destinationAlphaPitch, int opacity);
void CopyBltKeyOntoAlpha555(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                            uint32_t key, const RECT* destinationRect, POINT sourcePoint, int destinationPitch,
                            int sourcePitch, int destinationAlphaPitch, int opacity);
void CopyBltKeyOntoAlpha565(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                            uint32_t key, const RECT* destinationRect, POINT sourcePoint, int destinationPitch,
                            int sourcePitch, int destinationAlphaPitch, int opacity);
void CopyBltKeyOntoAlpha24(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                            uint32_t key, const RECT* destinationRect, POINT sourcePoint, int destinationPitch,
                            int sourcePitch, int destinationAlphaPitch, int opacity);
void CopyBltKeyOntoAlpha32(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                            uint32_t key, const RECT* destinationRect, POINT sourcePoint, int destinationPitch,
                            int sourcePitch, int destinationAlphaPitch, int opacity);

// Per channel c' = d + (s - d) x weight / 256 rounded toward zero, at most the channel's maximum;
// bit 15 of the 15-bit result is 0. The tails of the MMX alpha members.
uint16_t* BlendPixel555Weighted(uint16_t* destination, const uint16_t* source, uint8_t weight);
uint16_t* BlendPixel565Weighted(uint16_t* destination, const uint16_t* source, uint8_t weight);
