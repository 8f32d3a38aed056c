// The Direct3D side of the image facade: the picture lives in a tiled image of textures and is
// drawn by the device.
#pragma once

#include "engine/graphics/D3DTiledImage.h"
#include "engine/graphics/Image.h"

class CD3DScreenRenderer;

// What a Direct3D image copies from: any image answering AsDirect3D with one of these (the
// image and the string image) hands over its inner Direct3D picture.
class ID3DImageSource {
 public:
  virtual CD3DImage* GetInnerImage() = 0;

 protected:
  ~ID3DImageSource() = default;
};

// The drawing interface over the inner Direct3D picture, shared by the image and the string
// image: every operation is the picture's own, drawn with no hooks.
class CImageD3DBase : public IImage, public ID3DImageSource {
 public:
  explicit CImageD3DBase(CD3DScreenRenderer* renderer) : m_Renderer(renderer) {}
  CImageD3DBase(const CImageD3DBase&) = delete;
  CImageD3DBase& operator=(const CImageD3DBase&) = delete;

  // IImage
  void Release() override { GetInnerImage()->Release(); }
  bool IsCreated() override { return GetInnerImage()->IsCreated(); }
  std::pair<int, int> GetSize() override { return GetInnerImage()->GetSize(); }
  D3DFORMAT GetFormat() override { return GetInnerImage()->GetFormat(); }
  void SetUseAlpha(bool use) override { GetInnerImage()->SetUseAlpha(use); }
  bool GetUseAlpha() override { return GetInnerImage()->GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override { GetInnerImage()->SetPixel(x, y, color); }
  D3DCOLOR GetPixel(int x, int y) override { return GetInnerImage()->GetPixel(x, y); }
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override { return GetInnerImage()->Fill(color); }
  // From any Direct3D image or string image.
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  IImage* AsDirect3D() override { return this; }
  IImage* AsSoftware() override { return nullptr; }

  // The renderer is kept for the owner to find; the operations draw through the device of the
  // calling thread's window.
  CD3DScreenRenderer* GetRenderer() const { return m_Renderer; }

 private:
  CD3DScreenRenderer* m_Renderer;
};

class CImageD3D : public CImageD3DBase, public IImageCreator {
 public:
  explicit CImageD3D(CD3DScreenRenderer* renderer) : CImageD3DBase(renderer) {}

  int GetKind() override { return kImageDirect3D; }

  // IImageCreator
  bool Create(int width, int height, bool systemMemory) override;
  bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) override;
  bool SaveFile(const std::string& name) override { return m_Image.SaveToFile(name); }

  CD3DTiledImage* GetInnerImage() override { return &m_Image; }

 private:
  CD3DTiledImage m_Image;
};
