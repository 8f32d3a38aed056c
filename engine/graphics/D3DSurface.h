// The engine's holder of one Direct3D surface: an image surface made for a picture, a copy or
// a saved screenshot, a depth-stencil surface, or one borrowed from a texture or the device.
#pragma once

#include <string>
#include <utility>

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

class ID3DTexture;
class IImageFile;

class CD3DSurface : public CD3DResource {
 public:
  CD3DSurface() = default;
  ~CD3DSurface() override;
  CD3DSurface(const CD3DSurface&) = delete;
  CD3DSurface& operator=(const CD3DSurface&) = delete;

  // Pixels outside the surface are neither written (false) nor read (0).
  virtual bool SetPixel(int x, int y, D3DCOLOR color);
  virtual D3DCOLOR GetPixel(int x, int y);

  // A refused 32-bit format is tried once more as A4R4G4B4.
  bool Create(UINT width, UINT height, D3DFORMAT format);
  bool CreateStencil(UINT width, UINT height, D3DFORMAT format);
  // Takes over the given reference.
  bool Attach(IDirect3DSurface8* surface);
  void Release();
  bool IsCreated() const { return m_Surface != nullptr; }
  IDirect3DSurface8* GetD3DSurface() const { return m_Surface; }

  bool Lock();
  bool Unlock();
  bool IsLocked() const { return m_Bits != nullptr; }
  void* GetBits() const { return m_Bits; }
  int GetPitch() const { return m_Pitch; }

  D3DSURFACE_DESC GetDesc();
  std::pair<int, int> GetSize();
  D3DFORMAT GetFormat();

  // The part of the rectangle inside the surface; false when none of it is.
  bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom);
  bool Fill(D3DCOLOR color);

  // Direct3D rectangle copies: not clipped, not blended, formats must match.
  bool CopyRect(CD3DSurface* source, int x, int y, int sourceX, int sourceY, int width, int height);
  bool CopyFromTexture(ID3DTexture* texture, int x, int y, int sourceX, int sourceY, int width, int height);

  // An open picture into the existing surface, by the surface's real format.
  bool LoadFromImage(IImageFile* image, bool colorKey);
  bool CreateFromImage(IImageFile* image, D3DFORMAT format, bool colorKey);
  bool LoadFromFile(const std::string& name, D3DFORMAT format, bool colorKey);
  // A 24-bit BMP, written to a temporary file that replaces the target only when complete.
  bool SaveToFile(const std::string& name);

 private:
  IDirect3DSurface8* m_Surface = nullptr;
  int m_Pitch = 0;
  void* m_Bits = nullptr;
};
