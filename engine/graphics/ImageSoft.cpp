#include "engine/graphics/ImageSoft.h"

#include <cmath>
#include <limits>

#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/GDIScreen.h"

namespace {

// Toward zero, as a cast would, but defined for every float: out-of-range values saturate.
int Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

std::pair<int, int> CImageSoft::GetSize() {
  int width = 0, height = 0;
  m_Image.GetSize(&width, &height);
  return {width, height};
}

D3DFORMAT CImageSoft::GetFormat() {
  switch (m_Image.GetBpp()) {
    case 15:
      return D3DFMT_X1R5G5B5;
    case 16:
      return D3DFMT_R5G6B5;
    case 24:
      return D3DFMT_R8G8B8;
    case 32:
      return m_Image.HasAlphaPlane() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    default:
      return D3DFMT_UNKNOWN;
  }
}

// The colour key stands in for alpha on pictures without a plane.
void CImageSoft::SetUseAlpha(bool use) {
  m_Image.SetAlphaEnable(use);
  m_Image.SetColorKeyEnable(use);
}

void CImageSoft::SetPixel(int x, int y, D3DCOLOR color) {
  m_Image.SetPixel(x, y, color & 0xFFFFFFu);
  m_Image.SetAlpha(x, y, static_cast<int>(color >> 24));
}

// A 32-bit pixel's fourth byte is not alpha: the alpha plane answers for it.
D3DCOLOR CImageSoft::GetPixel(int x, int y) {
  return (static_cast<D3DCOLOR>(m_Image.GetAlpha(x, y)) << 24) | (m_Image.GetPixel(x, y) & 0xFFFFFFu);
}

bool CImageSoft::FillRect(D3DCOLOR color, const RECT& rect) {
  m_Image.Fill(SwapRedAndBlue(color), rect.left, rect.top, rect.right, rect.bottom);
  return true;
}

bool CImageSoft::Fill(D3DCOLOR color) {
  m_Image.FillAll(SwapRedAndBlue(color));
  return true;
}

bool CImageSoft::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  IImage* software = source != nullptr ? source->AsSoftware() : nullptr;
  auto* holder = dynamic_cast<ISoftImageSource*>(software);
  if (holder == nullptr) return false;
  CSurface* inner = holder->GetInnerImage();
  if (inner == nullptr) return false;
  // 256 asks for a plain copy; the blit clamps it to opaque.
  m_Image.DrawStretched(inner, x, y, x + width, y + height, sourceX, sourceY, sourceX + width, sourceY + height,
                        256);
  return true;
}

bool CImageSoft::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) {
  return DrawStretch(RECT{Truncate(destination.left), Truncate(destination.top), Truncate(destination.right),
                          Truncate(destination.bottom)},
                     RECT{Truncate(source.left), Truncate(source.top), Truncate(source.right), Truncate(source.bottom)},
                     color);
}

// Only the colour's alpha reaches the blit, as the opacity: red, green and blue do not tint.
bool CImageSoft::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) {
  if (m_Renderer == nullptr) return false;
  CSurface* target = m_Renderer->GetScreen()->GetSurface();
  if (target == nullptr) return false;
  target->DrawStretched(&m_Image, destination.left, destination.top, destination.right, destination.bottom,
                        source.left, source.top, source.right, source.bottom, static_cast<int>(color >> 24));
  return true;
}

bool CImageSoft::Draw(int x, int y, D3DCOLOR color) {
  auto [width, height] = GetSize();
  return DrawStretch(RECT{x, y, x + width, y + height}, RECT{0, 0, width, height}, color);
}

bool CImageSoft::DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4&,
                                        D3DCOLOR color) {
  return DrawStretchF(destination, source, color);
}

bool CImageSoft::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4&, D3DCOLOR color) {
  return DrawStretch(destination, source, color);
}

bool CImageSoft::DrawWithMatrix(int x, int y, const Matrix4&, D3DCOLOR color) { return Draw(x, y, color); }

// Always a plain memory image at the desktop's depth; there is no system-memory choice here.
bool CImageSoft::Create(int width, int height, bool) { return m_Image.Create(width, height, 0, false); }

// The colour-key switch follows the flag even when the load failed.
bool CImageSoft::LoadFile(const std::string& name, bool colorKey, bool) {
  const bool loaded = m_Image.Load(name, 0, false);
  m_Image.SetColorKeyEnable(colorKey);
  return loaded;
}
