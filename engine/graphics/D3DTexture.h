// The engine's one Direct3D texture: a single-level texture made with format and size checks
// against the device, filled from pictures, read and written pixel by pixel, filled, copied,
// drawn as a textured quad with the engine's fixed blending, saved as a BMP, and made again
// after a device reset.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/graphics/D3DResource.h"
#include "engine/graphics/D3DSurface.h"
#include "platform/d3d8/d3d8.h"

class CD3DDevice;
class CD3DVertexBuffer;
class IImageFile;

// A render-state function called just before and just after a textured draw (device first,
// then the draw's own arguments, which hooks do not use).
typedef void (*DrawHook)(CD3DDevice* device);

struct FRECT {
  float left;
  float top;
  float right;
  float bottom;
};

inline FRECT ToFRECT(const RECT& r) {
  return FRECT{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
               static_cast<float>(r.bottom)};
}

// The smallest power of two not below value (1 for 0 or less), at most 2^30.
int PowerOfTwoAtLeast(int value);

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

// The engine's textured vertex: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28 bytes.
struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kTexturedVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(TexturedVertex) == 28, "the vertex layout the draws pass");

// Adds the drawn colour, weighted by itself, to the target; left set after the draw.
void AdditiveBlendHook(CD3DDevice* device);

class CD3DTexture : public CD3DResource, public ID3DDeviceResource, public ID3DTexture {
 public:
  CD3DTexture() = default;
  ~CD3DTexture() override;
  CD3DTexture(const CD3DTexture&) = delete;
  CD3DTexture& operator=(const CD3DTexture&) = delete;

  virtual bool Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget, bool restorable);
  virtual bool CreateFromImage(IImageFile* image, D3DFORMAT format, D3DPOOL pool, bool colorKey, bool restorable);
  virtual bool CreateFromFile(const std::string& name, D3DFORMAT format, D3DPOOL pool, bool colorKey,
                              bool restorable);
  virtual bool SaveToFile(const std::string& name);
  virtual bool DrawPrimitive(D3DPRIMITIVETYPE type, UINT primitiveCount, CD3DVertexBuffer* buffer, DrawHook before,
                             DrawHook after);
  virtual bool DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, DrawHook before,
                               DrawHook after);
  virtual bool DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT minIndex,
                                      D3DFORMAT indexFormat, const void* indices, const void* vertices,
                                      UINT indexDataSize, DrawHook before, DrawHook after);
  // Corners top-left, top-right, bottom-left, bottom-right, used as given (no half-pixel shift).
  virtual bool DrawQuad(const D3DVECTOR corners[4], int sourceLeft, int sourceTop, int sourceRight,
                        int sourceBottom, D3DCOLOR color);
  virtual bool DrawStretchAdd(const RECT& destination, const RECT& source, D3DCOLOR color);
  virtual bool DrawAdd(int x, int y, D3DCOLOR color);
  virtual bool CopyFromSurface(CD3DSurface* surface, int x, int y, int sourceX, int sourceY, int width, int height);

  // ID3DTexture
  void Release() override;
  bool IsCreated() override;
  std::pair<int, int> GetSize() override { return {m_Width, m_Height}; }
  void GetSize(int* width, int* height) override;
  std::pair<int, int> GetTextureSize() override { return {m_TextureWidth, m_TextureHeight}; }
  void GetTextureSize(int* width, int* height) override;
  D3DFORMAT GetFormat() override { return m_Format; }
  D3DPOOL GetPool() override { return m_Pool; }
  IDirect3DTexture8* GetD3DTexture() override;
  bool Lock() override;
  bool Unlock() override;
  void* GetBits() override { return m_Locked ? m_Bits : nullptr; }
  int GetPitch() override { return m_Locked ? m_Pitch : 0; }
  bool IsLocked() override { return m_Locked && m_Bits != nullptr; }
  bool AttachSurface() override;
  bool DetachSurface() override;
  bool IsSurfaceAttached() override { return m_SurfaceAttached; }
  CD3DSurface* GetAttachedSurface() override { return &m_Surface; }
  void SetUseAlpha(bool useAlpha) override { m_UseAlpha = useAlpha; }
  bool GetUseAlpha() override { return m_UseAlpha; }
  bool SetPixel(int x, int y, D3DCOLOR color) override;
  D3DCOLOR GetPixel(int x, int y) override;
  bool Fill(D3DCOLOR color) override;
  bool FillRect(D3DCOLOR color, int left, int top, int right, int bottom) override;
  bool FillColor(D3DCOLOR color) override;
  bool FillRectColor(D3DCOLOR color, int left, int top, int right, int bottom) override;
  bool DrawStretchF(const FRECT& destination, const FRECT& source, D3DCOLOR color, DrawHook before,
                    DrawHook after) override;
  bool DrawStretch(const RECT& destination, const RECT& source, D3DCOLOR color, DrawHook before,
                   DrawHook after) override;
  bool Draw(int x, int y, D3DCOLOR color, DrawHook before, DrawHook after) override;
  bool CopyFromTexture(ID3DTexture* source, int x, int y, int sourceX, int sourceY, int width, int height) override;

  // ID3DDeviceResource
  void OnLostDevice() override;
  void OnResetDevice() override;
  void OnDestroyDevice() override { Release(); }

  // A new reference to the level-0 surface, or null.
  IDirect3DSurface8* GetSurface();
  D3DSURFACE_DESC GetDesc();
  // A picture file's bytes in memory, or their source rectangle (null: the whole picture), scaled
  // into the whole level-0 surface with the triangle filter; texels of the colour key (0: none)
  // become clear. The picture's own size comes back through width and height when given.
  bool LoadFromFileInMemory(const void* bytes, size_t size, const RECT* source, D3DCOLOR colorKey, int* width,
                            int* height);
  // A raw alpha plane (width x height bytes, rows top-down) into the alpha field; the part
  // outside the texture is not written.
  bool LoadAlphaFile(const std::string& name, int width, int height);

 private:
  struct RestoreRecord {
    bool valid = false;
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool renderTarget = false;
    bool restorable = false;
    bool colorKey = false;
    std::string fileName;
  };

  bool _Create(int width, int height, D3DFORMAT format, D3DPOOL pool, bool renderTarget, bool restorable);
  bool _ConvertImage(IImageFile* image, bool colorKey);
  bool _DrawSetup(CD3DDevice* device);
  void _DrawFinish(CD3DDevice* device);
  bool _FillByDrawing(D3DCOLOR color, const RECT& rect);
  bool _ClipToTexture(RECT& rect) const;

  IDirect3DTexture8* m_Texture = nullptr;
  // The device generation the texture was made in; a newer one released it behind our back.
  uint64_t m_Generation = 0;
  std::string m_FileName;
  int m_Width = 0;
  int m_Height = 0;
  int m_TextureWidth = 0;
  int m_TextureHeight = 0;
  D3DFORMAT m_Format = D3DFMT_UNKNOWN;
  D3DPOOL m_Pool = D3DPOOL_DEFAULT;
  bool m_RenderTarget = false;
  bool m_Locked = false;
  int m_Pitch = 0;
  void* m_Bits = nullptr;
  bool m_ColorKey = false;
  bool m_Restorable = false;
  bool m_UseAlpha = false;
  bool m_SurfaceAttached = false;
  CD3DSurface m_Surface;
  RestoreRecord m_Restore;
};
