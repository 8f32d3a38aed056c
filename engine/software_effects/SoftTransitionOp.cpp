/*
 * Draws one frame of a transition from an old image to a new one, at a progress that is clamped to
 * 0 to 1024. Execute packs its arguments into a Call, runs the mode's entry in a table, then works
 * out the area's rectangle and sends OnEffect. Many entries lay down the old image first and draw
 * the new one over it, so the order of their copies matters. ExecutePlaced does the same for the
 * few modes that allow each image its own position and size, and it tolerates a missing image. The
 * scatter modes and the rectangle functions share their spread formulas, which keeps the reported
 * area as wide as the drawing.
 */
#include "engine/software_effects/SoftTransitionOp.h"

#include <algorithm>
#include <cstdint>

#include "engine/effects/RuleImage.h"
#include "engine/foundation/Interpolator.h"
#include "engine/software/BltClip.h"
#include "engine/software/Surface.h"
#include "engine/software_effects/Crossfade.h"
#include "engine/software_effects/DissolveBlt.h"
#include "engine/software_effects/DissolveTransition.h"
#include "engine/software_effects/EffectRects.h"
#include "engine/software_effects/MosaicBlt.h"
#include "engine/software_effects/RuleBlit.h"
#include "engine/software_effects/SoftEffectOp.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace soft_effects;

namespace {

// One call's arguments, with the progress clamped (p) and as given (given).
struct Call {
  CSurface* d;
  CSurface* oldImage;
  CSurface* newImage;
  // Top left corners of the area in the destination, the old image and the new image; all three
  // share the one size.
  POINT D, O, N;
  SIZE size;
  // Still the caller's pointer, while the points and the size are copies.
  const RECT* clip;
  int p;
  // The area in the old image's own coordinates. The sum is made in 64 bits and saturated, so a
  // corner near the LONG limit does not wrap.
  RECT Old() const { return RECT{O.x, O.y, Fit(static_cast<int64_t>(O.x) + size.cx), Fit(static_cast<int64_t>(O.y) + size.cy)}; }
  RECT New() const { return RECT{N.x, N.y, Fit(static_cast<int64_t>(N.x) + size.cx), Fit(static_cast<int64_t>(N.y) + size.cy)}; }
};

// True when all three images exist and have the same depth. Callers return without drawing
// otherwise.
bool Preamble(const Call& c) {
  if (c.d == nullptr || c.oldImage == nullptr || c.newImage == nullptr) return false;
  const int depth = c.d->GetBpp();
  return c.oldImage->GetBpp() == depth && c.newImage->GetBpp() == depth;
}

void OldCopy(const Call& c) {
  const RECT r = c.Old();
  c.d->Blt(c.oldImage, &c.D, &r, c.clip, 256, 0);
}

// An effect blit of the new image over the old copy, with its own notification.
void OverOld(const Call& c, void (*blit)(CSurface*, CSurface*, const POINT*, const RECT*, const RECT*, int, int),
             int opacity) {
  if (!Preamble(c)) return;
  // The old image must go down first, because the effect leaves parts of the destination untouched
  // and the old picture has to show there.
  OldCopy(c);
  const RECT r = c.New();
  blit(c.d, c.newImage, &c.D, &r, c.clip, opacity, c.p);
  RECT changed;
  // The blit is a bare drawing function, so its rectangle is worked out and reported here. It
  // covers the whole clipped copy, whatever the progress.
  GetBltDestRect(&changed, c.d, c.newImage, &c.D, &r, c.clip, opacity, c.p);
  c.d->OnBlt(c.newImage, &c.D, &r, c.clip, opacity, c.p, changed.left, changed.top, changed.right, changed.bottom);
}

// Like OverOld, but the wipe is a CSurface member that sends its own OnBlt, so none is added here.
void StripOverOld(const Call& c, void (CSurface::*wipe)(CSurface*, const POINT*, const RECT*, const RECT*, int, int),
                  int opacity) {
  if (!Preamble(c)) return;
  OldCopy(c);
  const RECT r = c.New();
  (c.d->*wipe)(c.newImage, &c.D, &r, c.clip, opacity, c.p);
}

// Draws one mosaic and reports it; the mode that shows both images therefore reports twice.
void Mosaic(const Call& c, CSurface* image, const RECT& r, int opacity, int cell) {
  MosaicBlt(c.d, image, &c.D, &r, c.clip, opacity, cell);
  RECT changed;
  GetBltDestRect(&changed, c.d, image, &c.D, &r, c.clip, opacity, cell);
  c.d->OnBlt(image, &c.D, &r, c.clip, opacity, cell, changed.left, changed.top, changed.right, changed.bottom);
}

void RuleWipe(const Call& c) {
  const CRuleImage& rule = GetSoftTransitionRuleImage();
  // The rule image has to be loaded: without its bits there is nothing to decide which pixels
  // change first.
  if (c.d == nullptr || c.oldImage == nullptr || c.newImage == nullptr || rule.GetBits() == nullptr) return;
  if (!Preamble(c)) return;
  int maskWidth = 0, maskHeight = 0;
  rule.GetSize(&maskWidth, &maskHeight);
  POINT d = c.D, o = c.O, n = c.N;
  // The area is cut to the mask's size so that no pixel is looked up beyond the mask. An 800 x 600
  // area with a 640 x 480 mask draws 640 x 480.
  SIZE s{std::min<LONG>(c.size.cx, maskWidth), std::min<LONG>(c.size.cy, maskHeight)};
  // Clipping changes the local copies of the points and the size. The unclipped c.D is still
  // passed to the blit beside them, so the clipped start can be related to the area's origin.
  ClipTransitionArea(c.d, c.oldImage, c.newImage, &d, &o, &n, &s, c.clip, c.p);
  if (AlphaType(c.d) != kAlphaTypePlain) return;
  CRuleBlit(&rule).RuleTransitionBlit(c.d, c.oldImage, c.newImage, &d, &o, &n, &c.D, &s, c.p);
}

// Each band of 32 rows is made of two copies that do not overlap: the new image on top and the old
// one below. No full copy of the old image is needed first.
void HorizontalBlindsByCopies(const Call& c) {
  if (!Preamble(c)) return;
  // From 0 to 32 rows of the new image. At 0 its rectangle is empty; at 32 the old image's is.
  const int shown = c.p >> 5;
  for (int64_t k = 0; 32 * k < c.size.cy; ++k) {
    // With p = 512, band 1 takes rows 32 to 47 from the new image and 48 to 63 from the old, each
    // placed at the same offset in the destination.
    const POINT top{c.D.x, Fit(c.D.y + 32 * k)}, rest{c.D.x, Fit(c.D.y + 32 * k + shown)};
    const RECT fromNew{c.N.x, Fit(c.N.y + 32 * k), Fit(static_cast<int64_t>(c.N.x) + c.size.cx), Fit(c.N.y + 32 * k + shown)};
    const RECT fromOld{c.O.x, Fit(c.O.y + 32 * k + shown), Fit(static_cast<int64_t>(c.O.x) + c.size.cx),
                       Fit(c.O.y + 32 * k + 32)};
    c.d->Blt(c.newImage, &top, &fromNew, c.clip, 256, 0);
    c.d->Blt(c.oldImage, &rest, &fromOld, c.clip, 256, 0);
  }
}

// The zoom modes: a rectangle centred on the area whose size two interpolators give at p.
enum class Curve { kAccel, kSine };
// How a zoom's size runs over the progress: the curve, the two end sizes and the step count handed
// to the interpolator.
struct Zoom {
  Curve curve;
  int fromScale, toScale;  // in halves of the area's size: 0, 2 (the size) or 4 (twice)
  int steps;
};

RECT ZoomRect(const Call& c, const Zoom& z) {
  // Called once for the width and once for the height, so both follow the same curve and the shape
  // keeps its proportions apart from rounding.
  auto value = [&](LONG extent) {
    // For an extent of 640, scales 0, 2 and 4 give 0, 640 and 1280. The product is formed in 64
    // bits before it is halved.
    const int from = static_cast<int>(static_cast<int64_t>(extent) * z.fromScale / 2);
    const int to = static_cast<int>(static_cast<int64_t>(extent) * z.toScale / 2);
    if (z.curve == Curve::kAccel) {
      CAccelInterpolator interpolator;
      interpolator.Set(from, to, z.steps);
      interpolator.SetPosition(c.p);
      return interpolator.GetValue();
    }
    CSineInterpolator interpolator;
    interpolator.Set(from, to, z.steps);
    interpolator.SetPosition(c.p);
    return interpolator.GetValue();
  };
  const int64_t gw = value(c.size.cx), gh = value(c.size.cy);
  // Half of the difference on each side keeps the zoom centred: at width 640 a zoom of 320 starts
  // 160 to the right, and one of 1280 starts 320 to the left of the area.
  const int64_t zl = c.D.x + (c.size.cx - gw) / 2, zt = c.D.y + (c.size.cy - gh) / 2;
  return RECT{Fit(zl), Fit(zt), Fit(zl + gw), Fit(zt + gh)};
}

// From nothing to the area's size.
constexpr Zoom kGrowNew{Curve::kAccel, 0, 2, -1024};
// From the area's size to nothing, on the sine curve.
constexpr Zoom kShrinkOld{Curve::kSine, 2, 0, -1024};
// From the area's size to twice that.
constexpr Zoom kSwellOld{Curve::kAccel, 2, 4, 1024};
// From twice the area's size down to it.
constexpr Zoom kSettleNew{Curve::kAccel, 4, 2, -1024};

// The later draw in each case lies on top, so the order of the two calls decides which image is in
// front. These modes dereference the clip rectangle and so need one.
void ZoomMode(const Call& c, int mode) {
  const RECT oldRect = c.Old(), newRect = c.New();
  switch (mode) {
    case 23:
    case 27:
      c.d->BltChecked(c.oldImage, c.D.x, c.D.y, &oldRect, c.clip, 256);
      // Mode 27 also fades the growing image in, at about three eighths of p: 192 at p = 512, and
      // past 255 from p = 684, so it is fully shown before it reaches full size.
      c.d->BltRect(c.newImage, ZoomRect(c, kGrowNew), newRect, *c.clip, mode == 23 ? 256 : (c.p >> 3) + (c.p >> 2));
      return;
    case 24:
    case 28:
      c.d->BltChecked(c.newImage, c.D.x, c.D.y, &newRect, c.clip, 256);
      // The shrinking old image lies over the new one. Mode 28 holds it above 255 for about the
      // first third, then fades it: 192 at p = 512 and 0 at 1024.
      c.d->BltRect(c.oldImage, ZoomRect(c, kShrinkOld), oldRect, *c.clip,
                   mode == 24 ? 256 : 384 - (c.p >> 3) - (c.p >> 2));
      return;
    case 25:
      // Only the swelling old image is drawn until the end; the new one replaces it in a single
      // step at p = 1024.
      if (c.p == 1024) {
        c.d->BltChecked(c.newImage, c.D.x, c.D.y, &newRect, c.clip, 256);
      } else {
        c.d->BltRect(c.oldImage, ZoomRect(c, kSwellOld), oldRect, *c.clip, 256);
      }
      return;
    case 26:
      // The mirror of mode 25: the old image is shown at p = 0 alone, and from then on the new one
      // shrinks into place from up to twice the size.
      if (c.p == 0) {
        c.d->BltChecked(c.oldImage, c.D.x, c.D.y, &oldRect, c.clip, 256);
      } else {
        c.d->BltRect(c.newImage, ZoomRect(c, kSettleNew), newRect, *c.clip, 256);
      }
      return;
    case 29:
      // The new image fades in over the swelling old one, inside the caller's clip rectangle.
      c.d->BltRect(c.oldImage, ZoomRect(c, kSwellOld), oldRect, *c.clip, 256);
      // Opacity from 0 to 256, drawn second so that it blends over the old image.
      c.d->BltChecked(c.newImage, c.D.x, c.D.y, &newRect, c.clip, c.p >> 2);
      return;
    case 30:
      // The old image stays in place beneath while the new one settles and fades in over it.
      c.d->BltChecked(c.oldImage, c.D.x, c.D.y, &oldRect, c.clip, 256);
      c.d->BltRect(c.newImage, ZoomRect(c, kSettleNew), newRect, *c.clip, c.p >> 2);
      return;
    default:
      return;
  }
}

using Scatter = int (CSurface::*)(CSurface*, const POINT*, const RECT*, const RECT*, int, int);

// Modes 31 and 32 move pixels in pairs along rows, 33 and 34 in runs along rows, 35 and 36 in runs
// down columns.
Scatter ScatterOf(int mode) {
  return mode <= 32 ? &CSurface::ScatterHorizontalBlt : mode <= 34 ? &CSurface::ScatterBlt : &CSurface::ScatterVerticalBlt;
}

// The one image of modes 31, 33 and 35 (and of the placed 33 and 35) and its spread.
bool SingleScatter(int mode, int p, int* spread) {
  // Mode 31 spreads half as far as the others: its peak at p = 512 is 128, against 256 for modes
  // 33 and 35.
  const int k = mode == 31 ? 4 : 2;
  // The first half scatters the old image ever wider, the second gathers the new one. In mode 33,
  // p = 400 gives the old image a spread of 200 and p = 1000 gives the new one 12. The return
  // value tells whether the new image is shown.
  if (p < 512) {
    *spread = p / k;
    return false;
  }
  *spread = p >= 1023 ? 0 : (1024 - p) / k;
  return true;
}

// The widest spread a scatter mode uses at p.
int SpreadOf(int mode, int p) {
  // These modes draw one image, so its spread is the widest.
  if (mode == 31 || mode == 33 || mode == 35) {
    int spread = 0;
    SingleScatter(mode, p, &spread);
    return spread;
  }
  const int k = mode == 32 ? 8 : 4;
  // Both images are drawn with different spreads and the rectangle has to hold the wider one: at p
  // = 256 with k = 4 they are 64 and 192, so 192 is returned. SpreadOf and the drawing must use
  // the same divisors.
  return std::max(p / k, (1024 - p) / k);
}

void ScatterMode(const Call& c, int mode) {
  if (!Preamble(c)) return;
  const Scatter scatter = ScatterOf(mode);
  const RECT oldRect = c.Old(), newRect = c.New();
  if (mode == 31 || mode == 33 || mode == 35) {
    int spread = 0;
    // The flag picks the image and its rectangle together, and the image is drawn at full opacity
    // without the other beneath it.
    const bool showNew = SingleScatter(mode, c.p, &spread);
    (c.d->*scatter)(showNew ? c.newImage : c.oldImage, &c.D, showNew ? &newRect : &oldRect, c.clip, 256, spread);
    return;
  }
  // The old image scatters while the new one gathers and fades in over it. At p = 256 in mode 32
  // the old has spread 32, and the new has spread 96 at opacity 64; at 1024 the new one is back in
  // place.
  const int k = mode == 32 ? 8 : 4;
  (c.d->*scatter)(c.oldImage, &c.D, &oldRect, c.clip, 256, c.p / k);
  (c.d->*scatter)(c.newImage, &c.D, &newRect, c.clip, c.p >> 2, (1024 - c.p) / k);
}

using TransitionDrawing = void (*)(const Call&, int mode);

// The mode table, -1 to 36 at index mode + 1.
const TransitionDrawing kTransitionModes[38] = {
    [](const Call& c, int) { c.d->FillAll(0x00FFFFFF); },
    nullptr,
    [](const Call& c, int) { CrossfadeBlt(c.d, c.oldImage, c.newImage, &c.D, &c.O, &c.N, &c.size, c.clip, c.p); },
    [](const Call& c, int) { RuleWipe(c); },
    [](const Call& c, int) { HorizontalBlindsByCopies(c); },
    [](const Call& c, int) { OverOld(c, VerticalBlindsBlt, 256); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeDown, 256); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeUp, 256); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeRight, 256); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeLeft, 256); },
    [](const Call& c, int) { OverOld(c, HorizontalBlindsBlt, c.p >> 2); },
    [](const Call& c, int) { OverOld(c, VerticalBlindsBlt, c.p >> 2); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeDown, c.p >> 2); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeUp, c.p >> 2); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeRight, c.p >> 2); },
    [](const Call& c, int) { StripOverOld(c, &CSurface::StripWipeLeft, c.p >> 2); },
    [](const Call& c, int) { DitherTransitionBlt(c.d, c.oldImage, c.newImage, &c.D, &c.O, &c.N, &c.size, c.clip, c.p); },
    [](const Call& c, int) { SpiralTransitionBlt(c.d, c.oldImage, c.newImage, &c.D, &c.O, &c.N, &c.size, c.clip, c.p); },
    [](const Call& c, int) { RandomTransitionBlt(c.d, c.oldImage, c.newImage, &c.D, &c.O, &c.N, &c.size, c.clip, c.p); },
    [](const Call& c, int) { OverOld(c, DitherDissolveBlt, c.p >> 2); },
    [](const Call& c, int) { OverOld(c, SpiralDissolveBlt, c.p >> 2); },
    [](const Call& c, int) { OverOld(c, RandomDissolveBlt, c.p >> 2); },
    [](const Call& c, int) {
      if (!Preamble(c)) return;
      // Cells grow on the old image up to 63, then shrink on the new one from 64 to 0, so the
      // images change over where the picture is coarsest.
      if (c.p < 512) {
        Mosaic(c, c.oldImage, c.Old(), 256, c.p >> 3);
      } else {
        Mosaic(c, c.newImage, c.New(), 256, (1024 - c.p) >> 3);
      }
    },
    [](const Call& c, int) {
      if (!Preamble(c)) return;
      Mosaic(c, c.oldImage, c.Old(), 256, c.p >> 3);
      // The opacity runs from -256 to 512: it is 0 at p = 342, 128 at 512 and 255 at 683. The new
      // image thus starts to appear after a third of the progress and is full after two thirds.
      Mosaic(c, c.newImage, c.New(), (c.p >> 2) + (c.p >> 1) - 256, (1024 - c.p) >> 3);
    },
    ZoomMode, ZoomMode, ZoomMode, ZoomMode, ZoomMode, ZoomMode, ZoomMode, ZoomMode,
    ScatterMode, ScatterMode, ScatterMode, ScatterMode, ScatterMode, ScatterMode,
};

// Mode 0 is left out because its table entry is null. The lower bound of -1 matches the index mode
// + 1.
bool Listed(int mode) { return mode >= -1 && mode <= 36 && mode != 0; }

// The area's rectangle; for the scatters widened by their spread on the scatter axis.
RECT AreaRect(int mode, CSurface* d, CSurface* o, CSurface* n, const POINT* dp, const POINT* op, const POINT* np,
              const SIZE* size, const RECT* clip, int progress) {
  const RECT r = ClipTransitionRect(d, o, n, dp, op, np, size, clip);
  if (mode < 31) return r;
  // Modes 31 to 34 are widened sideways, 35 and 36 up and down.
  return WidenForSpread(d, r, clip, SpreadOf(mode, ClampProgress(progress)), mode <= 34);
}

// Wipes in strips of a sixteenth of the extent, each trailing the one before by 4 rows or columns.
// Directions 0 and 1 work on rows, 2 and 3 on columns; odd ones start at the far edge.
template <int Direction>
void StripWipe(CSurface* destination, CSurface* source, const POINT* point, const RECT* r, const RECT* clip,
               int opacity, int progress) {
  if (destination == nullptr || source == nullptr) return;
  const int64_t p = ClampProgress(progress);
  const bool rows = Direction < 2;
  const int64_t H = rows ? static_cast<int64_t>(r->bottom) - r->top : static_cast<int64_t>(r->right) - r->left;
  // Below 16 the strip size would be 0 and the division two lines down would fail, so nothing is
  // drawn.
  if (H < 16) return;
  const int64_t c = H >> 4;
  // How far the first strip has opened. The 4 * H / c term lets the last strip finish too: for H =
  // 480, c is 30 and the full value is 94, so strip 15 still gets 94 - 60 = 34, more than its 30.
  int64_t off = p * (c + (4 * H) / c) / 1024;
  for (int64_t s = 0; s < H; s += c, off -= 4) {
    // The offset only falls, so later strips have nothing to show either. For H = 480 at p = 512
    // it starts at 47: five strips are full, seven partly open, and the rest are skipped.
    if (off <= 0) break;
    const int64_t n = std::min(c, off);
    POINT at = *point;
    RECT band = *r;
    switch (Direction) {
      case 0:  // down: from each strip's top edge
        at.y = Fit(at.y + s), band.top = Fit(r->top + s), band.bottom = Fit(r->top + s + n);
        break;
      case 1:  // up: strips counted from the bottom, each from its bottom edge
        // H - s - n is the strip's distance from the top in both images. With H = 480, s = 30 and
        // n = 10, source rows 440 to 449 go to 440 below the point.
        at.y = Fit(at.y + H - s - n), band.top = Fit(r->bottom - s - n), band.bottom = Fit(r->bottom - s);
        break;
      case 2:  // right
        at.x = Fit(at.x + s), band.left = Fit(r->left + s), band.right = Fit(r->left + s + n);
        break;
      default:  // left
        at.x = Fit(at.x + H - s - n), band.left = Fit(r->right - s - n), band.right = Fit(r->right - s);
        break;
    }
    destination->Blt(source, &at, &band, clip, opacity, 0);
  }
}

// Adds the closing notification to the bare wipe. It names the whole clipped copy, not just the
// strips opened so far.
template <int Direction>
void StripWipeOperation(CSurface* destination, CSurface* source, const POINT* point, const RECT* r, const RECT* clip,
                        int opacity, int progress) {
  StripWipe<Direction>(destination, source, point, r, clip, opacity, progress);
  RECT changed;
  GetBltDestRect(&changed, destination, source, point, r, clip, opacity, progress);
  destination->OnBlt(source, point, r, clip, opacity, progress, changed.left, changed.top, changed.right,
                     changed.bottom);
}

}  // namespace

// The free functions leave out the closing OnBlt; the CSurface members below send it.
void StripWipeBltDown(CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int o, int progress) {
  StripWipe<0>(d, s, p, r, c, o, progress);
}
void StripWipeBltUp(CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int o, int progress) {
  StripWipe<1>(d, s, p, r, c, o, progress);
}
void StripWipeBltRight(CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int o, int progress) {
  StripWipe<2>(d, s, p, r, c, o, progress);
}
void StripWipeBltLeft(CSurface* d, CSurface* s, const POINT* p, const RECT* r, const RECT* c, int o, int progress) {
  StripWipe<3>(d, s, p, r, c, o, progress);
}

void CSurface::StripWipeDown(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                             int opacity, int progress) {
  StripWipeOperation<0>(this, source, point, sourceRect, clipRect, opacity, progress);
}
void CSurface::StripWipeUp(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                           int opacity, int progress) {
  StripWipeOperation<1>(this, source, point, sourceRect, clipRect, opacity, progress);
}
void CSurface::StripWipeRight(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                              int opacity, int progress) {
  StripWipeOperation<2>(this, source, point, sourceRect, clipRect, opacity, progress);
}
void CSurface::StripWipeLeft(CSurface* source, const POINT* point, const RECT* sourceRect, const RECT* clipRect,
                             int opacity, int progress) {
  StripWipeOperation<3>(this, source, point, sourceRect, clipRect, opacity, progress);
}

void CSoftTransitionOp::Execute(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                                const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint,
                                const SIZE* size, const RECT* clipRect, int progress) {
  // The mode must be checked before the table lookup, since mode 0 would call a null entry.
  if (!Listed(mode) || destination == nullptr) return;
  // The points and the size are copied, so drawings can clip their own copies without changing the
  // caller's.
  const Call call{destination, oldImage, newImage, *destinationPoint, *oldPoint, *newPoint, *size, clipRect,
                  ClampProgress(progress)};
  kTransitionModes[mode + 1](call, mode);
  // Passes the progress as given; AreaRect clamps it for the spread, so the result agrees with the
  // drawing.
  const RECT r = AreaRect(mode, destination, oldImage, newImage, destinationPoint, oldPoint, newPoint, size, clipRect,
                          progress);
  destination->OnEffect(oldImage, newImage, destinationPoint, oldPoint, newPoint, size, clipRect, progress, r.left,
                        r.top, r.right, r.bottom);
}

RECT CSoftTransitionOp::GetRect(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                                const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint,
                                const SIZE* size, const RECT* clipRect, int progress) {
  if (!Listed(mode)) return RECT{0, 0, 0, 0};
  return AreaRect(mode, destination, oldImage, newImage, destinationPoint, oldPoint, newPoint, size, clipRect, progress);
}

void CSoftTransitionOp::ExecutePlaced(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                                      const POINT* oldDestination, const POINT* newDestination, const POINT* oldSource,
                                      const POINT* newSource, const SIZE* oldSize, const SIZE* newSize,
                                      const RECT* clipRect, int progress) {
  // Mode 1 is the crossfade; 33 to 36 are the scatters in runs.
  if (destination == nullptr || !(mode == 1 || (mode >= 33 && mode <= 36))) return;
  const int p = ClampProgress(progress);
  const RECT oldRect{oldSource->x, oldSource->y, Fit(static_cast<int64_t>(oldSource->x) + oldSize->cx),
                     Fit(static_cast<int64_t>(oldSource->y) + oldSize->cy)};
  const RECT newRect{newSource->x, newSource->y, Fit(static_cast<int64_t>(newSource->x) + newSize->cx),
                     Fit(static_cast<int64_t>(newSource->y) + newSize->cy)};
  if (mode == 1) {
    // The opacities add up to 256: at p = 256 the old image is drawn at 192, then the new one at
    // 64 over it. Either image may be null and is then left out.
    if (oldImage != nullptr) destination->BltChecked(oldImage, oldDestination->x, oldDestination->y, &oldRect, clipRect, 256 - (p >> 2));
    if (newImage != nullptr) destination->BltChecked(newImage, newDestination->x, newDestination->y, &newRect, clipRect, p >> 2);
  } else {
    const Scatter scatter = mode <= 34 ? &CSurface::ScatterBlt : &CSurface::ScatterVerticalBlt;
    if (mode == 33 || mode == 35) {
      int spread = 0;
      // A negative progress shows the old image with spread 0, as progress 0 does.
      const bool showNew = progress < 0 ? false : SingleScatter(mode, p, &spread);
      CSurface* image = showNew ? newImage : oldImage;
      if (image != nullptr) {
        (destination->*scatter)(image, showNew ? newDestination : oldDestination, showNew ? &newRect : &oldRect,
                                clipRect, 256, spread);
      }
    } else {
      // Unlike in ScatterMode, the old image fades out as it scatters, because the new one may lie
      // elsewhere and not cover it.
      if (oldImage != nullptr) (destination->*scatter)(oldImage, oldDestination, &oldRect, clipRect, 256 - (p >> 2), p / 4);
      if (newImage != nullptr) (destination->*scatter)(newImage, newDestination, &newRect, clipRect, p >> 2, (1024 - p) / 4);
    }
  }
  const RECT r = GetPlacedRect(mode, destination, oldImage, newImage, oldDestination, newDestination, oldSource,
                               newSource, oldSize, newSize, clipRect, progress);
  destination->OnTransition(oldImage, newImage, oldDestination, newDestination, oldSource, newSource, oldSize, newSize,
                            clipRect, progress, r.left, r.top, r.right, r.bottom);
}

RECT CSoftTransitionOp::GetPlacedRect(int mode, CSurface* destination, CSurface* oldImage, CSurface* newImage,
                                      const POINT* oldDestination, const POINT* newDestination, const POINT* oldSource,
                                      const POINT* newSource, const SIZE* oldSize, const SIZE* newSize,
                                      const RECT* clipRect, int progress) {
  // The crossfade's rectangle is the union of the two placed images; the clip rectangle plays no
  // part in it.
  if (mode == 1) return GetPlacedUnionRect(oldImage, newImage, oldDestination, newDestination, oldSize, newSize);
  if (mode < 33 || mode > 36) return RECT{0, 0, 0, 0};
  const RECT r = GetPlacedPairRect(destination, oldImage, newImage, oldDestination, newDestination, oldSource,
                                   newSource, oldSize, newSize, clipRect, progress);
  const int p = ClampProgress(progress);
  // These are the spreads ExecutePlaced draws with. For the two-image modes the wider is taken, so
  // p = 768 gives 192 rather than 64.
  const int spread = mode == 33 || mode == 35 ? (progress < 0 ? 0 : SpreadOf(mode, p)) : std::max(p / 4, (1024 - p) / 4);
  return WidenForSpread(destination, r, clipRect, spread, mode <= 34);
}
