/*
 * Draws a source image onto a destination by looking the mode up in a table of drawings, then
 * reports the rectangle that changed. Execute runs the drawing first; unless the table marks it as
 * notifying by itself, it asks GetRect for the rectangle and hands that to OnBlt. GetRect
 * recomputes the reach of a drawing from the same inputs, such as a default rotation pivot and the
 * capped blur kernel, so a change to a drawing's reach must be made in both places. The blinds and
 * the box blur are built here from repeated copies; the other effects are called from their own
 * modules.
 */
#include "engine/software_effects/SoftEffectOp.h"

#include <algorithm>
#include <cstdint>

#include "engine/software/BltClip.h"
#include "engine/software/CopyBlt.h"
#include "engine/software/Surface.h"
#include "engine/software_effects/DissolveBlt.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/MosaicBlt.h"
#include "engine/software_effects/RotateBlt.h"
#include "engine/software_effects/RuleBlit.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace soft_effects;

namespace {

// Band k of the blinds: the band's first rows (columns) of the source at its place.
void Blinds(bool rows, CSurface* destination, CSurface* source, const POINT* point, const RECT* r,
            const RECT* clipRect, int opacity, int progress) {
  if (destination == nullptr || source == nullptr) return;
  // The clamp gives 0 to 1024, so this is 0 to 32 rows: progress 512 shows 16, progress 31 shows
  // none, and 1023 is lifted to 1024 and shows all 32.
  const int64_t shown = ClampProgress(progress) >> 5;
  const int64_t extent = rows ? static_cast<int64_t>(r->bottom) - r->top : static_cast<int64_t>(r->right) - r->left;
  // The counter is 64 bits wide so that 32 * k cannot overflow before the test against the extent.
  for (int64_t k = 0; 32 * k < extent; ++k) {
    POINT at = *point;
    RECT band = *r;
    // The destination point and the source band move by the same 32 * k, so a row lands where a
    // full copy would put it. With k = 2 and 16 shown, source rows 64 to 79 go to 64 rows below
    // the point.
    if (rows) {
      at.y = Fit(at.y + 32 * k);
      band.top = Fit(r->top + 32 * k);
      band.bottom = Fit(band.top + shown);
    } else {
      at.x = Fit(at.x + 32 * k);
      band.left = Fit(r->left + 32 * k);
      band.right = Fit(band.left + shown);
    }
    destination->Blt(source, &at, &band, clipRect, opacity, 0);
  }
}

// Shared by BoxBlurBlt and GetRect so that the drawing and its reported rectangle use the same
// cap.
int BlurKernel(int n) { return std::min(n, kMaxBoxBlur); }

// Which rectangle goes with a mode's notification. kByDrawing means the drawing has notified
// already, so Execute stays silent. The two scatter values do not occur in the table; RectOf
// supplies them for GetRect.
enum class Note { kByDrawing, kCopyRect, kRotated, kBlur, kScatterRows, kScatterColumns };

using EffectDrawing = void (*)(CSurface*, CSurface*, const POINT*, const RECT*, const RECT*, int, int);

// One row of the table. Its index is the mode number, so the order of the rows is part of the
// interface.
struct EffectMode {
  EffectDrawing draw;
  Note note;
};

// The mode table: each mode's drawing and the rectangle its notification carries.
const EffectMode kEffectModes[15] = {
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) { d->Blt(s, p, r, c, p1, p2); },
     Note::kByDrawing},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       // BltPlain passes its arguments on to Blt unchanged, so modes 0 and 1 draw alike.
       d->BltPlain(s, p, r, c, p1, p2);
     },
     Note::kByDrawing},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       // The pivot is default-constructed here and again in GetRect; the reported bounds match the
       // drawing only while both use the same one.
       RotatePivot().RotateBlt(d, s, p, r, c, p1, p2);
     },
     Note::kRotated},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       RotatePivot().RotateBlt2(d, s, p, r, c, p1, p2);
     },
     Note::kRotated},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       CRuleBlit(&GetSoftEffectRuleImage()).RuleMaskBlt(d, s, p, r, c, p1, p2);
     },
     Note::kCopyRect},
    {HorizontalBlindsBlt, Note::kCopyRect},
    {VerticalBlindsBlt, Note::kCopyRect},
    {DitherDissolveBlt, Note::kCopyRect},
    {SpiralDissolveBlt, Note::kCopyRect},
    {RandomDissolveBlt, Note::kCopyRect},
    {BoxBlurBlt, Note::kBlur},
    {MosaicBlt, Note::kCopyRect},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       d->ScatterHorizontalBlt(s, p, r, c, p1, p2);
     },
     Note::kByDrawing},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       d->ScatterBlt(s, p, r, c, p1, p2);
     },
     Note::kByDrawing},
    {[](CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int p1, int p2) {
       d->ScatterVerticalBlt(s, p, r, c, p1, p2);
     },
     Note::kByDrawing},
};

// Modes 12 to 14 notify through their own operation; GetRect answers what it notifies.
Note RectOf(int mode) {
  return mode == 12 || mode == 13 ? Note::kScatterRows : mode == 14 ? Note::kScatterColumns : kEffectModes[mode].note;
}

}  // namespace

void HorizontalBlindsBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                         const RECT* clipRect, int opacity, int progress) {
  Blinds(true, destination, source, point, sourceRect, clipRect, opacity, progress);
}

void VerticalBlindsBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                       const RECT* clipRect, int opacity, int progress) {
  Blinds(false, destination, source, point, sourceRect, clipRect, opacity, progress);
}

void BoxBlurBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                const RECT* clipRect, int opacity, int n) {
  // One copy at the full opacity. It also keeps zero and negative kernels away from the division
  // below.
  if (n <= 1) {
    SoftCopyBlt(destination, source, point, sourceRect, clipRect, opacity, 0);
    return;
  }
  // In 64 bits: n x n overflows 32 for n from 46341. Copies at opacity 0 would change nothing.
  n = BlurKernel(n);
  // The opacity is shared among the n x n copies with integer division: 255 with n = 3 gives 28
  // for each of 9 copies, while 255 with n = 16 gives 0 and the call ends without drawing.
  const int64_t o = static_cast<int64_t>(opacity) / (static_cast<int64_t>(n) * n);
  if (o <= 0) return;
  const int each = static_cast<int>(std::min<int64_t>(o, 255));
  const int h = n / 2;
  // The offsets centre the kernel, with the extra copy of an even n on the negative side: n = 3
  // runs from -1 to 1, n = 4 from -2 to 1.
  for (int dy = -h; dy <= n - h - 1; ++dy) {
    for (int dx = -h; dx <= n - h - 1; ++dx) {
      const POINT at{Fit(static_cast<int64_t>(point->x) + dx), Fit(static_cast<int64_t>(point->y) + dy)};
      SoftCopyBlt(destination, source, &at, sourceRect, clipRect, each, 0);
    }
  }
}

int CSurface::BltPlain(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                       int opacity, int trailing) {
  return Blt(source, point, sourceRect, clipRect, opacity, trailing);
}

void CSoftEffectOp::Stretch(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect,
                            const RECT* sourceRect, const RECT* clipRect, int p1, int p2) {
  // No notification is sent from here, unlike in Execute.
  if (mode == 0) destination->StretchBltNearest(source, destinationRect, sourceRect, clipRect, p1, p2);
  if (mode == 1) destination->StretchBltSmooth(source, destinationRect, sourceRect, clipRect, p1, p2);
}

void CSoftEffectOp::Execute(int mode, CSurface* destination, CSurface* source, const POINT* point,
                            const RECT* sourceRect, const RECT* clipRect, int p1, int p2) {
  // The range check must come before the table is indexed.
  if (mode < 0 || mode > 14) return;
  kEffectModes[mode].draw(destination, source, point, sourceRect, clipRect, p1, p2);
  // A second notification here would report the same drawing twice.
  if (kEffectModes[mode].note == Note::kByDrawing) return;
  const RECT r = GetRect(mode, destination, source, point, sourceRect, clipRect, p1, p2);
  destination->OnBlt(source, point, sourceRect, clipRect, p1, p2, r.left, r.top, r.right, r.bottom);
}

RECT CSoftEffectOp::GetStretchRect(int mode, CSurface* destination, CSurface* source, const RECT* destinationRect,
                                   const RECT* sourceRect, const RECT* clipRect, int p1, int p2) {
  RECT r{0, 0, 0, 0};
  if (mode == 0 || mode == 1) IntersectBltRect(&r, destination, source, destinationRect, sourceRect, clipRect, p1, p2);
  return r;
}

RECT CSoftEffectOp::GetRect(int mode, CSurface* destination, CSurface* source, const POINT* point,
                            const RECT* sourceRect, const RECT* clipRect, int p1, int p2) {
  RECT r{0, 0, 0, 0};
  if (mode < 0 || mode > 14) return r;
  switch (RectOf(mode)) {
    case Note::kRotated: {
      const RotatePivot pivot;
      return GetRotatedBounds(&pivot, destination, source, point, sourceRect, clipRect, p1, p2);
    }
    case Note::kBlur: {
      // The same cap as in the drawing; a p2 of 1 or less is kept as given.
      const int64_t n = p2 > 1 ? BlurKernel(p2) : p2;
      const POINT at{Fit(point->x - n / 2), Fit(point->y - n / 2)};
      // The point moves back by n / 2 and the far edges grow by n. With n = 4 the copies reach
      // from -2 to +1, three more columns than the source has, and the rectangle allows four.
      const RECT widened{sourceRect->left, sourceRect->top, Fit(sourceRect->right + n), Fit(sourceRect->bottom + n)};
      GetBltDestRect(&r, destination, source, &at, &widened, clipRect, p1, p2);
      return r;
    }
    case Note::kScatterRows:
    case Note::kScatterColumns:
      GetBltDestRect(&r, destination, source, point, sourceRect, clipRect, p1, p2);
      // The clipped copy rectangle is widened along the axis in which pixels move: sideways for
      // modes 12 and 13, up and down for 14. A negative spread counts as 0.
      return WidenForSpread(destination, r, clipRect, std::max(p2, 0), RectOf(mode) == Note::kScatterRows);
    default:
      GetBltDestRect(&r, destination, source, point, sourceRect, clipRect, p1, p2);
      return r;
  }
}
