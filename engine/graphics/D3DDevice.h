// The engine's Direct3D device: creation with the hardware, software and reference fall-backs,
// reset and recovery after loss, the default states, the frame calls, and the thin logged
// layer through which every state, resource and draw of the engine reaches Direct3D. Setters
// keep what they set; a state set again to the value it holds makes no Direct3D call.
#pragma once

#include <array>
#include <vector>

#include "engine/foundation/Matrix.h"
#include "engine/graphics/D3DMaterial.h"
#include "engine/graphics/D3DViewport.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3dx8.h"

class CDirect3D8;
class CD3DDeviceCaps;
class CD3DTexturePool;
class CD3DVertexBuffer;
class CD3DPixelShader;
class CD3DSurface;
class ID3DTexture;

// The usual path of a cached setter is to test IsDeviceOK, let a private helper compare the value
// with the cache, call m_Device when it differs or is unknown, and record it on success.
// Transforms, lights, the material, render targets and the viewport are not compared, so their
// setters call Direct3D again even for an equal value. A false answer means a logged Direct3D
// failure, or a stop before the call, for instance on an unusable device or a stage out of range.
class CD3DDevice {
 public:
  // Sizes m_Stages and bounds the stage argument of the texture methods, which index that array
  // directly once the test has passed.
  static constexpr DWORD kStageCount = 8;

  // What the engine remembers of one light. index is the number Direct3D knows the light by, not a
  // position in m_Lights: lights 0 and 5 alone take two entries.
  struct LightEntry {
    int index = 0;
    bool enabled = false;
    D3DLIGHT8 light{};
  };

  explicit CD3DDevice(CDirect3D8* owner);
  virtual ~CD3DDevice();
  CD3DDevice(const CD3DDevice&) = delete;
  CD3DDevice& operator=(const CD3DDevice&) = delete;

  // ---- Life of the device ----
  // bits: 0 windowed; 15, 16 or 32 full screen at that depth; other values the desktop's format.
  bool CreateDevice(int width, int height, int bits);
  bool ResetDevice(int width, int height, int bits);
  bool ChangeMode(int width, int height, int bits) { return ResetDevice(width, height, bits); }
  // After a loss: loss notices, the device made again, reset notices.
  bool RestoreDevice();
  void ReleaseDevice();
  bool IsDeviceLost();
  bool IsDeviceOK();
  bool IsInScene();
  bool ApplyDefaultStates();
  // Only stores the flag; no depth buffer is made or dropped here. HasDepthBuffer answers from the
  // same flag, so the depth and stencil methods follow a change at once. Set it before the device
  // is made.
  void SetAutoDepthStencil(bool flag) { m_AutoDepthStencil = flag; }
  bool GetAutoDepthStencil() const { return m_AutoDepthStencil; }

  CD3DDeviceCaps* GetCaps();
  CDirect3D8* GetDirect3D8() { return m_Owner; }
  // A state set straight through this pointer goes round the cache, and a later setter may then
  // skip a call the device needs.
  IDirect3DDevice8* GetD3DDevice() { return m_Device; }
  CD3DTexturePool* GetTexturePool() { return m_TexturePool; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetBits() const { return m_Bits; }

  // ---- Frame ----
  bool BeginScene();
  bool EndScene();
  bool Present();
  bool ClearTarget(D3DCOLOR color);
  bool ClearZBuffer(float z);
  // Whether the device was made with a depth buffer (ClearZBuffer fails without one).
  bool HasDepthBuffer() const { return m_AutoDepthStencil; }
  bool ClearStencil(DWORD value);

  // ---- Render states ----
  void ClearStateCache();
  bool SetVertexShader(DWORD fvf);
  bool SetVertexBuffer(CD3DVertexBuffer* buffer);
  bool EnableDither(bool on);
  bool EnableSpecular(bool on);
  bool EnableAntialias(bool on);
  bool SetShadeMode(DWORD shade, DWORD fill);
  // Sets the cull mode and nothing else, in spite of its general name.
  bool SetRenderState(DWORD cullMode);
  bool EnableZBuffer(bool enable, bool write);
  bool SetZBufferFunc(DWORD function);
  bool EnableStencil(bool on);
  bool EnableAlphaBlend(bool on);
  bool SetAlphaBlendMode(DWORD source, DWORD destination);
  bool EnableAlphaBlendTest(bool on);
  bool SetAlphaBlendTestFunc(DWORD function, DWORD reference);
  bool EnableLight(bool on);
  bool SetLightAmbient(D3DCOLOR color);
  bool EnableFog(bool on);
  bool SetFogColor(D3DCOLOR color);
  bool SetFogRange(float start, float end, bool rangeFog);

  // The getters from here to IsRangeFogEnabled answer from the cache and do not ask the device.
  // They give 0, false or null for what has not been set since ClearStateCache, and a render state
  // whose last set failed still shows the value before it.
  DWORD GetVertexShader() const { return m_VertexShader.value; }
  CD3DVertexBuffer* GetVertexBuffer() const { return m_VertexBuffer; }
  bool IsDitherEnabled() const { return m_Dither.value != 0; }
  bool IsSpecularEnabled() const { return m_Specular.value != 0; }
  bool IsAntialiasEnabled() const { return m_Antialias.value != 0; }
  DWORD GetShadeMode() const { return m_ShadeMode.value; }
  DWORD GetFillMode() const { return m_FillMode.value; }
  DWORD GetCullMode() const { return m_CullMode.value; }
  bool IsZBufferEnabled() const { return m_ZEnable.value != 0; }
  bool IsZWriteEnabled() const { return m_ZWrite.value != 0; }
  DWORD GetZBufferFunc() const { return m_ZFunc.value; }
  bool IsStencilEnabled() const { return m_Stencil.value != 0; }
  bool IsAlphaBlendEnabled() const { return m_AlphaBlend.value != 0; }
  DWORD GetSrcBlend() const { return m_SrcBlend.value; }
  DWORD GetDestBlend() const { return m_DestBlend.value; }
  bool IsAlphaTestEnabled() const { return m_AlphaTest.value != 0; }
  DWORD GetAlphaTestFunc() const { return m_AlphaFunc.value; }
  // The cast loses nothing, because SetAlphaBlendTestFunc keeps only the low eight bits.
  BYTE GetAlphaTestRef() const { return static_cast<BYTE>(m_AlphaRef.value); }
  bool IsLightingEnabled() const { return m_Lighting.value != 0; }
  D3DCOLOR GetLightAmbient() const { return m_Ambient.value; }
  bool IsFogEnabled() const { return m_Fog.value != 0; }
  D3DCOLOR GetFogColor() const { return m_FogColor.value; }
  float GetFogStart() const;
  float GetFogEnd() const;
  bool IsRangeFogEnabled() const { return m_RangeFog.value != 0; }

  // ---- Texture stages (0 to 7; any other stage answers false or 0 and touches nothing) ----
  bool SetTexture(DWORD stage, ID3DTexture* texture);
  bool SetTextureAddressMode(DWORD stage, DWORD u, DWORD v);
  bool SetTextureFilter(DWORD stage, DWORD minification, DWORD magnification);
  bool SetTextureColorBlendMode(DWORD stage, DWORD operation, DWORD argument1, DWORD argument2);
  bool SetTextureAlphaBlendMode(DWORD stage, DWORD operation, DWORD argument1, DWORD argument2);
  ID3DTexture* GetTexture(DWORD stage) const;
  DWORD GetAddressU(DWORD stage) const;
  DWORD GetAddressV(DWORD stage) const;
  DWORD GetMinFilter(DWORD stage) const;
  DWORD GetMagFilter(DWORD stage) const;
  DWORD GetColorOp(DWORD stage) const;
  DWORD GetColorArg1(DWORD stage) const;
  DWORD GetColorArg2(DWORD stage) const;
  DWORD GetAlphaOp(DWORD stage) const;
  DWORD GetAlphaArg1(DWORD stage) const;
  DWORD GetAlphaArg2(DWORD stage) const;

  // ---- Pixel shader ----
  bool SetPixelShader(DWORD handle);
  bool SetPixelShaderOf(CD3DPixelShader* shader);
  DWORD GetPixelShader() const { return m_PixelShader.value; }

  // ---- Transforms ----
  bool SetWorldTransform(int index, const Matrix4& matrix);
  bool SetViewTransform(const Matrix4& matrix);
  bool SetProjectionTransform(const Matrix4& matrix);
  bool SetTextureTransform(DWORD stage, const Matrix4& matrix);
  bool SetLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
  bool SetPerspective(float nearZ, float farZ, float fieldOfView);

  // ---- Lights and material ----
  void StoreLight(int index, const D3DLIGHT8& light, bool enabled);
  // The pointer leads into m_Lights, as does the one from GetLight. Storing a new light or
  // removing one can move the entries, so do not hold it across such a call.
  LightEntry* FindLight(int index);
  const D3DLIGHT8* GetLight(int index);
  bool IsLightObjectEnabled(int index);
  void RemoveLight(int index);
  bool SetLight(int index, const D3DLIGHT8* light);
  bool EnableLightObject(int index, bool on);
  bool SetMaterial(const CD3DMaterial* material);
  // The material last given to SetMaterial, even if the device was lost or refused it.
  const CD3DMaterial& GetMaterial() const { return m_Material; }

  // ---- Render targets and viewport ----
  bool SetRenderTarget(CD3DSurface* surface);
  bool DefaultRenderTarget();
  bool SetRenderZBuffer(CD3DSurface* surface);
  bool DefaultRenderZBuffer();
  bool SetRenderTargetAndZBuffer(CD3DSurface* target, CD3DSurface* depth);
  bool DefaultRenderTargetAndZBuffer();
  bool SetRenderTargetTexture(ID3DTexture* texture);
  bool SetRenderZBufferTexture(ID3DTexture* texture);
  bool SetViewport(const CD3DViewport* viewport);
  CD3DViewport GetViewport();
  bool DefaultViewport();
  // The caller owns each returned reference.
  IDirect3DSurface8* GetBackBuffer();
  IDirect3DSurface8* GetRenderTargetSurface();
  IDirect3DSurface8* GetRenderZBufferSurface();
  // The destination comes first here, while Direct3D's own CopyRects takes the source first.
  bool CopyRects(IDirect3DSurface8* destination, IDirect3DSurface8* source, const POINT& destinationPoint,
                 const RECT& sourceRect);

  // ---- Resources (the caller owns each returned object) ----
  IDirect3DSurface8* CreateSurface(UINT width, UINT height, D3DFORMAT format);
  IDirect3DSurface8* CreateStencilSurface(UINT width, UINT height, D3DFORMAT format);
  IDirect3DTexture8* CreateTexture(UINT width, UINT height, UINT levels, D3DFORMAT format, D3DPOOL pool,
                                   bool renderTarget, bool depthStencil);
  IDirect3DTexture8* CreateTextureFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info,
                                                   UINT width, UINT height, UINT levels, D3DFORMAT format,
                                                   D3DPOOL pool, bool renderTarget, D3DCOLOR colorKey);
  IDirect3DVertexBuffer8* CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  DWORD CreatePixelShader(const DWORD* function);
  bool DeletePixelShader(DWORD handle);

  // ---- Drawing ----
  bool DrawPrimitive(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT startVertex);
  bool DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride);
  bool DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT minIndex, D3DFORMAT indexFormat,
                              const void* indexData, const void* vertexData, UINT indexDataSize, UINT stride);

 private:
  // A cached state: what was last set, and whether the device is known to hold it.
  struct Cached {
    // The raw 32 bits handed to Direct3D; a float state is held as its bit pattern. The value
    // outlives known, so getters can still read it after a reset.
    DWORD value = 0;
    // Tells a 0 that was really set from the initial 0. Without it the first EnableFog(false)
    // would be taken as already done and never reach the device.
    bool known = false;
  };

  // The body is in D3DDeviceState.cpp beside its callers. Being a template, it cannot be used from
  // another source file unless that body is visible there.
  template <class Call>
  bool _SetCached(Cached& entry, DWORD value, const char* message, Call&& call);
  bool _SetRenderState(D3DRENDERSTATETYPE state, DWORD value, Cached& entry, const char* message);
  bool _SetStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value, Cached& entry, const char* message);
  bool _SetTransform(D3DTRANSFORMSTATETYPE state, const Matrix4& matrix, const char* message);
  bool _SetRenderTargetRaw(IDirect3DSurface8* target, IDirect3DSurface8* depth, const char* message);
  // The size must equal the number of entries listed in the definition. One entry too many does
  // not compile, but one too few leaves a null pointer at the end, which the loops over the array
  // would follow.
  std::array<Cached*, 25> _DeviceStates();
  void _ForgetDeviceStates();
  // Drops the record without telling Direct3D. Since the stage is then unknown, the next
  // SetTexture reaches the device even when it sets null. The stage is not tested here and must be
  // below kStageCount.
  void _ForgetStageTexture(DWORD stage) {
    m_Stages[stage].texture = nullptr;
    m_Stages[stage].bound = nullptr;
    m_Stages[stage].textureKnown = false;
  }
  void _FillPresentParameters(D3DPRESENT_PARAMETERS& params, int& width, int& height, int bits);
  void _KeepDefaultTargets();
  void _ReleaseKeptTargets();
  void _ReleaseDeviceObjects();
  HWND _ResourceWindow() const;

  CDirect3D8* m_Owner;
  IDirect3DDevice8* m_Device = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_Bits = 0;
  bool m_InScene = false;
  CD3DTexturePool* m_TexturePool = nullptr;
  // Also the answer of HasDepthBuffer, and so the switch for each depth and stencil method.
  bool m_AutoDepthStencil = false;
  // The surfaces that the DefaultRender methods put back after drawing into another target.
  IDirect3DSurface8* m_KeptTarget = nullptr;
  IDirect3DSurface8* m_KeptDepth = nullptr;
  CD3DViewport m_KeptViewport;

  // The state cache.
  Cached m_VertexShader;
  // Set only once the device has accepted the stream; while it is null DrawPrimitive refuses to
  // draw.
  CD3DVertexBuffer* m_VertexBuffer = nullptr;
  Cached m_Dither, m_Specular, m_Antialias, m_ShadeMode, m_FillMode, m_CullMode;
  Cached m_ZEnable, m_ZWrite, m_ZFunc, m_Stencil;
  Cached m_AlphaBlend, m_SrcBlend, m_DestBlend, m_AlphaTest, m_AlphaFunc, m_AlphaRef;
  // m_FogStart and m_FogEnd hold float bit patterns, so read them through GetFogStart and
  // GetFogEnd.
  Cached m_Lighting, m_Ambient, m_Fog, m_FogColor, m_FogStart, m_FogEnd, m_RangeFog;
  Cached m_PixelShader;
  // The texture object and the Direct3D texture behind it are both kept, because the object can
  // come to hold another Direct3D texture while its own address stays the same.
  struct Stage {
    ID3DTexture* texture = nullptr;
    IDirect3DTexture8* bound = nullptr;  // the Direct3D texture the device holds for it
    // A null texture with this set means the stage is known to be empty; without it, null says
    // nothing about the device.
    bool textureKnown = false;
    Cached addressU, addressV, minFilter, magFilter;
    Cached colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  };
  Stage m_Stages[kStageCount];
  // Searched by LightEntry::index from the front. StoreLight updates an existing entry, so an
  // index appears at most once.
  std::vector<LightEntry> m_Lights;
  // A copy, so the caller's material may go away. Neither ClearStateCache nor _ForgetDeviceStates
  // touches it.
  CD3DMaterial m_Material;
};
