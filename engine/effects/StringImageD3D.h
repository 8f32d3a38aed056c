// The Direct3D side of the string image: the string lives in a text texture and is drawn by the
// device, exactly as a Direct3D image draws its tiled picture.
#pragma once

#include "engine/effects/StringImage.h"
#include "engine/effects/TextTexture.h"

class CD3DScreenRenderer;

class CStringImageD3D : public IImage, public IStringRenderer {
 public:
  // The renderer is kept for the owner to find; the operations work through the device of the
  // calling thread's window.
  explicit CStringImageD3D(CD3DScreenRenderer* renderer) : m_Renderer(renderer) {}
  ~CStringImageD3D() override = default;
  CStringImageD3D(const CStringImageD3D&) = delete;
  CStringImageD3D& operator=(const CStringImageD3D&) = delete;

  // IImage
  void Release() override { m_Texture.Release(); }
  bool IsCreated() override { return m_Texture.IsCreated(); }
  std::pair<int, int> GetSize() override { return m_Texture.GetSize(); }
  D3DFORMAT GetFormat() override { return m_Texture.GetFormat(); }
  void SetUseAlpha(bool use) override { m_Texture.SetUseAlpha(use); }
  bool GetUseAlpha() override { return m_Texture.GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override { m_Texture.SetPixel(x, y, color); }
  D3DCOLOR GetPixel(int x, int y) override { return m_Texture.GetPixel(x, y); }
  bool FillRect(D3DCOLOR color, const RECT& rect) override {
    return m_Texture.FillRect(color, rect.left, rect.top, rect.right, rect.bottom);
  }
  bool Fill(D3DCOLOR color) override { return m_Texture.Fill(color); }
  // From another Direct3D string image only.
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override {
    return m_Texture.DrawStretchF(destination, source, color, nullptr, nullptr);
  }
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override {
    return m_Texture.DrawStretch(destination, source, color, nullptr, nullptr);
  }
  bool Draw(int x, int y, D3DCOLOR color) override { return m_Texture.Draw(x, y, color, nullptr, nullptr); }
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override {
    return m_Texture.DrawStretchFWithMatrix(destination, source, matrix, color, nullptr, nullptr);
  }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override {
    return m_Texture.DrawStretchWithMatrix(destination, source, matrix, color, nullptr, nullptr);
  }
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override {
    return m_Texture.DrawWithMatrix(x, y, matrix, color, nullptr, nullptr);
  }
  int GetKind() override { return kStringImageDirect3D; }
  IImage* AsDirect3D() override { return this; }
  IImage* AsSoftware() override { return nullptr; }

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

  CTextTexture* GetInnerImage() { return &m_Texture; }
  CD3DScreenRenderer* GetRenderer() const { return m_Renderer; }

 private:
  CD3DScreenRenderer* m_Renderer;
  CTextTexture m_Texture;
};
