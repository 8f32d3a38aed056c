// The picture interface every screen, widget, sprite and transition draws with, whether the
// pixels live in Direct3D textures or in a CPU image drawn by the software blitters. Colours
// are ARGB; for draws the colour modulates the picture and its alpha is the opacity.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/graphics/D3DTexture.h"

struct Matrix4;
class IImage;

// Kinds an image answers: the facade, then its implementations (4 and 5 are the string
// image's).
enum ImageKind : int {
  kImageFacade = 1,
  kImageDirect3D = 2,
  kImageSoftware = 3,
  kStringImageDirect3D = 4,
  kStringImageSoftware = 5,
};

class IImage {
 public:
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual std::pair<int, int> GetSize() = 0;
  virtual D3DFORMAT GetFormat() = 0;
  virtual void SetUseAlpha(bool use) = 0;
  virtual bool GetUseAlpha() = 0;
  virtual void SetPixel(int x, int y, D3DCOLOR color) = 0;
  virtual D3DCOLOR GetPixel(int x, int y) = 0;
  virtual bool FillRect(D3DCOLOR color, const RECT& rect) = 0;
  virtual bool Fill(D3DCOLOR color) = 0;
  // Copies pixels (no blending) of another image of the same implementation into this one.
  virtual bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) = 0;
  virtual bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) = 0;
  virtual bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) = 0;
  virtual bool Draw(int x, int y, D3DCOLOR color) = 0;
  virtual bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                                      D3DCOLOR color) = 0;
  virtual bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                                     D3DCOLOR color) = 0;
  virtual bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) = 0;
  virtual int GetKind() = 0;
  virtual IImage* AsDirect3D() = 0;
  virtual IImage* AsSoftware() = 0;
  virtual ~IImage() = default;
};

class IImageCreator {
 public:
  virtual bool Create(int width, int height, bool systemMemory) = 0;
  // A BMP with its optional ".alp" alpha plane; the colour key makes pure green transparent.
  virtual bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) = 0;
  // A 24-bit BMP.
  virtual bool SaveFile(const std::string& name) = 0;
  virtual ~IImageCreator() = default;
};

// The picture every screen draws with: bound once, at construction, to the Direct3D or the
// software implementation as the calling thread's graphics handle asked, and forwarding every
// operation to it.
class CImage : public IImage, public IImageCreator {
 public:
  CImage();
  ~CImage() override;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // IImage
  void Release() override;
  bool IsCreated() override;
  std::pair<int, int> GetSize() override;
  D3DFORMAT GetFormat() override;
  void SetUseAlpha(bool use) override;
  bool GetUseAlpha() override;
  void SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override;
  bool FillRect(D3DCOLOR color, const RECT& rect) override;
  bool Fill(D3DCOLOR color) override;
  bool CopyFrom(IImage* source, int x, int y, int sourceX, int sourceY, int width, int height) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color) override;
  bool Draw(int x, int y, D3DCOLOR color) override;
  bool DrawStretchFWithMatrix(const FRECT& destination, const FRECT& source, const Matrix4& matrix,
                              D3DCOLOR color) override;
  bool DrawStretchWithMatrix(const RECT& destination, const RECT& source, const Matrix4& matrix,
                             D3DCOLOR color) override;
  bool DrawWithMatrix(int x, int y, const Matrix4& matrix, D3DCOLOR color) override;
  int GetKind() override { return kImageFacade; }
  IImage* AsDirect3D() override;
  IImage* AsSoftware() override;

  // IImageCreator
  bool Create(int width, int height, bool systemMemory) override;
  bool LoadFile(const std::string& name, bool colorKey, bool systemMemory) override;
  bool SaveFile(const std::string& name) override;

  IImage* GetImplementation() const { return m_Implementation.get(); }
  IImageCreator* GetCreationInterface() const { return m_Creator; }

  // Trades pixels and implementation with another picture of the same thread, so that a picture
  // already read can pass to a new owner instead of being read again.
  void Swap(CImage& other) noexcept;

 private:
  void _Choose();

  std::unique_ptr<IImage> m_Implementation;
  IImageCreator* m_Creator = nullptr;  // the same object as m_Implementation
};
