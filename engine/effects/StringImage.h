// The image of one rendered string: drawn like any other picture, with a text interface for
// rendering the string in a style with a colour, a shadow and a font. Bound once, at
// construction, to the Direct3D implementation over a text texture or the software one over a
// CPU text image, as the calling thread's graphics handle asked. Colours are ARGB.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/graphics/Image.h"

class CFont;

class IStringRenderer {
 public:
  // Renders the text (Shift-JIS, lines split at '\n') in a text-image style with the current
  // colour, shadow and font; the picture becomes the text's size plus the style's margin.
  virtual bool Render(const std::string& text, int style) = 0;
  virtual bool SaveFile(const std::string& name) = 0;
  // Also recolours the current picture at once; the other settings wait for the next Render.
  virtual void SetColor(D3DCOLOR color) = 0;
  virtual void SetShadowOffset(int x, int y) = 0;
  virtual void SetShadowColor(D3DCOLOR color) = 0;
  // Clamped to 0-255.
  virtual void SetShadowAlpha(int alpha) = 0;
  // Always opaque.
  virtual D3DCOLOR GetColor() = 0;
  virtual std::pair<int, int> GetShadowOffset() = 0;
  virtual D3DCOLOR GetShadowColor() = 0;
  virtual int GetShadowAlpha() = 0;
  virtual int GetStyle() = 0;
  // Changed in place by callers before Render.
  virtual CFont* GetFont() = 0;
  // How much larger than the plain text the last rendered picture is.
  virtual std::pair<int, int> GetStyleMargin() = 0;
  virtual ~IStringRenderer() = default;
};

class CStringImage : public IImage, public IStringRenderer {
 public:
  CStringImage();
  ~CStringImage() override;
  CStringImage(const CStringImage&) = delete;
  CStringImage& operator=(const CStringImage&) = delete;

  // IImage
  void Release() override { m_Implementation->Release(); }
  bool IsCreated() override { return m_Implementation->IsCreated(); }
  std::pair<int, int> GetSize() override { return m_Implementation->GetSize(); }
  D3DFORMAT GetFormat() override { return m_Implementation->GetFormat(); }
  void SetUseAlpha(bool use) override { m_Implementation->SetUseAlpha(use); }
  bool GetUseAlpha() override { return m_Implementation->GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override { m_Implementation->SetPixel(x, y, color); }
  D3DCOLOR GetPixel(int x, int y) override { return m_Implementation->GetPixel(x, y); }
  bool FillRect(D3DCOLOR color, const RECT& rect) override { return m_Implementation->FillRect(color, rect); }
  bool Fill(D3DCOLOR color) override { return m_Implementation->Fill(color); }
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override {
    return m_Implementation->CopyFrom(source, x, y, sourceX, sourceY, width, height);
  }
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override {
    return m_Implementation->DrawStretchF(destination, source, color);
  }
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override {
    return m_Implementation->DrawStretch(destination, source, color);
  }
  bool Draw(int x, int y, D3DCOLOR color) override { return m_Implementation->Draw(x, y, color); }
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override {
    return m_Implementation->DrawStretchFWithMatrix(destination, source, matrix, color);
  }
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override {
    return m_Implementation->DrawStretchWithMatrix(destination, source, matrix, color);
  }
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override {
    return m_Implementation->DrawWithMatrix(x, y, matrix, color);
  }
  int GetKind() override { return kImageFacade; }
  IImage* AsDirect3D() override { return m_Implementation->AsDirect3D(); }
  IImage* AsSoftware() override { return m_Implementation->AsSoftware(); }

  // IStringRenderer
  bool Render(const std::string& text, int style) override { return m_Renderer->Render(text, style); }
  bool SaveFile(const std::string& name) override { return m_Renderer->SaveFile(name); }
  void SetColor(D3DCOLOR color) override { m_Renderer->SetColor(color); }
  void SetShadowOffset(int x, int y) override { m_Renderer->SetShadowOffset(x, y); }
  void SetShadowColor(D3DCOLOR color) override { m_Renderer->SetShadowColor(color); }
  void SetShadowAlpha(int alpha) override { m_Renderer->SetShadowAlpha(alpha); }
  D3DCOLOR GetColor() override { return m_Renderer->GetColor(); }
  std::pair<int, int> GetShadowOffset() override { return m_Renderer->GetShadowOffset(); }
  D3DCOLOR GetShadowColor() override { return m_Renderer->GetShadowColor(); }
  int GetShadowAlpha() override { return m_Renderer->GetShadowAlpha(); }
  int GetStyle() override { return m_Renderer->GetStyle(); }
  CFont* GetFont() override { return m_Renderer->GetFont(); }
  std::pair<int, int> GetStyleMargin() override { return m_Renderer->GetStyleMargin(); }

  // Trades pictures and settings with another string image of the same thread, so that a picture
  // already rendered can pass to a new owner instead of being rendered again.
  void Swap(CStringImage& other) noexcept {
    m_Implementation.swap(other.m_Implementation);
    std::swap(m_Renderer, other.m_Renderer);
  }

  IImage* GetImplementation() const { return m_Implementation.get(); }
  IStringRenderer* GetStringRenderer() const { return m_Renderer; }

 private:
  void _Choose();

  std::unique_ptr<IImage> m_Implementation;
  IStringRenderer* m_Renderer = nullptr;  // the same object as m_Implementation
};
