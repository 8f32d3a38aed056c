/*
 * Draws pictures scaled about the centre, with the scale taken from a sine of the progress so that
 * the speed eases. The entering, leaving and crossing forms share ZoomMatrix for the geometry and
 * Filtered for the device state. Progress 0 and below, or 1023 and above, skips the scaling: a
 * picture is drawn whole or nothing is drawn.
 */
#include "engine/effects/ZoomTransition.h"

#include "engine/effects/TransitionColors.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"

namespace {

// A scaled picture is filtered; the device is left with point filters whatever it had.
template <class Draw>
void Filtered(CD3DDevice* device, Draw&& draw) {
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  draw();
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
}

void DrawScaled(CD3DImage* image, float scale, uint32_t color) {
  auto [width, height] = image->GetSize();
  image->DrawWithMatrix(0, 0, ZoomMatrix(width, height, scale), color, nullptr, nullptr);
}

// The new picture grows out of the centre; nothing shows before the eighth step.
bool ZoomIn(CD3DDevice* device, CD3DImage* image, int32_t progress, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return DrawWhole(image);
  // The angle runs from 0 to 127, just short of the quarter turn at 128, so the scale rises from 0
  // to almost 1. Progress 512 gives angle 64 and a scale of about 0.71.
  float scale = Sin512(progress / 8);
  Filtered(device, [&] { DrawScaled(image, scale, fade ? FadeInColor(progress) : kOpaqueWhite); });
  return true;
}

bool ZoomOut(CD3DDevice* device, CD3DImage* image, int32_t progress, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return DrawWhole(image);
  if (progress >= 1023) return true;
  // The same curve run backwards: progress 1 gives angle 127, almost full size, and from 1017 on
  // the angle is 0, so the picture has vanished.
  float scale = Sin512((1024 - progress) / 8);
  Filtered(device, [&] { DrawScaled(image, scale, fade ? FadeOutColor(progress) : kOpaqueWhite); });
  return true;
}

}  // namespace

// Moves the centre to the origin, scales there, and moves it back through the last row of the
// second matrix, so the centre stays fixed. With width 640 and scale 0.5, x = 0 lands on 160 and x
// = 640 on 480.
Matrix4 ZoomMatrix(int width, int height, float scale) {
  float halfWidth = static_cast<float>(width) / 2.0f, halfHeight = static_cast<float>(height) / 2.0f;
  Matrix4 toCentre, scaling, result;
  MatrixTranslation(toCentre, -halfWidth, -halfHeight, 0.0f);
  scaling.Set(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, halfWidth, halfHeight, 0, 1);
  toCentre.Multiply(result, scaling);
  return result;
}

bool Trans_Zoom1::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) {
  return ZoomIn(device, newImage, progress, false);
}

bool Trans_ZoomFade1::DrawIn(CD3DDevice* device, CD3DImage* newImage, int32_t progress) {
  return ZoomIn(device, newImage, progress, true);
}

bool Trans_Zoom2::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  return ZoomOut(device, oldImage, progress, false);
}

bool Trans_ZoomFade2::DrawOut(CD3DDevice* device, CD3DImage* oldImage, int32_t progress) {
  return ZoomOut(device, oldImage, progress, true);
}

// The old picture grows from 1 to about 1.5 while the new one shrinks from 1.5 to 1 over it,
// fading in; both are centred on the new picture's size.
bool Trans_Zoom3::DrawCross(CD3DDevice* device, CD3DImage* oldImage, CD3DImage* newImage, int32_t progress) {
  if (device == nullptr || oldImage == nullptr || newImage == nullptr) return false;
  if (progress <= 0) return DrawWhole(oldImage);
  if (progress >= 1023) return DrawWhole(newImage);
  auto [width, height] = newImage->GetSize();
  float oldScale = 1.0f + 0.5f * Sin512(progress / 8);
  // The added 128 puts the angle in the second quarter turn, falling from 255 to 128 as the sine
  // climbs to 1. Progress 512 gives angle 192 and a scale of about 1.15.
  float newScale = 1.5f - 0.5f * Sin512((1024 - progress) / 8 + 128);
  const Matrix4 oldMatrix = ZoomMatrix(width, height, oldScale), newMatrix = ZoomMatrix(width, height, newScale);
  // The old picture goes first and opaque, since the new one is blended over it.
  Filtered(device, [&] {
    oldImage->DrawWithMatrix(0, 0, oldMatrix, kOpaqueWhite, nullptr, nullptr);
    newImage->DrawWithMatrix(0, 0, newMatrix, FadeInColor(progress), nullptr, nullptr);
  });
  return true;
}
