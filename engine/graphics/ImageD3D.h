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

class CImageD3D : public IImage, public IImageCreator, public ID3DImageSource {
 public:
  // The renderer is kept for the owner to find; the operations draw through the device of the
  // calling thread's window.
  explicit CImageD3D(CD3DScreenRenderer* renderer) : m_Renderer(renderer) {}
  ~CImageD3D() override = default;
  CImageD3D(const CImageD3D&) = delete;
  CImageD3D& operator=(const CImageD3D&) = delete;

  // IImage
  void Release() override { m_Image.Release(); }
  bool IsCreated() override { return m_Image.IsCreated(); }
  std::pair<int, int> GetSize() override { return m_Image.GetSize(); }
  D3DFORMAT GetFormat() override { return m_Image.GetFormat(); }
  void SetUseAlpha(bool use) override { m_Image.SetUseAlpha(use); }
  bool GetUseAlpha() override { return m_Image.GetUseAlpha(); }
  void SetPixel(int x, int y, D3DCOLOR color) override { m_Image.SetPixel(x, y, color); }
  D3DCOLOR GetPixel(int x, int y) override { return m_Image.GetPixel(x, y); }
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override { return m_Image.Fill(color); }
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  int GetKind() override { return kImageDirect3D; }
  IImage* AsDirect3D() override { return this; }
  IImage* AsSoftware() override { return nullptr; }

  // IImageCreator
  bool Create(int width, int height, bool systemMemory) override;
  bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) override;
  bool SaveFile(const std::string& name) override;

  // ID3DImageSource
  CD3DTiledImage* GetInnerImage() override { return &m_Image; }

  CD3DScreenRenderer* GetRenderer() const { return m_Renderer; }

 private:
  CD3DScreenRenderer* m_Renderer;
  CD3DTiledImage m_Image;
};
