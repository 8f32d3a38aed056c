#include "engine/graphics/ImageSoft.h"

#include <cmath>
#include <limits>

#include "engine/foundation/Matrix.h"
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

std::pair<int, int> CImageSoftBase::GetSize() {
  int width = 0, height = 0;
  GetInnerImage()->GetSize(&width, &height);
  return {width, height};
}

D3DFORMAT CImageSoftBase::GetFormat() {
  switch (GetInnerImage()->GetBpp()) {
    case 15:
      return D3DFMT_X1R5G5B5;
    case 16:
      return D3DFMT_R5G6B5;
    case 24:
      return D3DFMT_R8G8B8;
    case 32:
      return GetInnerImage()->HasAlphaPlane() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    default:
      return D3DFMT_UNKNOWN;
  }
}

// The colour key stands in for alpha on pictures without a plane.
bool CImageSoftBase::DrawsOpaque() {
  CSurface* inner = GetInnerImage();
  return inner->IsCreated() && !inner->IsAlphaEnabled() && !inner->IsColorKeyEnabled();
}

void CImageSoftBase::SetUseAlpha(bool use) {
  GetInnerImage()->SetAlphaEnable(use);
  GetInnerImage()->SetColorKeyEnable(use);
}

void CImageSoftBase::SetPixel(int x, int y, D3DCOLOR color) {
  GetInnerImage()->SetPixel(x, y, color & 0xFFFFFFu);
  GetInnerImage()->SetAlpha(x, y, static_cast<int>(color >> 24));
}

// A 32-bit pixel's fourth byte is not alpha: the alpha plane answers for it.
D3DCOLOR CImageSoftBase::GetPixel(int x, int y) {
  return (static_cast<D3DCOLOR>(GetInnerImage()->GetAlpha(x, y)) << 24) | (GetInnerImage()->GetPixel(x, y) & 0xFFFFFFu);
}

bool CImageSoftBase::FillRect(D3DCOLOR color, const RECT& rect) {
  GetInnerImage()->Fill(SwapRedBlue(color), rect.left, rect.top, rect.right, rect.bottom);
  return true;
}

bool CImageSoftBase::Fill(D3DCOLOR color) {
  GetInnerImage()->FillAll(SwapRedBlue(color));
  return true;
}

bool CImageSoftBase::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  IImage* software = source != nullptr ? source->AsSoftware() : nullptr;
  auto* holder = dynamic_cast<ISoftImageSource*>(software);
  if (holder == nullptr) return false;
  CSurface* inner = holder->GetInnerImage();
  if (inner == nullptr) return false;
  // 256 asks for a plain copy; the blit clamps it to opaque.
  GetInnerImage()->DrawStretched(inner, x, y, x + width, y + height, sourceX, sourceY, sourceX + width, sourceY + height,
                        256);
  return true;
}

namespace {

// The move of a matrix that does nothing but move in the screen's plane; false for any other.
bool MoveOf(const Matrix4& matrix, float* x, float* y) {
  const float* m = matrix.m;
  const bool moveOnly = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[3] == 0.0f && m[4] == 0.0f &&
                        m[5] == 1.0f && m[6] == 0.0f && m[7] == 0.0f && m[15] == 1.0f;
  if (!moveOnly) return false;
  *x = m[12];
  *y = m[13];
  return true;
}

}  // namespace

bool CImageSoftBase::DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                            D3DCOLOR color) {
  float x = 0, y = 0;
  if (!MoveOf(matrix, &x, &y)) return DrawStretchF(destination, source, color);
  return DrawStretchF(FRECT{destination.left + x, destination.top + y, destination.right + x, destination.bottom + y},
                      source, color);
}

bool CImageSoftBase::DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                           D3DCOLOR color) {
  float x = 0, y = 0;
  if (!MoveOf(matrix, &x, &y)) return DrawStretch(destination, source, color);
  const LONG dx = std::lround(x), dy = std::lround(y);
  return DrawStretch(RECT{destination.left + dx, destination.top + dy, destination.right + dx, destination.bottom + dy},
                     source, color);
}

bool CImageSoftBase::DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) {
  float dx = 0, dy = 0;
  if (!MoveOf(matrix, &dx, &dy)) return Draw(x, y, color);
  return Draw(x + static_cast<int>(std::lround(dx)), y + static_cast<int>(std::lround(dy)), color);
}

bool CImageSoftBase::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) {
  return DrawStretch(RECT{Truncate(destination.left), Truncate(destination.top), Truncate(destination.right),
                          Truncate(destination.bottom)},
                     RECT{Truncate(source.left), Truncate(source.top), Truncate(source.right), Truncate(source.bottom)},
                     color);
}

// Only the colour's alpha reaches the blit, as the opacity: red, green and blue do not tint.
bool CImageSoftBase::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) {
  if (GetRenderer() == nullptr) return false;
  CSurface* target = GetRenderer()->GetScreen()->GetSurface();
  if (target == nullptr) return false;
  const int opacity = static_cast<int>(color >> 24);
  // The CPU stretch needs two pixels a side. A one-pixel column (or row) drawn wider (or
  // taller) at its own length, as the menu backdrop's bands are, is drawn as copies of it.
  const LONG sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
  const LONG width = destination.right - destination.left, height = destination.bottom - destination.top;
  if (sourceWidth == 1 && height == sourceHeight && width > 1 && width <= 0x10000) {
    for (LONG x = destination.left; x < destination.right; ++x)
      target->DrawStretched(GetInnerImage(), x, destination.top, x + 1, destination.bottom, source.left, source.top,
                            source.right, source.bottom, opacity);
    return true;
  }
  if (sourceHeight == 1 && width == sourceWidth && height > 1 && height <= 0x10000) {
    for (LONG y = destination.top; y < destination.bottom; ++y)
      target->DrawStretched(GetInnerImage(), destination.left, y, destination.right, y + 1, source.left, source.top,
                            source.right, source.bottom, opacity);
    return true;
  }
  target->DrawStretched(GetInnerImage(), destination.left, destination.top, destination.right, destination.bottom,
                        source.left, source.top, source.right, source.bottom, opacity);
  return true;
}

bool CImageSoftBase::Draw(int x, int y, D3DCOLOR color) {
  auto [width, height] = GetSize();
  return DrawStretch(RECT{x, y, x + width, y + height}, RECT{0, 0, width, height}, color);
}

// Always a plain memory image at the desktop's depth; there is no system-memory choice here.
bool CImageSoft::Create(int width, int height, bool) { return m_Image.Create(width, height, 0, false); }

// The colour-key switch follows the flag even when the load failed.
bool CImageSoft::LoadFile(const std::string& name, bool colorKey, bool) {
  const bool loaded = m_Image.Load(name, 0, false);
  m_Image.SetColorKeyEnable(colorKey);
  return loaded;
}
