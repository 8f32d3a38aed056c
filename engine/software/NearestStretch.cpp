/*
 * Draws a scaled image by giving each destination pixel the one source pixel its position maps to,
 * with no mixing of neighbours. A single walk steps through both images in 16.16 fixed point and
 * hands pixel pairs to a small operation; the macros stamp out one member for each pixel format
 * and way of drawing: copy, blend, colour key, alpha plane or composite onto a second alpha plane.
 * The entry point gathers the members in a table and passes it to SoftStretchBlt, which calls the
 * fitting one. Members convert no formats, so source and destination pixels must have the same
 * layout.
 */
#include "engine/software/NearestStretch.h"

#include <cstring>

#include "engine/software/PixelFormats.h"
#include "engine/software/StretchCommon.h"

using namespace pixel_format;

namespace {

// One member's walk: rows and columns of the usable runs, each destination pixel handed with the
// source pixel it samples (and the alpha bytes when there are planes) to op.
template <int Bytes, class Op>
void NearestWalk(uint8_t* destination, const uint8_t* source, uint8_t* destinationAlpha, const uint8_t* sourceAlpha,
                 const RECT* dr, const RECT* sr, const RECT* clip, int destinationPitch, int sourcePitch,
                 int destinationAlphaPitch, int sourceAlphaPitch, SIZE destinationSize, SIZE sourceSize, Op op) {
  // The ranges found here are the only limit on the loops below, which test no coordinate against
  // the clip or either image.
  StretchAxis ax, ay;
  // Each axis is mapped by itself, and one without usable pixels ends the draw. When the first
  // call fails the second is skipped, so ay must not be read before this test has passed.
  if (!MapStretchAxis(dr->left, dr->right, sr->left, sr->right, clip->left, clip->right, destinationSize.cx,
                      sourceSize.cx, &ax) ||
      !MapStretchAxis(dr->top, dr->bottom, sr->top, sr->bottom, clip->top, clip->bottom, destinationSize.cy,
                      sourceSize.cy, &ay)) {
    return;
  }
  // The start value belongs to the first usable row, not to the top of the destination rectangle,
  // so the accumulator and y have to advance together. It is 64 bits wide because a source offset
  // of 32768 rows, shifted by 16, already exceeds a signed 32-bit integer.
  int64_t accY = ay.start;
  for (int y = ay.first; y <= ay.last; ++y, accY += ay.step) {
    // The upper bits are the whole source rows below sr->top. With a start of 0 and a step of
    // 32768, half a row, successive destination rows read offsets 0, 0, 1, 1; with a step of
    // 131072 they read 0, 2, 4.
    const int sy = sr->top + static_cast<int>(accY >> 16);
    // The row number is widened before the multiplication, so that the byte offset is not computed
    // in int.
    uint8_t* d = destination + static_cast<ptrdiff_t>(y) * destinationPitch;
    const uint8_t* s = source + static_cast<ptrdiff_t>(sy) * sourcePitch;
    // A missing plane stays null instead of becoming an offset from null, and the pixel loop
    // passes that on to op.
    uint8_t* da = destinationAlpha ? destinationAlpha + static_cast<ptrdiff_t>(y) * destinationAlphaPitch : nullptr;
    const uint8_t* sa = sourceAlpha ? sourceAlpha + static_cast<ptrdiff_t>(sy) * sourceAlphaPitch : nullptr;
    // Restarted for every row, so all rows sample the same source columns.
    int64_t accX = ax.start;
    for (int x = ax.first; x <= ax.last; ++x, accX += ax.step) {
      const int sx = sr->left + static_cast<int>(accX >> 16);
      // Pixels are Bytes apart but alpha is one byte per pixel, so the planes are indexed by x and
      // sx directly. Without a source plane op receives alpha 0, which the plain and keyed
      // operations ignore.
      op(d + static_cast<ptrdiff_t>(x) * Bytes, s + static_cast<ptrdiff_t>(sx) * Bytes, da ? da + x : nullptr,
         sa ? sa[sx] : 0u);
    }
  }
}

// The walk for members without alpha planes: null planes with pitch 0. The operation still takes
// all four parameters, which is why the plain and keyed lambdas leave the last two unnamed.
template <int Bytes, class Op>
void PlainWalk(uint8_t* d, const uint8_t* s, const RECT* dr, const RECT* sr, const RECT* clip, int dp, int sp,
               SIZE ds, SIZE ss, Op op) {
  NearestWalk<Bytes>(d, s, nullptr, nullptr, dr, sr, clip, dp, sp, 0, 0, ds, ss, op);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Members.

#define PLAIN_ARGS                                                                                          \
  uint8_t *d, const uint8_t *s, const RECT *dr, const RECT *sr, const RECT *clip, int dp, int sp, SIZE ds, \
      SIZE ss, int opacity, int
// The key must already be in the form that Get16, Get24 or Get32 returns for the depth, since a
// pixel is skipped only when the two values are equal.
#define KEY_ARGS                                                                                          \
  uint8_t *d, const uint8_t *s, uint32_t key, const RECT *dr, const RECT *sr, const RECT *clip, int dp, int sp, \
      SIZE ds, SIZE ss, int opacity, int
// Only the source has a plane here. A pixel whose level comes to 0 is left untouched; in the faded
// members opacity lowers the level, so at opacity 200 an alpha of 55 draws nothing and 56 is the
// first to show.
#define ALPHA_ARGS                                                                                        \
  uint8_t *d, const uint8_t *s, const uint8_t *sa, const RECT *dr, const RECT *sr, const RECT *clip, int dp, \
      int sp, int sap, SIZE ds, SIZE ss, int opacity, int
// Both images have planes here, and the operation gets a pointer to the destination's alpha byte
// along with its pixel.
#define COMPOSITE_ARGS                                                                                    \
  uint8_t *d, const uint8_t *s, uint8_t *da, const uint8_t *sa, const RECT *dr, const RECT *sr,            \
      const RECT *clip, int dp, int sp, int dap, int sap, SIZE ds, SIZE ss, int opacity, int

// Serves 15 and 16 bits alike, because moving two bytes does not depend on how the channels are
// packed. The copies ignore opacity.
void NearestCopy16(PLAIN_ARGS) {
  (void)opacity;
  PlainWalk<2>(d, s, dr, sr, clip, dp, sp, ds, ss, [](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) {
    std::memcpy(to, from, 2);
  });
}
void NearestCopy24(PLAIN_ARGS) {
  (void)opacity;
  // Exactly three bytes are written; a four-byte store would spill into the next pixel or past the
  // end of the row.
  PlainWalk<3>(d, s, dr, sr, clip, dp, sp, ds, ss, [](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) {
    std::memcpy(to, from, 3);
  });
}
void NearestCopy32(PLAIN_ARGS) {
  (void)opacity;
  PlainWalk<4>(d, s, dr, sr, clip, dp, sp, ds, ss, [](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) {
    // The fourth byte travels with the colour, so whatever the source holds there replaces the
    // destination's.
    std::memcpy(to, from, 4);
  });
}

// F supplies both the pixel size and the mixing, so the step of the walk cannot disagree with the
// format. Opacity is one value for the whole draw and is captured by copy.
#define NEAREST_BLEND(name, F)                                                                                  \
  void name(PLAIN_ARGS) {                                                                                       \
    const unsigned o = static_cast<unsigned>(opacity);                                                          \
    PlainWalk<F::kBytes>(d, s, dr, sr, clip, dp, sp, ds, ss,                                                    \
                         [o](uint8_t* to, const uint8_t* from, uint8_t*, unsigned) { F::Blend(to, from, o); }); \
  }
// Unlike the copies, 15 and 16 bits need separate members, because mixing has to know where each
// channel's bits lie.
NEAREST_BLEND(NearestBlend555, F555)
NEAREST_BLEND(NearestBlend565, F565)
NEAREST_BLEND(NearestBlend24, F24)
NEAREST_BLEND(NearestBlend32, F32)
#undef NEAREST_BLEND

// Keyed members: Read gives the pixel as it is compared with the key.
#define NEAREST_KEY(name, Bytes, Read, Action)                                                              \
  void name(KEY_ARGS) {                                                                                     \
    const unsigned o = static_cast<unsigned>(opacity);                                                      \
    (void)o;                                                                                                \
    PlainWalk<Bytes>(d, s, dr, sr, clip, dp, sp, ds, ss, [=](uint8_t* to, const uint8_t* from, uint8_t*, \
                                                                  unsigned) {                              \
      if (Read(from) != key) Action;                                                                        \
    });                                                                                                     \
  }
NEAREST_KEY(NearestKeyCopy16, 2, Get16, std::memcpy(to, from, 2))
NEAREST_KEY(NearestKeyCopy24, 3, Get24, std::memcpy(to, from, 3))
NEAREST_KEY(NearestKeyCopy32, 4, Get32, std::memcpy(to, from, 4))
NEAREST_KEY(NearestKeyBlend555, 2, Get16, F555::Blend(to, from, o))
NEAREST_KEY(NearestKeyBlend565, 2, Get16, F565::Blend(to, from, o))
NEAREST_KEY(NearestKeyBlend24, 3, Get24, F24::Blend(to, from, o))
NEAREST_KEY(NearestKeyBlend32, 4, Get32, F32::Blend(to, from, o))
#undef NEAREST_KEY

#define NEAREST_ALPHA(name, F, Level)                                                                  \
  void name(ALPHA_ARGS) {                                                                              \
    const unsigned o = static_cast<unsigned>(opacity);                                                 \
    (void)o;                                                                                           \
    NearestWalk<F::kBytes>(d, s, nullptr, sa, dr, sr, clip, dp, sp, 0, sap, ds, ss,                    \
                           [=](uint8_t* to, const uint8_t* from, uint8_t*, unsigned a) {               \
                             unsigned level = Level;                                                   \
                             if (level > 0) F::Blend(to, from, level);                                 \
                           });                                                                         \
  }
NEAREST_ALPHA(NearestAlpha555, F555, a)
NEAREST_ALPHA(NearestAlpha565, F565, a)
NEAREST_ALPHA(NearestAlpha24, F24, a)
NEAREST_ALPHA(NearestAlpha32, F32, a)
NEAREST_ALPHA(NearestAlphaFaded555, F555, Effective(a, o))
NEAREST_ALPHA(NearestAlphaFaded565, F565, Effective(a, o))
NEAREST_ALPHA(NearestAlphaFaded24, F24, Effective(a, o))
NEAREST_ALPHA(NearestAlphaFaded32, F32, Effective(a, o))
#undef NEAREST_ALPHA

#define NEAREST_COMPOSITE(name, F, Call)                                                                \
  void name(COMPOSITE_ARGS) {                                                                           \
    const unsigned o = static_cast<unsigned>(opacity);                                                  \
    (void)o;                                                                                            \
    NearestWalk<F::kBytes>(d, s, da, sa, dr, sr, clip, dp, sp, dap, sap, ds, ss,                        \
                           [=](uint8_t* to, const uint8_t* from, uint8_t* toAlpha, unsigned a) { Call; }); \
  }
NEAREST_COMPOSITE(NearestComposite555, F555, F555::Composite(to, from, toAlpha, a))
NEAREST_COMPOSITE(NearestComposite565, F565, F565::Composite(to, from, toAlpha, a))
NEAREST_COMPOSITE(NearestComposite24, F24, F24::Composite(to, from, toAlpha, a))
NEAREST_COMPOSITE(NearestComposite32, F32, F32::Composite(to, from, toAlpha, a))
NEAREST_COMPOSITE(NearestCompositeFaded555, F555, F555::CompositeThresholded(to, from, toAlpha, a, o))
NEAREST_COMPOSITE(NearestCompositeFaded565, F565, F565::CompositeThresholded(to, from, toAlpha, a, o))
NEAREST_COMPOSITE(NearestCompositeFaded24, F24, F24::CompositeThresholded(to, from, toAlpha, a, o))
NEAREST_COMPOSITE(NearestCompositeFaded32, F32, F32::CompositeThresholded(to, from, toAlpha, a, o))
#undef NEAREST_COMPOSITE

#undef PLAIN_ARGS
#undef KEY_ARGS
#undef ALPHA_ARGS
#undef COMPOSITE_ARGS

void SoftStretchBltNearest(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                           const RECT* clipRect, int opacity, int trailing) {
  // Columns run 15, 16, 24, 32 bits; rows come in pairs, full opacity before faded. A keyed 16-bit
  // source at opacity 128 therefore ends at NearestKeyBlend565. The entries are matched by
  // position, so the order must follow StretchFamily's fields: exchanging two rows with the same
  // parameters would still compile and draw wrongly.
  static const StretchFamily kNearestFamily = {
      {NearestCopy16, NearestCopy16, NearestCopy24, NearestCopy32},
      {NearestBlend555, NearestBlend565, NearestBlend24, NearestBlend32},
      {NearestKeyCopy16, NearestKeyCopy16, NearestKeyCopy24, NearestKeyCopy32},
      {NearestKeyBlend555, NearestKeyBlend565, NearestKeyBlend24, NearestKeyBlend32},
      {NearestAlpha555, NearestAlpha565, NearestAlpha24, NearestAlpha32},
      {NearestAlphaFaded555, NearestAlphaFaded565, NearestAlphaFaded24, NearestAlphaFaded32},
      {NearestComposite555, NearestComposite565, NearestComposite24, NearestComposite32},
      {NearestCompositeFaded555, NearestCompositeFaded565, NearestCompositeFaded24, NearestCompositeFaded32},
  };
  // The choice by kind, opacity and depth happens in there; only the table is particular to
  // nearest sampling. The members take trailing as an unnamed last parameter and make no use of
  // it.
  SoftStretchBlt(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing, kNearestFamily);
}
