/*
 * Turns one captured screen into another by shrinking and re-enlarging the captures. Both
 * DrawCross methods draw a plain whole image at the ends of the progress range. In between,
 * ReducedSize picks the small size, Reduce leaves a small copy in the capture's own corner, and
 * Enlarge stretches that copy over the full area. The render target is the scratch space, so every
 * Reduce must come before the first Enlarge.
 */
#include "engine/effects/MosaicTransition.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"
#include "engine/graphics/D3DSurface.h"

namespace {

struct Reduced {
  int w, h, rw, rh;
};

// Divides only the sides the direction names, in whole pixels: 800 wide with factor 50 gives 16
// columns. The factor must be at least 1.
Reduced ReducedSize(CD3DImage* sized, MosaicDirection direction, int factor) {
  auto [w, h] = sized->GetSize();
  bool width = direction != MosaicDirection::kHeight, height = direction != MosaicDirection::kWidth;
  return Reduced{w, h, width ? w / factor : w, height ? h / factor : h};
}

// The image drawn small into the target's corner and that corner copied back over the image's
// own (the captures are made anew every frame, so nothing is lost).
void Reduce(CD3DImage* image, CD3DSurface* target, const Reduced& size) {
  image->DrawStretch(RECT{0, 0, size.rw, size.rh}, RECT{0, 0, size.w, size.h}, kOpaqueWhite, nullptr, nullptr);
  image->CopyFromSurface(target, 0, 0, 0, 0, size.rw, size.rh);
}

void Enlarge(CD3DImage* image, const Reduced& size, D3DCOLOR color) {
  image->DrawStretch(RECT{0, 0, size.w, size.h}, RECT{0, 0, size.rw, size.rh}, color, nullptr, nullptr);
}

}  // namespace

bool CMosaicTransition::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  if (device == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  if (progress >= 1023) return DrawWhole(newImage);
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  // Point sampling makes the blocks; it is the engine's usual filter and stays so.
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  bool leaving = progress < 512;
  CD3DImage* image = leaving ? oldImage : newImage;
  // Each 8 steps of progress add one to the factor until the middle, then take it away: 400 gives
  // 50, 512 gives 64, 1000 gives 3. Below 8 the shift yields 0, hence the lower limit of 1.
  int factor = std::max(1, (leaving ? progress : 1024 - progress) >> 3);
  Reduced size = ReducedSize(newImage, m_Direction, factor);
  Reduce(image, &target, size);
  Enlarge(image, size, kOpaqueWhite);
  return true;
}

bool CMosaicFadeTransition::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage,
                                      int32_t progress) {
  if (device == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  if (progress >= 1023) return DrawWhole(newImage);
  CD3DSurface target;
  if (!target.Attach(device->GetRenderTargetSurface())) return false;
  DWORD filter = m_Blur ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  device->SetTextureFilter(0, filter, filter);
  int shift = m_Blur ? 3 : 4;
  // The two factors run against each other: at progress 256 the blur uses 32 for the old image and
  // 96 for the new, the blocks 16 and 48.
  Reduced oldSize = ReducedSize(newImage, m_Direction, std::max(1, progress >> shift));
  Reduced newSize = ReducedSize(newImage, m_Direction, std::max(1, (1024 - progress) >> shift));
  Reduce(oldImage, &target, oldSize);
  // Uses the same corner of the target, so the old image's small copy must already be back in its
  // capture.
  Reduce(newImage, &target, newSize);
  Enlarge(oldImage, oldSize, kOpaqueWhite);
  // Laid over the opaque old image, so the colour for this progress decides how far the new one
  // shows.
  Enlarge(newImage, newSize, FadeInColor(progress));
  // Every other draw of the engine expects point sampling.
  if (m_Blur) device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  return true;
}
