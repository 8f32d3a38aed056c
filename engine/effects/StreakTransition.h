// Ids 54 and 55: a picture smeared into random streaks, horizontal (54) or vertical (55), longest
// at the middle of the transition, the old picture during the first half and the new one during
// the second. Each frame's streak picture is built on the CPU by one routine per pair of
// destination and source pixel format, then uploaded and drawn over the whole screen.
#pragma once

#include <cstdint>

#include "engine/effects/ScreenTransition.h"
#include "platform/d3d8/d3d8.h"

// One member of a streak family: (destination bits, source bits, destination pitch, source
// pitch, width, height, progress). Both surfaces are width x height and locked; the progress is
// 1 to 1022. Pixels that no streak covers keep what the destination held.
using StreakBlitFunction = void (*)(void* destination, const void* source, int destinationPitch, int sourcePitch,
                                    int width, int height, int progress);

// Horizontal streaks: every row is cut into overlapping segments of random length, each painted
// in the colour of the source pixel at its centre. A fresh pattern is drawn on every call from a
// generator seeded with the millisecond clock.
struct StreakRowsBlit {
  // The member for the pair; null when the destination is not A8R8G8B8 or A4R4G4B4 or the source
  // is not one of R8G8B8, A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, R3G3B2,
  // A8R3G3B2, X4R4G4B4.
  static StreakBlitFunction Find(D3DFORMAT destination, D3DFORMAT source);
};

// The same with rows and columns exchanged: vertical streaks.
struct StreakColumnsBlit {
  static StreakBlitFunction Find(D3DFORMAT destination, D3DFORMAT source);
};

// The cross draw of ids 54 and 55: below 1 the old picture whole, from 1023 the new one whole;
// otherwise the streak picture of the source (old below 512, new from 512) drawn at (0, 0). False
// for a missing device or picture, or when a surface or image cannot be made, copied or locked.
bool DrawStreakFrame(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress,
                     StreakBlitFunction (*find)(D3DFORMAT destination, D3DFORMAT source));

class Trans_Streak1 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;
};

class Trans_Streak2 : public CScreenTransition {
 public:
  int32_t GetKind() override { return kTransitionCross; }
  bool DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) override;
};
