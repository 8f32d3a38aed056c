#include "engine/effects/BlindTransition.h"

#include <algorithm>

#include "engine/effects/TransitionColors.h"
#include "engine/graphics/D3DImage.h"

namespace {

constexpr int kFixedBand = 32;

bool Horizontal(BlindOpening opening) { return opening == BlindOpening::kDown || opening == BlindOpening::kUp; }

// The opened part of the band starting s pixels from its edge, m pixels of it, on a picture of
// width x height; the picture is uncovered in place.
void DrawBand(CD3DImage* image, BlindOpening opening, int width, int height, int s, int m, uint32_t color) {
  RECT r{};
  switch (opening) {
    case BlindOpening::kDown: r = RECT{0, s, width, s + m}; break;
    case BlindOpening::kRight: r = RECT{s, 0, s + m, height}; break;
    case BlindOpening::kUp: r = RECT{0, height - s - m, width, height - s}; break;
    case BlindOpening::kLeft: r = RECT{width - s - m, 0, width - s, height}; break;
  }
  image->DrawStretch(r, r, color, nullptr, nullptr);
}

}  // namespace

bool DrawFixedBlinds(CD3DDevice* device, CD3DImage* image, int32_t progress, BlindOpening opening, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr);
  auto [width, height] = image->GetSize();
  uint32_t color = fade ? FadeInColor(progress) : kOpaqueWhite;
  int opened = progress * kFixedBand / 1024;
  int length = Horizontal(opening) ? height : width;
  for (int s = 0; s < length; s += kFixedBand) DrawBand(image, opening, width, height, s, opened, color);
  return true;
}

bool DrawStaggeredBlinds(CD3DDevice* device, CD3DImage* image, int32_t progress, BlindOpening opening, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr);
  auto [width, height] = image->GetSize();
  uint32_t color = fade ? FadeInColor(progress) : kOpaqueWhite;
  int length = Horizontal(opening) ? height : width;
  int band = length >> 4;
  if (band == 0) return false;
  // How far the first band has opened; with the 4 x L / c term the last band is open by the end.
  int opened = progress * (4 * length / band + band) / 1024;
  for (int s = 0; s < length; s += band, opened -= 4) {
    if (opened < 1) return false;
    DrawBand(image, opening, width, height, s, std::min(band, opened), color);
  }
  return true;
}
