/*
 * Paints a source image as a grid of single-coloured cells, either copied or blended. MosaicBlt
 * clips the request and passes on both the clipped point and the caller's original one;
 * MosaicBltByDepth locks the two surfaces and picks a member by pixel depth and opacity; the
 * member runs the shared template. Keeping the original point as the grid origin stops the cells
 * from shifting when the clip rectangle cuts into the picture.
 */
#include "engine/software_effects/MosaicBlt.h"

#include <cstring>
#include <vector>

#include "engine/software/BltClip.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace pixel_format;
using namespace soft_effects;

namespace {

// One member. A band of rows takes its colours from its first row: each cell from its top-left
// visible pixel. The plain loop writes every colour down its band column by column; the fast
// loop builds the band's row once and copies or blends it into every row of the band.
template <class F, bool Copy>
void MosaicMember(uint8_t* d, const uint8_t* s, int dp, int sp, const POINT* point, const RECT* rect, const POINT* origin,
            int opacity, int cell) {
  const int64_t c = cell;
  const int W = rect->right - rect->left, H = rect->bottom - rect->top;
  if (c <= 0 || W <= 0 || H <= 0) return;
  const unsigned o = static_cast<unsigned>(opacity);
  // The position of the first visible column inside its cell. With c 8 and no clipping it is 4, so
  // the first cell shows 4 columns; with 6 columns clipped away it is (4 + 6) % 8 = 2, leaving 6.
  // The point must not lie more than half a cell before the origin, as % would then turn negative.
  const int64_t p0 = ((c >> 1) + point->x - origin->x) % c;
  int64_t bh = c - (((c >> 1) + point->y - origin->y) % c);
  uint8_t* dTop = d + static_cast<ptrdiff_t>(point->y) * dp + static_cast<ptrdiff_t>(point->x) * F::kBytes;
  const uint8_t* sTop = s + static_cast<ptrdiff_t>(rect->top) * sp + static_cast<ptrdiff_t>(rect->left) * F::kBytes;
  const bool fast = FastPathsEnabled();
  std::vector<uint8_t> band;
  if (fast) band.resize(static_cast<size_t>(W) * F::kBytes);
  auto put = [&](uint8_t* to, const uint8_t* from) {
    if (Copy) {
      F::Copy(to, from);
    } else {
      F::Blend(to, from, o);
    }
  };
  auto draw = [&](int first, int rows) {
    const uint8_t* sRow = sTop + static_cast<ptrdiff_t>(first) * sp;
    if (fast) {
      const uint8_t* colour = sRow;
      for (int64_t i = 0, phase = p0; i < W; ++i, phase = phase + 1 == c ? 0 : phase + 1) {
        // The first visible column starts a colour even in mid-cell, because the cell's true
        // corner may be clipped away.
        if (i == 0 || phase == 0) colour = sRow + i * F::kBytes;
        std::memcpy(band.data() + i * F::kBytes, colour, F::kBytes);
      }
      for (int j = first; j < first + rows; ++j) {
        uint8_t* dRow = dTop + static_cast<ptrdiff_t>(j) * dp;
        if (Copy) {
          std::memcpy(dRow, band.data(), band.size());
        } else {
          // A blend depends on what each destination pixel holds, so the finished row cannot be
          // copied in one piece.
          for (int i = 0; i < W; ++i) put(dRow + i * F::kBytes, band.data() + i * F::kBytes);
        }
      }
      return;
    }
    const uint8_t* colour = sRow;
    for (int64_t i = 0, phase = p0; i < W; ++i, phase = phase + 1 == c ? 0 : phase + 1) {
      if (i == 0 || phase == 0) colour = sRow + i * F::kBytes;
      for (int j = first; j < first + rows; ++j) put(dTop + static_cast<ptrdiff_t>(j) * dp + i * F::kBytes, colour);
    }
  };
  int64_t done = 0;
  // While done < H - c, a band of at most c rows cannot pass the end, and the last draw takes what
  // is left. H 20, c 8 and a first band of 4 give bands of 4, 8 and 8 rows. An area no taller than
  // one cell is drawn as a single band, whatever bh says.
  if (H - c > 0) {
    do {
      draw(static_cast<int>(done), static_cast<int>(bh));
      done += bh;
      bh = c;
    } while (done < H - c);
  }
  draw(static_cast<int>(done), static_cast<int>(H - done));
}

}  // namespace

// Gives each template instance a plain function name with one shared signature, so the tables
// below can hold them; the copying ones ignore the opacity.
#define VELMORA_MOSAIC_MEMBER(name, format, copy)                                                               \
  void name(uint8_t* destinationBits, const uint8_t* sourceBits, int destinationPitch, int sourcePitch,         \
            const POINT* point, const RECT* sourceRect, const POINT* origin, int opacity, int cellSize) {       \
    MosaicMember<format, copy>(destinationBits, sourceBits, destinationPitch, sourcePitch, point, sourceRect, origin,  \
                         opacity, cellSize);                                                                    \
  }
VELMORA_MOSAIC_MEMBER(MosaicCopy16, F565, true)
VELMORA_MOSAIC_MEMBER(MosaicCopy24, F24, true)
VELMORA_MOSAIC_MEMBER(MosaicCopy32, F32, true)
VELMORA_MOSAIC_MEMBER(MosaicBlend555, F555, false)
VELMORA_MOSAIC_MEMBER(MosaicBlend565, F565, false)
VELMORA_MOSAIC_MEMBER(MosaicBlend24, F24, false)
VELMORA_MOSAIC_MEMBER(MosaicBlend32, F32, false)
#undef VELMORA_MOSAIC_MEMBER

void MosaicBltByDepth(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                      const POINT* origin, int opacity, int cellSize) {
  const int depth = source->GetBpp();
  const int index = SurfaceDepthIndex(depth);
  // A negative index means a depth without a member. Unequal depths are refused because one pixel
  // size is used to step through both images.
  if (index < 0 || destination->GetBpp() != depth) return;
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  // The pixel pointers are fetched only once both locks hold, and the lock objects stay in scope
  // until the member returns.
  uint8_t* d = destination->GetBits();
  const uint8_t* s = source->GetBits();
  if (d == nullptr || s == nullptr) return;
  using Member = void (*)(uint8_t*, const uint8_t*, int, int, const POINT*, const RECT*, const POINT*, int, int);
  // Copies serve depths 15 and 16 alike; blends differ by depth.
  static constexpr Member kCopies[4] = {MosaicCopy16, MosaicCopy16, MosaicCopy24, MosaicCopy32};
  // Both tables are indexed in the order 15, 16, 24, 32, matching SurfaceDepthIndex.
  static constexpr Member kBlends[4] = {MosaicBlend555, MosaicBlend565, MosaicBlend24, MosaicBlend32};
  (opacity == 255 ? kCopies : kBlends)[index](d, s, destination->GetPitch(), source->GetPitch(), point, sourceRect,
                                              origin, opacity, cellSize);
}

void MosaicBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
               const RECT* clipRect, int opacity, int cellSize) {
  if (destination == nullptr || source == nullptr) return;
  opacity = ClampOpacity(opacity);
  // Handled before the grid arithmetic, which divides by the cell size.
  if (cellSize <= 0) {
    destination->Blt(source, point, sourceRect, clipRect, opacity, 0);
    return;
  }
  // Clipping changes the point and rectangle in place, so it works on copies and the caller's
  // point survives as the grid origin.
  POINT at = *point;
  RECT rect = *sourceRect;
  ClipBltRects(destination, source, &at, &rect, clipRect, opacity, cellSize);
  // Sources of any other alpha kind draw nothing here, though the plain copy above is reached
  // before this test.
  if (AlphaType(source) != kAlphaTypePlain || Empty(rect)) return;
  MosaicBltByDepth(destination, source, &at, &rect, point, opacity, cellSize);
}
