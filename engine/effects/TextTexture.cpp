#include "engine/effects/TextTexture.h"

#include <algorithm>
#include <tuple>

#include "engine/effects/TextImage.h"
#include "engine/effects/TextTexturePixels.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DSurface.h"
#include "engine/graphics/PixelConvert.h"
#include "engine/software/Surface.h"

namespace {

bool IsThirtyTwoBit(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

}  // namespace

CTextTexture::CTextTexture() { m_Font.SetColor(0xFFFFFF); }

CTextTexture::~CTextTexture() { CTextTexture::Release(); }

void CTextTexture::Release() {
  UnregisterD3DResource(this);
  m_Image.Release();
  m_Text.clear();
  m_Style = 0;
  m_MarginX = 0;
  m_MarginY = 0;
  m_Restore = RestoreRecord{};
}

bool CTextTexture::Create(const std::string& text, int style, D3DFORMAT format, bool registerResource) {
  if (IsThirtyTwoBit(format)) {
    CD3DDeviceCaps* caps = CD3DResource::GetCaps();
    if (caps == nullptr || !caps->IsTextureFormat(format, false, false)) format = D3DFMT_A4R4G4B4;
  }
  if (!_Build(text, style, format)) return false;
  if (registerResource) {
    // One entry whatever came before; both calls are ignored while a notice is passed on.
    UnregisterD3DResource(this);
    RegisterD3DResource(this);
  }
  return true;
}

bool CTextTexture::_Build(const std::string& text, int style, D3DFORMAT format) {
  CTextImage drawn;
  // Only for the duration of this call: it has no business in the surface registry.
  drawn.SetAutoRestore(false);
  *drawn.GetFont() = m_Font;
  drawn.SetColor(m_Font.GetColor());
  drawn.SetShadowOffset(m_ShadowX, m_ShadowY);
  drawn.SetShadowColor(SwapRedBlue(m_ShadowColor & 0xFFFFFFu));
  drawn.SetShadowAlpha(m_ShadowAlpha);
  // A text that does not render leaves the previous picture as it was.
  if (!drawn.Render(text, style, 32, false)) return false;
  int width = 0, height = 0;
  drawn.GetSize(&width, &height);

  // The tiled image first: it may have fallen back to another format than the one asked, and
  // the staging surface must be in the format the tiles really have for the copy to work. The
  // conversion then goes by the staging surface's own format, never by the one asked for.
  if (!m_Image.Create(width, height, format, D3DPOOL_DEFAULT, false, false) || !m_Image.Fill(0)) {
    Release();
    return false;
  }
  const D3DFORMAT real = m_Image.GetFormat();
  CD3DSurface staging;
  if (!staging.Create(static_cast<UINT>(width), static_cast<UINT>(height), real) || staging.GetFormat() != real) {
    Release();
    return false;
  }
  {
    CImageLock drawnLock(&drawn);
    if (!drawnLock.IsLocked() || !staging.Lock()) {
      Release();
      return false;
    }
    // A format without a conversion leaves the staging surface as it was made.
    ConvertTextPixels(staging.GetFormat(), static_cast<uint8_t*>(staging.GetBits()), staging.GetPitch(),
                      drawn.GetBits(), drawn.GetPitch(), drawn.GetAlphaBits(), drawn.GetAlphaPitch(), width, height);
    staging.Unlock();
  }
  if (!m_Image.CopyFromSurface(&staging, 0, 0, 0, 0, width, height)) {
    Release();
    return false;
  }
  m_Text = text;
  m_Style = style;
  std::tie(m_MarginX, m_MarginY) = drawn.GetMargin();
  m_Restore = RestoreRecord{};
  return true;
}

void CTextTexture::SetColor(D3DCOLOR color) {
  m_Font.SetColor(SwapRedBlue(color & 0xFFFFFFu));
  _Recolour(color);
}

bool CTextTexture::_Recolour(D3DCOLOR color) {
  if (!m_Image.IsCreated()) return false;
  if (m_Image.GetPool() != D3DPOOL_DEFAULT) return m_Image.FillColor(color);
  // The colour-only fill of a default-pool texture copies the colour's alpha in with it, which
  // would wipe the text's shapes: recolour a staged copy that keeps each pixel's alpha instead.
  auto [width, height] = m_Image.GetSize();
  const D3DFORMAT format = m_Image.GetFormat();
  CD3DSurface staging;
  if (!staging.Create(static_cast<UINT>(width), static_cast<UINT>(height), format) || staging.GetFormat() != format)
    return false;
  if (!CopyTiledImageToSurface(&staging, &m_Image, 0, 0, 0, 0, width, height) || !staging.Lock()) return false;
  FillPixelColors(staging.GetBits(), staging.GetPitch(), RECT{0, 0, width, height}, color, format);
  staging.Unlock();
  return m_Image.CopyFromSurface(&staging, 0, 0, 0, 0, width, height);
}

void CTextTexture::SetShadowOffset(int x, int y) {
  m_ShadowX = x;
  m_ShadowY = y;
}

void CTextTexture::SetShadowColor(D3DCOLOR color) { m_ShadowColor = color; }

void CTextTexture::SetShadowAlpha(int alpha) { m_ShadowAlpha = std::clamp(alpha, 0, 255); }

D3DCOLOR CTextTexture::GetColor() { return 0xFF000000u | SwapRedBlue(m_Font.GetColor() & 0xFFFFFFu); }

std::pair<int, int> CTextTexture::GetShadowOffset() { return {m_ShadowX, m_ShadowY}; }

D3DCOLOR CTextTexture::GetShadowColor() { return m_ShadowColor; }

int CTextTexture::GetShadowAlpha() { return m_ShadowAlpha; }

int CTextTexture::GetStyle() { return m_Style; }

CFont* CTextTexture::GetFont() { return &m_Font; }

std::pair<int, int> CTextTexture::GetMargin() { return {m_MarginX, m_MarginY}; }

void CTextTexture::OnLostDevice() {
  // A second notice without a reset finds nothing created and keeps the record.
  if (!m_Image.IsCreated()) return;
  RestoreRecord record{true, m_Text, m_Style, m_Image.GetFormat()};
  Release();
  m_Restore = record;
}

void CTextTexture::OnResetDevice() {
  if (!m_Restore.pending) return;
  RestoreRecord record = m_Restore;
  Release();
  Create(record.text, record.style, record.format, true);
}
