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

// The drawing interface over the inner CPU image, shared by the image and the string image:
// draws are blits onto the software renderer's back buffer with the colour's alpha as the
// opacity (its red, green and blue do not tint); fills take the colour in red-low order.
class CImageSoftBase : public IImage, public ISoftImageSource {
 public:
  // Without a renderer (no graphics handle on the thread) the image can be made, filled and
  // copied into, but every draw answers false.
  explicit CImageSoftBase(CSoftScreenRenderer* renderer) : m_Renderer(renderer) {}
  CImageSoftBase(const CImageSoftBase&) = delete;
  CImageSoftBase& operator=(const CImageSoftBase&) = delete;

  // IImage
  void Release() override { GetInnerImage()->Release(); }
  bool IsCreated() override { return GetInnerImage()->IsCreated(); }
  std::pair<int, int> GetSize() override;
  D3DFORMAT GetFormat() override;
  void SetUseAlpha(bool use) override;
  bool GetUseAlpha() override { return GetInnerImage()->IsAlphaEnabled(); }
  void SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override;
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override;
  // From any software image or string image.
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  // The CPU blitters cannot rotate or scale: a matrix that only moves the picture (as the
  // effect sprites and text sprites place theirs) moves it; any other draws it untransformed at
  // the rectangle's own place.
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  IImage* AsDirect3D() override { return nullptr; }
  IImage* AsSoftware() override { return this; }

  CSoftScreenRenderer* GetRenderer() const { return m_Renderer; }
  // Whether a draw at full colour alpha copies every pixel of the picture: created, with neither
  // an alpha plane in use nor a colour key.
  bool DrawsOpaque();

 private:
  CSoftScreenRenderer* m_Renderer;
};

class CImageSoft : public CImageSoftBase, public IImageCreator {
 public:
  explicit CImageSoft(CSoftScreenRenderer* renderer) : CImageSoftBase(renderer) {}

  int GetKind() override { return kImageSoftware; }

  // IImageCreator
  bool Create(int width, int height, bool systemMemory) override;
  bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) override;
  bool SaveFile(const std::string& name) override { return m_Image.SaveBMP(name); }

  CSurfaceHolder* GetInnerImage() override { return &m_Image; }

 private:
  CSurfaceHolder m_Image;
};
