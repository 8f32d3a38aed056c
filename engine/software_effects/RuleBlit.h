// Rule-mask blits: one image drawn over another through an 8-bit rule mask, low mask values
// appearing first, the mask's level setting how soft the edge is. RuleMaskBlt blends a source
// onto the destination (effect mode 4); RuleTransitionBlit crossfades an old and a new image into
// the destination (transition mode 2). Both build a 256-entry ramp once per call and look every
// pixel's opacity up in it.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

class CSurface;
class CRuleImage;

// The two rule images of the software effects, one for effect mode 4 and one for transition
// mode 2, separate from the screen transitions' rule. They hold no mask until one is loaded
// into them (CRuleImage::Load or Build); while empty, their operations draw nothing.
CRuleImage& GetSoftEffectRuleImage();
CRuleImage& GetSoftTransitionRuleImage();

// The ramp: ramp[v] = clamp(trunc(256 x (T - v) / (level + 1)) + opacity - 255, 0, 255) with
// T = (level + 256) x progress / 1024; the progress already clamped.
void BuildRuleRamp(int level, int progress, int opacity, uint8_t ramp[256]);

// What a member walks: the locked pixels, the key or the source's alpha plane, the clipped
// point and rectangle (for the transition: the three clipped points and the size), the point
// the mask is aligned with, the clamped opacity and progress.
struct RuleWalk {
  uint8_t* destinationBits;
  const uint8_t* sourceBits;   // the old image's for the transition
  const uint8_t* newBits;      // the transition's new image
  int destinationPitch, sourcePitch, newPitch;
  uint32_t key;
  const uint8_t* sourceAlpha;
  int sourceAlphaPitch;
  POINT point;
  RECT sourceRect;             // the transition's old point and size as a rectangle
  POINT newPoint;
  POINT requested;
  int opacity;
  int progress;
};

// A rule blit borrows the rule image it reads.
class CRuleBlit {
 public:
  explicit CRuleBlit(const CRuleImage* rule) : m_Rule(rule) {}

  void RuleMaskBlt(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,
                   const RECT* clipRect, int opacity, int progress) const;
  // The caller has checked, clipped and clamped; the destination is plain.
  void RuleTransitionBlit(CSurface* destination, CSurface* oldImage, CSurface* newImage, const POINT* destinationPoint,
                          const POINT* oldPoint, const POINT* newPoint, const POINT* requested, const SIZE* size,
                          int progress) const;

#define VELMORA_RULE_DISPATCHER(name)                                                                          \
  void name(CSurface* destination, CSurface* source, const POINT* point, const RECT* sourceRect,               \
            const POINT* requested, int opacity, int progress) const
  VELMORA_RULE_DISPATCHER(RuleBlitPlain);
  VELMORA_RULE_DISPATCHER(RuleBlitColorKey);
  VELMORA_RULE_DISPATCHER(RuleBlitAlpha);
#undef VELMORA_RULE_DISPATCHER

  void RuleBlitPlain555(const RuleWalk& w) const;
  void RuleBlitPlain565(const RuleWalk& w) const;
  void RuleBlitPlain24(const RuleWalk& w) const;
  void RuleBlitPlain32(const RuleWalk& w) const;
  void RuleBlitColorKey555(const RuleWalk& w) const;
  void RuleBlitColorKey565(const RuleWalk& w) const;
  void RuleBlitColorKey24(const RuleWalk& w) const;
  void RuleBlitColorKey32(const RuleWalk& w) const;
  void RuleBlitAlpha555(const RuleWalk& w) const;
  void RuleBlitAlpha565(const RuleWalk& w) const;
  void RuleBlitAlpha24(const RuleWalk& w) const;
  void RuleBlitAlpha32(const RuleWalk& w) const;
  void RuleTransitionBlit555(const RuleWalk& w) const;
  void RuleTransitionBlit565(const RuleWalk& w) const;
  void RuleTransitionBlit24(const RuleWalk& w) const;
  void RuleTransitionBlit32(const RuleWalk& w) const;

 private:
  const CRuleImage* m_Rule;
};
