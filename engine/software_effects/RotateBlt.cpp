/*
 * Draws a source rectangle turned about a pivot by walking destination pixels and sampling the
 * source through the inverse turn. RotateBlt and RotateBlt2 share RotateFront, which clips the
 * bounds and picks a dispatcher by alpha kinds; DispatchRotate locks the surfaces, fills a
 * RotateWalk and picks a member by family and depth; WalkRotated does the drawing. The uncut
 * source rectangle travels all the way down, because the turning centre is derived from it.
 * RotatedFootprint uses the same Turn as the walk, so the bounds and the drawn pixels agree.
 */
#include "engine/software_effects/RotateBlt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/SinTable.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace pixel_format;
using namespace soft_effects;

namespace {

// C++ division truncates towards zero, so a negative inexact quotient needs one more step down: -7
// / 2 gives -3 and becomes -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}
// Negating before and after turns the floor into a ceiling: 7 over 2 becomes -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The inverse turn the members apply: destination offset from the destination centre to source
// offset from the source centre, in 16.16, floored.
struct Turn {
  // scx and scy are the turning centre in the source, dcx and dcy the same centre in the
  // destination; s and c are the 16.16 sine and cosine.
  int64_t scx, scy, dcx, dcy, s, c;

  // The same pivot offset is added on both sides, so the two centres stay matched. Halving the
  // angle maps 0 to 1023 onto 512 table steps, so angles 256 and 257 both use step 128; adding
  // 128, a quarter turn, gives the cosine.
  Turn(const RotatePivot& pivot, const POINT& point, const RECT& rect, int angle) {
    const int64_t hw = (static_cast<int64_t>(rect.right) - rect.left) >> 1;
    const int64_t hh = (static_cast<int64_t>(rect.bottom) - rect.top) >> 1;
    scx = rect.left + pivot.dx + hw, scy = rect.top + pivot.dy + hh;
    dcx = point.x + pivot.dx + hw, dcy = point.y + pivot.dy + hh;
    const int k = angle >> 1;
    s = FixedSin(k), c = FixedSin(k + 128);
  }
  // Left unshifted on purpose: one column to the right adds exactly c here and s in NumeratorY, so
  // a walk can step by addition without rounding drift. The caller shifts right by 16 to get the
  // floored pixel offset.
  int64_t NumeratorX(int64_t x, int64_t y) const { return (x - dcx) * c - (y - dcy) * s; }
  int64_t NumeratorY(int64_t x, int64_t y) const { return (x - dcx) * s + (y - dcy) * c; }

  // The columns of row y whose sample lands inside r, as [first, last + 1); first >= last + 1
  // when there are none.
  void Span(int64_t y, const RECT& r, int64_t* first, int64_t* end) const {
    // Quarter-range limits leave room for the hi + 1 at the end. Each call of take narrows the
    // range to the columns that satisfy one axis.
    int64_t lo = INT64_MIN / 4, hi = INT64_MAX / 4;
    auto take = [&](int64_t slope, int64_t offset, int64_t low, int64_t high) {
      // With slope 0 the column has no influence, so the row is either unrestricted on this axis
      // or empty. The pair lo 1, hi 0 stays empty through a later take, which can only raise lo
      // and lower hi.
      if (slope == 0) {
        if (offset < low || offset > high) lo = 1, hi = 0;
        return;
      }
      // Solves low <= offset + slope * x <= high for whole x, rounding inwards at both ends. A
      // negative slope reverses the inequality, so low and high change places.
      int64_t a, b;
      if (slope > 0) {
        a = CeilDiv(low - offset, slope), b = FloorDiv(high - offset, slope);
      } else {
        a = CeilDiv(high - offset, slope), b = FloorDiv(low - offset, slope);
      }
      lo = std::max(lo, a), hi = std::min(hi, b);
    };
    // The range is taken before the floor: offsets -50 to 49 correspond to numerators -3276800 to
    // 3276799, as 3276799 >> 16 is still 49. Hence the - 1 on the high side.
    take(c, NumeratorX(0, y), (r.left - scx) * 65536, (r.right - scx) * 65536 - 1);
    take(s, NumeratorY(0, y), (r.top - scy) * 65536, (r.bottom - scy) * 65536 - 1);
    *first = lo;
    *end = hi + 1;
  }
};

// The values serve as row numbers of kRotateMembers, so the two must keep the same order.
enum class RotateFamily { kPlain, kColorKey, kAlpha, kAlphaOnAlpha };

// One member: every destination pixel of the clipped bounds whose turned sample lies inside the
// sample rectangle gets the family's operation. The fast loop walks each row's exact span; the
// plain one tests every pixel.
template <class F, RotateFamily Kind>
void WalkRotated(const RotatePivot& pivot, const RotateWalk& w) {
  // The centre comes from the full source rectangle, while the samples are tested against
  // sampleRect, the part that lies inside the image.
  const Turn t(pivot, w.point, w.sourceRect, w.angle);
  // The destination is indexed without further checks, so the clipped rectangle must already lie
  // inside it. If the two rectangles do not meet, the loops do not run.
  const int64_t top = std::max(w.bounds.top, w.clipped.top), bottom = std::min(w.bounds.bottom, w.clipped.bottom);
  const int64_t left = std::max(w.bounds.left, w.clipped.left), right = std::min(w.bounds.right, w.clipped.right);
  const RECT& r = w.sampleRect;
  const unsigned opacity = static_cast<unsigned>(w.opacity);
  const uint32_t key = w.key;
  // Expects sx and sy to be inside the sample rectangle; both loops below ensure that before
  // calling.
  auto draw = [&](uint8_t* d, int64_t x, int64_t y, int64_t sx, int64_t sy) {
    const uint8_t* s = w.sourceBits + sy * w.sourcePitch + sx * F::kBytes;
    if constexpr (Kind == RotateFamily::kPlain) {
      if (opacity == 255) {
        F::Copy(d, s);
      } else {
        F::Blend(d, s, opacity);
      }
    } else if constexpr (Kind == RotateFamily::kColorKey) {
      // Compares the packed pixel in the surface's own format, so the key has to be packed the
      // same way; PackedKeyOf supplies it.
      uint32_t v = F::kBytes == 2 ? Get16(s) : F::kBytes == 3 ? Get24(s) : Get32(s);
      if (v == key) return;
      if (opacity == 255) {
        F::Copy(d, s);
      } else {
        F::Blend(d, s, opacity);
      }
    } else {
      const unsigned a = w.sourceAlpha[sy * w.sourceAlphaPitch + sx];
      if constexpr (Kind == RotateFamily::kAlpha) {
        // At full opacity the source alpha is the blend level itself; otherwise the two are
        // combined first. A level of 0 leaves the destination untouched.
        const unsigned level = opacity == 255 ? a : Effective(a, opacity);
        if (level > 0) F::Blend(d, s, level);
      } else {
        uint8_t* da = w.destinationAlpha + y * w.destinationAlphaPitch + x;
        if (opacity == 255) {
          F::Composite(d, s, da, a);
        } else {
          F::CompositeThresholded(d, s, da, a, opacity);
        }
      }
    }
  };
  const bool fast = FastPathsEnabled();
  for (int64_t y = top; y < bottom; ++y) {
    uint8_t* row = w.destinationBits + y * w.destinationPitch;
    if (fast) {
      int64_t first, end;
      t.Span(y, r, &first, &end);
      // Cutting to the visible columns comes before the numerators are computed, so the walk
      // starts with the exact values of its first drawn pixel. A row with no hits leaves first >=
      // end.
      first = std::max(first, left), end = std::min(end, right);
      int64_t nx = t.NumeratorX(first, y), ny = t.NumeratorY(first, y);
      for (int64_t x = first; x < end; ++x, nx += t.c, ny += t.s) {
        draw(row + x * F::kBytes, x, y, t.scx + (nx >> 16), t.scy + (ny >> 16));
      }
      continue;
    }
    for (int64_t x = left; x < right; ++x) {
      // Recomputes both numerators for every column and checks the result; it reaches the same
      // samples as the span walk, since integer stepping loses nothing.
      const int64_t sx = t.scx + (t.NumeratorX(x, y) >> 16), sy = t.scy + (t.NumeratorY(x, y) >> 16);
      if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) draw(row + x * F::kBytes, x, y, sx, sy);
    }
  }
}

using RotateMemberFn = void (*)(const RotatePivot&, const RotateWalk&);
// A lambda without captures converts to an ordinary function pointer, which lets the table hold
// calls to RotatePivot's members under one type.
#define VELMORA_MEMBER(name) [](const RotatePivot& p, const RotateWalk& w) { p.name(w); }

// Members by family (rows) and depth 15, 16, 24, 32 (columns).
constexpr RotateMemberFn kRotateMembers[4][4] = {
    {VELMORA_MEMBER(RotatePlain555), VELMORA_MEMBER(RotatePlain565), VELMORA_MEMBER(RotatePlain24),
     VELMORA_MEMBER(RotatePlain32)},
    {VELMORA_MEMBER(RotateColorKey555), VELMORA_MEMBER(RotateColorKey565), VELMORA_MEMBER(RotateColorKey24),
     VELMORA_MEMBER(RotateColorKey32)},
    {VELMORA_MEMBER(RotateAlpha555), VELMORA_MEMBER(RotateAlpha565), VELMORA_MEMBER(RotateAlpha24),
     VELMORA_MEMBER(RotateAlpha32)},
    {VELMORA_MEMBER(RotateAlphaOnAlpha555), VELMORA_MEMBER(RotateAlphaOnAlpha565),
     VELMORA_MEMBER(RotateAlphaOnAlpha24), VELMORA_MEMBER(RotateAlphaOnAlpha32)},
};
#undef VELMORA_MEMBER

// Gives up silently when a lock, a pixel pointer or a needed alpha plane is not available, so
// nothing is drawn in part. The clipped rectangle is expected to be already cut to the
// destination.
void DispatchRotate(const RotatePivot& pivot, RotateFamily family, CSurface* destination, CSurface* source, const POINT* point,
              const RECT* sourceRect, const RECT* clipped, int opacity, int angle) {
  // The members read both images with the source's pixel size: a pair of depths is refused.
  const int depth = source->GetBpp();
  const int index = SurfaceDepthIndex(depth);
  if (index < 0 || destination->GetBpp() != depth) return;
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  const SIZE size = SizeOf(source);
  // Value-initialised, so fields that a family does not use are not left indeterminate.
  RotateWalk w{};
  w.destinationBits = destination->GetBits();
  w.sourceBits = source->GetBits();
  w.destinationPitch = destination->GetPitch();
  w.sourcePitch = source->GetPitch();
  if (w.destinationBits == nullptr || w.sourceBits == nullptr) return;
  // Both alpha families read the source's alpha plane; only kAlphaOnAlpha needs the destination's
  // as well.
  if (family == RotateFamily::kAlpha || family == RotateFamily::kAlphaOnAlpha) {
    w.sourceAlpha = source->GetAlphaBits();
    w.sourceAlphaPitch = source->GetAlphaPitch();
    if (w.sourceAlpha == nullptr) return;
  }
  if (family == RotateFamily::kAlphaOnAlpha) {
    w.destinationAlpha = destination->GetAlphaBits();
    w.destinationAlphaPitch = destination->GetAlphaPitch();
    if (w.destinationAlpha == nullptr) return;
  }
  if (family == RotateFamily::kColorKey) w.key = PackedKeyOf(source);
  w.point = *point;
  w.sourceRect = *sourceRect;
  // A rectangle reaching outside the source keeps its centre, but samples stay inside the image.
  w.sampleRect = RECT{std::max<LONG>(sourceRect->left, 0), std::max<LONG>(sourceRect->top, 0),
                      std::min<LONG>(sourceRect->right, size.cx), std::min<LONG>(sourceRect->bottom, size.cy)};
  if (Empty(w.sampleRect)) return;
  w.clipped = *clipped;
  // Computed afresh from the uncut point and rectangle; the walk intersects it with the clipped
  // rectangle, so it may reach outside the destination.
  w.bounds = GetRotatedBounds(&pivot, destination, source, point, sourceRect, clipped, opacity, angle);
  w.opacity = opacity;
  w.angle = angle;
  kRotateMembers[static_cast<int>(family)][index](pivot, w);
}

// Finds the touched box, cuts it to the clip rectangle and the destination, and sends the call to
// the dispatcher for the two alpha kinds.
void RotateFront(const RotatePivot& pivot, bool twin, CSurface* destination, CSurface* source, const POINT* point,
           const RECT* sourceRect, const RECT* clipRect, int opacity, int angle) {
  if (destination == nullptr || source == nullptr) return;
  RECT bounds = GetRotatedBounds(&pivot, destination, source, point, sourceRect, clipRect, opacity, angle);
  // ClipRotatedRects needs a source rectangle it can change. The changed copy is then dropped,
  // because passing it on would move the turning centre.
  RECT sourceCopy = *sourceRect;
  ClipRotatedRects(destination, source, &bounds, &sourceCopy, clipRect, opacity, angle);
  if (Empty(bounds)) return;
  opacity = ClampOpacity(opacity);
  angle = std::clamp(angle, 0, 1023);
  const int destinationKind = AlphaType(destination), sourceKind = AlphaType(source);
  // Also protects the table lookup: kDispatchers has columns for source kinds 0 to 2 only.
  if (destinationKind == 3 || sourceKind == 3) return;
  using Dispatcher = void (*)(const RotatePivot&, CSurface*, CSurface*, const POINT*, const RECT*, const RECT*, int,
                              int);
#define VELMORA_DISPATCHER(name)                                                                            \
  [](const RotatePivot& p, CSurface* d, CSurface* s, const POINT* at, const RECT* r, const RECT* c, int o, int a) { \
    p.name(d, s, at, r, c, o, a);                                                                          \
  }
  // By the destination's alpha plane (rows) and the source's kind (columns); mode 3 has twins.
  static constexpr Dispatcher kDispatchers[2][2][3] = {
      {{VELMORA_DISPATCHER(RotateBlitPlain), VELMORA_DISPATCHER(RotateBlitColorKey), VELMORA_DISPATCHER(RotateBlitAlpha)},
       {VELMORA_DISPATCHER(RotateBlitPlain), VELMORA_DISPATCHER(RotateBlitColorKey),
        VELMORA_DISPATCHER(RotateBlitAlphaOnAlpha)}},
      {{VELMORA_DISPATCHER(RotateBlit2Plain), VELMORA_DISPATCHER(RotateBlit2ColorKey),
        VELMORA_DISPATCHER(RotateBlit2Alpha)},
       {VELMORA_DISPATCHER(RotateBlit2Plain), VELMORA_DISPATCHER(RotateBlit2ColorKey),
        VELMORA_DISPATCHER(RotateBlit2AlphaOnAlpha)}},
  };
#undef VELMORA_DISPATCHER
  // The first index picks the set for RotateBlt or RotateBlt2. The destination's alpha plane
  // matters only in the third column, as the plain and colour-key entries repeat in both rows.
  kDispatchers[twin][destinationKind == kAlphaTypeAlphaPlane][sourceKind](pivot, destination, source, point,
                                                                           sourceRect, &bounds, opacity, angle);
}

}  // namespace

void RotatePivot::RotateBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                            const RECT* clipRect, int opacity, int angle) const {
  RotateFront(*this, false, destination, source, point, sourceRect, clipRect, opacity, angle);
}

// Runs the second set of dispatchers, which call DispatchRotate with the same families as the
// first, so equal arguments draw equal pixels.
void RotatePivot::RotateBlt2(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                             const RECT* clipRect, int opacity, int angle) const {
  RotateFront(*this, true, destination, source, point, sourceRect, clipRect, opacity, angle);
}

// Each dispatcher only fixes the family; depth is resolved later in DispatchRotate.
#define VELMORA_ROTATE_DISPATCHER(name, family)                                                                 \
  void RotatePivot::name(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,   \
                         const RECT* clipped, int opacity, int angle) const {                                   \
    DispatchRotate(*this, family, destination, source, point, sourceRect, clipped, opacity, angle);                   \
  }
VELMORA_ROTATE_DISPATCHER(RotateBlitPlain, RotateFamily::kPlain)
VELMORA_ROTATE_DISPATCHER(RotateBlitColorKey, RotateFamily::kColorKey)
VELMORA_ROTATE_DISPATCHER(RotateBlitAlpha, RotateFamily::kAlpha)
VELMORA_ROTATE_DISPATCHER(RotateBlitAlphaOnAlpha, RotateFamily::kAlphaOnAlpha)
VELMORA_ROTATE_DISPATCHER(RotateBlit2Plain, RotateFamily::kPlain)
VELMORA_ROTATE_DISPATCHER(RotateBlit2ColorKey, RotateFamily::kColorKey)
VELMORA_ROTATE_DISPATCHER(RotateBlit2Alpha, RotateFamily::kAlpha)
VELMORA_ROTATE_DISPATCHER(RotateBlit2AlphaOnAlpha, RotateFamily::kAlphaOnAlpha)
#undef VELMORA_ROTATE_DISPATCHER

#define VELMORA_ROTATE_MEMBER(name, format, family) \
  void RotatePivot::name(const RotateWalk& w) const { WalkRotated<format, family>(*this, w); }
VELMORA_ROTATE_MEMBER(RotatePlain555, F555, RotateFamily::kPlain)
VELMORA_ROTATE_MEMBER(RotatePlain565, F565, RotateFamily::kPlain)
VELMORA_ROTATE_MEMBER(RotatePlain24, F24, RotateFamily::kPlain)
VELMORA_ROTATE_MEMBER(RotatePlain32, F32, RotateFamily::kPlain)
VELMORA_ROTATE_MEMBER(RotateColorKey555, F555, RotateFamily::kColorKey)
VELMORA_ROTATE_MEMBER(RotateColorKey565, F565, RotateFamily::kColorKey)
VELMORA_ROTATE_MEMBER(RotateColorKey24, F24, RotateFamily::kColorKey)
VELMORA_ROTATE_MEMBER(RotateColorKey32, F32, RotateFamily::kColorKey)
VELMORA_ROTATE_MEMBER(RotateAlpha555, F555, RotateFamily::kAlpha)
VELMORA_ROTATE_MEMBER(RotateAlpha565, F565, RotateFamily::kAlpha)
VELMORA_ROTATE_MEMBER(RotateAlpha24, F24, RotateFamily::kAlpha)
VELMORA_ROTATE_MEMBER(RotateAlpha32, F32, RotateFamily::kAlpha)
VELMORA_ROTATE_MEMBER(RotateAlphaOnAlpha555, F555, RotateFamily::kAlphaOnAlpha)
VELMORA_ROTATE_MEMBER(RotateAlphaOnAlpha565, F565, RotateFamily::kAlphaOnAlpha)
VELMORA_ROTATE_MEMBER(RotateAlphaOnAlpha24, F24, RotateFamily::kAlphaOnAlpha)
VELMORA_ROTATE_MEMBER(RotateAlphaOnAlpha32, F32, RotateFamily::kAlphaOnAlpha)
#undef VELMORA_ROTATE_MEMBER

void ClipRotatedRects(CSurface* destination, CSurface* source, RECT* destinationRect, RECT* sourceRect,
                      const RECT* clipRect, int, int) {
  // Cuts the pair as an unturned stretch would: a destination edge that moves takes its source
  // edge along in proportion, then source edges outside the image push the destination edges back
  // inwards.
  const RECT zero{0, 0, 0, 0};
  auto none = [&] { *destinationRect = *sourceRect = zero; };
  if (destination == nullptr || source == nullptr) return none();
  struct R {
    int64_t l, t, r, b;
    int64_t W() const { return r - l; }
    int64_t H() const { return b - t; }
  };
  R d{destinationRect->left, destinationRect->top, destinationRect->right, destinationRect->bottom};
  R s{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom};
  // The ratios below divide by the extents less 1, so an extent of 1 on either side would divide
  // by zero. Such rectangles come back empty.
  if (d.W() <= 1 || d.H() <= 1 || s.W() <= 1 || s.H() <= 1) return none();
  // Only the destination is zeroed here; the source rectangle keeps its value.
  if (clipRect->right < 0 || clipRect->bottom < 0) {
    *destinationRect = zero;
    return;
  }
  const SIZE ds = SizeOf(destination), ss = SizeOf(source);
  // The uncut edges stay the reference for the ratios and for each mapping, so one cut does not
  // distort the next.
  const R d0 = d, s0 = s;
  const double kx = static_cast<double>(s0.W() - 1) / static_cast<double>(d0.W() - 1);
  const double ky = static_cast<double>(s0.H() - 1) / static_cast<double>(d0.H() - 1);
  auto trunc = [](double v) { return static_cast<int64_t>(std::trunc(v)); };
  // Maps the edge only if it really moved, so an untouched edge keeps its exact source value. A
  // destination from -20 to 181 over a source from 0 to 101 has kx 100 / 200 = 0.5; cutting the
  // left edge to 0 moves the source edge to 20 * 0.5 = 10.
  auto low = [&](int64_t& edge, int64_t clip, int64_t d0Edge, int64_t& sEdge, int64_t s0Edge, double k) {
    const int64_t before = edge;
    if (edge < clip) edge = clip;
    if (edge < 0) edge = 0;
    if (edge != before) sEdge = trunc(static_cast<double>(edge - d0Edge) * k + static_cast<double>(s0Edge));
  };
  // Same mapping measured from the high edge: in that example, cutting 181 to 161 moves the source
  // edge from 101 to 91.
  auto high = [&](int64_t& edge, int64_t clip, int64_t size, int64_t d0Edge, int64_t& sEdge, int64_t s0Edge,
                  double k) {
    const int64_t before = edge;
    if (edge > clip) edge = clip;
    if (edge > size) edge = size;
    if (edge != before) sEdge = trunc(static_cast<double>(edge - d0Edge) * k + static_cast<double>(s0Edge));
  };
  low(d.l, clipRect->left, d0.l, s.l, s0.l, kx);
  low(d.t, clipRect->top, d0.t, s.t, s0.t, ky);
  high(d.r, clipRect->right, ds.cx, d0.r, s.r, s0.r, kx);
  high(d.b, clipRect->bottom, ds.cy, d0.b, s.b, s0.b, ky);
  // Snapshot after the destination cuts. The high-side steps below overwrite s.r and s.b before
  // using the old values, so they read them from here.
  const R s1 = s;
  const double kx2 = static_cast<double>(d0.W() - 1) / static_cast<double>(s0.W() - 1);
  const double ky2 = static_cast<double>(d0.H() - 1) / static_cast<double>(s0.H() - 1);
  // The inverse ratio turns the source overhang into destination pixels: s.l at -10 with kx2 2
  // moves d.l right by 20.
  if (s.l < 0) d.l = trunc(static_cast<double>(d.l) - static_cast<double>(s1.l) * kx2), s.l = 0;
  if (s.t < 0) d.t = trunc(static_cast<double>(d.t) - static_cast<double>(s1.t) * ky2), s.t = 0;
  if (s.r > ss.cx) {
    s.r = ss.cx;
    d.r = trunc(static_cast<double>(ss.cx - s1.r) * kx2 + static_cast<double>(d.r));
  }
  if (s.b > ss.cy) {
    s.b = ss.cy;
    d.b = trunc(static_cast<double>(ss.cy - s1.b) * ky2 + static_cast<double>(d.b));
  }
  if (s.l > s.r || s.t > s.b || d.l > d.r || d.t > d.b) return none();
  // Rounding and the second pass can still leave an edge outside or an extent of zero, so the
  // final rectangles are checked in full before they are narrowed.
  const bool stands = s.l >= 0 && s.t >= 0 && d.l >= 0 && d.t >= 0 && s.r <= ss.cx && s.b <= ss.cy &&
                      d.r <= ds.cx && d.b <= ds.cy && s.W() > 0 && s.H() > 0 && d.W() > 0 && d.H() > 0;
  if (!stands) return none();
  *destinationRect = RECT{static_cast<LONG>(d.l), static_cast<LONG>(d.t), static_cast<LONG>(d.r),
                          static_cast<LONG>(d.b)};
  *sourceRect = RECT{static_cast<LONG>(s.l), static_cast<LONG>(s.t), static_cast<LONG>(s.r), static_cast<LONG>(s.b)};
}

// Bounds the destination pixels whose samples can fall into sampleRect. sourceRect fixes the
// centre and sampleRect the area, so the two may differ.
RECT RotatedFootprint(const RotatePivot* offset, const POINT* point, const RECT* sourceRect, const RECT* sampleRect,
                      int angle) {
  if (Empty(*sampleRect) || Empty(*sourceRect)) return RECT{0, 0, 0, 0};
  const Turn t(*offset, *point, *sourceRect, angle);
  // A pixel is drawn when its offset, turned by the members' matrix, lands in the sample box
  // around the source centre; so the drawn pixels lie in that box turned back, a parallelogram
  // whose corners bound them.
  const double norm = static_cast<double>(t.c * t.c + t.s * t.s);
  // Dividing by the squared length inverts the matrix exactly, even where rounded table values
  // make c and s slightly longer or shorter than one.
  const double c = static_cast<double>(t.c) * 65536.0 / norm, s = static_cast<double>(t.s) * 65536.0 / norm;
  const double xs[2] = {static_cast<double>(sampleRect->left - t.scx), static_cast<double>(sampleRect->right - t.scx)};
  const double ys[2] = {static_cast<double>(sampleRect->top - t.scy), static_cast<double>(sampleRect->bottom - t.scy)};
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  for (double u : xs) {
    for (double v : ys) {
      // The inverse matrix has the signs of s swapped against NumeratorX and NumeratorY. With s 0
      // and c 65536, a 100 by 50 source at the origin placed at (10, 20) without pivot offset
      // spans 10 to 110 and 20 to 70.
      const double x = static_cast<double>(t.dcx) + c * u + s * v;
      const double y = static_cast<double>(t.dcy) - s * u + c * v;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  // Converting a double outside the range of LONG is undefined, so the value is clamped before the
  // cast.
  auto fit = [](double v) { return static_cast<LONG>(std::clamp(v, -2147483648.0, 2147483647.0)); };
  // One spare pixel on each side covers floating-point error and the floored samples; the example
  // above becomes {9, 19, 111, 71}.
  return RECT{fit(std::floor(minX) - 1), fit(std::floor(minY) - 1), fit(std::ceil(maxX) + 1),
              fit(std::ceil(maxY) + 1)};
}
