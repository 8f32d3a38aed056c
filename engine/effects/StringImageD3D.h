// The Direct3D side of the string image: the string lives in a text texture and is drawn by the
// device, exactly as a Direct3D image draws its tiled picture.
#pragma once

#include "engine/effects/StringImage.h"
#include "engine/effects/TextTexture.h"
#include "engine/graphics/ImageD3D.h"

class CStringImageD3D : public CImageD3DBase, public IStringRenderer {
 public:
  explicit CStringImageD3D(CD3DScreenRenderer* renderer) : CImageD3DBase(renderer) {}

  int GetKind() override { return kStringImageDirect3D; }

  // IStringRenderer
  // A 32-bit texture that renders itself again after a device reset.
  bool Render(const std::string& text, int style) override {
    return m_Texture.Create(text, style, D3DFMT_A8R8G8B8, true);
  }
  // Text textures are not saved.
  bool SaveFile(const std::string&) override { return false; }
  void SetColor(D3DCOLOR color) override { m_Texture.SetColor(color); }
  void SetShadowOffset(int x, int y) override { m_Texture.SetShadowOffset(x, y); }
  void SetShadowColor(D3DCOLOR color) override { m_Texture.SetShadowColor(color); }
  void SetShadowAlpha(int alpha) override { m_Texture.SetShadowAlpha(alpha); }
  D3DCOLOR GetColor() override { return m_Texture.GetColor(); }
  std::pair<int, int> GetShadowOffset() override { return m_Texture.GetShadowOffset(); }
  D3DCOLOR GetShadowColor() override { return m_Texture.GetShadowColor(); }
  int GetShadowAlpha() override { return m_Texture.GetShadowAlpha(); }
  int GetStyle() override { return m_Texture.GetStyle(); }
  CFont* GetFont() override { return m_Texture.GetFont(); }
  std::pair<int, int> GetStyleMargin() override { return m_Texture.GetMargin(); }

  CTextTexture* GetInnerImage() override { return &m_Texture; }

 private:
  CTextTexture m_Texture;
};
