/*
 * Translates colours between the ARGB of the string interface and the COLORREF order of the text
 * image. An incoming alpha byte is overwritten: 0x80FF0000 goes in as 0xFF0000FF, and that
 * converts back to 0xFFFF0000.
 */
#include "engine/effects/StringImageSoft.h"

namespace {

// ARGB to the CPU image's red-low order, opaque on top, and back.
COLORREF ToColorRef(D3DCOLOR color) { return 0xFF000000u | SwapRedBlue(color); }
D3DCOLOR FromColorRef(COLORREF color) { return 0xFF000000u | SwapRedBlue(color); }

}  // namespace

void CStringImageSoft::SetColor(D3DCOLOR color) { m_Text.SetColor(ToColorRef(color)); }

void CStringImageSoft::SetShadowColor(D3DCOLOR color) { m_Text.SetShadowColor(ToColorRef(color)); }

D3DCOLOR CStringImageSoft::GetColor() { return FromColorRef(m_Text.GetColor()); }

std::pair<int, int> CStringImageSoft::GetShadowOffset() {
  int x = 0, y = 0;
  m_Text.GetShadowOffset(&x, &y);
  return {x, y};
}

D3DCOLOR CStringImageSoft::GetShadowColor() { return FromColorRef(m_Text.GetShadowColor()); }
