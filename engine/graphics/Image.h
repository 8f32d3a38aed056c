// The picture interface every screen, widget, sprite and transition draws with, whether the
// pixels live in Direct3D textures or in a CPU image drawn by the software blitters. Colours
// are ARGB; for draws the colour modulates the picture and its alpha is the opacity.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
#pragma once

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
