#include "engine/effects/RotateZoomTransition.h"

#include "engine/effects/TransitionColors.h"
#include "engine/effects/TurnMatrix.h"
#include "engine/foundation/SinTable.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DImage.h"

namespace {

// One frame at time t; the colour follows the progress, not t.
bool Draw(CD3DDevice* device, CD3DImage* image, int32_t time, bool threeAxes, uint32_t color) {
  auto [width, height] = image->GetSize();
  Matrix4 matrix = RotateZoomPose::At(time, threeAxes).Matrix(width, height);
  if (threeAxes) {
    // The tumbling picture shows from both sides and ignores depth.
    device->SetRenderState(D3DCULL_NONE);
    device->EnableZBuffer(false, false);
  }
  device->SetTextureFilter(0, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
  image->DrawWithMatrix(0, 0, matrix, color, nullptr, nullptr);
  device->SetTextureFilter(0, D3DTEXF_POINT, D3DTEXF_POINT);
  if (threeAxes) {
    device->SetRenderState(D3DCULL_CCW);
    device->EnableZBuffer(true, true);
  }
  return true;
}

}  // namespace

RotateZoomPose RotateZoomPose::At(int32_t time, bool threeAxes) {
  int32_t rest = 1024 - time;
  return RotateZoomPose{static_cast<float>(time) * (1.0f / 1024.0f), FixedSin(time / 8) >> 6,
                        threeAxes ? rest / 4 : 0, threeAxes ? rest / 6 : 0};
}

// Centre to the origin, about x, about z, about y, then scaled and moved back. A turn of 0 is
// the identity exactly, so the z-axis poses pass through the first and last unchanged.
Matrix4 RotateZoomPose::Matrix(int width, int height) const {
  float halfWidth = static_cast<float>(width) / 2.0f, halfHeight = static_cast<float>(height) / 2.0f;
  Matrix4 m, scaling;
  MatrixTranslation(m, -halfWidth, -halfHeight, 0.0f);
  m.Multiply(m, TurnMatrix(1, 2, xAngle));
  m.Multiply(m, TurnMatrix(0, 1, zAngle));
  // About y the sine sits the other way round: m02 = -sin, m20 = sin.
  m.Multiply(m, TurnMatrix(2, 0, yAngle));
  scaling.Set(scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, halfWidth, halfHeight, 0, 1);
  m.Multiply(m, scaling);
  return m;
}

bool DrawRotateZoomIn(CD3DDevice* device, CD3DImage* image, int32_t progress, bool threeAxes, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return true;
  if (progress >= 1023) return image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr);
  return Draw(device, image, progress, threeAxes, fade ? FadeInColor(progress) : kOpaqueWhite);
}

bool DrawRotateZoomOut(CD3DDevice* device, CD3DImage* image, int32_t progress, bool threeAxes, bool fade) {
  if (device == nullptr || image == nullptr) return false;
  if (progress <= 0) return image->Draw(0, 0, kOpaqueWhite, nullptr, nullptr);
  if (progress >= 1023) return true;
  return Draw(device, image, 1024 - progress, threeAxes, fade ? FadeOutColor(progress) : kOpaqueWhite);
}
