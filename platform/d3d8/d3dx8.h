// The D3DX calls the engine makes, written for the software device: result-code names, shader
// assembly, textures and surfaces filled from a BMP file in memory, and a point transform.
#pragma once

#include "platform/d3d8/d3d8.h"

#define D3DX_DEFAULT (0xFFFFFFFFu)

// Filters: the low byte is the kind; the rest are flags.
#define D3DX_FILTER_NONE 1u
#define D3DX_FILTER_POINT 2u
#define D3DX_FILTER_LINEAR 3u
#define D3DX_FILTER_TRIANGLE 4u
#define D3DX_FILTER_BOX 5u
#define D3DX_FILTER_DITHER 0x00080000u

#define D3DXERR_CANNOTMODIFYINDEXBUFFER MAKE_D3DHRESULT(2900)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)
#define D3DXERR_CANNOTATTRSORT MAKE_D3DHRESULT(2902)
#define D3DXERR_SKINNINGNOTSUPPORTED MAKE_D3DHRESULT(2903)
#define D3DXERR_TOOMANYINFLUENCES MAKE_D3DHRESULT(2904)
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_LOADEDMESHASNODATA MAKE_D3DHRESULT(2906)

enum D3DXIMAGE_FILEFORMAT : DWORD { D3DXIFF_BMP = 0, D3DXIFF_JPG = 1, D3DXIFF_TGA = 2, D3DXIFF_PNG = 3 };

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct D3DXVECTOR3 : public D3DVECTOR {
  D3DXVECTOR3() : D3DVECTOR{0.0f, 0.0f, 0.0f} {}
  D3DXVECTOR3(float x, float y, float z) : D3DVECTOR{x, y, z} {}
};

struct D3DXMATRIX : public D3DMATRIX {};

struct ID3DXBuffer : public IUnknown {
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

HRESULT D3DXCreateBuffer(DWORD size, LPD3DXBUFFER* buffer);

// Writes the symbolic name of a result code ("D3DERR_DEVICELOST", "E_OUTOFMEMORY", ...).
HRESULT D3DXGetErrorStringA(HRESULT hr, LPSTR buffer, UINT bufferLength);

// Assembles pixel shader source (ps.1.0 / ps.1.1) into the tokens CreatePixelShader takes.
// On a syntax error answers D3DXERR_INVALIDDATA and, when asked, a buffer with the message.
HRESULT D3DXAssembleShader(LPCVOID source, UINT sourceLength, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors);

// A texture made from a BMP file held in memory. palette must be null (palettes are not kept).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, LPCVOID data, UINT dataSize, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info,
                                            void* palette, LPDIRECT3DTEXTURE8* texture);

// Fills a rectangle of a surface (null: all of it) from a rectangle of a BMP file in memory
// (null: all of it), scaled with the filter; pixels equal to the colour key become transparent
// black (a key of 0 keys nothing).
HRESULT D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE8 destination, const void* destPalette,
                                        const RECT* destRect, LPCVOID data, UINT dataSize, const RECT* sourceRect,
                                        DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* info);

// (x, y, z, 1) times the matrix, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
