/*
 * Routes a scaled draw to the member function that fits its images. SoftStretchBlt rejects
 * unusable input and picks a pair of member lists from the kinds of source and destination;
 * DispatchStretch then obtains the image planes, chooses by opacity and depth, and calls the
 * member with the arguments its signature takes. The family table is supplied by the caller, so
 * different scaling methods share these rules.
 */
#include "engine/software/StretchCommon.h"

#include "engine/graphics/picture/PixelPack.h"

// Converts the source's colour key to the form in which pixels of the given depth are compared,
// with its lowest byte as the first channel.
uint32_t StretchKeyOf(CSurface* source, int depth) {
  const uint32_t key = source->GetColorKey();
  const uint8_t bgr[3] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16)};
  uint16_t packed = 0;
  switch (depth) {
    case 15:
      return PackPixel555(packed, bgr);
    case 16:
      return PackPixel565(packed, bgr);
    case 24:
      // A 24-bit pixel has no fourth byte, so a key of 0x12ABCDEF must become 0xABCDEF or it could
      // never match.
      return key & 0xFFFFFF;
    default:
      return key;
  }
}

namespace {

// The member of the depth from full at opacity 255, else from faded. The member's kind says which
// planes it is given.
template <class Member>
void DispatchStretch(CSurface* destination, CSurface* source, const RECT* dr, const RECT* sr, const RECT* clip,
                     int opacity, int trailing, const StretchMembers<Member>& full,
                     const StretchMembers<Member>& faded) {
  // Compositing implies a source alpha plane as well, so it sets both flags.
  constexpr bool kComposite = std::is_same_v<Member, StretchCompositeMember>;
  constexpr bool kAlpha = kComposite || std::is_same_v<Member, StretchAlphaMember>;
  WithStretchImages(destination, source, kComposite, kAlpha, [&](const StretchImages& m) {
    Member* member = (opacity == 255 ? full : faded)[SurfaceDepthIndex(m.depth)];
    // The branches must be resolved at compile time, because each member type accepts only its own
    // argument list.
    if constexpr (kComposite) {
      member(m.destination, m.source, m.destinationAlpha, m.sourceAlpha, dr, sr, clip, m.destinationPitch,
             m.sourcePitch, m.destinationAlphaPitch, m.sourceAlphaPitch, m.destinationSize, m.sourceSize, opacity,
             trailing);
    } else if constexpr (kAlpha) {
      member(m.destination, m.source, m.sourceAlpha, dr, sr, clip, m.destinationPitch, m.sourcePitch,
             m.sourceAlphaPitch, m.destinationSize, m.sourceSize, opacity, trailing);
    } else if constexpr (std::is_same_v<Member, StretchKeyMember>) {
      // The key is converted here because it depends on the depth, known only once the images are
      // at hand.
      member(m.destination, m.source, StretchKeyOf(source, m.depth), dr, sr, clip, m.destinationPitch, m.sourcePitch,
             m.destinationSize, m.sourceSize, opacity, trailing);
    } else {
      member(m.destination, m.source, dr, sr, clip, m.destinationPitch, m.sourcePitch, m.destinationSize,
             m.sourceSize, opacity, trailing);
    }
  });
}

}  // namespace

void SoftStretchBlt(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                    const RECT* clipRect, int opacity, int trailing, const StretchFamily& family) {
  if (destination == nullptr || source == nullptr) return;
  // Clamping comes before the comparison with 255, so an opacity of 300 selects the full members.
  opacity = std::clamp(opacity, 0, 255);
  for (const RECT* r : {sourceRect, destinationRect}) {
    // Differences are taken in 64 bits so extreme coordinates cannot overflow. Empty, inverted and
    // one-pixel rectangles draw nothing.
    if (static_cast<int64_t>(r->right) - r->left <= 1 || static_cast<int64_t>(r->bottom) - r->top <= 1) return;
  }
  const RECT* dr = destinationRect;
  const RECT* sr = sourceRect;
  switch (source->GetKind() & 3) {
    case kAlphaTypePlain:
      DispatchStretch(destination, source, dr, sr, clipRect, opacity, trailing, family.plain, family.plainFaded);
      break;
    case kAlphaTypeColorKey:
      DispatchStretch(destination, source, dr, sr, clipRect, opacity, trailing, family.colorKey,
                      family.colorKeyFaded);
      break;
    case kAlphaTypeAlphaPlane:
      switch (destination->GetKind() & 3) {
        case kAlphaTypeAlphaPlane:
          DispatchStretch(destination, source, dr, sr, clipRect, opacity, trailing, family.alphaOnAlpha,
                          family.alphaOnAlphaFaded);
          break;
        // A keyed destination is treated as a plain one; its own key plays no part.
        case kAlphaTypePlain:
        case kAlphaTypeColorKey:
          DispatchStretch(destination, source, dr, sr, clipRect, opacity, trailing, family.alpha, family.alphaFaded);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}
