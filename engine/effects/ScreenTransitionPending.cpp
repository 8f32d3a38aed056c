#include "engine/effects/ScreenTransitionPending.h"

#include "engine/graphics/D3DImage.h"

namespace {

// The captured entering screen over the whole target, opaque.
bool DrawWhole(CD3DDevice* device, CD3DImage* image) {
  if (device == nullptr || image == nullptr) return false;
  return image->Draw(0, 0, 0xFFFFFFFFu, nullptr, nullptr);
}

}  // namespace

bool CPendingScreenTransition::DrawOut(CD3DDevice* device, CD3DImage*, int32_t) {
  // The target already shows the entering scenes.
  return m_Kind == kTransitionOut && device != nullptr;
}

bool CPendingScreenTransition::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t) {
  return m_Kind == kTransitionIn && DrawWhole(device, newImage);
}

bool CPendingScreenTransition::DrawCross(CD3DDevice* device, CD3DImage*, CD3DImage* newImage, int32_t) {
  return m_Kind == kTransitionCross && DrawWhole(device, newImage);
}
