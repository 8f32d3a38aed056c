// Rotated copies (effect modes 2 and 3): a source rectangle turned about its centre by an angle
// of 1024 steps a turn, sampled nearest, copied, blended, keyed or composited onto the
// destination. The fronts find the area the turned picture can cover, clip it, and pick a
// dispatcher by the two images' kinds; the dispatchers lock and pick a member by depth.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;

// What a member walks: the images' locked pixels and the geometry of one call.
struct RotateWalk {
  uint8_t* destinationBits;
  const uint8_t* sourceBits;
  uint8_t* destinationAlpha;
  const uint8_t* sourceAlpha;
  int destinationPitch, sourcePitch, destinationAlphaPitch, sourceAlphaPitch;
  uint32_t key;          // packed as the source's pixels hold it
  POINT point;           // where the rectangle's top-left corner lands unturned
  RECT sourceRect;       // the turn's centre comes from it
  RECT sampleRect;       // the part of it inside the source image: samples are taken only here
  RECT clipped;          // bounds cut to the clip rectangle and the destination
  RECT bounds;
  int opacity;           // 0..255
  int angle;             // 0..1023
};

// The offset of the turn's centre from the rectangle's centre; every caller passes (0, 0).
struct RotatePivot {
  int dx = 0;
  int dy = 0;

  void RotateBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                 const RECT* clipRect, int opacity, int angle) const;
  // Mode 3: the same operation.
  void RotateBlt2(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                  const RECT* clipRect, int opacity, int angle) const;

#define VELMORA_ROTATE_DISPATCHER(name)                                                                     \
  void name(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipped, \
            int opacity, int angle) const
  VELMORA_ROTATE_DISPATCHER(RotateBlitPlain);
  VELMORA_ROTATE_DISPATCHER(RotateBlitColorKey);
  VELMORA_ROTATE_DISPATCHER(RotateBlitAlpha);
  VELMORA_ROTATE_DISPATCHER(RotateBlitAlphaOnAlpha);
  VELMORA_ROTATE_DISPATCHER(RotateBlit2Plain);
  VELMORA_ROTATE_DISPATCHER(RotateBlit2ColorKey);
  VELMORA_ROTATE_DISPATCHER(RotateBlit2Alpha);
  VELMORA_ROTATE_DISPATCHER(RotateBlit2AlphaOnAlpha);
#undef VELMORA_ROTATE_DISPATCHER

  void RotatePlain555(const RotateWalk& w) const;
  void RotatePlain565(const RotateWalk& w) const;
  void RotatePlain24(const RotateWalk& w) const;
  void RotatePlain32(const RotateWalk& w) const;
  void RotateColorKey555(const RotateWalk& w) const;
  void RotateColorKey565(const RotateWalk& w) const;
  void RotateColorKey24(const RotateWalk& w) const;
  void RotateColorKey32(const RotateWalk& w) const;
  void RotateAlpha555(const RotateWalk& w) const;
  void RotateAlpha565(const RotateWalk& w) const;
  void RotateAlpha24(const RotateWalk& w) const;
  void RotateAlpha32(const RotateWalk& w) const;
  void RotateAlphaOnAlpha555(const RotateWalk& w) const;
  void RotateAlphaOnAlpha565(const RotateWalk& w) const;
  void RotateAlphaOnAlpha24(const RotateWalk& w) const;
  void RotateAlphaOnAlpha32(const RotateWalk& w) const;
};

// Treats the destination rectangle as the scaled image of the source rectangle and cuts both in
// step to the clip rectangle and the two images; both come back zero when nothing is left (only
// the destination when the clip rectangle's right or bottom is negative).
void ClipRotatedRects(CSurface* destination, CSurface* source, RECT* destinationRect, RECT* sourceRect,
                      const RECT* clipRect, int opacity, int angle);

// The box of the destination pixels whose turned sample falls inside sampleRect, exactly as the
// members compute it (angle 0..1023); empty when there are none.
RECT RotatedFootprint(const RotatePivot* offset, const POINT* point, const RECT* sourceRect, const RECT* sampleRect,
                      int angle);
