/*
 * Shakes the screen by copying the finished back buffer into a tiled image and drawing that image
 * back at the current offset. The image is made when the quake starts; each frame then needs
 * EndCapture before Draw, or Draw shows an older picture.
 */
#include "engine/effects/ScreenQuakeCopy.h"

#include <algorithm>

#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DSurface.h"

bool CScreenQuakeCopy::_CreateCapture() {
  m_Image.Release();
  CD3DDevice* device = GetDevice();
  CD3DSurface back;
  if (device == nullptr || !back.Attach(device->GetBackBuffer())) return false;
  auto [width, height] = back.GetSize();
  return m_Image.Create(width, height, back.GetFormat(), D3DPOOL_DEFAULT, true, false);
}

bool CScreenQuakeCopy::BeginCapture() { return _IsShaking() && m_Image.IsCreated(); }

bool CScreenQuakeCopy::EndCapture() {
  if (!_IsShaking() || !m_Image.IsCreated()) return false;
  CD3DDevice* device = GetDevice();
  CD3DSurface back;
  if (device == nullptr || !back.Attach(device->GetBackBuffer())) return false;
  // A back buffer reset to another size since the start is copied as far as both reach.
  auto [backWidth, backHeight] = back.GetSize();
  auto [width, height] = m_Image.GetSize();
  return m_Image.CopyFromSurface(&back, 0, 0, 0, 0, std::min(width, backWidth), std::min(height, backHeight));
}

bool CScreenQuakeCopy::Draw() {
  if (!_IsShaking() || !m_Image.IsCreated()) return false;
  CD3DDevice* device = GetDevice();
  // The shifted image leaves a strip uncovered at the edges, 2 pixels wide for an offset of 2.
  // Without the clear, the unshifted picture would show there.
  if (device == nullptr || !device->ClearTarget(0xFF000000u)) return false;
  return m_Image.Draw(GetOffsetX(), GetOffsetY(), 0xFFFFFFFFu, nullptr, nullptr);
}
