// The engine's holder of one Direct3D surface: an image surface made for a picture, a copy or
// a saved screenshot, a depth-stencil surface, or one borrowed from a texture or the device.
#pragma once

#include <utility>

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

class CD3DSurface : public CD3DResource {
 public:
  CD3DSurface() = default;
  ~CD3DSurface() override;
  CD3DSurface(const CD3DSurface&) = delete;
  CD3DSurface& operator=(const CD3DSurface&) = delete;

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

 private:
  IDirect3DSurface8* m_Surface = nullptr;
  int m_Pitch = 0;
  void* m_Bits = nullptr;
};
