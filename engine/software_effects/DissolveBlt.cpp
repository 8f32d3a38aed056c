/*
 * Draws one image over another through a mask that fills up as the progress rises, taken either
 * from a 4x4 threshold table or from random draws. Each entry point holds a table of four members,
 * and Locked supplies both the pixels and the index into it. The pattern path carries the caller's
 * unclipped point down to PatternMember, which clips there; the random path clips before it locks.
 * Both end in Put, so a pixel the mask holds back is never written.
 */
#include "engine/software_effects/DissolveBlt.h"

#include "engine/foundation/RandomMT.h"
#include "engine/software/BltClip.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace pixel_format;
using namespace soft_effects;

// Folds the sixteen threshold tests into one word, so the pixel loops only have to shift and mask.
// A threshold of 512 with half-step 64 turns its cell on from progress 448. Cell 15 takes bits 30
// and 31, so the shifted constant has to be unsigned.
uint32_t DissolveCells(const int32_t (*matrix)[4], int halfStep, int progress) {
  uint32_t cells = 0;
  for (int cell = 0; cell < 16; ++cell) {
    if (progress >= matrix[cell / 4][cell % 4] - halfStep) cells |= 3u << (2 * cell);
  }
  return cells;
}

namespace {

// Full opacity takes the plain copy, so the blend only ever sees opacities below 255.
template <class F>
inline void Put(uint8_t* d, const uint8_t* s, unsigned opacity) {
  if (opacity == 255) {
    F::Copy(d, s);
  } else {
    F::Blend(d, s, opacity);
  }
}

// Clips for itself because it needs both points: the clipped one says where to write, the caller's
// one where the pattern starts. Cutting off the left or top edge therefore hides part of the
// pattern without shifting the rest.
template <class F>
void PatternMember(const int32_t (*matrix)[4], int halfStep, uint8_t* d, const uint8_t* s, int dp, int sp, SIZE ds,
                   SIZE ss, const POINT* point, const RECT* rect, const RECT* clip, int opacity, int progress) {
  const unsigned o = static_cast<unsigned>(ClampOpacity(opacity));
  const uint32_t cells = DissolveCells(matrix, halfStep, ClampProgress(progress));
  POINT at = *point, from{rect->left, rect->top}, twin = from;
  SIZE size{rect->right - rect->left, rect->bottom - rect->top};
  // The clip helper works on three images, so the source is given twice, with twin as a second
  // copy of its corner that is not read afterwards.
  ClipTransitionAreaToSizes(ds, ss, ss, &at, &from, &twin, &size, clip);
  if (size.cx <= 0 || size.cy <= 0 || o == 0) return;
  for (int y = 0; y < size.cy; ++y) {
    const int row = (at.y + y - point->y) & 3;
    uint8_t* dr = d + static_cast<ptrdiff_t>(at.y + y) * dp + static_cast<ptrdiff_t>(at.x) * F::kBytes;
    const uint8_t* sr = s + static_cast<ptrdiff_t>(from.y + y) * sp + static_cast<ptrdiff_t>(from.x) * F::kBytes;
    // The phase is the distance from the caller's point modulo 4: with point->x 10 and at.x
    // clipped to 13, the first column is 3.
    int column = (at.x - point->x) & 3;
    for (int x = 0; x < size.cx; ++x, dr += F::kBytes, sr += F::kBytes, column = (column + 1) & 3) {
      // Row 1, column 2 is cell 6, so bit 12 is tested; one bit of the pair is enough, as both are
      // set together.
      if (cells >> (2 * (4 * row + column)) & 1) Put<F>(dr, sr, o);
    }
  }
}

// One draw settles a whole block, so its pixels appear together. Block coordinates count from the
// point and rectangle corner received here, which are already clipped, so a different clip also
// moves the block grid.
template <class F>
void RandomMember(uint8_t* d, const uint8_t* s, int dp, int sp, const POINT* point, const RECT* rect, int opacity,
                  int progress) {
  CRandomMT random;
  const int p = ClampProgress(progress);
  const unsigned o = static_cast<unsigned>(ClampOpacity(opacity));
  d += static_cast<ptrdiff_t>(point->y) * dp + static_cast<ptrdiff_t>(point->x) * F::kBytes;
  s += static_cast<ptrdiff_t>(rect->top) * sp + static_cast<ptrdiff_t>(rect->left) * F::kBytes;
  ForEachDissolveBlock(rect->right - rect->left, rect->bottom - rect->top, [&](int x, int y, int w, int h) {
    // Draws once per block in visiting order; an added or dropped draw would change the outcome of
    // the blocks after it. At p 511 the draws 0 to 511 pass, and at p 0 a draw of 0 still does.
    // The return leaves this block only.
    if (static_cast<int>(random.NextBelow(1024)) > p) return;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        Put<F>(d + static_cast<ptrdiff_t>(j) * dp + i * F::kBytes, s + static_cast<ptrdiff_t>(j) * sp + i * F::kBytes, o);
  });
}

using PatternFn = void (*)(uint8_t*, const uint8_t*, int, int, SIZE, SIZE, const POINT*, const RECT*, const RECT*, int,
                           int);
using RandomFn = void (*)(uint8_t*, const uint8_t*, int, int, const POINT*, const RECT*, const RECT*, int, int);

// Locks both images and hands their pixels to call when the source is plain and both have one
// listed depth; index is the depth's column (15, 16, 24, 32).
template <class Call>
void Locked(CSurface* destination, CSurface* source, Call call) {
  // The pixel pointers are read only once both locks hold, and the lock objects live until call
  // has returned, so call must not keep the pointers.
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  if (AlphaType(source) != kAlphaTypePlain) return;
  const int depth = source->GetBpp();
  const int index = SurfaceDepthIndex(depth);
  // The callers index their member tables with this value unchecked, so a depth without a column
  // has to stop here. Depths are not converted: the members step both images by one pixel size.
  if (index < 0 || destination->GetBpp() != depth) return;
  uint8_t* d = destination->GetBits();
  const uint8_t* s = source->GetBits();
  if (d == nullptr || s == nullptr) return;
  call(index, d, s, destination->GetPitch(), source->GetPitch());
}

// The sizes travel along because the members see only raw pixels and could not clip without them.
// The point is passed on unclipped for the pattern's phase.
void PatternDispatch(const PatternFn (&members)[4], CSurface* destination, CSurface* source, const POINT* point,
                     const RECT* rect, const RECT* clip, int opacity, int progress) {
  if (destination == nullptr || source == nullptr) return;
  const SIZE ds = SizeOf(destination), ss = SizeOf(source);
  Locked(destination, source, [&](int index, uint8_t* d, const uint8_t* s, int dp, int sp) {
    members[index](d, s, dp, sp, ds, ss, point, rect, clip, opacity, progress);
  });
}

}  // namespace

#define VELMORA_PATTERN_MEMBER(name, format, matrix, half)                                                      \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            SIZE destinationSize, SIZE sourceSize, const POINT* point, const RECT* sourceRect, const RECT* clipRect, \
            int opacity, int progress) {                                                                        \
    PatternMember<format>(matrix, half, destinationBits, sourceBits, destinationPitch, sourcePitch,             \
                          destinationSize, sourceSize, point, sourceRect, clipRect, opacity, progress);         \
  }
// Each matrix goes with its own half-step: for an equal threshold, a dither cell turns on 64
// progress units before it and a spiral cell 32.
VELMORA_PATTERN_MEMBER(DitherDissolve555, F555, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(DitherDissolve565, F565, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(DitherDissolve24, F24, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(DitherDissolve32, F32, DitherMatrix4x4, kDitherHalfStep)
VELMORA_PATTERN_MEMBER(SpiralDissolve555, F555, SpiralMatrix4x4, kSpiralHalfStep)
VELMORA_PATTERN_MEMBER(SpiralDissolve565, F565, SpiralMatrix4x4, kSpiralHalfStep)
VELMORA_PATTERN_MEMBER(SpiralDissolve24, F24, SpiralMatrix4x4, kSpiralHalfStep)
VELMORA_PATTERN_MEMBER(SpiralDissolve32, F32, SpiralMatrix4x4, kSpiralHalfStep)
#undef VELMORA_PATTERN_MEMBER

#define VELMORA_RANDOM_MEMBER(name, format)                                                                     \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            const POINT* point, const RECT* sourceRect, const RECT*, int opacity, int progress) {               \
    RandomMember<format>(destinationBits, sourceBits, destinationPitch, sourcePitch, point, sourceRect, opacity, \
                         progress);                                                                             \
  }
VELMORA_RANDOM_MEMBER(RandomDissolve555, F555)
VELMORA_RANDOM_MEMBER(RandomDissolve565, F565)
VELMORA_RANDOM_MEMBER(RandomDissolve24, F24)
VELMORA_RANDOM_MEMBER(RandomDissolve32, F32)
#undef VELMORA_RANDOM_MEMBER

void DitherDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress) {
  // The order has to follow the depth columns 15, 16, 24, 32, since the index from Locked picks
  // the member directly.
  static constexpr PatternFn kMembers[4] = {DitherDissolve555, DitherDissolve565, DitherDissolve24, DitherDissolve32};
  PatternDispatch(kMembers, destination, source, point, sourceRect, clipRect, opacity, progress);
}

void SpiralDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress) {
  static constexpr PatternFn kMembers[4] = {SpiralDissolve555, SpiralDissolve565, SpiralDissolve24, SpiralDissolve32};
  PatternDispatch(kMembers, destination, source, point, sourceRect, clipRect, opacity, progress);
}

void RandomDissolveBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress) {
  static constexpr RandomFn kMembers[4] = {RandomDissolve555, RandomDissolve565, RandomDissolve24, RandomDissolve32};
  if (destination == nullptr || source == nullptr) return;
  // Clips copies, so the caller's point and rectangle stay as given, and an empty result returns
  // before either image is locked.
  POINT at = *point;
  RECT rect = *sourceRect;
  ClipBltRects(destination, source, &at, &rect, clipRect, opacity, progress);
  if (Empty(rect)) return;
  Locked(destination, source, [&](int index, uint8_t* d, const uint8_t* s, int dp, int sp) {
    kMembers[index](d, s, dp, sp, &at, &rect, clipRect, opacity, progress);
  });
}
