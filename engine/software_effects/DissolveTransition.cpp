/*
 * Builds a destination from two images, taking each pixel whole from the new image where the mask
 * is on and from the old one where it is off. Nothing is blended, so members differ by bytes per
 * pixel only and the 15 and 16-bit depths share one. The entry points check the images through
 * SameDepths, then LockedThree locks them and passes a TransitionRows to the chosen member.
 * Pattern members clip inside, against sizes taken before the lock; the random ones receive an
 * area already clipped.
 */
#include "engine/software_effects/DissolveTransition.h"

#include <cstring>

#include "engine/foundation/RandomMT.h"
#include "engine/software_effects/DissolveBlt.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace soft_effects;

namespace {

// The destination, old and new images' first bytes, followed by their pitches in the same order.
// The pointers are borrowed: those filled in by LockedThree are good only while its locks last.
struct TransitionRows {
  uint8_t* d;
  const uint8_t* o;
  const uint8_t* n;
  int dp, op, np;
};

// Writes every pixel of the clipped area, on or off, so the result does not depend on what the
// destination held. Only the pixel size matters to a copy, hence a byte count as the template
// argument.
template <int Bytes>
void PatternTransitionMember(const int32_t (*matrix)[4], int halfStep, const TransitionRows& r, SIZE ds, SIZE os, SIZE ns,
                   const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,
                   const RECT* clip, int progress) {
  const uint32_t cells = DissolveCells(matrix, halfStep, ClampProgress(progress));
  // The clipping works on copies because the caller's destination point is needed again below, as
  // the origin of the pattern.
  POINT d = *destinationPoint, o = *oldPoint, n = *newPoint;
  SIZE s = *size;
  ClipTransitionAreaToSizes(ds, os, ns, &d, &o, &n, &s, clip);
  if (s.cx <= 0 || s.cy <= 0) return;
  for (int y = 0; y < s.cy; ++y) {
    // Measured from the unclipped point, so a partial redraw meets the same cells as a full one.
    // With destinationPoint->x 20 and d.x clipped to 22, the first column is 2, and in row 0 that
    // is cell 2, bit 4.
    const int row = (d.y + y - destinationPoint->y) & 3;
    uint8_t* dr = r.d + static_cast<ptrdiff_t>(d.y + y) * r.dp + static_cast<ptrdiff_t>(d.x) * Bytes;
    const uint8_t* orow = r.o + static_cast<ptrdiff_t>(o.y + y) * r.op + static_cast<ptrdiff_t>(o.x) * Bytes;
    const uint8_t* nrow = r.n + static_cast<ptrdiff_t>(n.y + y) * r.np + static_cast<ptrdiff_t>(n.x) * Bytes;
    int column = (d.x - destinationPoint->x) & 3;
    for (int x = 0; x < s.cx; ++x, column = (column + 1) & 3) {
      const bool on = cells >> (2 * (4 * row + column)) & 1;
      std::memcpy(dr + x * Bytes, (on ? nrow : orow) + x * Bytes, Bytes);
    }
  }
}

// Takes one draw per block and copies the block from one image or the other. A 5 x 3 area has six
// blocks: widths 2, 2 and 1 in the two-row band, then the same in the single last row. The
// narrower w and h keep the copies inside the area.
template <int Bytes>
void RandomTransitionMember(const TransitionRows& r, const POINT* d, const POINT* o, const POINT* n, const SIZE* size, int progress) {
  CRandomMT random;
  const int p = ClampProgress(progress);
  uint8_t* dr = r.d + static_cast<ptrdiff_t>(d->y) * r.dp + static_cast<ptrdiff_t>(d->x) * Bytes;
  const uint8_t* orow = r.o + static_cast<ptrdiff_t>(o->y) * r.op + static_cast<ptrdiff_t>(o->x) * Bytes;
  const uint8_t* nrow = r.n + static_cast<ptrdiff_t>(n->y) * r.np + static_cast<ptrdiff_t>(n->x) * Bytes;
  ForEachDissolveBlock(size->cx, size->cy, [&](int x, int y, int w, int h) {
    // The comparison includes p, so p 255 lets the draws 0 to 255 through, a quarter of the 1024
    // values.
    const bool shown = static_cast<int>(random.NextBelow(1024)) <= p;
    const uint8_t* from = shown ? nrow : orow;
    // The pitch has to switch together with the image, since the old and new rows may be spaced
    // differently.
    const int pitch = shown ? r.np : r.op;
    for (int j = y; j < y + h; ++j) {
      std::memcpy(dr + static_cast<ptrdiff_t>(j) * r.dp + x * Bytes, from + static_cast<ptrdiff_t>(j) * pitch + x * Bytes,
                  static_cast<size_t>(w) * Bytes);
    }
  });
}

// Checks the three images' depths, locks them (destination, old, new) and hands their pixels to
// call with the pixel size's column (2, 3, 4 bytes) when the old image is plain.
template <class Call>
void LockedThree(CSurface* destination, CSurface* oldImage, CSurface* newImage, Call call) {
  // Each failed lock or check returns early with the destination's pixels untouched. The three
  // lock objects stay in scope until call has returned.
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock oldLock(oldImage);
  if (!oldLock.IsLocked()) return;
  CImageLock newLock(newImage);
  if (!newLock.IsLocked()) return;
  if (AlphaType(oldImage) != kAlphaTypePlain) return;
  // Only the old image's depth is read here, so SameDepths must have passed beforehand; otherwise
  // the other two images would be walked with the wrong pixel size.
  const int index = SurfaceDepthIndex(oldImage->GetBpp());
  if (index < 0) return;
  TransitionRows r{destination->GetBits(), oldImage->GetBits(), newImage->GetBits(),
         destination->GetPitch(), oldImage->GetPitch(), newImage->GetPitch()};
  if (r.d == nullptr || r.o == nullptr || r.n == nullptr) return;
  // Depth columns 0 and 1 are both two bytes wide and fold into member 0; 24-bit goes from 2 to 1
  // and 32-bit from 3 to 2.
  call(index == 0 ? 0 : index - 1, r);
}

// Nulls are refused before any depth is asked for, so callers can use the images freely after a
// true answer. A 15-bit image beside a 16-bit one is refused too: both have two bytes a pixel, but
// a plain copy would misread the channels.
bool SameDepths(CSurface* destination, CSurface* oldImage, CSurface* newImage) {
  if (destination == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  const int depth = destination->GetBpp();
  return oldImage->GetBpp() == depth && newImage->GetBpp() == depth;
}

using PatternTransitionFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, SIZE, SIZE, SIZE, const POINT*,
                           const POINT*, const POINT*, const SIZE*, const RECT*, int);

// Here dp, op and np are the three points, while r.dp, r.op and r.np are pitches; the member call
// needs both sets in its own order. The points go on unclipped, as the pattern starts from the
// destination point.
void PatternTransitionDispatch(const PatternTransitionFn (&members)[3], CSurface* destination, CSurface* oldImage, CSurface* newImage,
                     const POINT* dp, const POINT* op, const POINT* np, const SIZE* size, const RECT* clip,
                     int progress) {
  if (!SameDepths(destination, oldImage, newImage)) return;
  const SIZE ds = SizeOf(destination), os = SizeOf(oldImage), ns = SizeOf(newImage);
  LockedThree(destination, oldImage, newImage, [&](int column, const TransitionRows& r) {
    members[column](r.d, r.o, r.n, r.dp, r.op, r.np, ds, os, ns, dp, op, np, size, clip, progress);
  });
}

}  // namespace

// Gives each template instance a plain function with flat parameters, which fits the
// PatternTransitionFn tables, and packs the pixels and pitches back into a TransitionRows.
#define VELMORA_PATTERN_MEMBER(name, bytes, matrix, half)                                                       \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,     \
            int oldPitch, int newPitch, SIZE destinationSize, SIZE oldSize, SIZE newSize,                        \
            const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, const SIZE* size,       \
            const RECT* clipRect, int progress) {                                                               \
    PatternTransitionMember<bytes>(matrix, half, TransitionRows{destinationBits, oldBits, newBits, destinationPitch, oldPitch, newPitch}, \
                         destinationSize, oldSize, newSize, destinationPoint, oldPoint, newPoint, size, clipRect, \
                         progress);                                                                             \
  }
// The byte count must agree with the member's place in the tables below: 2, 3, 4 for columns 0, 1,
// 2.
VELMORA_PATTERN_MEMBER(DitherTransition16, 2, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(DitherTransition24, 3, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(DitherTransition32, 4, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(SpiralTransition16, 2, SpiralMatrix4x4, kSpiralHalfStep)
VELMORA_PATTERN_MEMBER(SpiralTransition24, 3, SpiralMatrix4x4, kSpiralHalfStep)
VELMORA_PATTERN_MEMBER(SpiralTransition32, 4, SpiralMatrix4x4, kSpiralHalfStep)
#undef VELMORA_PATTERN_MEMBER

#define VELMORA_RANDOM_MEMBER(name, bytes)                                                                      \
  void name(uint8_t* destinationBits, const uint8_t* oldBits, const uint8_t* newBits, int destinationPitch,     \
            int oldPitch, int newPitch, const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint, \
            const SIZE* size, int progress) {                                                                   \
    RandomTransitionMember<bytes>(TransitionRows{destinationBits, oldBits, newBits, destinationPitch, oldPitch, newPitch},          \
                        destinationPoint, oldPoint, newPoint, size, progress);                                  \
  }
VELMORA_RANDOM_MEMBER(RandomTransition16, 2)
VELMORA_RANDOM_MEMBER(RandomTransition24, 3)
VELMORA_RANDOM_MEMBER(RandomTransition32, 4)
#undef VELMORA_RANDOM_MEMBER

void DitherTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress) {
  static constexpr PatternTransitionFn kMembers[3] = {DitherTransition16, DitherTransition24, DitherTransition32};
  PatternTransitionDispatch(kMembers, destination, oldImage, newImage, destinationPoint, oldPoint, newPoint, size, clipRect,
                  progress);
}

// Takes the same path as the dither; only the matrix and half-step bound into the members differ.
void SpiralTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress) {
  static constexpr PatternTransitionFn kMembers[3] = {SpiralTransition16, SpiralTransition24, SpiralTransition32};
  PatternTransitionDispatch(kMembers, destination, oldImage, newImage, destinationPoint, oldPoint, newPoint, size, clipRect,
                  progress);
}

void RandomTransitionBlt(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                         const POINT* oldPoint, const POINT* newPoint, const SIZE* size, const RECT* clipRect,
                         int progress) {
  using RandomFn = void (*)(uint8_t*, const uint8_t*, const uint8_t*, int, int, int, const POINT*, const POINT*,
                            const POINT*, const SIZE*, int);
  static constexpr RandomFn kMembers[3] = {RandomTransition16, RandomTransition24, RandomTransition32};
  if (!SameDepths(destination, oldImage, newImage)) return;
  // Clipping moves these copies and leaves the caller's values alone. It runs before the locks, so
  // an area clipped to nothing locks no image.
  POINT d = *destinationPoint, o = *oldPoint, n = *newPoint;
  SIZE s = *size;
  ClipTransitionArea(destination, oldImage, newImage, &d, &o, &n, &s, clipRect, progress);
  if (s.cx <= 0 || s.cy <= 0) return;
  // The members get the clipped points, so the 2x2 blocks start at the clipped corner, unlike the
  // patterns, which keep to the caller's point.
  LockedThree(destination, oldImage, newImage, [&](int column, const TransitionRows& r) {
    kMembers[column](r.d, r.o, r.n, r.dp, r.op, r.np, &d, &o, &n, &s, progress);
  });
}
