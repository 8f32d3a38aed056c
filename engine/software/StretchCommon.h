// Inside the stretch blits: the 16.16 mapping of one axis from a destination extent to a source
// extent, the usable run of destination coordinates once the clip rectangle, the source
// rectangle and both images have had their say, and the locking every dispatcher does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "engine/software/Surface.h"

struct StretchAxis {
  int64_t step = 0;   // source pixels a destination pixel, 16.16
  int first = 0;      // first usable destination coordinate
  int last = -1;      // last usable one
  int64_t start = 0;  // accumulator at first

  // Source offset from the rectangle's edge, and its 16-bit fraction, n pixels after first.
  int64_t At(int n) const { return start + n * step; }
};

// The step aims the first and the last destination pixel at the first and the last source pixel:
// (source extent - 1) / (destination extent - 1) x 65536, truncated. The mapping is anchored at
// the destination rectangle, so cutting it never moves a remaining pixel's sample. The walk
// covers only coordinates inside the clip rectangle and the destination image; along it the
// source coordinate never decreases, so the usable ones form one run.
inline bool MapStretchAxis(int destinationLow, int destinationHigh, int sourceLow, int sourceHigh, int clipLow,
                           int clipHigh, int destinationSize, int sourceSize, StretchAxis* axis) {
  const int64_t destinationExtent = static_cast<int64_t>(destinationHigh) - destinationLow;
  const int64_t sourceExtent = static_cast<int64_t>(sourceHigh) - sourceLow;
  if (destinationExtent < 2 || sourceExtent < 2) return false;
  axis->step = static_cast<int64_t>(static_cast<double>(sourceExtent - 1) /
                                    static_cast<double>(destinationExtent - 1) * 65536.0);
  const int64_t low = std::max<int64_t>({destinationLow, clipLow, 0});
  const int64_t high = std::min<int64_t>({destinationHigh, clipHigh, destinationSize});
  auto usable = [&](int64_t x) {
    int64_t s = sourceLow + (((x - destinationLow) * axis->step) >> 16);
    return s >= sourceLow && s < sourceHigh && s >= 0 && s < sourceSize;
  };
  int64_t first = low;
  while (first < high && !usable(first)) ++first;
  if (first >= high) return false;
  int64_t last = high - 1;
  while (last > first && !usable(last)) --last;
  axis->first = static_cast<int>(first);
  axis->last = static_cast<int>(last);
  axis->start = (first - destinationLow) * axis->step;
  return true;
}

// What a dispatcher hands its member: both images' pixels, planes, pitches and sizes.
struct StretchImages {
  uint8_t* destination = nullptr;
  const uint8_t* source = nullptr;
  uint8_t* destinationAlpha = nullptr;
  const uint8_t* sourceAlpha = nullptr;
  int destinationPitch = 0;
  int sourcePitch = 0;
  int destinationAlphaPitch = 0;
  int sourceAlphaPitch = 0;
  SIZE destinationSize{0, 0};
  SIZE sourceSize{0, 0};
  int depth = 0;
};

// Locks the destination, then the source, and runs body while both are held; unlocks the source
// first. Nothing runs when a lock fails, a buffer is missing, or the depths are not one of the
// four and the same on both sides (the members write the source's pixel size).
template <class Body>
void WithStretchImages(CSurface* destination, CSurface* source, bool destinationAlpha, bool sourceAlpha, Body body) {
  StretchImages images;
  destination->GetSize(&images.destinationSize.cx, &images.destinationSize.cy);
  source->GetSize(&images.sourceSize.cx, &images.sourceSize.cy);
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  images.depth = source->GetBpp();
  if (SurfaceDepthIndex(images.depth) < 0 || destination->GetBpp() != images.depth) return;
  images.destination = destination->GetBits();
  images.source = source->GetBits();
  if (images.destination == nullptr || images.source == nullptr) return;
  images.destinationPitch = destination->GetPitch();
  images.sourcePitch = source->GetPitch();
  if (destinationAlpha) {
    images.destinationAlpha = destination->GetAlphaBits();
    images.destinationAlphaPitch = destination->GetAlphaPitch();
    if (images.destinationAlpha == nullptr) return;
  }
  if (sourceAlpha) {
    images.sourceAlpha = source->GetAlphaBits();
    images.sourceAlphaPitch = source->GetAlphaPitch();
    if (images.sourceAlpha == nullptr) return;
  }
  body(images);
}

// The source's colour key as the stretch members compare it: packed for 15 and 16 bits, the
// three low bytes for 24, the key unchanged for 32.
uint32_t StretchKeyOf(CSurface* source, int depth);

// The members of both families, by the planes they take.
typedef void StretchPlainMember(uint8_t*, const uint8_t*, const RECT*, const RECT*, const RECT*, int, int, SIZE, SIZE,
                                int, int);
typedef void StretchKeyMember(uint8_t*, const uint8_t*, uint32_t, const RECT*, const RECT*, const RECT*, int, int,
                              SIZE, SIZE, int, int);
typedef void StretchAlphaMember(uint8_t*, const uint8_t*, const uint8_t*, const RECT*, const RECT*, const RECT*, int,
                                int, int, SIZE, SIZE, int, int);
typedef void StretchCompositeMember(uint8_t*, const uint8_t*, uint8_t*, const uint8_t*, const RECT*, const RECT*,
                                    const RECT*, int, int, int, int, SIZE, SIZE, int, int);
// One member a depth index.
template <class Member>
using StretchMembers = Member* const[4];

// One family's members, by the planes they take: the full set runs at opacity 255, the faded set
// below it.
struct StretchFamily {
  StretchMembers<StretchPlainMember> plain, plainFaded;
  StretchMembers<StretchKeyMember> colorKey, colorKeyFaded;
  StretchMembers<StretchAlphaMember> alpha, alphaFaded;
  StretchMembers<StretchCompositeMember> alphaOnAlpha, alphaOnAlphaFaded;
};

// The checks both families share, then, with both images locked, the member of the family picked
// by the source's kind (and, for an alpha-plane source, the destination's), opacity and depth.
void SoftStretchBlt(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                    const RECT* clipRect, int opacity, int trailing, const StretchFamily& family);
