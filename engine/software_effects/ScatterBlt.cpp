/*
 * Copies an image with its pixels smeared by random distances along one axis, either as separate
 * pairs or as filled runs. The surface's operations draw through a dispatcher and then send one
 * notification for the changed area. The dispatcher clips, locks both images and fills a
 * ScatterWalk, and the member it looks up by alpha type and depth does the drawing. The members
 * are instances of one template that handles rows and columns alike by naming the axes along and
 * across the scatter. Inside a member the spread must be positive; the dispatcher turns zero and
 * negative spreads into a plain blit.
 */
#include "engine/software_effects/ScatterBlt.h"

#include <algorithm>

#include "engine/foundation/RandomMT.h"
#include "engine/software/BltClip.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace pixel_format;
using namespace soft_effects;

namespace {

// kPairs writes two pixels a random distance apart on a row, kRuns fills the whole stretch along
// x, and kColumns fills it along y.
enum class Shape { kPairs, kRuns, kColumns };
enum class Kind { kPlain, kColorKey, kAlpha };

// kIs555 is read only for two-byte formats, so a format of another size need not define it.
template <class F>
constexpr bool Is555() {
  if constexpr (F::kBytes == 2) {
    return F::kIs555;
  } else {
    return false;
  }
}

// One member. The walk runs over the whole clipped area widened by the spread; every single
// write is tested against the destination and the clip rectangle instead.
template <class F, Shape S, Kind K>
void ScatterMember(const ScatterWalk& w) {
  // One generator serves the whole call. Each line draws one starting offset and then one length
  // per step, so the number of draws differs from line to line.
  CRandomMT random;
  const int64_t s = w.spread;
  const unsigned o = static_cast<unsigned>(w.opacity);
  // Swaps the axes. The walk is written for a along the scatter and b across it, and only pixel()
  // and the source offset turn the pair back into x and y.
  const bool columns = S == Shape::kColumns;
  // Along the scatter axis (a) and across it (b).
  const int64_t lengthA = columns ? w.sourceRect.bottom - w.sourceRect.top : w.sourceRect.right - w.sourceRect.left;
  const int64_t firstB = columns ? w.sourceRect.left : w.sourceRect.top;
  const int64_t endB = columns ? w.sourceRect.right : w.sourceRect.bottom;
  const int64_t sourceStartA = columns ? w.sourceRect.top : w.sourceRect.left;
  const int64_t sourceSizeA = columns ? w.sourceSize.cy : w.sourceSize.cx;
  const int64_t pointA = columns ? w.point.y : w.point.x;
  const int64_t pointB = columns ? w.point.x : w.point.y;
  // Writes are limited along a by the destination and the clip rectangle together. b needs no such
  // test, because it stays within the clipped rectangle's lines.
  const int64_t lowA = std::max<int64_t>(0, columns ? w.clipRect.top : w.clipRect.left);
  const int64_t highA = std::min<int64_t>(columns ? w.destinationSize.cy : w.destinationSize.cx,
                                          columns ? w.clipRect.bottom : w.clipRect.right);
  // Colour-key test: at full opacity only the bits that carry colour.
  const uint32_t keyMask = F::kBytes == 2 ? (o == 255 && Is555<F>() ? 0x7FFFu : 0xFFFFu)
                           : F::kBytes == 3 ? 0xFFFFFFu
                                            : (o == 255 ? 0xFFFFFFu : 0xFFFFFFFFu);
  auto pixel = [&](int64_t a, int64_t b) -> uint8_t* {
    const int64_t x = columns ? b : a, y = columns ? a : b;
    return w.destinationBits + y * w.destinationPitch + x * F::kBytes;
  };
  for (int64_t row = firstB; row < endB; ++row) {
    const int64_t b = pointB + (row - firstB);
    // Each line starts at its own offset around the rectangle's edge, so the stretches of
    // neighbouring lines do not line up. With s = 8, a draw of 1 gives u = -3 and a draw of 7
    // gives 3.
    int64_t u = static_cast<int64_t>(random.NextBelow(static_cast<uint32_t>(s))) - s / 2;
    // u runs past the rectangle's end by the spread, so pixels may land beyond it; the tests on sa
    // and on the written position decide what is drawn.
    while (u < lengthA + s) {
      int64_t v = random.NextBelow(static_cast<uint32_t>(s));
      // A draw of 0 or 1 would make the half-step h zero and the loop would never end, so the
      // shortest stretch is 2 and h is at least 1.
      if (v / 2 < 1) v = 2;
      const int64_t h = v / 2;
      // The colour comes from the middle of the stretch, and the next stretch starts there too.
      // With u = 10 and v = 7, h is 3: the sample is at 13, a run fills 10 to 16, and the next one
      // begins at 13 and overlaps it.
      const int64_t sa = sourceStartA + u + h;
      // A sample may lie outside the source rectangle but has to be inside the image. Only the
      // scatter axis is tested, since row comes from the clipped rectangle.
      if (sa >= 0 && sa < sourceSizeA) {
        const int64_t sx = columns ? row : sa, sy = columns ? sa : row;
        const uint8_t* from = w.sourceBits + sy * w.sourcePitch + sx * F::kBytes;
        bool skip = false;
        // Masking drops the bit of a 555 pixel that carries no colour. A stored 0x801F matches the
        // key 0x001F at opacity 255, while at 254 the whole word is compared and the pixel is
        // drawn. The key itself is not masked.
        if constexpr (K == Kind::kColorKey) skip = (Stored<F>(from) & keyMask) == w.key;
        // Alpha only decides whether a sample is used and is not mixed in: a sample with alpha 254
        // is skipped just like one with 0.
        if constexpr (K == Kind::kAlpha) skip = w.sourceAlpha[sy * w.sourceAlphaPitch + sx] != 255;
        if (!skip) {
          // Because stretches overlap, a destination pixel can be written more than once; below
          // full opacity each write blends over the one before.
          auto put = [&](int64_t a) {
            if (o == 255) {
              F::Copy(pixel(a, b), from);
            } else {
              F::Blend(pixel(a, b), from, o);
            }
          };
          const int64_t start = pointA + u;
          if constexpr (S == Shape::kPairs) {
            // The two positions are tested separately, so one can be drawn while the other falls
            // outside. With start = 10 and v = 7 the sample goes to 10 and 17, and this step
            // leaves the pixels between them alone.
            if (start >= lowA && start < highA) put(start);
            if (start + v >= lowA && start + v < highA) put(start + v);
          } else {
            // Cuts the run to the limits before the loop instead of testing each pixel. With start
            // = -3, v = 8 and lowA = 0, it writes 0 to 4.
            for (int64_t a = std::max(start, lowA), end = std::min(start + v, highA); a < end; ++a) put(a);
          }
        }
      }
      u += h;
    }
  }
}

using ScatterMemberFn = void (*)(const ScatterWalk&);

// Clips, checks depths and locks, then hands the walk to the member of the source's kind and
// depth (a null member draws nothing).
void DispatchScatter(const ScatterMemberFn (&members)[3][4], CSurface* destination, CSurface* source, const POINT* point,
              const RECT* sourceRect, const RECT* clipRect, int opacity, int spread) {
  if (destination == nullptr || source == nullptr) return;
  opacity = ClampOpacity(opacity);
  spread = std::max(spread, 0);
  // A member needs a spread of at least 1 for its random draws, so zero goes to the plain blit,
  // which also takes sources whose table entry is null.
  if (spread == 0) {
    destination->Blt(source, point, sourceRect, clipRect, opacity, 0);
    return;
  }
  ScatterWalk w{};
  w.point = *point;
  w.sourceRect = *sourceRect;
  // Cuts the copies held in the walk and leaves the caller's values as they were. The member takes
  // its lines and its length from the cut rectangle.
  ClipBltRects(destination, source, &w.point, &w.sourceRect, clipRect, opacity, spread);
  if (Empty(w.sourceRect)) return;
  const int depth = source->GetBpp();
  const int index = SurfaceDepthIndex(depth);
  if (index < 0 || destination->GetBpp() != depth) return;
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  const int kind = AlphaType(source);
  // Kind 3 has no row in the table, so it must be tested before the table is indexed. A null entry
  // marks a kind that this operation does not draw.
  if (kind == 3 || members[kind][index] == nullptr) return;
  w.destinationBits = destination->GetBits();
  w.sourceBits = source->GetBits();
  if (w.destinationBits == nullptr || w.sourceBits == nullptr) return;
  w.destinationPitch = destination->GetPitch();
  w.sourcePitch = source->GetPitch();
  if (kind == kAlphaTypeColorKey) w.key = PackedKeyOf(source);
  if (kind == kAlphaTypeAlphaPlane) {
    w.sourceAlpha = source->GetAlphaBits();
    w.sourceAlphaPitch = source->GetAlphaPitch();
    if (w.sourceAlpha == nullptr) return;
  }
  // The scatter reaches beyond the cut rectangle, so the member also needs the clip rectangle and
  // both image sizes to bound its reads and writes.
  w.clipRect = *clipRect;
  w.destinationSize = SizeOf(destination);
  w.sourceSize = SizeOf(source);
  w.opacity = opacity;
  w.spread = spread;
  members[kind][index](w);
}

// The destination's operation: the scatter, then one notification whose rectangle takes in the
// pixels the scatter may move past the plain copy's rectangle.
int Notify(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
           int opacity, int spread, bool horizontal) {
  // The rectangle starts as that of a plain blit and is widened along the scatter axis. The
  // notification goes out even when the dispatcher returned without drawing, and what OnBlt
  // returns becomes the result of the operation.
  RECT changed;
  GetBltDestRect(&changed, destination, source, point, sourceRect, clipRect, opacity, spread);
  // A negative spread counts as 0, as it does in DispatchScatter.
  changed = WidenForSpread(destination, changed, clipRect, std::max(spread, 0), horizontal);
  return destination->OnBlt(source, point, sourceRect, clipRect, opacity, spread, changed.left, changed.top,
                            changed.right, changed.bottom);
}

}  // namespace

// Each line below fixes format, shape and kind at compile time, so all members share one signature
// and fit the tables.
#define VELMORA_SCATTER_MEMBER(name, format, shape, kind) \
  void name(const ScatterWalk& walk) { ScatterMember<format, shape, kind>(walk); }
VELMORA_SCATTER_MEMBER(ScatterHorizontal555, F555, Shape::kPairs, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterHorizontal565, F565, Shape::kPairs, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterHorizontal24, F24, Shape::kPairs, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterHorizontal32, F32, Shape::kPairs, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterPlain555, F555, Shape::kRuns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterPlain565, F565, Shape::kRuns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterPlain24, F24, Shape::kRuns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterPlain32, F32, Shape::kRuns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterColorKey555, F555, Shape::kRuns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterColorKey565, F565, Shape::kRuns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterColorKey24, F24, Shape::kRuns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterColorKey32, F32, Shape::kRuns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterAlpha555, F555, Shape::kRuns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterAlpha565, F565, Shape::kRuns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterAlpha24, F24, Shape::kRuns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterAlpha32, F32, Shape::kRuns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain555, F555, Shape::kColumns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain565, F565, Shape::kColumns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain24, F24, Shape::kColumns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterVerticalPlain32, F32, Shape::kColumns, Kind::kPlain)
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey555, F555, Shape::kColumns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey565, F565, Shape::kColumns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey24, F24, Shape::kColumns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterVerticalColorKey32, F32, Shape::kColumns, Kind::kColorKey)
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha555, F555, Shape::kColumns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha565, F565, Shape::kColumns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha24, F24, Shape::kColumns, Kind::kAlpha)
VELMORA_SCATTER_MEMBER(ScatterVerticalAlpha32, F32, Shape::kColumns, Kind::kAlpha)
#undef VELMORA_SCATTER_MEMBER

// Members by the source's kind (plain, colour key, alpha plane) and depth (15, 16, 24, 32).
void ScatterHorizontalBltByDepth(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                                 const RECT* clipRect, int opacity, int spread) {
  // The empty rows are filled with null pointers, so keyed and alpha sources draw nothing here
  // unless the spread is zero.
  static constexpr ScatterMemberFn kMembers[3][4] = {
      {ScatterHorizontal555, ScatterHorizontal565, ScatterHorizontal24, ScatterHorizontal32}, {}, {}};
  DispatchScatter(kMembers, destination, source, point, sourceRect, clipRect, opacity, spread);
}

void ScatterBltByKind(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                      const RECT* clipRect, int opacity, int spread) {
  // The rows follow the values of AlphaType and the columns those of SurfaceDepthIndex, because
  // DispatchScatter uses both directly as indexes.
  static constexpr ScatterMemberFn kMembers[3][4] = {
      {ScatterPlain555, ScatterPlain565, ScatterPlain24, ScatterPlain32},
      {ScatterColorKey555, ScatterColorKey565, ScatterColorKey24, ScatterColorKey32},
      {ScatterAlpha555, ScatterAlpha565, ScatterAlpha24, ScatterAlpha32}};
  DispatchScatter(kMembers, destination, source, point, sourceRect, clipRect, opacity, spread);
}

void ScatterVerticalBltByKind(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                              const RECT* clipRect, int opacity, int spread) {
  // Has the same layout as the table in ScatterBltByKind, with the members that scatter along y.
  static constexpr ScatterMemberFn kMembers[3][4] = {
      {ScatterVerticalPlain555, ScatterVerticalPlain565, ScatterVerticalPlain24, ScatterVerticalPlain32},
      {ScatterVerticalColorKey555, ScatterVerticalColorKey565, ScatterVerticalColorKey24, ScatterVerticalColorKey32},
      {ScatterVerticalAlpha555, ScatterVerticalAlpha565, ScatterVerticalAlpha24, ScatterVerticalAlpha32}};
  DispatchScatter(kMembers, destination, source, point, sourceRect, clipRect, opacity, spread);
}

int CSurface::ScatterHorizontalBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                                   int opacity, int spread) {
  // Drawing comes first; the locks are locals of the dispatcher, so they are gone by the time the
  // notification is sent.
  ScatterHorizontalBltByDepth(this, source, point, sourceRect, clipRect, opacity, spread);
  return Notify(this, source, point, sourceRect, clipRect, opacity, spread, true);
}

int CSurface::ScatterBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                         int opacity, int spread) {
  ScatterBltByKind(this, source, point, sourceRect, clipRect, opacity, spread);
  // Runs scatter along x just as pairs do, so the changed area widens sideways.
  return Notify(this, source, point, sourceRect, clipRect, opacity, spread, true);
}

int CSurface::ScatterVerticalBlt(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                                 int opacity, int spread) {
  ScatterVerticalBltByKind(this, source, point, sourceRect, clipRect, opacity, spread);
  // Passing false widens the changed area vertically, to match members that scatter along y.
  return Notify(this, source, point, sourceRect, clipRect, opacity, spread, false);
}
