#include "engine/effects/StringImageSoft.h"

#include "engine/graphics/ScreenRenderer.h"
#include "engine/software/GDIScreen.h"

namespace {

// ARGB to the CPU image's red-low order, opaque on top, and back.
COLORREF ToColorRef(D3DCOLOR color) { return 0xFF000000u | SwapRedBlue(color); }
D3DCOLOR FromColorRef(COLORREF color) { return 0xFF000000u | SwapRedBlue(color); }

}  // namespace

std::pair<int, int> CStringImageSoft::GetSize() {
  SIZE size = m_Text.GetSize();
  return {size.cx, size.cy};
}

D3DFORMAT CStringImageSoft::GetFormat() {
  switch (m_Text.GetBpp()) {
    case 15: return D3DFMT_X1R5G5B5;
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    case 32: return m_Text.HasAlphaPlane() ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    default: return D3DFMT_UNKNOWN;
  }
}

void CStringImageSoft::SetUseAlpha(bool use) {
  m_Text.SetAlphaEnable(use);
  m_Text.SetColorKeyEnable(use);
}

bool CStringImageSoft::FillRect(D3DCOLOR color, const RECT& rect) {
  m_Text.Fill(SwapRedBlue(color), rect.left, rect.top, rect.right, rect.bottom);
  return true;
}

bool CStringImageSoft::Fill(D3DCOLOR color) {
  m_Text.FillAll(SwapRedBlue(color));
  return true;
}

bool CStringImageSoft::CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) {
  IImage* software = source != nullptr ? source->AsSoftware() : nullptr;
  auto* other = dynamic_cast<CStringImageSoft*>(software);
  if (other == nullptr) return false;
  // Full opacity is 256 to the caller; the blit clamps it.
  m_Text.DrawStretched(other->GetInnerImage(), x, y, x + width, y + height, sourceX, sourceY, sourceX + width,
                       sourceY + height, 256);
  return true;
}

bool CStringImageSoft::DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) {
  CGDIDirectScreen* screen = m_Renderer != nullptr ? m_Renderer->GetScreen() : nullptr;
  CSurface* target = screen != nullptr ? screen->GetSurface() : nullptr;
  if (target == nullptr) return false;
  target->DrawStretched(&m_Text, destination.left, destination.top, destination.right, destination.bottom,
                        source.left, source.top, source.right, source.bottom, static_cast<int>(color >> 24));
  return true;
}

bool CStringImageSoft::DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) {
  auto truncate = [](const FRECT& r) {
    return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
                static_cast<LONG>(r.bottom)};
  };
  return DrawStretch(truncate(destination), truncate(source), color);
}

bool CStringImageSoft::Draw(int x, int y, D3DCOLOR color) {
  auto [width, height] = GetSize();
  return DrawStretch(RECT{x, y, x + width, y + height}, RECT{0, 0, width, height}, color);
}

void CStringImageSoft::SetColor(D3DCOLOR color) { m_Text.SetColor(ToColorRef(color)); }

void CStringImageSoft::SetShadowColor(D3DCOLOR color) { m_Text.SetShadowColor(ToColorRef(color)); }

D3DCOLOR CStringImageSoft::GetColor() { return FromColorRef(m_Text.GetColor()); }

std::pair<int, int> CStringImageSoft::GetShadowOffset() {
  int x = 0, y = 0;
  m_Text.GetShadowOffset(&x, &y);
  return {x, y};
}

D3DCOLOR CStringImageSoft::GetShadowColor() { return FromColorRef(m_Text.GetShadowColor()); }
