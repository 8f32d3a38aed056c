/*
 * Draws one image over another, or crossfades two images into a third, with each pixel's opacity
 * taken from an 8-bit mask. An entry point checks its images and the rule, fills a RuleWalk with
 * locked pixels and geometry, and calls one member from a table indexed by family and depth. The
 * members all run the same template, WalkRule, which turns mask bytes into opacities through a
 * ramp. The masked blit clips and clamps before it dispatches, while the transition expects both
 * from its caller. The rule must hold a mask before a member runs, since the members read it
 * untested.
 */
#include "engine/software_effects/RuleBlit.h"

#include <algorithm>

#include "engine/effects/RuleImage.h"
#include "engine/software/BltClip.h"
#include "engine/software_effects/Crossfade.h"
#include "engine/software_effects/SoftEffectPixels.h"

using namespace pixel_format;
using namespace soft_effects;

namespace {

// Both rules live as long as the program and are handed out by reference, so a mask loaded through
// a getter is the one a CRuleBlit built on the same object reads next.
CRuleImage g_effectRule;
CRuleImage g_transitionRule;

// The values are row numbers in kRuleMembers, so a new family needs its row at the same position
// there.
enum class RuleFamily { kPlain, kColorKey, kAlpha, kTransition };

// Mixes a and b into d by o with the pixel routine of the format. o comes from a ramp byte, so the
// casts to uint8_t lose nothing.
template <class F>
void Crossfade(uint8_t* d, const uint8_t* a, const uint8_t* b, unsigned o) {
  if constexpr (F::kBytes == 2) {
    // The 16-bit routines take uint16_t pointers while the walk holds byte pointers, so the pixels
    // pass through locals.
    uint16_t dv, av = Get16(a), bv = Get16(b);
    if (F::kIs555) {
      CrossfadePixel555(&dv, &av, &bv, static_cast<uint8_t>(o));
    } else {
      CrossfadePixel565(&dv, &av, &bv, static_cast<uint8_t>(o));
    }
    Put16(d, dv);
  } else if constexpr (F::kBytes == 3) {
    CrossfadePixel24(d, a, b, static_cast<uint8_t>(o));
  } else {
    CrossfadePixel32(d, a, b, static_cast<uint8_t>(o));
  }
}

// One member: every pixel of the clipped rectangle reads its mask byte at its offset from the
// requested point and its opacity from the ramp.
template <class F, RuleFamily K>
void WalkRule(const CRuleImage& rule, const RuleWalk& w) {
  uint8_t ramp[256];
  // A transition has no opacity of its own: 255 makes the opacity term of the ramp vanish.
  BuildRuleRamp(rule.GetLevel(), w.progress, K == RuleFamily::kTransition ? 255 : w.opacity, ramp);
  const int width = w.sourceRect.right - w.sourceRect.left, height = w.sourceRect.bottom - w.sourceRect.top;
  uint8_t* d = w.destinationBits + static_cast<ptrdiff_t>(w.point.y) * w.destinationPitch +
               static_cast<ptrdiff_t>(w.point.x) * F::kBytes;
  const uint8_t* s = w.sourceBits + static_cast<ptrdiff_t>(w.sourceRect.top) * w.sourcePitch +
                     static_cast<ptrdiff_t>(w.sourceRect.left) * F::kBytes;
  // n and a stay null for the families that do not use them, which is why the steps at the end of
  // a row repeat the family tests before moving them.
  const uint8_t* n = nullptr;
  if (K == RuleFamily::kTransition) {
    n = w.newBits + static_cast<ptrdiff_t>(w.newPoint.y) * w.newPitch + static_cast<ptrdiff_t>(w.newPoint.x) * F::kBytes;
  }
  const uint8_t* a = nullptr;
  if (K == RuleFamily::kAlpha) a = w.sourceAlpha + static_cast<ptrdiff_t>(w.sourceRect.top) * w.sourceAlphaPitch + w.sourceRect.left;
  // The mask is aligned with the requested point, not the clipped one. If x = -10 was requested
  // and clipping moved the point to 0, the first pixel reads mask column 10, so the pattern does
  // not slide when the clip rectangle changes.
  const uint8_t* m = rule.GetBits() + static_cast<ptrdiff_t>(w.point.y - w.requested.y) * rule.GetPitch() +
                     (w.point.x - w.requested.x);
  const bool fast = FastPathsEnabled();
  for (int y = 0; y < height; ++y) {
    if constexpr (K == RuleFamily::kTransition && F::kBytes == 4) {
      // CrossfadeRow32 does a whole row, and the continue skips the shared steps at the end of the
      // loop, so this branch has to move all four pointers itself.
      if (fast) {
        CrossfadeRow32(d, s, n, m, ramp, width);
        d += w.destinationPitch, s += w.sourcePitch, n += w.newPitch, m += rule.GetPitch();
        continue;
      }
    }
    for (int x = 0; x < width; ++x) {
      const unsigned r = ramp[m[x]];
      uint8_t* dp = d + x * F::kBytes;
      const uint8_t* sp = s + x * F::kBytes;
      if constexpr (K == RuleFamily::kTransition) {
        Crossfade<F>(dp, sp, n + x * F::kBytes, r);
      } else if constexpr (K == RuleFamily::kAlpha) {
        // Adding the two opacities and taking off 255 means that either one at 255 leaves the
        // other unchanged. A ramp value of 200 with alpha 100 gives 45; 100 with 100 gives -55 and
        // the destination pixel is left alone.
        const int level = static_cast<int>(r) + a[x] - 255;
        if (level > 0) F::Blend(dp, sp, static_cast<unsigned>(level));
      } else {
        // The key is compared with the stored pixel without masking any bits, so a pixel is left
        // out only on an exact match.
        if (K == RuleFamily::kColorKey && Stored<F>(sp) == w.key) continue;
        F::Blend(dp, sp, r);
      }
    }
    d += w.destinationPitch, s += w.sourcePitch, m += rule.GetPitch();
    if (K == RuleFamily::kTransition) n += w.newPitch;
    if (K == RuleFamily::kAlpha) a += w.sourceAlphaPitch;
  }
}

using RuleMemberFn = void (*)(const CRuleBlit&, const RuleWalk&);
// A lambda without captures converts to a plain function pointer, which lets the const member
// functions sit in a constexpr table.
#define VELMORA_MEMBER(name) [](const CRuleBlit& b, const RuleWalk& w) { b.name(w); }
// By family (plain, colour key, alpha plane, transition) and depth (15, 16, 24, 32).
constexpr RuleMemberFn kRuleMembers[4][4] = {
    {VELMORA_MEMBER(RuleBlitPlain555), VELMORA_MEMBER(RuleBlitPlain565), VELMORA_MEMBER(RuleBlitPlain24),
     VELMORA_MEMBER(RuleBlitPlain32)},
    {VELMORA_MEMBER(RuleBlitColorKey555), VELMORA_MEMBER(RuleBlitColorKey565), VELMORA_MEMBER(RuleBlitColorKey24),
     VELMORA_MEMBER(RuleBlitColorKey32)},
    {VELMORA_MEMBER(RuleBlitAlpha555), VELMORA_MEMBER(RuleBlitAlpha565), VELMORA_MEMBER(RuleBlitAlpha24),
     VELMORA_MEMBER(RuleBlitAlpha32)},
    {VELMORA_MEMBER(RuleTransitionBlit555), VELMORA_MEMBER(RuleTransitionBlit565),
     VELMORA_MEMBER(RuleTransitionBlit24), VELMORA_MEMBER(RuleTransitionBlit32)},
};
#undef VELMORA_MEMBER

// Fills the walk for the three families with a single source and runs the member at row family,
// column depth index. Each refusal returns before a pixel is written. The locks are locals, so
// they last until the member is done.
void DispatchRule(const CRuleBlit& blit, RuleFamily family, CSurface* destination, CSurface* source, const POINT* point,
              const RECT* sourceRect, const POINT* requested, int opacity, int progress) {
  // The members read both images with the source's pixel size: a pair of depths is refused.
  const int depth = source->GetBpp();
  // A negative index means a depth that has no column in the table, so it is refused before the
  // lookup.
  const int index = SurfaceDepthIndex(depth);
  if (index < 0 || destination->GetBpp() != depth) return;
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock sourceLock(source);
  if (!sourceLock.IsLocked()) return;
  RuleWalk w{};
  // Pixel pointers and pitches are read only once both locks are held.
  w.destinationBits = destination->GetBits();
  w.sourceBits = source->GetBits();
  if (w.destinationBits == nullptr || w.sourceBits == nullptr) return;
  w.destinationPitch = destination->GetPitch();
  w.sourcePitch = source->GetPitch();
  if (family == RuleFamily::kColorKey) w.key = PackedKeyOf(source);
  if (family == RuleFamily::kAlpha) {
    w.sourceAlpha = source->GetAlphaBits();
    w.sourceAlphaPitch = source->GetAlphaPitch();
    // The member reads this plane for every pixel without a test, so a source without one draws
    // nothing.
    if (w.sourceAlpha == nullptr) return;
  }
  w.point = *point;
  w.sourceRect = *sourceRect;
  w.requested = *requested;
  w.opacity = opacity;
  w.progress = progress;
  kRuleMembers[static_cast<int>(family)][index](blit, w);
}

}  // namespace

CRuleImage& GetSoftEffectRuleImage() { return g_effectRule; }
CRuleImage& GetSoftTransitionRuleImage() { return g_transitionRule; }

// Mask values well below T get full opacity, those from T up get none, and the fade between them
// spans about level + 1 values. With level 64, progress 512 and opacity 255, T is 320 x 512 / 1024
// = 160: ramp[95] is 255, ramp[128] is 126 and ramp[160] is 0.
void BuildRuleRamp(int level, int progress, int opacity, uint8_t ramp[256]) {
  const int l = std::clamp(level, 0, 255);
  // The 256 added to the level lets the fade pass the whole mask range. At progress 1024 and
  // opacity 255 even mask value 255 reaches 256 x (level + 1) / (level + 1) = 256, which clamps to
  // full.
  const int t = (l + 256) * progress / 1024;
  int u = t * 256;
  // u turns negative past T and the clamp brings that to 0. The divisor level + 1 stays positive
  // at level 0, where the edge is hard. A lower opacity shifts the whole ramp down: the 126 above
  // becomes -1, so 0, at opacity 128.
  for (int v = 0; v < 256; ++v, u -= 256) ramp[v] = static_cast<uint8_t>(std::clamp(u / (l + 1) + opacity - 255, 0, 255));
}

// Cuts the request to the mask, clips it, then dispatches by the source's alpha type. The caller's
// point travels along as the requested point, from which the walk finds its place in the mask.
void CRuleBlit::RuleMaskBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                            const RECT* clipRect, int opacity, int progress) const {
  if (destination == nullptr || source == nullptr || m_Rule == nullptr || m_Rule->GetBits() == nullptr) return;
  int maskWidth = 0, maskHeight = 0;
  m_Rule->GetSize(&maskWidth, &maskHeight);
  POINT at = *point;
  RECT rect = *sourceRect;
  // The cut comes before clipping, while the rectangle still starts where the mask does; after
  // clipping its left edge may have moved and the mask's width would be the wrong limit. The
  // 64-bit difference cannot overflow on extreme coordinates.
  if (static_cast<int64_t>(rect.right) - rect.left > maskWidth) rect.right = rect.left + maskWidth;
  if (static_cast<int64_t>(rect.bottom) - rect.top > maskHeight) rect.bottom = rect.top + maskHeight;
  // Clipping works on the copies, which leaves *point as the unclipped origin of the mask.
  ClipBltRects(destination, source, &at, &rect, clipRect, opacity, progress);
  if (Empty(rect)) return;
  opacity = ClampOpacity(opacity);
  progress = ClampProgress(progress);
  switch (AlphaType(source)) {
    case kAlphaTypePlain:
      return RuleBlitPlain(destination, source, &at, &rect, point, opacity, progress);
    case kAlphaTypeColorKey:
      return RuleBlitColorKey(destination, source, &at, &rect, point, opacity, progress);
    case kAlphaTypeAlphaPlane:
      return RuleBlitAlpha(destination, source, &at, &rect, point, opacity, progress);
    // Other alpha types have no row of members and draw nothing.
    default:
      return;
  }
}

void CRuleBlit::RuleBlitPlain(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                              const POINT* requested, int opacity, int progress) const {
  DispatchRule(*this, RuleFamily::kPlain, destination, source, point, sourceRect, requested, opacity, progress);
}
void CRuleBlit::RuleBlitColorKey(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                                 const POINT* requested, int opacity, int progress) const {
  DispatchRule(*this, RuleFamily::kColorKey, destination, source, point, sourceRect, requested, opacity, progress);
}
void CRuleBlit::RuleBlitAlpha(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                              const POINT* requested, int opacity, int progress) const {
  DispatchRule(*this, RuleFamily::kAlpha, destination, source, point, sourceRect, requested, opacity, progress);
}

// Combines areas of one size at three separate points, so all three images must share a depth. The
// images' alpha types are not looked at. Nothing here cuts the size to the mask, so the mask must
// cover the area counted from the requested point.
void CRuleBlit::RuleTransitionBlit(CSurface* destination, CSurface* oldImage, CSurface* newImage,
                                   const POINT* destinationPoint, const POINT* oldPoint, const POINT* newPoint,
                                   const POINT* requested, const SIZE* size, int progress) const {
  if (destination == nullptr || oldImage == nullptr || newImage == nullptr || m_Rule == nullptr ||
      m_Rule->GetBits() == nullptr || size->cx <= 0 || size->cy <= 0) {
    return;
  }
  const int depth = oldImage->GetBpp();
  const int index = SurfaceDepthIndex(depth);
  if (index < 0 || destination->GetBpp() != depth || newImage->GetBpp() != depth) return;
  CImageLock destinationLock(destination);
  if (!destinationLock.IsLocked()) return;
  CImageLock oldLock(oldImage);
  if (!oldLock.IsLocked()) return;
  CImageLock newLock(newImage);
  if (!newLock.IsLocked()) return;
  RuleWalk w{};
  w.destinationBits = destination->GetBits();
  w.sourceBits = oldImage->GetBits();
  w.newBits = newImage->GetBits();
  if (w.destinationBits == nullptr || w.sourceBits == nullptr || w.newBits == nullptr) return;
  w.destinationPitch = destination->GetPitch();
  w.sourcePitch = oldImage->GetPitch();
  w.newPitch = newImage->GetPitch();
  w.point = *destinationPoint;
  // WalkRule takes its width and height from this rectangle: an old point of (5, 0) and a size of
  // 100 x 50 become 5, 0, 105, 50.
  w.sourceRect = RECT{oldPoint->x, oldPoint->y, oldPoint->x + size->cx, oldPoint->y + size->cy};
  w.newPoint = *newPoint;
  w.requested = *requested;
  w.opacity = 255;
  w.progress = progress;
  kRuleMembers[static_cast<int>(RuleFamily::kTransition)][index](*this, w);
}

// Dereferences m_Rule without a test. RuleMaskBlt and RuleTransitionBlit refuse a null or empty
// rule first, and a direct caller of a member has to do the same.
#define VELMORA_RULE_MEMBER(name, format, family) \
  void CRuleBlit::name(const RuleWalk& w) const { WalkRule<format, family>(*m_Rule, w); }
VELMORA_RULE_MEMBER(RuleBlitPlain555, F555, RuleFamily::kPlain)
VELMORA_RULE_MEMBER(RuleBlitPlain565, F565, RuleFamily::kPlain)
VELMORA_RULE_MEMBER(RuleBlitPlain24, F24, RuleFamily::kPlain)
VELMORA_RULE_MEMBER(RuleBlitPlain32, F32, RuleFamily::kPlain)
VELMORA_RULE_MEMBER(RuleBlitColorKey555, F555, RuleFamily::kColorKey)
VELMORA_RULE_MEMBER(RuleBlitColorKey565, F565, RuleFamily::kColorKey)
VELMORA_RULE_MEMBER(RuleBlitColorKey24, F24, RuleFamily::kColorKey)
VELMORA_RULE_MEMBER(RuleBlitColorKey32, F32, RuleFamily::kColorKey)
VELMORA_RULE_MEMBER(RuleBlitAlpha555, F555, RuleFamily::kAlpha)
VELMORA_RULE_MEMBER(RuleBlitAlpha565, F565, RuleFamily::kAlpha)
VELMORA_RULE_MEMBER(RuleBlitAlpha24, F24, RuleFamily::kAlpha)
VELMORA_RULE_MEMBER(RuleBlitAlpha32, F32, RuleFamily::kAlpha)
VELMORA_RULE_MEMBER(RuleTransitionBlit555, F555, RuleFamily::kTransition)
VELMORA_RULE_MEMBER(RuleTransitionBlit565, F565, RuleFamily::kTransition)
VELMORA_RULE_MEMBER(RuleTransitionBlit24, F24, RuleFamily::kTransition)
VELMORA_RULE_MEMBER(RuleTransitionBlit32, F32, RuleFamily::kTransition)
#undef VELMORA_RULE_MEMBER
