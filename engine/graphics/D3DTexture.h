// The texture interface every Direct3D texture of the engine offers.
#pragma once

#include <utility>

#include "engine/graphics/D3DResource.h"
#include "platform/d3d8/d3d8.h"

class CD3DDevice;
class CD3DSurface;

// A render-state function called just before and just after a textured draw (device first,
// then the draw's own arguments, which hooks do not use).
typedef void (*DrawHook)(CD3DDevice* device);

struct FRECT {
  float left;
  float top;
  float right;
  float bottom;
};

class ID3DTexture {
 public:
  virtual void Release() = 0;
  virtual bool IsCreated() = 0;
  virtual std::pair<int, int> GetSize() = 0;
  virtual void GetSize(int* width, int* height) = 0;
  virtual std::pair<int, int> GetTextureSize() = 0;
  virtual void GetTextureSize(int* width, int* height) = 0;
  virtual D3DFORMAT GetFormat() = 0;
  virtual D3DPOOL GetPool() = 0;
  virtual IDirect3DTexture8* GetD3DTexture() = 0;
  virtual bool Lock() = 0;
  virtual bool Unlock() = 0;
  virtual void* GetBits() = 0;
  virtual int GetPitch() = 0;
  virtual bool IsLocked() = 0;
  virtual bool AttachSurface() = 0;
  virtual bool DetachSurface() = 0;
  virtual bool IsSurfaceAttached() = 0;
  virtual CD3DSurface* GetAttachedSurface() = 0;
  virtual void SetUseAlpha(bool useAlpha) = 0;
  virtual bool GetUseAlpha() = 0;
  virtual bool SetPixel(int x, int y, D3DCOLOR color) = 0;
  virtual D3DCOLOR GetPixel(int x, int y) = 0;
  virtual bool Fill(D3DCOLOR color) = 0;
  virtual bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) = 0;
  virtual bool FillColor(D3DCOLOR color) = 0;
  virtual bool FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) = 0;
  virtual bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                            DrawHook after) = 0;
  virtual bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                           DrawHook after) = 0;
  virtual bool Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) = 0;
  virtual bool CopyFromTexture(ID3DTexture* source, int x, int y, int sourceX, int sourceY, int width,
                               int height) = 0;
  virtual ~ID3DTexture() = default;
};
