// The software Direct3D 8 device: render and texture-stage states, transforms, resources,
// render targets, clearing, copying, drawing through the rasteriser, device loss and Reset,
// and presentation of the back buffer through the window.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/d3d8/PixelShader.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/SurfaceStoragePool.h"
#include "platform/d3d8/d3d8.h"

namespace platform {
struct WindowEvent;
}

namespace platform::d3d8 {

struct AdapterSettings;
class DeviceChild;
class SoftDirect3D;
class SoftSurface;
class SoftTexture;
class SoftVertexBuffer;

// The public draws take m_callLock, check their arguments and then meet in the private Draw, which
// turns the current states into a DrawSetup, fills m_vertices and feeds m_raster. Whatever a draw
// needs besides its vertices is read from the members at that moment, so a state set between two
// draws affects the later one alone.
class SoftDevice final : public platform::ComObject<IDirect3DDevice8> {
 public:
  // The client area the engine sees: a windowed back buffer of size 0 x 0 takes it.
  static constexpr UINT kClientWidth = 800;
  static constexpr UINT kClientHeight = 600;
  // BuildSetup walks the first kRasterStages rows of the per-stage tables, so kRasterStages must
  // not exceed this.
  static constexpr int kStageCount = 8;
  // The D3DTSS_ value itself is the column index, so each state stored or read has to be below
  // this number.
  static constexpr int kStageStateCount = 32;
  static constexpr int kRenderStateCount = 256;

  enum class LossCause { Forced, Minimized };

  SoftDevice(SoftDirect3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
             const D3DPRESENT_PARAMETERS& params);
  ~SoftDevice() override;
  // References such as m_stream are raw pointers released by hand, so a copied device would
  // release what it never acquired.
  SoftDevice(const SoftDevice&) = delete;
  SoftDevice& operator=(const SoftDevice&) = delete;

  // Checks and completes presentation parameters (a windowed size of 0 takes the client size).
  static HRESULT CompletePresentParameters(D3DPRESENT_PARAMETERS& params, const AdapterSettings& settings);
  // Starts (on) or ends a cause of loss for the devices of a window (null: every device).
  static void SetLossCause(HWND window, LossCause cause, bool on);

  void RegisterChild(DeviceChild* child);
  void UnregisterChild(DeviceChild* child);
  // Storage of released images and texture levels, for the next of the same size; emptied by
  // Reset and when the device goes.
  SurfaceStoragePool& StoragePool() { return m_storagePool; }

  // IDirect3DDevice8
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT GetDirect3D(IDirect3D8** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                        IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                    IDirect3DSurface8* destination, const POINT* destPoints) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** renderTarget) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;
  HRESULT GetMaterial(D3DMATERIAL8* material) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT GetLight(DWORD index, D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData, UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                 const void* indexData, D3DFORMAT indexFormat, const void* vertexData,
                                 UINT stride) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;
  HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetPixelShaderConstant(DWORD reg, void* data, DWORD count) override;

  HWND Window() const;

 private:
  // Kept by index in a map, so indices may have gaps. LitColor does not read them: lights have no
  // effect on the colour of a vertex.
  struct Light {
    D3DLIGHT8 light;
    bool enabled;
  };
  // A vertex after the transform, before clipping (w is 1 for pre-transformed vertices).
  struct ClipVertex {
    // Untransformed vertices hold homogeneous clip coordinates here. Pre-transformed ones hold
    // screen x, y and z, with the rhw of the vertex data in w, which Project copies straight into
    // the raster vertex.
    float x, y, z, w;
    // Alpha is in bits 24 to 31, red from 16, green from 8 and blue from 0.
    uint32_t diffuse;
    // Sets that the vertex format lacks are zeroed, so clipping and projection can treat all sets
    // alike.
    float u[kTexCoordSets], v[kTexCoordSets];
  };

  bool IsLost() const { return m_lost.load(); }
  // A full-screen window that is minimised loses its devices until the user brings it back.
  void OnWindowEvent(const WindowEvent& event);
  void CreateSwapChain();
  void ResetStates();
  void UnbindAll();
  bool OwnsSurface(IDirect3DSurface8* surface) const;
  // Common path of the three public draws, entered with m_callLock held. The vertices pointer
  // names the first vertex to transform and indexBase is the index value that stands for it. With
  // null indices the vertices are used in order, and indexSize and indexBase go unused.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const uint8_t* vertices, UINT stride, UINT vertexCount,
               const void* indices, int indexSize, UINT indexBase);
  // Returns false when no render target is bound, which Draw treats as nothing to do, not as an
  // error.
  bool BuildSetup(DrawSetup& setup);
  // Relies on Draw having checked the format and stride, and having set m_combined for
  // untransformed vertices.
  void ProcessVertices(const uint8_t* data, UINT stride, UINT count);
  uint32_t LitColor(uint32_t vertexDiffuse, bool hasDiffuse) const;
  void EmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c);
  // Untransformed vertices are divided by w, so w must be above zero here; EmitTriangle clips
  // before calling it.
  RasterVertex Project(const ClipVertex& v) const;

  SoftDirect3D* m_direct3d;
  D3DDEVTYPE m_type;
  HWND m_focusWindow;
  DWORD m_behavior;
  D3DPRESENT_PARAMETERS m_params;
  // Held by a draw from its checks to its last triangle, because m_vertices, m_combined and
  // m_transformed are scratch shared by all draws. Being recursive, it can be taken again by a
  // call made on the same thread.
  std::recursive_mutex m_callLock;
  std::mutex m_childLock;
  // Plain pointers, not references. A child can find itself without an owner, so SoftSurface tests
  // Owner() before it uses the pool.
  std::vector<DeviceChild*> m_children;
  SurfaceStoragePool m_storagePool;
  std::atomic<bool> m_forcedLoss{false};
  std::atomic<bool> m_minimized{false};
  // Atomic, so it can be read without m_callLock. While it is set, a draw with valid arguments
  // returns D3D_OK and draws nothing.
  std::atomic<bool> m_lost{false};
  int m_windowEvents = 0;

  SoftSurface* m_backBuffer = nullptr;
  SoftSurface* m_autoDepth = nullptr;
  SoftSurface* m_renderTarget = nullptr;
  SoftSurface* m_depthStencil = nullptr;
  // Serves each draw twice: as the clip rectangle, and as the scale and offset that Project
  // applies to untransformed vertices.
  D3DVIEWPORT8 m_viewport = {};
  bool m_inScene = false;

  DWORD m_renderStates[kRenderStateCount] = {};
  DWORD m_stageStates[kStageCount][kStageStateCount] = {};
  SoftTexture* m_textures[kStageCount] = {};
  // Draw uses entry 0 alone; vertices are not blended between several world matrices.
  D3DMATRIX m_world[256];
  D3DMATRIX m_view;
  D3DMATRIX m_projection;
  D3DMATRIX m_textureTransform[kStageCount];
  D3DMATERIAL8 m_material = {};
  std::map<DWORD, Light> m_lights;

  // Counted reference, released before the pointer is cleared. The user-memory draws clear it, so
  // DrawPrimitive needs a stream set again after them.
  SoftVertexBuffer* m_stream = nullptr;
  UINT m_streamStride = 0;
  // 0 means that no vertex format is set, and Draw then returns D3DERR_INVALIDCALL.
  DWORD m_fvf = 0;
  DWORD m_pixelShader = 0;
  // Starts at 1 because handle 0 means that no shader is selected.
  DWORD m_nextShader = 1;
  std::map<DWORD, std::unique_ptr<PsProgram>> m_shaders;
  // Stored as floats; BuildSetup clamps and scales them again for each draw that has a shader.
  float m_psConstants[kPsConstCount][4] = {};

  // Drawing: kept between draws so that a draw allocates nothing once they have grown.
  Rasterizer m_raster;
  // Draw never shrinks it, so entries past the current draw's vertex count are left over from
  // earlier draws.
  std::vector<ClipVertex> m_vertices;
  // World, view and projection in one matrix, computed by Draw for untransformed vertices;
  // otherwise it still holds an older draw's value.
  D3DMATRIX m_combined;
  // Set by Draw for the current vertex format and read by EmitTriangle and Project, so neither may
  // run before it.
  bool m_transformed = true;
  std::vector<uint32_t> m_presentBuffer;
};

}  // namespace platform::d3d8
