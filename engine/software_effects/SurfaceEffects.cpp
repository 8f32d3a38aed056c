// The public software effect entry points: operations of the destination image that check their
// arguments, fill in the whole source and the whole destination as defaults, and hand the call
// to an effect or transition operation made for it.
#include "engine/software/Surface.h"
#include "engine/software_effects/SoftEffectOp.h"
#include "engine/software_effects/SoftTransitionOp.h"

namespace {

// A rectangle may start left of or above the image, since only its right and bottom edges are
// refused below zero: {-5, -5, 10, 10} passes, while {-20, 0, -5, 10} and the empty {4, 4, 4, 9}
// do not.
bool Unusable(const RECT& r) { return r.right < 0 || r.bottom < 0 || r.right <= r.left || r.bottom <= r.top; }

// Calls through image without a check, so each caller rules out null first or passes this. An
// image with no area gives an empty rectangle, which Unusable refuses in the drawing calls.
RECT WholeOf(CSurface* image) {
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  return RECT{0, 0, width, height};
}

// The null-tolerant counterpart of WholeOf, for the placed transitions: a missing image counts as
// 0 by 0, and the call still goes on to the operation.
SIZE SizeOrNothing(CSurface* image) {
  SIZE size{0, 0};
  if (image != nullptr) image->GetSize(&size.cx, &size.cy);
  return size;
}

// Compares width and height only, never position. The differences are taken in 64 bits because
// edges such as -2000000000 and 2000000000 lie 4000000000 apart, more than 32 bits hold.
bool SameSize(const RECT& a, const RECT& b) {
  return static_cast<int64_t>(a.right) - a.left == static_cast<int64_t>(b.right) - b.left &&
         static_cast<int64_t>(a.bottom) - a.top == static_cast<int64_t>(b.bottom) - b.top;
}

// The answer of a bounds query that is turned away for a null image.
constexpr RECT kNothing{0, 0, 0, 0};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Two-image effects.

void CSurface::Effect(int mode, CSurface* source, int x, int y, int p1, int p2) {
  // This check can't be left to EffectClipped, which has its own: WholeOf(source) is evaluated
  // before that call is entered.
  if (source == nullptr) return;
  EffectClipped(mode, source, x, y, WholeOf(source), WholeOf(this), p1, p2);
}

// The clip defaults to the whole destination, so a sourceRect that reaches past it is still passed
// on uncut.
void CSurface::EffectPart(int mode, CSurface* source, int x, int y, RECT sourceRect, int p1, int p2) {
  if (source == nullptr || Unusable(sourceRect)) return;
  EffectClipped(mode, source, x, y, sourceRect, WholeOf(this), p1, p2);
}

// The unscaled drawing calls above all end here, which makes this the one place where source,
// source rectangle and clip are checked together, whether given or filled in.
void CSurface::EffectClipped(int mode, CSurface* source, int x, int y, RECT sourceRect, RECT clipRect, int p1,
                             int p2) {
  if (source == nullptr || Unusable(sourceRect) || Unusable(clipRect)) return;
  const POINT point{x, y};
  // The operation lives for this one statement, and the pointers lead to this call's own copies of
  // the arguments, so they hold only until Execute returns.
  CSoftEffectOp().Execute(mode, this, source, &point, &sourceRect, &clipRect, p1, p2);
}

// The whole source is fitted to destinationRect. Whether that means scaling is decided in
// EffectToRectClipped, from the two sizes.
void CSurface::EffectToRect(int mode, CSurface* source, RECT destinationRect, int p1, int p2) {
  if (source == nullptr || Unusable(destinationRect)) return;
  EffectToRectClipped(mode, source, destinationRect, WholeOf(source), WholeOf(this), p1, p2);
}

void CSurface::EffectPartToRect(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, int p1, int p2) {
  if (source == nullptr || Unusable(destinationRect) || Unusable(sourceRect)) return;
  EffectToRectClipped(mode, source, destinationRect, sourceRect, WholeOf(this), p1, p2);
}

void CSurface::EffectToRectClipped(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, RECT clipRect,
                                   int p1, int p2) {
  if (source == nullptr || Unusable(destinationRect) || Unusable(sourceRect) || Unusable(clipRect)) return;
  CSoftEffectOp op;
  // Equal sizes take the unscaled path with only the corner of destinationRect. A 32 by 32 source
  // sent to {10, 10, 42, 42} becomes Execute at (10, 10); sent to {10, 10, 74, 42} it is 64 wide
  // and goes to Stretch.
  if (SameSize(destinationRect, sourceRect)) {
    const POINT point{destinationRect.left, destinationRect.top};
    op.Execute(mode, this, source, &point, &sourceRect, &clipRect, p1, p2);
  } else {
    op.Stretch(mode, this, source, &destinationRect, &sourceRect, &clipRect, p1, p2);
  }
}

// The bounds queries mirror the drawing calls argument for argument, so a caller can ask with the
// same values it draws with. Nothing is drawn on this path by the code here; it ends in GetRect
// instead of Execute.
RECT CSurface::GetEffectBounds(int mode, CSurface* source, int x, int y, int p1, int p2) {
  if (source == nullptr) return kNothing;
  return GetEffectBoundsClipped(mode, source, x, y, WholeOf(source), WholeOf(this), p1, p2);
}

RECT CSurface::GetEffectPartBounds(int mode, CSurface* source, int x, int y, RECT sourceRect, int p1, int p2) {
  if (source == nullptr) return kNothing;
  return GetEffectBoundsClipped(mode, source, x, y, sourceRect, WholeOf(this), p1, p2);
}

// Only a null source is answered here. The rectangles reach GetRect as given, without the Unusable
// test that EffectClipped makes.
RECT CSurface::GetEffectBoundsClipped(int mode, CSurface* source, int x, int y, RECT sourceRect, RECT clipRect, int p1,
                                      int p2) {
  if (source == nullptr) return kNothing;
  const POINT point{x, y};
  return CSoftEffectOp().GetRect(mode, this, source, &point, &sourceRect, &clipRect, p1, p2);
}

RECT CSurface::GetEffectToRectBounds(int mode, CSurface* source, RECT destinationRect, int p1, int p2) {
  if (source == nullptr) return kNothing;
  return GetEffectToRectBoundsClipped(mode, source, destinationRect, WholeOf(source), WholeOf(this), p1, p2);
}

RECT CSurface::GetEffectPartToRectBounds(int mode, CSurface* source, RECT destinationRect, RECT sourceRect, int p1,
                                         int p2) {
  if (source == nullptr) return kNothing;
  return GetEffectToRectBoundsClipped(mode, source, destinationRect, sourceRect, WholeOf(this), p1, p2);
}

RECT CSurface::GetEffectToRectBoundsClipped(int mode, CSurface* source, RECT destinationRect, RECT sourceRect,
                                            RECT clipRect, int p1, int p2) {
  if (source == nullptr) return kNothing;
  CSoftEffectOp op;
  // This has to be the same choice as in EffectToRectClipped; otherwise the rectangle reported
  // would belong to the other operation, GetRect going with Execute and GetStretchRect with
  // Stretch.
  if (SameSize(destinationRect, sourceRect)) {
    const POINT point{destinationRect.left, destinationRect.top};
    return op.GetRect(mode, this, source, &point, &sourceRect, &clipRect, p1, p2);
  }
  return op.GetStretchRect(mode, this, source, &destinationRect, &sourceRect, &clipRect, p1, p2);
}

// ---------------------------------------------------------------------------------------------
// Three-image transitions.

void CSurface::Transition(int mode, CSurface* oldImage, CSurface* newImage, int progress) {
  if (oldImage == nullptr || newImage == nullptr) return;
  TransitionClipped(mode, oldImage, newImage, WholeOf(this), progress);
}

// The transition area comes from the destination's size, not from the images' sizes, and starts at
// (0, 0) in all three. A smaller clipRect leaves that size as it is: clipping a 640 by 480
// destination to a quarter still passes 640 by 480.
void CSurface::TransitionClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect, int progress) {
  if (oldImage == nullptr || newImage == nullptr || Unusable(clipRect)) return;
  const RECT whole = WholeOf(this);
  // WholeOf starts at (0, 0), so its right and bottom edges are the width and height.
  TransitionAt(mode, oldImage, newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0}, SIZE{whole.right, whole.bottom},
               clipRect, progress);
}

// One size serves all three points, so the images are read and written over areas of equal extent.
// An area without width or height ends here, as does an empty destination reached through
// TransitionClipped.
void CSurface::TransitionAt(int mode, CSurface* oldImage, CSurface* newImage, POINT destinationPoint, POINT oldPoint,
                            POINT newPoint, SIZE size, RECT clipRect, int progress) {
  if (oldImage == nullptr || newImage == nullptr || Unusable(clipRect) || size.cx <= 0 || size.cy <= 0) return;
  CSoftTransitionOp().Execute(mode, this, oldImage, newImage, &destinationPoint, &oldPoint, &newPoint, &size,
                              &clipRect, progress);
}

// Unlike Transition, this doesn't turn away a null image: it travels on with size 0 by 0, and what
// becomes of it is up to ExecutePlaced.
void CSurface::TransitionPlaced(int mode, CSurface* oldImage, CSurface* newImage, int progress) {
  TransitionPlacedClipped(mode, oldImage, newImage, WholeOf(this), progress);
}

void CSurface::TransitionPlacedClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect,
                                       int progress) {
  if (Unusable(clipRect)) return;
  TransitionPlacedAt(mode, oldImage, newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0}, POINT{0, 0},
                     SizeOrNothing(oldImage), SizeOrNothing(newImage), clipRect, progress);
}

// Each image brings its own destination point, source point and size, so the two may differ in
// extent and position. Only the clip is checked before the call.
void CSurface::TransitionPlacedAt(int mode, CSurface* oldImage, CSurface* newImage, POINT oldDestination,
                                  POINT newDestination, POINT oldSource, POINT newSource, SIZE oldSize, SIZE newSize,
                                  RECT clipRect, int progress) {
  if (Unusable(clipRect)) return;
  CSoftTransitionOp().ExecutePlaced(mode, this, oldImage, newImage, &oldDestination, &newDestination, &oldSource,
                                    &newSource, &oldSize, &newSize, &clipRect, progress);
}

RECT CSurface::GetTransitionBounds(int mode, CSurface* oldImage, CSurface* newImage, int progress) {
  if (oldImage == nullptr || newImage == nullptr) return kNothing;
  return GetTransitionBoundsClipped(mode, oldImage, newImage, WholeOf(this), progress);
}

// Builds the same area as TransitionClipped, from the destination's size with all points at zero;
// the two must change together for the bounds to fit the drawing.
RECT CSurface::GetTransitionBoundsClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect,
                                          int progress) {
  if (oldImage == nullptr || newImage == nullptr) return kNothing;
  const RECT whole = WholeOf(this);
  return GetTransitionBoundsAt(mode, oldImage, newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0},
                               SIZE{whole.right, whole.bottom}, clipRect, progress);
}

// Size and clip go to GetRect unchecked, while TransitionAt returns early for an empty one.
RECT CSurface::GetTransitionBoundsAt(int mode, CSurface* oldImage, CSurface* newImage, POINT destinationPoint,
                                     POINT oldPoint, POINT newPoint, SIZE size, RECT clipRect, int progress) {
  if (oldImage == nullptr || newImage == nullptr) return kNothing;
  return CSoftTransitionOp().GetRect(mode, this, oldImage, newImage, &destinationPoint, &oldPoint, &newPoint, &size,
                                     &clipRect, progress);
}

RECT CSurface::GetTransitionPlacedBounds(int mode, CSurface* oldImage, CSurface* newImage, int progress) {
  return GetTransitionPlacedBoundsClipped(mode, oldImage, newImage, WholeOf(this), progress);
}

// Fills in the same zero points and image sizes as TransitionPlacedClipped, null images included,
// so kNothing is never returned from here directly; the answer is GetPlacedRect's.
RECT CSurface::GetTransitionPlacedBoundsClipped(int mode, CSurface* oldImage, CSurface* newImage, RECT clipRect,
                                                int progress) {
  return GetTransitionPlacedBoundsAt(mode, oldImage, newImage, POINT{0, 0}, POINT{0, 0}, POINT{0, 0}, POINT{0, 0},
                                     SizeOrNothing(oldImage), SizeOrNothing(newImage), clipRect, progress);
}

RECT CSurface::GetTransitionPlacedBoundsAt(int mode, CSurface* oldImage, CSurface* newImage, POINT oldDestination,
                                           POINT newDestination, POINT oldSource, POINT newSource, SIZE oldSize,
                                           SIZE newSize, RECT clipRect, int progress) {
  return CSoftTransitionOp().GetPlacedRect(mode, this, oldImage, newImage, &oldDestination, &newDestination,
                                           &oldSource, &newSource, &oldSize, &newSize, &clipRect, progress);
}
