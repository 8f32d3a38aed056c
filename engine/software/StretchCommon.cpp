#include "engine/software/StretchCommon.h"

#include "engine/graphics/picture/PixelPack.h"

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
      return key & 0xFFFFFF;
    default:
      return key;
  }
}

void SoftStretchBlt(CSurface* destination, CSurface* source, const RECT* destinationRect, const RECT* sourceRect,
                    const RECT* clipRect, int opacity, int trailing, StretchDispatcher plain,
                    StretchDispatcher colorKey, StretchDispatcher alpha, StretchDispatcher alphaOnAlpha) {
  if (destination == nullptr || source == nullptr) return;
  opacity = std::clamp(opacity, 0, 255);
  for (const RECT* r : {sourceRect, destinationRect}) {
    if (static_cast<int64_t>(r->right) - r->left <= 1 || static_cast<int64_t>(r->bottom) - r->top <= 1) return;
  }
  switch (source->GetKind() & 3) {
    case kAlphaTypePlain:
      plain(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing);
      break;
    case kAlphaTypeColorKey:
      colorKey(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing);
      break;
    case kAlphaTypeAlphaPlane:
      switch (destination->GetKind() & 3) {
        case kAlphaTypeAlphaPlane:
          alphaOnAlpha(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing);
          break;
        case kAlphaTypePlain:
        case kAlphaTypeColorKey:
          alpha(destination, source, destinationRect, sourceRect, clipRect, opacity, trailing);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}
