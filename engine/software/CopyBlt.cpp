/*
 * Copies a rectangle between two software surfaces as a plain copy, a colour-keyed copy, an
 * opacity blend or an alpha composite. SoftCopyBlt is the entry: it clips, clamps the opacity and
 * picks one member by the source's kind, the destination's kind, the depth and the processor
 * level. Members either give ForEachRow a row body, or go through OntoAlphaMember, which passes
 * whole-image addresses to a per-depth routine; the opaque copy has its own frame. Each frame
 * locks the destination before the source and checks the rectangles again. The return value is 0
 * whether or not anything was drawn, so it tells a caller nothing.
 */
#include "engine/software/CopyBlt.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/CpuInfo.h"
#include "engine/foundation/FastMemCopy.h"
#include "engine/software/BltClip.h"
#include "engine/software/CopyBltRows.h"
#include "engine/software/PixelFormats.h"
#include "engine/software/StretchCommon.h"
#include "engine/software/Surface.h"
#include "platform/gdi/BitBlt.h"

using namespace pixel_format;

namespace {

// Right and bottom are exclusive, so 0, 0, 640, 480 exactly covers a 640 by 480 image. Empty and
// reversed rectangles fail too, which lets the callers count on at least one row of at least one
// pixel.
bool Inside(CSurface* image, const RECT* r) {
  int width = 0, height = 0;
  image->GetSize(&width, &height);
  return r->left >= 0 && r->top >= 0 && r->left < r->right && r->top < r->bottom && r->right <= width &&
         r->bottom <= height;
}

// The frame every member shares: lock the destination, then the source; find the first row of
// each rectangle; hand the rows to body top to bottom; unlock the source, then the destination.
// Nothing is drawn when a lock fails, a buffer is missing, the two images' pixels differ in size
// or a rectangle leaves its image.
template <class Body>
int ForEachRow(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
               bool destinationAlpha, bool sourceAlpha, Body body) {
  // The locks are scoped objects, so every early return below gives back what was taken, and the
  // order of declaration makes the source unlock first.
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return 0;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return 0;
  const int width = destinationRect->right - destinationRect->left;
  const int height = destinationRect->bottom - destinationRect->top;
  // One width and one height drive both images, since rows are paired pixel for pixel without
  // scaling; rectangles of different size cannot be walked this way.
  if (sourceRect->right - sourceRect->left != width || sourceRect->bottom - sourceRect->top != height ||
      !Inside(destination, destinationRect) || !Inside(source, sourceRect)) {
    return 0;
  }
  // Only the pixel size is compared here, not the format. SoftCopyBlt has already refused images
  // of different depth; a member called directly has just this check.
  const int bytes = SurfaceBytesPerPixel(source->GetBpp());
  if (bytes != SurfaceBytesPerPixel(destination->GetBpp())) return 0;
  uint8_t* d = destination->GetBits();
  const uint8_t* s = source->GetBits();
  if (d == nullptr || s == nullptr) return 0;
  const ptrdiff_t dp = destination->GetPitch(), sp = source->GetPitch();
  // Offsets are computed at pointer width. With top 2, left 3, a pitch of 64 and 2 bytes per pixel
  // the first byte lies at 2 * 64 + 3 * 2 = 134.
  d += destinationRect->top * dp + static_cast<ptrdiff_t>(destinationRect->left) * bytes;
  s += sourceRect->top * sp + static_cast<ptrdiff_t>(sourceRect->left) * bytes;
  uint8_t* da = nullptr;
  const uint8_t* sa = nullptr;
  ptrdiff_t dap = 0, sap = 0;
  // A plane is fetched only when the member asks for it, and a missing one cancels the whole draw.
  // It holds one byte per pixel, so left is added without scaling.
  if (destinationAlpha) {
    da = destination->GetAlphaBits();
    if (da == nullptr) return 0;
    dap = destination->GetAlphaPitch();
    da += destinationRect->top * dap + destinationRect->left;
  }
  if (sourceAlpha) {
    sa = source->GetAlphaBits();
    if (sa == nullptr) return 0;
    sap = source->GetAlphaPitch();
    sa += sourceRect->top * sap + sourceRect->left;
  }
  // A plane that was not asked for keeps a null address and a pitch of 0, so stepping it changes
  // nothing. The body then receives null and must not touch that argument.
  for (int y = 0; y < height; ++y, d += dp, s += sp, da += dap, sa += sap) body(d, s, da, sa, width);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Row bodies of the integer members.

template <class F>
int BlendMember(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity) {
  // The member takes an opacity of 0 to 255; a negative value would turn into a huge unsigned one
  // here. SoftCopyBlt clamps before it dispatches.
  const unsigned o = static_cast<unsigned>(opacity);
  return ForEachRow(destination, source, dr, sr, false, false,
                    [o](uint8_t* d, const uint8_t* s, uint8_t*, const uint8_t*, int width) {
                      // The body steps its own copies of the row addresses, so ForEachRow can
                      // still add the pitch to the row's start.
                      for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) F::Blend(d, s, o);
                    });
}

// Blends through the source's alpha plane, which ForEachRow is asked to supply; the destination's
// plane is not requested.
template <class F>
int AlphaMember(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity) {
  const unsigned o = static_cast<unsigned>(opacity);
  return ForEachRow(destination, source, dr, sr, false, true,
                    [o](uint8_t* d, const uint8_t* s, uint8_t*, const uint8_t* a, int width) {
                      for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) {
                        // The pixel's plane value and the overall opacity are merged into one
                        // weight. A weight of 0 skips the pixel, so the destination is neither
                        // read nor written there.
                        unsigned e = Effective(a[x], o);
                        if (e > 0) F::Blend(d, s, e);
                      }
                    });
}

// Keyed copy or blend; the source pixel is compared through matches(pixel address, opacity).
template <class F, class Matches>
int KeyMember(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity,
              Matches matches) {
  const unsigned o = static_cast<unsigned>(opacity);
  // The opacity is tested once, outside the pixel loop. At 255 unkeyed pixels are copied outright,
  // which avoids reading the destination; below that they are blended.
  if (o == 255) {
    return ForEachRow(destination, source, dr, sr, false, false,
                      [&](uint8_t* d, const uint8_t* s, uint8_t*, const uint8_t*, int width) {
                        for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) {
                          if (!matches(s, o)) F::Copy(d, s);
                        }
                      });
  }
  return ForEachRow(destination, source, dr, sr, false, false,
                    [&](uint8_t* d, const uint8_t* s, uint8_t*, const uint8_t*, int width) {
                      for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) {
                        if (!matches(s, o)) F::Blend(d, s, o);
                      }
                    });
}

// Both images carry an alpha plane here, so both are requested and either one missing means
// nothing is drawn. The destination's alpha is passed by address beside its pixel, the source's by
// value.
template <class F>
int AlphaOnAlphaMember(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity) {
  const unsigned o = static_cast<unsigned>(opacity);
  // At 255 the source's alpha alone decides the composite. Otherwise the opacity goes along as a
  // further argument to a different pixel operation, so a change to one branch does not reach the
  // other.
  if (o == 255) {
    return ForEachRow(destination, source, dr, sr, true, true,
                      [](uint8_t* d, const uint8_t* s, uint8_t* da, const uint8_t* a, int width) {
                        for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) {
                          F::Composite(d, s, da + x, a[x]);
                        }
                      });
  }
  return ForEachRow(destination, source, dr, sr, true, true,
                    [o](uint8_t* d, const uint8_t* s, uint8_t* da, const uint8_t* a, int width) {
                      for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes) {
                        F::CompositeThresholded(d, s, da + x, a[x], o);
                      }
                    });
}

// The packed keys of the source, as the keyed members compare them: the stretch families' keys,
// except that at 32 bits only the colour bytes count.
uint32_t KeyOf(CSurface* source, int depth) {
  // The mask drops the fourth byte of the key. CopyBltKey32 masks its pixels in the same way, and
  // the two must stay in step or no keyed pixel would be recognised.
  const uint32_t key = StretchKeyOf(source, depth);
  return depth == 32 ? key & 0xFFFFFF : key;
}

// Onto an alpha-plane destination: copy and set the alpha to 255 at full opacity, else composite
// with the opacity as coverage; keyed pixels are left alone.
template <class F, class Matches>
void OntoAlphaRoutine(uint8_t* destinationBits, const uint8_t* sourceBits, uint8_t* destinationAlpha,
                      const RECT* dr, POINT sp, int destinationPitch, int sourcePitch, int destinationAlphaPitch,
                      int opacity, Matches matches) {
  // The three addresses are those of the whole images, not of the rectangles: dr places the walk
  // in the destination and its alpha plane, sp gives the source pixel that matches dr's top left.
  // Nothing is checked here; OntoAlphaMember does that first.
  const unsigned o = static_cast<unsigned>(opacity);
  const int width = dr->right - dr->left;
  // The opacity test stays out of the pixel loop: one walk each way.
  auto walk = [&](auto draw) {
    for (int y = dr->top; y < dr->bottom; ++y) {
      uint8_t* d = destinationBits + static_cast<ptrdiff_t>(y) * destinationPitch +
                   static_cast<ptrdiff_t>(dr->left) * F::kBytes;
      // The source row is counted from the top of dr: with dr->top = 10, sp.y = 3 and y = 12 the
      // row read is 5.
      const uint8_t* s = sourceBits + static_cast<ptrdiff_t>(sp.y + (y - dr->top)) * sourcePitch +
                         static_cast<ptrdiff_t>(sp.x) * F::kBytes;
      uint8_t* da = destinationAlpha + static_cast<ptrdiff_t>(y) * destinationAlphaPitch + dr->left;
      for (int x = 0; x < width; ++x, d += F::kBytes, s += F::kBytes, ++da) {
        // A keyed pixel leaves both the colour and the alpha of the destination as they were; da
        // still advances with it in the loop header.
        if (!matches(s)) draw(d, s, da);
      }
    }
  };
  // Setting the alpha to 255 marks the copied pixel as fully covered. Without it the new colour
  // would keep the coverage of whatever was there before.
  if (o == 255) {
    walk([](uint8_t* d, const uint8_t* s, uint8_t* da) {
      F::Copy(d, s);
      *da = 255;
    });
  } else {
    walk([o](uint8_t* d, const uint8_t* s, uint8_t* da) { F::Composite(d, s, da, o); });
  }
}

// Stands in for the key test when the source has no key, so the keyed and unkeyed routines share
// one walk.
constexpr auto kNoKey = [](const uint8_t*) { return false; };

// Locks, checks and calls a per-depth routine onto the destination's alpha plane.
template <class Routine>
int OntoAlphaMember(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, Routine routine) {
  // The same lock order and refusals as ForEachRow, but the routine gets unshifted image
  // addresses. Adding the rectangle's offset here as well would apply it twice.
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return 0;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return 0;
  if (sr->right - sr->left != dr->right - dr->left || sr->bottom - sr->top != dr->bottom - dr->top ||
      !Inside(destination, dr) || !Inside(source, sr) ||
      SurfaceBytesPerPixel(source->GetBpp()) != SurfaceBytesPerPixel(destination->GetBpp())) {
    return 0;
  }
  uint8_t* d = destination->GetBits();
  const uint8_t* s = source->GetBits();
  uint8_t* da = destination->GetAlphaBits();
  // The destination's alpha plane is required, since each drawn pixel writes to it; the source
  // needs none.
  if (d == nullptr || s == nullptr || da == nullptr) return 0;
  routine(d, s, da, destination->GetPitch(), source->GetPitch(), destination->GetAlphaPitch());
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The dispatcher.

int SoftCopyBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                const RECT* clipRect, int opacity, int trailing) {
  if (destination == nullptr || source == nullptr) return 0;
  // Clipping works on copies, so the caller's point and rectangle stay as they were passed.
  POINT p = *point;
  RECT s = *sourceRect;
  ClipBltRects(destination, source, &p, &s, clipRect, opacity, trailing);
  // The destination rectangle is rebuilt from the clipped point and source, which makes both the
  // same size as the members demand. When nothing can be drawn the clip returns zeros, the width
  // comes out as 0 and the next line leaves.
  const RECT d{p.x, p.y, p.x + (s.right - s.left), p.y + (s.bottom - s.top)};
  if (d.right - d.left <= 0 || d.bottom - d.top <= 0) return 0;
  // Out-of-range values are pulled to the nearest end, so 300 draws as 255 and -5 as 0. The
  // members convert the opacity to unsigned and test it against exactly 255, so they rely on this.
  opacity = std::clamp(opacity, 0, 255);

  const int depth = source->GetBpp();
  // The index picks the column of the tables below, whose order is 555, 565, 24, 32; a negative
  // one means the depth has no members.
  const int index = SurfaceDepthIndex(depth);
  // Every member addresses both images by the source's pixel size: another depth is not drawn.
  if (index < 0 || destination->GetBpp() != depth) return 0;
  // The two low bits of the kind select the pixel type; the other bits are masked off so that they
  // cannot disturb the switch.
  const int sourceType = source->GetKind() & 3;
  const bool ontoAlpha = (destination->GetKind() & 3) == kAlphaTypeAlphaPlane;
  const unsigned level = GetCpuFeatures() & 3;

  typedef int (*Member)(CSurface*, CSurface*, const RECT*, const RECT*, int, int);
  // Rows are processor levels (plain, MMX, prefetching), columns are depths. A new depth needs an
  // entry in every row and in the two tables without levels.
  static const Member kBlend[3][4] = {
      {CopyBltBlend555, CopyBltBlend565, CopyBltBlend24, CopyBltBlend32},
      {CopyBltBlend555MMX, CopyBltBlend565MMX, CopyBltBlend24MMX, CopyBltBlend32MMX},
      {CopyBltBlend555Prefetch, CopyBltBlend565Prefetch, CopyBltBlend24Prefetch, CopyBltBlend32Prefetch}};
  static const Member kAlpha[3][4] = {
      {CopyBltAlpha555, CopyBltAlpha565, CopyBltAlpha24, CopyBltAlpha32},
      {CopyBltAlpha555MMX, CopyBltAlpha565MMX, CopyBltAlpha24MMX, CopyBltAlpha32MMX},
      {CopyBltAlpha555Prefetch, CopyBltAlpha565Prefetch, CopyBltAlpha24Prefetch, CopyBltAlpha32Prefetch}};
  // Keyed and alpha-on-alpha copies have one version per depth, so the processor level does not
  // matter to them.
  static const Member kKey[4] = {CopyBltKey555, CopyBltKey565, CopyBltKey24, CopyBltKey32};
  static const Member kAlphaOnAlpha[4] = {CopyBltAlphaOnAlpha555, CopyBltAlphaOnAlpha565, CopyBltAlphaOnAlpha24,
                                          CopyBltAlphaOnAlpha32};
  // Levels 2 and 3 both use the prefetching row: the tables have three rows, and an unlimited
  // level of 3 would read past the end.
  const unsigned row = level >= 2 ? 2 : level;

  Member member = nullptr;
  switch (sourceType) {
    case kAlphaTypePlain:
      // An alpha-plane destination is tested first, even at full opacity, because the opaque copy
      // would leave its alpha plane unchanged.
      member = ontoAlpha ? CopyBltOntoAlpha : opacity == 255 ? CopyBltOpaque : kBlend[row][index];
      break;
    case kAlphaTypeColorKey:
      member = ontoAlpha ? CopyBltKeyOntoAlpha : kKey[index];
      break;
    case kAlphaTypeAlphaPlane:
      member = ontoAlpha ? kAlphaOnAlpha[index] : kAlpha[row][index];
      break;
    // A kind without a case draws nothing, so member is never null at the call below.
    default:
      return 0;
  }
  return member(destination, source, &d, &s, opacity, trailing);
}

// ---------------------------------------------------------------------------------------------
// Plain source at full opacity.

int CopyBltOpaque(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int, int) {
  const int width = dr->right - dr->left, height = dr->bottom - dr->top;
  // Without SSE's block copy, two images that both have device contexts are left to GDI.
  if ((GetCpuFeatures() & CPU_FEATURE_SSE) == 0 && (destination->GetKind() & source->GetKind() & ~15) != 0) {
    // This path runs before any lock is taken, and GDI does the drawing through the device
    // contexts.
    HDC to = destination->GetDC();
    // An image copied onto itself uses one context for both sides, so it is also released just
    // once below.
    HDC from = source == destination ? to : source->GetDC();
    BitBlt(to, dr->left, dr->top, width, height, from, sr->left, sr->top, SRCCOPY);
    if (source != destination) source->ReleaseDC();
    destination->ReleaseDC();
    return 0;
  }
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return 0;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return 0;
  // Repeats the frame's size and bounds checks, because the raw copies below trust these numbers
  // completely.
  if (sr->right - sr->left != width || sr->bottom - sr->top != height || !Inside(destination, dr) ||
      !Inside(source, sr)) {
    return 0;
  }
  const int destinationBytes = SurfaceBytesPerPixel(destination->GetBpp());
  const int sourceBytes = SurfaceBytesPerPixel(source->GetBpp());
  uint8_t* d = destination->GetBits();
  const uint8_t* s = source->GetBits();
  if (d == nullptr || s == nullptr || destinationBytes != sourceBytes) return 0;
  const int dp = destination->GetPitch(), sp = source->GetPitch();
  d += static_cast<ptrdiff_t>(dr->top) * dp + static_cast<ptrdiff_t>(dr->left) * destinationBytes;
  s += static_cast<ptrdiff_t>(sr->top) * sp + static_cast<ptrdiff_t>(sr->left) * sourceBytes;
  const uint32_t rowBytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(destinationBytes);
  // An image copied onto itself may overlap.
  auto copy = [destination, source](uint8_t* to, const uint8_t* from, uint32_t bytes) {
    if (destination == source) {
      std::memmove(to, from, bytes);
    } else {
      FastMemCopy(to, from, bytes);
    }
  };
  // The width tells whether the rectangle spans whole destination rows, which the single-block
  // copy below depends on.
  int destinationWidth = 0;
  destination->GetSize(&destinationWidth, nullptr);
  // Full-width rows at equal pitch lie at the same distance in both images, so one block covers
  // them all, bytes between rows included. A narrower rectangle must go row by row, or the block
  // would overwrite destination pixels beside it. A copy onto itself is left to the row loops,
  // which choose their order by direction.
  if (dp == sp && width == destinationWidth && destination != source) {
    // The last row counts only its pixels, so the copy does not run on into the padding after it.
    // Four rows of 9 bytes at a pitch of 12 make 3 * 12 + 9 = 45 bytes.
    copy(d, s, static_cast<uint32_t>(height - 1) * static_cast<uint32_t>(dp) + rowBytes);
    return 0;
  }
  // Moving down within one image has to start at the bottom. With sr->top = 0, dr->top = 2 and
  // four rows, row 3 goes to row 5 first; from the top, row 0 would overwrite row 2 before row 2
  // had been read.
  if (destination == source && dr->top > sr->top) {
    for (int y = height - 1; y >= 0; --y) copy(d + static_cast<ptrdiff_t>(y) * dp, s + static_cast<ptrdiff_t>(y) * sp, rowBytes);
    return 0;
  }
  // Top to bottom suits separate images and moves up within one image. When both tops are equal,
  // only bytes of the same row can overlap, and memmove takes care of that.
  for (int y = 0; y < height; ++y, d += dp, s += sp) copy(d, s, rowBytes);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Integer members.

int CopyBltBlend555(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  // The plain blends differ only in the format type, which brings the pixel size and the
  // arithmetic. SoftCopyBlt uses them for plain sources below full opacity, on processors at level
  // 0.
  return BlendMember<F555>(d, s, dr, sr, o);
}
int CopyBltBlend565(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return BlendMember<F565>(d, s, dr, sr, o);
}
int CopyBltBlend24(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return BlendMember<F24>(d, s, dr, sr, o);
}
int CopyBltBlend32(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return BlendMember<F32>(d, s, dr, sr, o);
}

// These also serve full opacity, since the source's plane may still ask for a partial blend at
// 255.
int CopyBltAlpha555(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaMember<F555>(d, s, dr, sr, o);
}
int CopyBltAlpha565(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaMember<F565>(d, s, dr, sr, o);
}
int CopyBltAlpha24(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaMember<F24>(d, s, dr, sr, o);
}
int CopyBltAlpha32(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaMember<F32>(d, s, dr, sr, o);
}

int CopyBltKey555(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  // With a key of 0x7C1F a pixel of 0xFC1F is skipped at opacity 255, as its top bit is masked
  // away, but is blended at 128, where all 16 bits count.
  const uint32_t key = KeyOf(s, 15);
  // At full opacity only the colour bits are compared; a blend compares the whole pixel.
  return KeyMember<F555>(d, s, dr, sr, o, [key](const uint8_t* p, unsigned opacity) {
    return (opacity == 255 ? (Get16(p) & 0x7FFFu) : Get16(p)) == key;
  });
}
int CopyBltKey565(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  const uint32_t key = KeyOf(s, 16);
  return KeyMember<F565>(d, s, dr, sr, o, [key](const uint8_t* p, unsigned) { return Get16(p) == key; });
}
int CopyBltKey24(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  const uint32_t key = KeyOf(s, 24);
  // Full opacity goes to a whole-row routine, so the copying branch of KeyMember is not reached
  // from here; a change to the key rule has to be made in both places.
  if (o == 255) {
    return ForEachRow(d, s, dr, sr, false, false,
                      [key](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t*, int width) {
                        CopyKeyedRow24(dp, sp, width, key);
                      });
  }
  return KeyMember<F24>(d, s, dr, sr, o, [key](const uint8_t* p, unsigned) { return Get24(p) == key; });
}
int CopyBltKey32(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  const uint32_t key = KeyOf(s, 32);
  // As at 24 bits, full opacity has its own row routine. It is given the key already cut to the
  // colour bytes.
  if (o == 255) {
    return ForEachRow(d, s, dr, sr, false, false,
                      [key](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t*, int width) {
                        CopyKeyedRow32(dp, sp, width, key);
                      });
  }
  return KeyMember<F32>(d, s, dr, sr, o,
                        [key](const uint8_t* p, unsigned) { return (Get32(p) & 0xFFFFFFu) == key; });
}

int CopyBltAlphaOnAlpha555(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaOnAlphaMember<F555>(d, s, dr, sr, o);
}
int CopyBltAlphaOnAlpha565(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaOnAlphaMember<F565>(d, s, dr, sr, o);
}
int CopyBltAlphaOnAlpha24(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaOnAlphaMember<F24>(d, s, dr, sr, o);
}
int CopyBltAlphaOnAlpha32(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {
  return AlphaOnAlphaMember<F32>(d, s, dr, sr, o);
}

// ---------------------------------------------------------------------------------------------
// Onto an alpha-plane destination.

void CopyBltOntoAlpha555(uint8_t* d, const uint8_t* s, uint8_t* da, const RECT* dr, POINT sp, int dp, int ssp,
                         int dap, int o) {
  // The four unkeyed routines take whole-image addresses, with dr in destination coordinates and
  // sp as the source's top left. dp, ssp and dap are the pitches of destination, source and
  // destination alpha, in that order.
  OntoAlphaRoutine<F555>(d, s, da, dr, sp, dp, ssp, dap, o, kNoKey);
}
void CopyBltOntoAlpha565(uint8_t* d, const uint8_t* s, uint8_t* da, const RECT* dr, POINT sp, int dp, int ssp,
                         int dap, int o) {
  OntoAlphaRoutine<F565>(d, s, da, dr, sp, dp, ssp, dap, o, kNoKey);
}
void CopyBltOntoAlpha24(uint8_t* d, const uint8_t* s, uint8_t* da, const RECT* dr, POINT sp, int dp, int ssp,
                        int dap, int o) {
  OntoAlphaRoutine<F24>(d, s, da, dr, sp, dp, ssp, dap, o, kNoKey);
}
void CopyBltOntoAlpha32(uint8_t* d, const uint8_t* s, uint8_t* da, const RECT* dr, POINT sp, int dp, int ssp,
                        int dap, int o) {
  OntoAlphaRoutine<F32>(d, s, da, dr, sp, dp, ssp, dap, o, kNoKey);
}
void CopyBltKeyOntoAlpha555(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t key, const RECT* dr, POINT sp,
                            int dp, int ssp, int dap, int o) {
  // All 16 bits are compared at every opacity, unlike CopyBltKey555, which ignores the top bit at
  // 255.
  OntoAlphaRoutine<F555>(d, s, da, dr, sp, dp, ssp, dap, o, [key](const uint8_t* p) { return Get16(p) == key; });
}
void CopyBltKeyOntoAlpha565(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t key, const RECT* dr, POINT sp,
                            int dp, int ssp, int dap, int o) {
  OntoAlphaRoutine<F565>(d, s, da, dr, sp, dp, ssp, dap, o, [key](const uint8_t* p) { return Get16(p) == key; });
}
void CopyBltKeyOntoAlpha24(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t key, const RECT* dr, POINT sp,
                           int dp, int ssp, int dap, int o) {
  OntoAlphaRoutine<F24>(d, s, da, dr, sp, dp, ssp, dap, o, [key](const uint8_t* p) { return Get24(p) == key; });
}
void CopyBltKeyOntoAlpha32(uint8_t* d, const uint8_t* s, uint8_t* da, uint32_t key, const RECT* dr, POINT sp,
                           int dp, int ssp, int dap, int o) {
  // The whole pixel against the key as stored: a nonzero fourth byte never matches.
  OntoAlphaRoutine<F32>(d, s, da, dr, sp, dp, ssp, dap, o, [key](const uint8_t* p) { return Get32(p) == key; });
}

int CopyBltOntoAlpha(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity, int) {
  const int depth = source->GetBpp();
  // Only the source's corner is passed on; its size equals that of dr, which OntoAlphaMember
  // verifies before the routine runs.
  const POINT sp{sr->left, sr->top};
  return OntoAlphaMember(destination, source, dr, sr,
                         [&](uint8_t* d, const uint8_t* s, uint8_t* da, int dp, int ssp, int dap) {
                           // The switch runs once per blit, inside the locks, and an unlisted
                           // depth draws nothing.
                           switch (depth) {
                             case 15: CopyBltOntoAlpha555(d, s, da, dr, sp, dp, ssp, dap, opacity); break;
                             case 16: CopyBltOntoAlpha565(d, s, da, dr, sp, dp, ssp, dap, opacity); break;
                             case 24: CopyBltOntoAlpha24(d, s, da, dr, sp, dp, ssp, dap, opacity); break;
                             case 32: CopyBltOntoAlpha32(d, s, da, dr, sp, dp, ssp, dap, opacity); break;
                             default: break;
                           }
                         });
}

int CopyBltKeyOntoAlpha(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, int opacity,
                        int) {
  const int depth = source->GetBpp();
  const POINT sp{sr->left, sr->top};
  // At 32 bits the whole key as stored, unlike the keyed members without a plane.
  const uint32_t key = StretchKeyOf(source, depth);
  return OntoAlphaMember(
      destination, source, dr, sr, [&](uint8_t* d, const uint8_t* s, uint8_t* da, int dp, int ssp, int dap) {
        switch (depth) {
          case 15: CopyBltKeyOntoAlpha555(d, s, da, key, dr, sp, dp, ssp, dap, opacity); break;
          case 16: CopyBltKeyOntoAlpha565(d, s, da, key, dr, sp, dp, ssp, dap, opacity); break;
          case 24: CopyBltKeyOntoAlpha24(d, s, da, key, dr, sp, dp, ssp, dap, opacity); break;
          case 32: CopyBltKeyOntoAlpha32(d, s, da, key, dr, sp, dp, ssp, dap, opacity); break;
          default: break;
        }
      });
}

// ---------------------------------------------------------------------------------------------
// Weighted tails of the MMX alpha members.

namespace {

template <int GreenBits>
uint16_t WeightedBlend(uint16_t d, uint16_t s, int weight) {
  // Blue sits in the low 5 bits, green starts at bit 5 and red follows it: bit 10 with 5 green
  // bits, bit 11 with 6.
  const int greenShift = 5, redShift = 5 + GreenBits;
  const int greenMax = (1 << GreenBits) - 1;
  auto channel = [weight](int dc, int sc, int maximum) {
    // Truncation keeps the result short of the source in both directions. At weight 100, 10
    // towards 20 gives 13 and 20 towards 10 gives 17; even at 255, 0 towards 31 stops at 30.
    int c = dc + (sc - dc) * weight / 256;  // rounds toward zero
    return std::min(c, maximum);
  };
  int r = channel((d >> redShift) & 31, (s >> redShift) & 31, 31);
  int g = channel((d >> greenShift) & greenMax, (s >> greenShift) & greenMax, greenMax);
  int b = channel(d & 31, s & 31, 31);
  // The pixel is rebuilt from the three channels alone, so with 5 green bits the top bit comes out
  // as 0 whatever the destination held.
  return static_cast<uint16_t>((r << redShift) | (g << greenShift) | b);
}

}  // namespace

uint16_t* BlendPixel555Weighted(uint16_t* destination, const uint16_t* source, uint8_t weight) {
  *destination = WeightedBlend<5>(*destination, *source, weight);
  // The pointer comes back unadvanced, so a caller working along a row has to step it.
  return destination;
}

uint16_t* BlendPixel565Weighted(uint16_t* destination, const uint16_t* source, uint8_t weight) {
  *destination = WeightedBlend<6>(*destination, *source, weight);
  return destination;
}

// ---------------------------------------------------------------------------------------------
// MMX members and their prefetching twins: the rows are in CopyBltRows.

#define VELMORA_LEVEL_MEMBERS(depth, Blend, Alpha)                                                      \
  int CopyBltBlend##depth##MMX(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {    \
    return ForEachRow(d, s, dr, sr, false, false,                                                        \
                      [o](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t*, int w) {             \
                        Blend<false>(dp, sp, w, static_cast<unsigned>(o));                               \
                      });                                                                                \
  }                                                                                                      \
  int CopyBltBlend##depth##Prefetch(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) { \
    return ForEachRow(d, s, dr, sr, false, false,                                                        \
                      [o](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t*, int w) {             \
                        Blend<true>(dp, sp, w, static_cast<unsigned>(o));                                \
                      });                                                                                \
  }                                                                                                      \
  int CopyBltAlpha##depth##MMX(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) {    \
    return ForEachRow(d, s, dr, sr, false, true,                                                         \
                      [o](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t* ap, int w) {          \
                        Alpha<false>(dp, sp, ap, w, static_cast<unsigned>(o));                           \
                      });                                                                                \
  }                                                                                                      \
  int CopyBltAlpha##depth##Prefetch(CSurface* d, CSurface* s, const RECT* dr, const RECT* sr, int o, int) { \
    return ForEachRow(d, s, dr, sr, false, true,                                                         \
                      [o](uint8_t* dp, const uint8_t* sp, uint8_t*, const uint8_t* ap, int w) {          \
                        Alpha<true>(dp, sp, ap, w, static_cast<unsigned>(o));                            \
                      });                                                                                \
  }

// Each use defines four members, and the depth is pasted into their names, so it has to be spelled
// as the tables in SoftCopyBlt spell it. The row templates get false for the MMX member and true
// for its prefetching twin, and handle a whole row per call. The opacity is handed on unchanged,
// so the range of 0 to 255 applies here too.
VELMORA_LEVEL_MEMBERS(555, BlendRow555MMX, AlphaRow555MMX)
VELMORA_LEVEL_MEMBERS(565, BlendRow565MMX, AlphaRow565MMX)
VELMORA_LEVEL_MEMBERS(24, BlendRow24MMX, AlphaRow24MMX)
VELMORA_LEVEL_MEMBERS(32, BlendRow32MMX, AlphaRow32MMX)

#undef VELMORA_LEVEL_MEMBERS
