// The software side of the string image: the string lives in a CPU text image and is blitted
// onto the software renderer's back buffer, as a software image is. The text image's alpha
// plane is the text's shape, so single pixels are neither written nor read.
#pragma once

#include "engine/effects/StringImage.h"
#include "engine/effects/TextImage.h"

class CSoftScreenRenderer;

class CStringImageSoft : public IImage, public IStringRenderer {
 public:
  // Without a renderer the image renders, fills and copies, but every draw answers false.
  explicit CStringImageSoft(CSoftScreenRenderer* renderer) : m_Renderer(renderer) {}
  ~CStringImageSoft() override = default;
  CStringImageSoft(const CStringImageSoft&) = delete;
  CStringImageSoft& operator=(const CStringImageSoft&) = delete;

  // IImage
  void Release() override { m_Text.Release(); }
  bool IsCreated() override { return m_Text.IsCreated(); }
  std::pair<int, int> GetSize() override;
  D3DFORMAT GetFormat() override;
  void SetUseAlpha(bool use) override;
  bool GetUseAlpha() override { return m_Text.IsAlphaEnabled(); }
  void SetPixel(int, int, D3DCOLOR) override {}
  D3DCOLOR GetPixel(int, int) override { return 0; }
  // Colour only: the alpha plane keeps the text's shape.
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override;
  // From another software string image only.
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  // The colour's alpha is the opacity; its red, green and blue are not used.
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  // The CPU blitters do not transform: these draw at the rectangle's own place.
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4&,
                              D3DCOLOR color) override {
    return DrawStretchF(destination, source, color);
  }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4&, D3DCOLOR color) override {
    return DrawStretch(destination, source, color);
  }
  bool DrawWithMatrix(int x, int y, const Matrix4&, D3DCOLOR color) override { return Draw(x, y, color); }
  int GetKind() override { return kStringImageSoftware; }
  IImage* AsDirect3D() override { return nullptr; }
  IImage* AsSoftware() override { return this; }

  // IStringRenderer
  // At the desktop's depth, in plain memory.
  bool Render(const std::string& text, int style) override { return m_Text.Render(text, style, 0, false); }
  bool SaveFile(const std::string& name) override { return m_Text.SaveBMP(name); }
  void SetColor(D3DCOLOR color) override;
  void SetShadowOffset(int x, int y) override { m_Text.SetShadowOffset(x, y); }
  void SetShadowColor(D3DCOLOR color) override;
  void SetShadowAlpha(int alpha) override { m_Text.SetShadowAlpha(alpha); }
  D3DCOLOR GetColor() override;
  std::pair<int, int> GetShadowOffset() override;
  D3DCOLOR GetShadowColor() override;
  int GetShadowAlpha() override { return m_Text.GetShadowAlpha(); }
  int GetStyle() override { return m_Text.GetStyle(); }
  CFont* GetFont() override { return m_Text.GetFont(); }
  std::pair<int, int> GetStyleMargin() override { return m_Text.GetMargin(); }

  CTextImage* GetInnerImage() { return &m_Text; }
  CSoftScreenRenderer* GetRenderer() const { return m_Renderer; }

 private:
  CSoftScreenRenderer* m_Renderer;
  CTextImage m_Text;
};
