// The software side of the image facade: the picture lives in a CPU image and is blitted onto
// the software renderer's back buffer.
#pragma once

#include "engine/graphics/Image.h"
#include "engine/software/SurfaceHolder.h"

class CSoftScreenRenderer;

// What a software image copies from: any image answering AsSoftware with one of these (the
// image and the string image) hands over its inner CPU image.
class ISoftImageSource {
 public:
  virtual CSurface* GetInnerImage() = 0;

 protected:
  ~ISoftImageSource() = default;
};

class CImageSoft : public IImage, public IImageCreator, public ISoftImageSource {
 public:
  // Without a renderer (no graphics handle on the thread) the image can be made, filled and
  // copied into, but every draw answers false.
  explicit CImageSoft(CSoftScreenRenderer* renderer) : m_Renderer(renderer) {}
  ~CImageSoft() override = default;
  CImageSoft(const CImageSoft&) = delete;
  CImageSoft& operator=(const CImageSoft&) = delete;

  // IImage
  void Release() override { m_Image.Release(); }
  bool IsCreated() override { return m_Image.IsCreated(); }
  std::pair<int, int> GetSize() override;
  D3DFORMAT GetFormat() override;
  void SetUseAlpha(bool use) override;
  bool GetUseAlpha() override { return m_Image.IsAlphaEnabled(); }
  void SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override;
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override;
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  // The CPU blitters do not transform: these draw untransformed at the rectangle's own place.
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  int GetKind() override { return kImageSoftware; }
  IImage* AsDirect3D() override { return nullptr; }
  IImage* AsSoftware() override { return this; }

  // IImageCreator
  bool Create(int width, int height, bool systemMemory) override;
  bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) override;
  bool SaveFile(const std::string& name) override { return m_Image.SaveBMP(name); }

  // ISoftImageSource
  CSurfaceHolder* GetInnerImage() override { return &m_Image; }

  CSoftScreenRenderer* GetRenderer() const { return m_Renderer; }

 private:
  CSoftScreenRenderer* m_Renderer;
  CSurfaceHolder m_Image;
};
