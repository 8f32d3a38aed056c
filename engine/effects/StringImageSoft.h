// The software side of the string image: the string lives in a CPU text image and is blitted
// onto the software renderer's back buffer, as a software image is. The text image's alpha
// plane is the text's shape, so single pixels are neither written nor read.
#pragma once

#include "engine/effects/Font.h"
#include "engine/effects/StringImage.h"
#include "engine/effects/TextImage.h"
#include "engine/graphics/ImageSoft.h"

class CStringImageSoft : public CImageSoftBase, public IStringRenderer {
 public:
  // White text, as the Direct3D side starts: a label that never sets its colour reads the same
  // on both renderers.
  explicit CStringImageSoft(CSoftScreenRenderer* renderer) : CImageSoftBase(renderer) {
    m_Text.GetFont()->SetColor(0xFFFFFF);
  }

  // The alpha plane is the text's shape: single pixels are neither written nor read.
  void SetPixel(int, int, D3DCOLOR) override {}
  D3DCOLOR GetPixel(int, int) override { return 0; }
  int GetKind() override { return kStringImageSoftware; }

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

  CTextImage* GetInnerImage() override { return &m_Text; }

 private:
  CTextImage m_Text;
};
