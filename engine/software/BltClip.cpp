/*
 * Works out which pixels a blit really moves, as pure arithmetic that locks and draws nothing. The
 * two functions that follow a source rectangle load it, with the destination point, into Edges and
 * run a fixed series of cuts: clip rectangle, source image, then destination image. A cut moves a
 * source edge and its destination edge by the same amount, so every remaining pixel keeps its
 * partner. The plain intersection needs no such pairing and works on its two rectangles alone.
 */
#include "engine/software/BltClip.h"

#include "engine/software/Surface.h"

namespace {

// The blit's edges in 64 bits, so that no argument can wrap around while it is cut.
struct Edges {
  // The destination spans x..dr and y..db, the source sl..sr and st..sb. After every cut dr - x ==
  // sr - sl and db - y == sb - st still hold.
  int64_t x, y, dr, db, sl, st, sr, sb;

  Edges(const POINT& p, const RECT& s)
      : x(p.x), y(p.y), dr(0), db(0), sl(s.left), st(s.top), sr(s.right), sb(s.bottom) {
    dr = x + (sr - sl);
    db = y + (sb - st);
  }

  // With x = 10, a source of 0..20 and a clip of 15..25, the left cut gives sl = 5 and x = 15, the
  // right cut sr = 15 and dr = 25. A clip that misses leaves the edges crossed; the callers test
  // for that afterwards.
  void ToClip(const RECT& clip) {
    if (x < clip.left) { sl += clip.left - x; x = clip.left; }
    if (y < clip.top) { st += clip.top - y; y = clip.top; }
    if (dr > clip.right) { sr -= dr - clip.right; dr = clip.right; }
    if (db > clip.bottom) { sb -= db - clip.bottom; db = clip.bottom; }
  }

  // A source that starts outside its image pushes the destination inward: sl = -3 with x = 0
  // becomes sl = 0 with x = 3.
  void ToSource(int64_t width, int64_t height) {
    if (sl < 0) { x -= sl; sl = 0; }
    if (st < 0) { y -= st; st = 0; }
    if (sr > width) { dr -= sr - width; sr = width; }
    if (sb > height) { db -= sb - height; sb = height; }
  }

  // Separate from the bottom-right cut because GetBltDestRect runs this one without the other.
  void ToDestinationTopLeft() {
    if (x < 0) { sl -= x; x = 0; }
    if (y < 0) { st -= y; y = 0; }
  }

  void ToDestinationBottomRight(int64_t width, int64_t height) {
    if (dr > width) { sr -= dr - width; dr = width; }
    if (db > height) { sb -= db - height; db = height; }
  }
};

SIZE SizeOf(CSurface* image) {
  SIZE size{0, 0};
  image->GetSize(&size.cx, &size.cy);
  return size;
}

}  // namespace

void ClipBltRects(CSurface* destination, CSurface* source, POINT* point, RECT* sourceRect, const RECT* clipRect,
                  int, int) {
  const POINT zeroPoint{0, 0};
  const RECT zeroRect{0, 0, 0, 0};
  if (destination == nullptr || source == nullptr || clipRect->right < 0 || clipRect->bottom < 0) {
    *point = zeroPoint;
    *sourceRect = zeroRect;
    return;
  }
  SIZE d = SizeOf(destination), s = SizeOf(source);
  Edges e(*point, *sourceRect);
  e.ToClip(*clipRect);
  e.ToSource(s.cx, s.cy);
  e.ToDestinationTopLeft();
  e.ToDestinationBottomRight(d.cx, d.cy);
  // The cuts do not stop at an empty result, so crossed or zero-sized edges are caught here before
  // anything is narrowed to 32 bits.
  bool stands = e.sl <= e.sr && e.st <= e.sb && e.sl >= 0 && e.st >= 0 && e.sr >= 0 && e.sb >= 0 &&
                e.sl <= s.cx && e.sr <= s.cx && e.st <= s.cy && e.sb <= s.cy && e.sr - e.sl > 0 &&
                e.sb - e.st > 0 && e.x >= 0 && e.y >= 0 && e.x + (e.sr - e.sl) <= d.cx &&
                e.y + (e.sb - e.st) <= d.cy;
  if (!stands) {
    *point = zeroPoint;
    *sourceRect = zeroRect;
    return;
  }
  // Everything now lies inside the two images, so it fits 32 bits again.
  *point = POINT{static_cast<LONG>(e.x), static_cast<LONG>(e.y)};
  *sourceRect = RECT{static_cast<LONG>(e.sl), static_cast<LONG>(e.st), static_cast<LONG>(e.sr),
                     static_cast<LONG>(e.sb)};
}

// The result is zeroed before the inputs are read, so it must not share storage with sourceRect or
// clipRect.
RECT* GetBltDestRect(RECT* result, CSurface* destination, CSurface* source, const POINT* point,
                     const RECT* sourceRect, const RECT* clipRect, int, int) {
  *result = RECT{0, 0, 0, 0};
  if (destination == nullptr || source == nullptr) return result;
  SIZE s = SizeOf(source);
  Edges e(*point, *sourceRect);
  e.ToClip(*clipRect);
  e.ToSource(s.cx, s.cy);
  e.ToDestinationTopLeft();
  if (e.sr - e.sl <= 0 || e.sb - e.st <= 0 || e.dr - e.x <= 0 || e.db - e.y <= 0) return result;
  // A clip rectangle larger than the destination may leave edges past 32 bits' reach only with
  // absurd arguments; keep them inside what a RECT holds.
  auto fit = [](int64_t v) {
    return static_cast<LONG>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  };
  *result = RECT{fit(e.x), fit(e.y), fit(e.dr), fit(e.db)};
  return result;
}

RECT* IntersectBltRect(RECT* result, CSurface*, CSurface*, const RECT* destinationRect, const RECT*,
                       const RECT* clipRect, int, int) {
  // Built in a local first, so result may be the same object as either input rectangle.
  RECT r{destinationRect->left > clipRect->left ? destinationRect->left : clipRect->left,
         destinationRect->top > clipRect->top ? destinationRect->top : clipRect->top,
         destinationRect->right < clipRect->right ? destinationRect->right : clipRect->right,
         destinationRect->bottom < clipRect->bottom ? destinationRect->bottom : clipRect->bottom};
  bool empty = destinationRect->right <= destinationRect->left || destinationRect->bottom <= destinationRect->top ||
               clipRect->right <= clipRect->left || clipRect->bottom <= clipRect->top || r.right <= r.left ||
               r.bottom <= r.top;
  *result = empty ? RECT{0, 0, 0, 0} : r;
  return result;
}
