// The software device's state and resources: creation, loss and Reset, render and stage
// states, textures and targets, Clear, CopyRects and Present. Drawing is SoftDevicePipeline.cpp.
#include "platform/d3d8/SoftDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d8/DeviceChild.h"
#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SoftDirect3D.h"
#include "platform/d3d8/SoftSurface.h"
#include "platform/d3d8/SoftTexture.h"
#include "platform/d3d8/SoftVertexBuffer.h"
#include "platform/d3d8/VertexFormat.h"
#include "platform/window/Present.h"
#include "platform/window/WindowEvents.h"

namespace platform::d3d8 {
namespace {

// Guards the list returned by Devices(). It is held while a device adds or removes itself and for
// the whole walk in SetLossCause, so no device can leave the list halfway through that walk.
std::mutex g_devicesLock;
// The list is a function-local static, built on first use, so it doesn't depend on the
// initialization order of other globals. It holds plain pointers without references, and callers
// take g_devicesLock before they touch it.
std::vector<SoftDevice*>& Devices() {
  static std::vector<SoftDevice*> devices;
  return devices;
}

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Render states are stored as DWORDs, so float-valued ones keep their bit pattern: 1.0f becomes
// 0x3F800000, not 1. The memcpy reinterprets the bits without breaking the aliasing rules.
DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

bool IsBackBufferFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
         format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// Subtracting one flips the lowest set bit and the zeros below it, so the AND is zero only when a
// single bit was set: 64 & 63 is 0, but 96 & 95 is 64. Zero would pass that test as well, hence
// the separate check.
bool IsPowerOfTwo(UINT v) { return v != 0 && (v & (v - 1)) == 0; }

bool HasStencil(D3DFORMAT format) {
  return format == D3DFMT_D15S1 || format == D3DFMT_D24S8 || format == D3DFMT_D24X4S4;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Creation and lifetime.

HRESULT SoftDevice::CompletePresentParameters(D3DPRESENT_PARAMETERS& p, const AdapterSettings& settings) {
  // Validates p and fills in its defaults in place. A failure can leave p partly completed, which
  // is why Reset hands in a copy. The constructor doesn't repeat these checks.
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  // The enumeration starts at 1, so a zero-filled structure is refused here.
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (!IsBackBufferFormat(p.BackBufferFormat) || !settings.IsFormatSupported(p.BackBufferFormat))
    return D3DERR_INVALIDCALL;
  // Only a windowed device may leave its size open. Each zero dimension is filled separately, so a
  // width of 800 with a height of 0 keeps the 800 and gets kClientHeight. A full-screen device
  // must state both.
  if (p.Windowed) {
    if (p.BackBufferWidth == 0) p.BackBufferWidth = kClientWidth;
    if (p.BackBufferHeight == 0) p.BackBufferHeight = kClientHeight;
  } else if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
    return D3DERR_INVALIDCALL;
  }
  // The cap also keeps later size arithmetic small: 8192 x 8192 pixels at 4 bytes each is
  // 268,435,456 bytes, which fits a signed 32-bit int.
  if (p.BackBufferWidth > 8192 || p.BackBufferHeight > 8192) return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil && !IsDepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// The order matters: ResetStates binds the back buffer, so CreateSwapChain has to run first, and
// the device becomes reachable by window events and SetLossCause only once its state is complete.
// The reference taken on m_direct3d is given back in the destructor.
SoftDevice::SoftDevice(SoftDirect3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       const D3DPRESENT_PARAMETERS& params)
    : m_direct3d(direct3d), m_type(type), m_focusWindow(focusWindow), m_behavior(behaviorFlags), m_params(params) {
  CountLiveObject(1);
  m_direct3d->AddRef();
  CreateSwapChain();
  ResetStates();
  m_windowEvents = SubscribeWindowEvents([this](const WindowEvent& event) { OnWindowEvent(event); });
  std::lock_guard<std::mutex> guard(g_devicesLock);
  Devices().push_back(this);
}

SoftDevice::~SoftDevice() {
  // Unsubscribing and leaving the device list come first, so outside callers lose their way in
  // before the resources are torn down.
  UnsubscribeWindowEvents(m_windowEvents);
  {
    std::lock_guard<std::mutex> guard(g_devicesLock);
    auto& list = Devices();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  UnbindAll();
  std::vector<DeviceChild*> children;
  {
    std::lock_guard<std::mutex> guard(m_childLock);
    // The list is swapped out so that Orphan runs without m_childLock. That mutex is not
    // recursive, so a child calling UnregisterChild while it was held would deadlock; with the
    // swap, such a call just finds an empty list.
    children.swap(m_children);
  }
  for (DeviceChild* child : children) child->Orphan();
  // The device holds its own reference to these two surfaces. Each is orphaned before that
  // reference is dropped, because the application may still hold one and keep the surface alive
  // longer than the device.
  for (SoftSurface** owned : {&m_backBuffer, &m_autoDepth}) {
    if (*owned != nullptr) {
      (*owned)->Orphan();
      (*owned)->Release();
      *owned = nullptr;
    }
  }
  m_storagePool.Clear();
  m_direct3d->Release();
  CountLiveObject(-1);
}

// Builds the surfaces from m_params, both for a new device and for Reset. The caller must have
// stored completed parameters first.
void SoftDevice::CreateSwapChain() {
  if (m_backBuffer == nullptr) {
    m_backBuffer = new SoftSurface(this, SoftSurface::Kind::BackBuffer, m_params.BackBufferWidth,
                                   m_params.BackBufferHeight, m_params.BackBufferFormat, D3DPOOL_DEFAULT,
                                   D3DUSAGE_RENDERTARGET, nullptr, true);
  } else {
    // On Reset the surface object stays and only its storage changes, so m_backBuffer remains the
    // same pointer.
    m_backBuffer->Reallocate(m_params.BackBufferWidth, m_params.BackBufferHeight, m_params.BackBufferFormat);
  }
  // Unlike the back buffer, the automatic depth surface is replaced by a new object each time. It
  // may also disappear, when the new parameters don't ask for one, and then m_autoDepth stays
  // null.
  if (m_autoDepth != nullptr) {
    m_autoDepth->Orphan();
    m_autoDepth->Release();
    m_autoDepth = nullptr;
  }
  if (m_params.EnableAutoDepthStencil) {
    m_autoDepth = new SoftSurface(this, SoftSurface::Kind::DepthStencil, m_params.BackBufferWidth,
                                  m_params.BackBufferHeight, m_params.AutoDepthStencilFormat, D3DPOOL_DEFAULT,
                                  D3DUSAGE_DEPTHSTENCIL, nullptr, true);
  }
  // The two 32-bit formats are presented straight from the back buffer. For the 16-bit ones
  // m_presentBuffer gets one entry per pixel, for example 480,000 at 800 x 600. Present reads an
  // empty buffer as the sign of the direct case, so the two must stay in step.
  bool direct = m_params.BackBufferFormat == D3DFMT_X8R8G8B8 || m_params.BackBufferFormat == D3DFMT_A8R8G8B8;
  m_presentBuffer.assign(direct ? 0 : static_cast<size_t>(m_params.BackBufferWidth) * m_params.BackBufferHeight, 0);
}

// Drops the references held by bindings and nulls each pointer, so a second call does nothing.
// Afterwards m_renderTarget is null, which other methods don't expect: ResetStates must follow
// unless the device is being destroyed.
void SoftDevice::UnbindAll() {
  for (auto& texture : m_textures) {
    if (texture != nullptr) texture->Release();
    texture = nullptr;
  }
  if (m_stream != nullptr) m_stream->Release();
  m_stream = nullptr;
  m_streamStride = 0;
  if (m_renderTarget != nullptr) m_renderTarget->Release();
  m_renderTarget = nullptr;
  if (m_depthStencil != nullptr) m_depthStencil->Release();
  m_depthStencil = nullptr;
}

// Puts the device in its initial state, for a new device and after a Reset. It needs m_backBuffer
// to exist. Old bindings are released before their pointers are overwritten, otherwise those
// references would leak.
void SoftDevice::ResetStates() {
  UnbindAll();
  // The binding takes a reference of its own, apart from the one the device holds as owner, so
  // SetRenderTarget can release the old target without caring where it came from.
  m_renderTarget = m_backBuffer;
  m_renderTarget->AddRef();
  m_depthStencil = m_autoDepth;
  if (m_depthStencil != nullptr) m_depthStencil->AddRef();
  m_viewport = D3DVIEWPORT8{0, 0, m_backBuffer->Width(), m_backBuffer->Height(), 0.0f, 1.0f};
  m_inScene = false;

  // States not listed below start at zero. The array is indexed directly by the D3DRS_ value.
  std::fill(std::begin(m_renderStates), std::end(m_renderStates), 0u);
  DWORD* rs = m_renderStates;
  // Depth testing starts enabled only if the device was given an automatic depth surface to test
  // against.
  rs[D3DRS_ZENABLE] = m_params.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1;  // keep
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = 1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = 2;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
  rs[D3DRS_COLORWRITEENABLE] = 0xFu;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

  for (int s = 0; s < kStageCount; ++s) {
    DWORD* ts = m_stageStates[s];
    std::fill(ts, ts + kStageStateCount, 0u);
    // Only the first stage starts active, multiplying its texture with the incoming color. The
    // others are disabled until the application sets them up.
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts out reading the texture coordinate set with its own number.
    ts[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(s);
    ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (auto& m : m_world) m = Identity();
  m_view = m_projection = Identity();
  for (auto& m : m_textureTransform) m = Identity();
  m_material = D3DMATERIAL8{};
  m_lights.clear();
  m_fvf = 0;
  // Zero means no pixel shader is selected. The programs in m_shaders are left alone, so handles
  // created before a Reset can still be selected after it.
  m_pixelShader = 0;
  std::memset(m_psConstants, 0, sizeof m_psConstants);
}

// Records a plain pointer without taking a reference, so a child has to be unregistered before it
// is destroyed. Reset and the destructor walk this list.
void SoftDevice::RegisterChild(DeviceChild* child) {
  std::lock_guard<std::mutex> guard(m_childLock);
  m_children.push_back(child);
}

void SoftDevice::UnregisterChild(DeviceChild* child) {
  std::lock_guard<std::mutex> guard(m_childLock);
  auto it = std::find(m_children.begin(), m_children.end(), child);
  // An unknown child is ignored, which also covers one that unregisters after the destructor has
  // emptied the list.
  if (it != m_children.end()) m_children.erase(it);
}

HWND SoftDevice::Window() const { return m_params.hDeviceWindow != nullptr ? m_params.hDeviceWindow : m_focusWindow; }

// ---------------------------------------------------------------------------------------
// Loss and reset.

void SoftDevice::SetLossCause(HWND window, LossCause cause, bool on) {
  // Switches one cause of loss on or off for the devices that use the window, or for all devices
  // when the window is null. Switching a cause off does not clear m_lost: only a successful Reset
  // does that.
  std::lock_guard<std::mutex> guard(g_devicesLock);
  for (SoftDevice* device : Devices()) {
    // A device matches by its presentation window or by its focus window, as the two can differ.
    if (window != nullptr && device->Window() != window && device->m_focusWindow != window) continue;
    (cause == LossCause::Forced ? device->m_forcedLoss : device->m_minimized) = on;
    if (on) device->m_lost = true;
  }
}

void SoftDevice::OnWindowEvent(const WindowEvent& event) {
  // May run at any point after the constructor has subscribed. Events without a window are
  // dropped, so they can't match a device whose own handles are null.
  if (event.window == nullptr || (Window() != event.window && m_focusWindow != event.window)) return;
  // Minimizing costs only a full-screen window its device; a windowed one carries on.
  if (event.kind == WindowEvent::kMinimized && event.fullScreen) {
    m_minimized = true;
    m_lost = true;
  } else if (event.kind == WindowEvent::kRestored) {
    // The device then answers D3DERR_DEVICENOTRESET until it is reset.
    m_minimized = false;
  }
}

// Reports three states: working, lost while a cause still holds, and ready for Reset. After a
// full-screen minimize it answers D3DERR_DEVICELOST, after the restore D3DERR_DEVICENOTRESET, and
// after a successful Reset D3D_OK.
HRESULT SoftDevice::TestCooperativeLevel() {
  if (!m_lost) return D3D_OK;
  return (m_forcedLoss || m_minimized) ? D3DERR_DEVICELOST : D3DERR_DEVICENOTRESET;
}

// All checks come before any change, so a refused Reset leaves bindings, surfaces and parameters
// as they were. It does mark the device lost, except when params is null, and the application has
// to try again.
HRESULT SoftDevice::Reset(D3DPRESENT_PARAMETERS* params) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (params == nullptr) return D3DERR_INVALIDCALL;
  // While a cause of loss persists, no reset can succeed, whatever the parameters are.
  if (m_forcedLoss || m_minimized) {
    m_lost = true;
    return D3DERR_DEVICELOST;
  }
  {
    // Every default-pool object must have been released first.
    std::lock_guard<std::mutex> guard(m_childLock);
    // One blocking child is enough to refuse. The lock is confined to this block because the steps
    // below release and create surfaces, which may need to register or unregister children.
    for (DeviceChild* child : m_children) {
      if (child->BlocksReset()) {
        m_lost = true;
        return D3DERR_INVALIDCALL;
      }
    }
  }
  // Working on a copy keeps the caller's structure unchanged on failure. On success the completed
  // values, such as a filled-in window size, are written back.
  D3DPRESENT_PARAMETERS p = *params;
  HRESULT hr = CompletePresentParameters(p, m_direct3d->Settings());
  if (FAILED(hr)) {
    m_lost = true;
    return hr;
  }
  *params = p;
  m_params = p;
  // The order is fixed: bindings go first, then pooled storage, then the surfaces are rebuilt from
  // the new m_params, and ResetStates binds them. m_lost is cleared last, once the device can be
  // used again.
  UnbindAll();
  m_storagePool.Clear();
  CreateSwapChain();
  ResetStates();
  m_lost = false;
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------
// Device information.

UINT SoftDevice::GetAvailableTextureMem() { return 64u << 20; }

HRESULT SoftDevice::GetDirect3D(IDirect3D8** direct3d) {
  if (direct3d == nullptr) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and has to release it.
  m_direct3d->AddRef();
  *direct3d = m_direct3d;
  return D3D_OK;
}

HRESULT SoftDevice::GetDeviceCaps(D3DCAPS8* caps) { return m_direct3d->GetDeviceCaps(0, m_type, caps); }

HRESULT SoftDevice::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (mode == nullptr) return D3DERR_INVALIDCALL;
  // A windowed device shares the desktop's mode, while a full-screen one reports the mode it was
  // created or last reset with.
  if (m_params.Windowed) {
    *mode = m_direct3d->DesktopMode();
  } else {
    *mode = D3DDISPLAYMODE{m_params.BackBufferWidth, m_params.BackBufferHeight, m_params.FullScreen_RefreshRateInHz,
                           m_params.BackBufferFormat};
  }
  return D3D_OK;
}

// Shows the whole back buffer. The source and destination rectangles and the dirty region are
// accepted but ignored.
HRESULT SoftDevice::Present(const RECT*, const RECT*, HWND destWindowOverride, const void*) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // m_lost stays set until Reset, so this fails even after the cause has gone.
  // TestCooperativeLevel tells the two situations apart.
  if (m_lost) return D3DERR_DEVICELOST;
  HWND window = destWindowOverride != nullptr ? destWindowOverride : Window();
  SoftSurface* bb = m_backBuffer;
  int w = static_cast<int>(bb->Width()), h = static_cast<int>(bb->Height());
  // An empty buffer means the back buffer already has 32-bit pixels and can be handed over with
  // its own pitch.
  if (m_presentBuffer.empty()) {
    platform::PresentFrame(window, bb->Bits(), w, h, bb->Pitch());
  } else {
    RowUnpacker unpack = GetRowUnpacker(bb->Format());
    // Expands each row to 32-bit pixels, packed without padding, hence the pitch of w * 4 below.
    // The buffer fits because CreateSwapChain sized it from the same parameters as the back
    // buffer.
    for (int y = 0; y < h; ++y) unpack(bb->Row(y), &m_presentBuffer[static_cast<size_t>(y) * w], w);
    platform::PresentFrame(window, m_presentBuffer.data(), w, h, w * 4);
  }
  // A window that cannot show the frame is the window's business, not a device failure.
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------
// Resources.

HRESULT SoftDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** backBuffer) {
  if (backBuffer == nullptr) return D3DERR_INVALIDCALL;
  *backBuffer = nullptr;
  // There is one real back buffer however many were requested. With a BackBufferCount of 3,
  // indices 0, 1 and 2 all return the same surface, and 3 is refused.
  if (index >= m_params.BackBufferCount || type != D3DBACKBUFFER_TYPE_MONO) return D3DERR_INVALIDCALL;
  m_backBuffer->AddRef();
  *backBuffer = m_backBuffer;
  return D3D_OK;
}

// The output is nulled before the checks, so a failed call never leaves a stale pointer in it.
// Limits come from the adapter's caps, so what is accepted varies with the settings.
HRESULT SoftDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture8** texture) {
  if (texture == nullptr) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The pool values run from default through managed to system memory, so this comparison turns
  // away the scratch pool.
  if (width == 0 || height == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) return D3DERR_INVALIDCALL;  // no depth textures
  // Render targets must live in the default pool.
  if ((usage & D3DUSAGE_RENDERTARGET) != 0 && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  const AdapterSettings& settings = m_direct3d->Settings();
  if (!settings.FormatUsable(format, usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  const D3DCAPS8& caps = settings.caps;
  if (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight) return D3DERR_INVALIDCALL;
  // Applies only when the caps announce the restriction. A 256 x 64 texture passes here but fails
  // the next test if the caps also demand square textures.
  if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0 && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
    return D3DERR_INVALIDCALL;
  if ((caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) != 0 && width != height) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) != 0 && (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) == 0) return D3DERR_INVALIDCALL;
  // Tested last, so that invalid arguments are reported as such and only a well-formed request
  // gets the out-of-memory answer.
  if (settings.IsPoolRefused(pool)) return D3DERR_OUTOFVIDEOMEMORY;
  *texture = new SoftTexture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT SoftDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer8** buffer) {
  if (buffer == nullptr) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
  FvfLayout layout;
  // A zero FVF means the contents are undeclared, so any non-zero length will do. Otherwise the
  // code must decode and the buffer must hold at least one whole vertex: position plus diffuse
  // color takes 16 bytes, so a length of 12 is refused.
  if (fvf != 0 && (!DecodeFvf(fvf, layout) || length < layout.size)) return D3DERR_INVALIDCALL;
  *buffer = new SoftVertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

// The multisample type is ignored. The surface belongs to the default pool.
HRESULT SoftDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE,
                                              IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || !IsDepthFormat(format)) return D3DERR_INVALIDCALL;
  *surface = new SoftSurface(this, SoftSurface::Kind::DepthStencil, width, height, format, D3DPOOL_DEFAULT,
                             D3DUSAGE_DEPTHSTENCIL, nullptr);
  return D3D_OK;
}

HRESULT SoftDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface) {
  if (surface == nullptr) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Image surfaces have their own limit here and are not bound by the texture size, power-of-two
  // or square rules in the caps.
  if (width == 0 || height == 0 || width > 16384 || height > 16384) return D3DERR_INVALIDCALL;
  if (!m_direct3d->Settings().FormatUsable(format, 0)) return D3DERR_INVALIDCALL;
  *surface = new SoftSurface(this, SoftSurface::Kind::Image, width, height, format, D3DPOOL_SYSTEMMEM, 0, nullptr);
  return D3D_OK;
}

// The cast is unchecked: a non-null pointer must really be a SoftSurface. Surfaces of another
// device are rejected by the owner comparison, and null counts as not owned.
bool SoftDevice::OwnsSurface(IDirect3DSurface8* surface) const {
  return surface != nullptr && static_cast<SoftSurface*>(surface)->Owner() == this;
}

// Copies pixels without conversion or scaling. Since all rectangles are validated in a first pass,
// one bad entry fails the call with the destination untouched.
HRESULT SoftDevice::CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                              IDirect3DSurface8* destination, const POINT* destPoints) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (!OwnsSurface(source) || !OwnsSurface(destination) || source == destination) return D3DERR_INVALIDCALL;
  auto* src = static_cast<SoftSurface*>(source);
  auto* dst = static_cast<SoftSurface*>(destination);
  // The rows are copied as raw bytes, so both surfaces need the same format. Depth formats are
  // excluded.
  if (src->Format() != dst->Format() || !IsColorFormat(src->Format())) return D3DERR_INVALIDCALL;
  if (src->IsLocked() || dst->IsLocked()) return D3DERR_INVALIDCALL;
  RECT whole = {0, 0, static_cast<LONG>(src->Width()), static_cast<LONG>(src->Height())};
  // Without a rectangle list the whole source is copied and rectCount is ignored. With a list, a
  // count of zero is an error.
  UINT count = sourceRects != nullptr ? rectCount : 1;
  if (sourceRects != nullptr && rectCount == 0) return D3DERR_INVALIDCALL;
  auto rectAt = [&](UINT i) { return sourceRects != nullptr ? sourceRects[i] : whole; };
  auto pointAt = [&](UINT i) {
    RECT r = rectAt(i);
    // Without destination points each rectangle lands at the same position it has in the source.
    return destPoints != nullptr ? destPoints[i] : POINT{r.left, r.top};
  };
  // Everything is checked before anything is copied.
  for (UINT i = 0; i < count; ++i) {
    RECT r = rectAt(i);
    POINT p = pointAt(i);
    // Empty and inverted rectangles are errors too, which guarantees a positive width and height
    // in the copy loop.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
        r.right > static_cast<LONG>(src->Width()) || r.bottom > static_cast<LONG>(src->Height()))
      return D3DERR_INVALIDCALL;
    // The sums are made in 64 bits because a large point would overflow a LONG: 2147483647 plus a
    // width of 1 would turn negative and pass as in range.
    if (p.x < 0 || p.y < 0 || static_cast<int64_t>(p.x) + (r.right - r.left) > static_cast<int64_t>(dst->Width()) ||
        static_cast<int64_t>(p.y) + (r.bottom - r.top) > static_cast<int64_t>(dst->Height()))
      return D3DERR_INVALIDCALL;
  }
  int bytes = src->BytesPerPixel();
  for (UINT i = 0; i < count; ++i) {
    RECT r = rectAt(i);
    POINT p = pointAt(i);
    // For a rectangle from (8,4) to (24,12) sent to (0,0) at 2 bytes per pixel, each row is 32
    // bytes, read from offset 16 of source rows 4 to 11 and written to destination rows 0 to 7.
    size_t rowBytes = static_cast<size_t>(r.right - r.left) * bytes;
    for (LONG y = r.top; y < r.bottom; ++y)
      std::memcpy(dst->Row(static_cast<UINT>(p.y + (y - r.top))) + static_cast<size_t>(p.x) * bytes,
                  src->Row(static_cast<UINT>(y)) + static_cast<size_t>(r.left) * bytes, rowBytes);
  }
  return D3D_OK;
}

// The two null arguments differ: a null target keeps the current one, while a null depth surface
// detaches the current one. Nothing is changed until both have been checked.
HRESULT SoftDevice::SetRenderTarget(IDirect3DSurface8* renderTarget, IDirect3DSurface8* depthStencil) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  SoftSurface* target = m_renderTarget;
  if (renderTarget != nullptr) {
    if (!OwnsSurface(renderTarget)) return D3DERR_INVALIDCALL;
    target = static_cast<SoftSurface*>(renderTarget);
    if (!target->IsRenderTarget() || !IsColorFormat(target->Format())) return D3DERR_INVALIDCALL;
  }
  SoftSurface* depth = nullptr;
  if (depthStencil != nullptr) {
    if (!OwnsSurface(depthStencil)) return D3DERR_INVALIDCALL;
    depth = static_cast<SoftSurface*>(depthStencil);
    // The depth surface may be larger than the target but not smaller, so every target pixel has a
    // depth value.
    if (depth->GetKind() != SoftSurface::Kind::DepthStencil || depth->Width() < target->Width() ||
        depth->Height() < target->Height())
      return D3DERR_INVALIDCALL;
  }
  // References are added before the old ones are released. If the same surface is set again,
  // releasing first could destroy it while it is still needed.
  target->AddRef();
  if (depth != nullptr) depth->AddRef();
  if (m_renderTarget != nullptr) m_renderTarget->Release();
  if (m_depthStencil != nullptr) m_depthStencil->Release();
  m_renderTarget = target;
  m_depthStencil = depth;
  // A new target gets a viewport over the whole of it.
  m_viewport = D3DVIEWPORT8{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT SoftDevice::GetRenderTarget(IDirect3DSurface8** renderTarget) {
  if (renderTarget == nullptr) return D3DERR_INVALIDCALL;
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // No null test is needed: a target is bound from construction on, and SetRenderTarget can't
  // remove it.
  m_renderTarget->AddRef();
  *renderTarget = m_renderTarget;
  return D3D_OK;
}

HRESULT SoftDevice::GetDepthStencilSurface(IDirect3DSurface8** depthStencil) {
  if (depthStencil == nullptr) return D3DERR_INVALIDCALL;
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  *depthStencil = m_depthStencil;
  // With no depth surface bound, the output has already been set to null and the call reports that
  // nothing was found.
  if (m_depthStencil == nullptr) return D3DERR_NOTFOUND;
  m_depthStencil->AddRef();
  return D3D_OK;
}

// ---------------------------------------------------------------------------------------
// Scene, clear, states.

HRESULT SoftDevice::BeginScene() {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // Scenes don't nest. ResetStates also clears the flag, so a scene left open before a Reset
  // doesn't block the next one.
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT SoftDevice::EndScene() {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

// Fills the chosen surfaces inside the viewport, further limited by each rectangle. Depth and
// stencil share one pixel value, so clearing just one of them has to preserve the bits of the
// other.
HRESULT SoftDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if ((flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) == 0) return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 && m_depthStencil == nullptr) return D3DERR_INVALIDCALL;
  // The depth surface can be dereferenced here because the line above has ruled out a null one
  // whenever the stencil flag is set.
  if ((flags & D3DCLEAR_STENCIL) != 0 && !HasStencil(m_depthStencil->Format())) return D3DERR_INVALIDCALL;
  // A lost device reports success without drawing. The test follows the argument checks, so
  // invalid calls still fail.
  if (m_lost) return D3D_OK;
  // As Direct3D 8 reads them: a null list clears the whole viewport whatever the count, and a
  // list of no rectangles clears nothing.
  if (rects == nullptr) count = 0;
  else if (count == 0) return D3D_OK;
  LONG vx0 = static_cast<LONG>(m_viewport.X), vy0 = static_cast<LONG>(m_viewport.Y);
  LONG vx1 = vx0 + static_cast<LONG>(m_viewport.Width), vy1 = vy0 + static_cast<LONG>(m_viewport.Height);
  // A count of zero now stands for the whole viewport, which takes one pass of the loop without
  // reading rects.
  UINT n = count != 0 ? count : 1;
  for (UINT i = 0; i < n; ++i) {
    LONG x0 = vx0, y0 = vy0, x1 = vx1, y1 = vy1;
    if (count != 0) {
      // Intersects the rectangle with the viewport. For a viewport from 100 to 300 and a rectangle
      // from 50 to 200, columns 100 to 199 are cleared.
      x0 = std::max(x0, rects[i].x1);
      y0 = std::max(y0, rects[i].y1);
      x1 = std::min(x1, rects[i].x2);
      y1 = std::min(y1, rects[i].y2);
    }
    // Writes raw over the current area. Bits set in keepMask retain their old value, and a mask of
    // zero overwrites the whole pixel.
    auto fill = [&](SoftSurface* surface, uint32_t raw, uint32_t keepMask) {
      LONG fx1 = std::min<LONG>(x1, static_cast<LONG>(surface->Width()));
      LONG fy1 = std::min<LONG>(y1, static_cast<LONG>(surface->Height()));
      int bytes = surface->BytesPerPixel();
      // A whole-width clear of packed rows is one run: no per-row restart.
      if (bytes == 4 && keepMask == 0 && x0 == 0 && fx1 == static_cast<LONG>(surface->Width()) &&
          surface->Pitch() == 4 * fx1 && y0 < fy1) {
        // Requires full width and a pitch without padding, so the rows follow each other in
        // memory. Clearing all of a 640 x 480 surface becomes one fill of 307,200 words.
        uint32_t* words = reinterpret_cast<uint32_t*>(surface->Row(static_cast<UINT>(y0)));
        std::fill(words, words + static_cast<size_t>(fy1 - y0) * static_cast<size_t>(fx1), raw);
        return;
      }
      for (LONG y = y0; y < fy1; ++y) {
        uint8_t* row = surface->Row(static_cast<UINT>(y));
        // Four-byte pixels with nothing to preserve can be filled a row at a time without reading
        // the old values.
        if (bytes == 4 && keepMask == 0) {
          uint32_t* words = reinterpret_cast<uint32_t*>(row);
          std::fill(words + x0, words + fx1, raw);
          continue;
        }
        for (LONG x = x0; x < fx1; ++x) {
          uint8_t* p = row + static_cast<size_t>(x) * bytes;
          // The general path, for 2-byte pixels and for masked clears: old bits come through
          // keepMask and new ones through its complement.
          WriteRaw(p, bytes, (ReadRaw(p, bytes) & keepMask) | (raw & ~keepMask));
        }
      }
    };
    // Rectangles that miss the viewport are skipped. The row fill above relies on this, as it
    // needs its start to lie before its end.
    if (x0 >= x1 || y0 >= y1) continue;
    if (flags & D3DCLEAR_TARGET) fill(m_renderTarget, PackColor(m_renderTarget->Format(), color), 0);
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
      D3DFORMAT f = m_depthStencil->Format();
      // Clamping keeps the scaled depth within the range of the integer formats. Doubles are used
      // because a float can't represent the largest 24-bit and 32-bit results plus rounding
      // exactly.
      double zc = std::clamp(static_cast<double>(z), 0.0, 1.0);
      uint32_t raw = 0, keep = 0;
      switch (f) {
        case D3DFMT_D16:
        // Adding 0.5 rounds to nearest: a depth of 0.5 gives 32767.5 + 0.5, stored as 32768, and
        // 1.0 gives 65535.
        case D3DFMT_D16_LOCKABLE: raw = static_cast<uint32_t>(zc * 65535.0 + 0.5); break;
        case D3DFMT_D15S1:
          // Depth fills the upper 15 bits and stencil the lowest one, so depth 1.0 with stencil 1
          // packs to 0xFFFF.
          raw = (static_cast<uint32_t>(zc * 32767.0 + 0.5) << 1) | (stencil & 1u);
          // At least one of the two flags is set here, so at most one of these masks applies. If
          // both parts are cleared, keep stays zero.
          if (!(flags & D3DCLEAR_ZBUFFER)) keep = 0xFFFEu;
          if (!(flags & D3DCLEAR_STENCIL)) keep = 0x0001u;
          break;
        case D3DFMT_D32: raw = static_cast<uint32_t>(zc * 4294967295.0); break;
        default:
          // The remaining depth formats carry depth in the upper 24 bits and the low byte below
          // it. Depth 0.5 with stencil 3 gives 0x800000 shifted up by 8, plus 3, so 0x80000003.
          raw = (static_cast<uint32_t>(zc * 16777215.0 + 0.5) << 8) | (stencil & 0xFFu);
          // A clear of depth alone keeps the low byte, even in a format without stencil, and so
          // takes the per-pixel path. Clearing both parts leaves keep at zero and allows the fast
          // fills.
          if (!(flags & D3DCLEAR_ZBUFFER)) keep = 0xFFFFFF00u;
          if (!(flags & D3DCLEAR_STENCIL)) keep = 0x000000FFu;
          break;
      }
      fill(m_depthStencil, raw, keep);
    }
  }
  return D3D_OK;
}

// Matrices are stored as given. World matrices occupy states 256 to 511, so state 258 goes to
// m_world[2]. GetTransform uses the same mapping, and the two must be changed together.
HRESULT SoftDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  DWORD s = state;
  if (s == D3DTS_VIEW) m_view = *matrix;
  else if (s == D3DTS_PROJECTION) m_projection = *matrix;
  else if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) m_textureTransform[s - D3DTS_TEXTURE0] = *matrix;
  else if (s >= 256 && s < 512) m_world[s - 256] = *matrix;
  else return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT SoftDevice::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (matrix == nullptr) return D3DERR_INVALIDCALL;
  DWORD s = state;
  if (s == D3DTS_VIEW) *matrix = m_view;
  else if (s == D3DTS_PROJECTION) *matrix = m_projection;
  else if (s >= D3DTS_TEXTURE0 && s <= D3DTS_TEXTURE7) *matrix = m_textureTransform[s - D3DTS_TEXTURE0];
  else if (s >= 256 && s < 512) *matrix = m_world[s - 256];
  else return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT SoftDevice::SetViewport(const D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  const D3DVIEWPORT8& v = *viewport;
  // The viewport must lie inside the current render target, which Clear depends on. The sums are
  // 64-bit because X = 4294967295 with Width = 1 would wrap to 0 in 32 bits and pass.
  if (v.Width == 0 || v.Height == 0 || static_cast<uint64_t>(v.X) + v.Width > m_renderTarget->Width() ||
      static_cast<uint64_t>(v.Y) + v.Height > m_renderTarget->Height())
    return D3DERR_INVALIDCALL;
  // Written as a negated range test so that a NaN, which fails every comparison, is rejected too.
  // MinZ isn't required to be below MaxZ.
  if (!(v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f)) return D3DERR_INVALIDCALL;
  m_viewport = v;
  return D3D_OK;
}

HRESULT SoftDevice::GetViewport(D3DVIEWPORT8* viewport) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (viewport == nullptr) return D3DERR_INVALIDCALL;
  *viewport = m_viewport;
  return D3D_OK;
}

HRESULT SoftDevice::SetMaterial(const D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (material == nullptr) return D3DERR_INVALIDCALL;
  m_material = *material;
  return D3D_OK;
}

HRESULT SoftDevice::GetMaterial(D3DMATERIAL8* material) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (material == nullptr) return D3DERR_INVALIDCALL;
  *material = m_material;
  return D3D_OK;
}

HRESULT SoftDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (light == nullptr) return D3DERR_INVALIDCALL;
  auto it = m_lights.find(index);
  // A light set for the first time starts switched off. Replacing an existing one changes its
  // properties and keeps its enabled flag.
  if (it == m_lights.end()) m_lights.emplace(index, Light{*light, false});
  else it->second.light = *light;
  return D3D_OK;
}

HRESULT SoftDevice::GetLight(DWORD index, D3DLIGHT8* light) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  auto it = m_lights.find(index);
  if (light == nullptr || it == m_lights.end()) return D3DERR_INVALIDCALL;
  *light = it->second.light;
  return D3D_OK;
}

HRESULT SoftDevice::LightEnable(DWORD index, BOOL enable) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  auto it = m_lights.find(index);
  // Disabling an unknown light creates the entry as well, so GetLight and GetLightEnable succeed
  // for that index afterwards.
  if (it == m_lights.end()) {
    // Enabling an unset light gives it the default white directional light.
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DVECTOR{0.0f, 0.0f, 1.0f};
    it = m_lights.emplace(index, Light{light, false}).first;
  }
  // Any non-zero BOOL counts as on, and GetLightEnable then reports exactly TRUE.
  it->second.enabled = enable != FALSE;
  return D3D_OK;
}

HRESULT SoftDevice::GetLightEnable(DWORD index, BOOL* enable) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  auto it = m_lights.find(index);
  if (enable == nullptr || it == m_lights.end()) return D3DERR_INVALIDCALL;
  *enable = it->second.enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT SoftDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // State 0 names nothing, and the upper bound protects the array. The value itself is stored
  // without a check, so code that reads it must cope with any DWORD.
  if (state == 0 || state >= static_cast<DWORD>(kRenderStateCount)) return D3DERR_INVALIDCALL;
  m_renderStates[state] = value;
  return D3D_OK;
}

HRESULT SoftDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (value == nullptr || state == 0 || state >= static_cast<DWORD>(kRenderStateCount)) return D3DERR_INVALIDCALL;
  *value = m_renderStates[state];
  return D3D_OK;
}

HRESULT SoftDevice::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (texture == nullptr || stage >= static_cast<DWORD>(kStageCount)) return D3DERR_INVALIDCALL;
  *texture = m_textures[stage];
  // The caller gets its own reference. An empty stage yields null and still counts as success.
  if (*texture != nullptr) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT SoftDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (stage >= static_cast<DWORD>(kStageCount)) return D3DERR_INVALIDCALL;
  SoftTexture* soft = nullptr;
  if (texture != nullptr) {
    // The type must be checked before the cast, since other kinds of texture share this base
    // interface.
    if (texture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
    soft = static_cast<SoftTexture*>(static_cast<IDirect3DTexture8*>(texture));
    if (soft->Owner() != this) return D3DERR_INVALIDCALL;
    // The new texture gains its reference before the old one is released, which keeps it alive
    // when it is already bound to this stage.
    soft->AddRef();
  }
  if (m_textures[stage] != nullptr) m_textures[stage]->Release();
  m_textures[stage] = soft;
  return D3D_OK;
}

HRESULT SoftDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (value == nullptr || stage >= static_cast<DWORD>(kStageCount) || type == 0 ||
      type >= static_cast<DWORD>(kStageStateCount))
    return D3DERR_INVALIDCALL;
  *value = m_stageStates[stage][type];
  return D3D_OK;
}

HRESULT SoftDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // Both indexes are checked before the table is touched. As with render states, the value is
  // stored unexamined.
  if (stage >= static_cast<DWORD>(kStageCount) || type == 0 || type >= static_cast<DWORD>(kStageStateCount))
    return D3DERR_INVALIDCALL;
  m_stageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT SoftDevice::SetVertexShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  FvfLayout layout;
  // The handle is taken as an FVF code, with zero meaning none. Decoding serves only as a check
  // here, and the layout is thrown away.
  if (handle != 0 && !DecodeFvf(handle, layout)) return D3DERR_INVALIDCALL;
  m_fvf = handle;
  return D3D_OK;
}

HRESULT SoftDevice::GetVertexShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = m_fvf;
  return D3D_OK;
}

HRESULT SoftDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // Only stream 0 exists on this device.
  if (stream != 0) return D3DERR_INVALIDCALL;
  SoftVertexBuffer* soft = static_cast<SoftVertexBuffer*>(buffer);
  if (soft != nullptr) {
    // A bound buffer needs a non-zero stride. Unbinding with null accepts any stride and stores
    // zero, so m_stream and m_streamStride always agree.
    if (soft->Owner() != this || stride == 0) return D3DERR_INVALIDCALL;
    soft->AddRef();
  }
  if (m_stream != nullptr) m_stream->Release();
  m_stream = soft;
  m_streamStride = soft != nullptr ? stride : 0;
  return D3D_OK;
}

HRESULT SoftDevice::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (stream != 0 || buffer == nullptr || stride == nullptr) return D3DERR_INVALIDCALL;
  *buffer = m_stream;
  if (m_stream != nullptr) m_stream->AddRef();
  *stride = m_streamStride;
  return D3D_OK;
}

HRESULT SoftDevice::CreatePixelShader(const DWORD* function, DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (function == nullptr || handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = 0;
  auto program = std::make_unique<PsProgram>();
  // The program is decoded before a handle is spent, so a failure adds nothing to m_shaders and
  // leaves the caller's handle at zero. The caps set the shader version that the decoder is given.
  if (!DecodePixelShader(function, m_direct3d->Settings().caps.PixelShaderVersion, *program)) return D3DERR_INVALIDCALL;
  // Handles come from a counter that deletion doesn't wind back, so an old handle isn't soon given
  // to another shader.
  DWORD id = m_nextShader++;
  m_shaders.emplace(id, std::move(program));
  *handle = id;
  return D3D_OK;
}

HRESULT SoftDevice::SetPixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // Zero is accepted without a lookup, since it deselects the current shader.
  if (handle != 0 && m_shaders.find(handle) == m_shaders.end()) return D3DERR_INVALIDCALL;
  m_pixelShader = handle;
  return D3D_OK;
}

HRESULT SoftDevice::GetPixelShader(DWORD* handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (handle == nullptr) return D3DERR_INVALIDCALL;
  *handle = m_pixelShader;
  return D3D_OK;
}

HRESULT SoftDevice::SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  // The count is compared with the room left after reg, not added to it: reg 1 with count
  // 0xFFFFFFFF would wrap to 0 and seem to fit.
  if (data == nullptr || reg >= kPsConstCount || count > kPsConstCount - reg) return D3DERR_INVALIDCALL;
  // Each register is four floats and the rows are contiguous, so one copy can span several
  // registers. A count of zero copies nothing.
  std::memcpy(m_psConstants[reg], data, sizeof(float) * 4 * count);
  return D3D_OK;
}

HRESULT SoftDevice::GetPixelShaderConstant(DWORD reg, void* data, DWORD count) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  if (data == nullptr || reg >= kPsConstCount || count > kPsConstCount - reg) return D3DERR_INVALIDCALL;
  std::memcpy(data, m_psConstants[reg], sizeof(float) * 4 * count);
  return D3D_OK;
}

HRESULT SoftDevice::DeletePixelShader(DWORD handle) {
  std::lock_guard<std::recursive_mutex> lock(m_callLock);
  auto it = m_shaders.find(handle);
  if (it == m_shaders.end()) return D3DERR_INVALIDCALL;
  // Deleting the selected shader deselects it first, so m_pixelShader can't go on naming an entry
  // that has been erased.
  if (m_pixelShader == handle) m_pixelShader = 0;
  m_shaders.erase(it);
  return D3D_OK;
}

}  // namespace platform::d3d8
