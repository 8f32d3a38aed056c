/*
 * Owns the Direct3D 8 device together with its texture pool, default render states and original
 * render targets. CreateDevice tries the device types in turn, and ResetDevice changes the mode of
 * a working device or builds a new one; on success both store the size, apply the default states
 * and keep a reference to the new back buffer and depth surface. RestoreDevice wraps a reset in
 * the notices that let registered resources drop and remake what they hold. The scene and clear
 * calls check the device first and answer false when it is unusable, logging calls that Direct3D
 * refuses.
 */
#include "engine/graphics/D3DDevice.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DError.h"
#include "engine/graphics/D3DResource.h"
#include "engine/graphics/D3DTexturePool.h"
#include "engine/graphics/Direct3D8.h"

namespace {

// Software vertex processing does not depend on hardware support, so the same flags serve each
// device type tried below. The multithreaded flag makes Direct3D guard its own calls with a lock.
constexpr DWORD kBehavior = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED;

}  // namespace

CD3DDevice::CD3DDevice(CDirect3D8* owner) : m_Owner(owner) {
  ClearStateCache();
  m_TexturePool = new CD3DTexturePool();
  // Zero bits ask for a windowed device. If none can be made the object still exists with a null
  // device, and calls such as BeginScene answer false.
  CreateDevice(0, 0, 0);
  ApplyDefaultStates();
}

CD3DDevice::~CD3DDevice() {
  // The order matters: registered resources are told while the device still exists, then the
  // default states unbind textures and the vertex buffer, and only then does the device go. The
  // pool is deleted last because _ReleaseDeviceObjects still empties its lists.
  GetD3DResourceRegistry().OnDestroyDevice(_ResourceWindow());
  _ReleaseKeptTargets();
  ApplyDefaultStates();
  _ReleaseDeviceObjects();
  delete m_TexturePool;
  m_TexturePool = nullptr;
}

void CD3DDevice::_ReleaseDeviceObjects() {
  // Textures and kept surfaces belong to the device and are given back before it is released. The
  // pool object itself stays, ready for the next device.
  if (m_TexturePool != nullptr) {
    m_TexturePool->ReleaseReuseList();
    m_TexturePool->ReleaseInUseList();
  }
  _ReleaseKeptTargets();
  if (m_Device != nullptr) m_Device->Release();
  m_Device = nullptr;
  m_Width = m_Height = m_Bits = 0;
  m_InScene = false;
  _ForgetDeviceStates();
  // Nothing is bound to a device that is gone; the stages must not name objects that may go too.
  for (DWORD stage = 0; stage < kStageCount; ++stage) _ForgetStageTexture(stage);
  m_VertexBuffer = nullptr;
}

void CD3DDevice::ReleaseDevice() { _ReleaseDeviceObjects(); }

CD3DDeviceCaps* CD3DDevice::GetCaps() { return m_Owner != nullptr ? m_Owner->GetCaps() : nullptr; }

// Zero bits mean windowed: the back buffer takes the desktop format, and its zero size lets
// Direct3D use the client area of the window. Other values mean full screen. The size is passed by
// reference so that a full-screen request of 0 x 0 hands the client size back to the caller, which
// stores it; a windowed call leaves both numbers as they were given.
void CD3DDevice::_FillPresentParameters(D3DPRESENT_PARAMETERS& params, int& width, int& height, int bits) {
  // Clears the fields not set below, among them the refresh rate, which has to stay 0 for a
  // windowed device.
  params = D3DPRESENT_PARAMETERS{};
  D3DDISPLAYMODE desktop{};
  m_Owner->GetAdapterDisplayMode(desktop, 0);
  if (bits == 0) {
    params.BackBufferWidth = 0;
    params.BackBufferHeight = 0;
    params.BackBufferFormat = desktop.Format;
    params.Windowed = TRUE;
  } else {
    if (width == 0 && height == 0) {
      RECT client{};
      GetClientRect(m_Owner->GetHWnd(), &client);
      width = client.right - client.left;
      height = client.bottom - client.top;
    }
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    switch (bits) {
      case 15: params.BackBufferFormat = D3DFMT_X1R5G5B5; break;
      case 16: params.BackBufferFormat = D3DFMT_R5G6B5; break;
      case 32: params.BackBufferFormat = D3DFMT_X8R8G8B8; break;
      // A depth not listed, 24 for example, falls back to the desktop format.
      default: params.BackBufferFormat = desktop.Format; break;
    }
    params.Windowed = FALSE;
    params.FullScreen_RefreshRateInHz = desktop.RefreshRate;
  }
  params.BackBufferCount = 1;
  // With this swap effect the back buffer contents are undefined after Present, so a frame cannot
  // build on the one before it.
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.EnableAutoDepthStencil = m_AutoDepthStencil ? TRUE : FALSE;
  params.AutoDepthStencilFormat = D3DFMT_D16;
}

bool CD3DDevice::CreateDevice(int width, int height, int bits) {
  // This zeroes the stored size and depth. The arguments are copies, so they survive even when
  // RestoreDevice passed in those same members.
  _ReleaseDeviceObjects();
  if (m_Owner == nullptr) return false;
  D3DPRESENT_PARAMETERS params;
  _FillPresentParameters(params, width, height, bits);
  static const struct {
    D3DDEVTYPE type;
    const char* failure;
  } kTypes[] = {
      {D3DDEVTYPE_HAL, "CD3DDevice::CreateDevice() D3D_HAL/SoftwareVertex での作成に失敗"},
      {D3DDEVTYPE_SW, "CD3DDevice::CreateDevice() D3D_SW/SoftwareVertex での作成に失敗"},
      {D3DDEVTYPE_REF, "CD3DDevice::CreateDevice() D3D_REF/SoftwareVertex での作成に失敗"},
  };
  for (const auto& attempt : kTypes) {
    // Direct3D may write to the parameters, so each attempt gets a fresh copy and a failed one
    // cannot affect the next.
    D3DPRESENT_PARAMETERS tried = params;
    m_Device = m_Owner->CreateDevice(tried, 0, attempt.type, kBehavior);
    if (m_Device != nullptr) break;
    DebugPrintf("%s", attempt.failure);
  }
  if (m_Device == nullptr) {
    DebugPrintf("CD3DDevice::CreateDevice() 以降Direct3Dを使用することができません");
    return false;
  }
  m_Width = width;
  m_Height = height;
  m_Bits = bits;
  ApplyDefaultStates();
  _KeepDefaultTargets();
  return true;
}

bool CD3DDevice::ResetDevice(int width, int height, int bits) {
  CAppBase* app = CAppManager::GetApp(0);
  CWindow* window = app != nullptr ? app->GetWindow() : nullptr;
  // A window that is missing, inactive or minimised makes the call fail before anything is
  // touched, so the caller can try again later.
  if (window == nullptr || !window->IsActive() || IsIconic(window->GetHWnd()) || m_Owner == nullptr) return false;
  // Both a lost device and one ready for a reset report failure codes, so either is replaced by a
  // new device. Reset below therefore serves a device that still works, as in a change of mode.
  if (!IsDeviceOK()) return CreateDevice(width, height, bits);
  // Everything the device hands out belongs to the old state; Reset makes it anew.
  _ReleaseKeptTargets();
  D3DPRESENT_PARAMETERS params;
  _FillPresentParameters(params, width, height, bits);
  HRESULT hr = m_Device->Reset(&params);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::ResetDevice() Reset()に失敗[APIReturnValue:%s]", hr);
    // After a failed Reset the device is not usable, so it is let go and the object is left
    // without one.
    _ReleaseDeviceObjects();
    return false;
  }
  // Reset puts the device back to its own default states, so the remembered values no longer
  // describe it. They have to go before the defaults are applied again.
  _ForgetDeviceStates();
  m_InScene = false;
  m_Width = width;
  m_Height = height;
  m_Bits = bits;
  ApplyDefaultStates();
  _KeepDefaultTargets();
  return true;
}

// Resources register under the window of the thread that made them, which is the owner's.
HWND CD3DDevice::_ResourceWindow() const {
  return m_Owner != nullptr ? m_Owner->GetHWnd() : CAppManager::GetHWnd();
}

// Resources must give up their device objects before the reset and may remake them only after it
// worked. When the reset fails no second notice goes out, so repeated tries can send OnLostDevice
// several times before one OnResetDevice.
bool CD3DDevice::RestoreDevice() {
  HWND window = _ResourceWindow();
  GetD3DResourceRegistry().OnLostDevice(window);
  if (!ResetDevice(m_Width, m_Height, m_Bits)) return false;
  GetD3DResourceRegistry().OnResetDevice(window);
  return true;
}

bool CD3DDevice::IsDeviceOK() { return m_Device != nullptr && SUCCEEDED(m_Device->TestCooperativeLevel()); }

bool CD3DDevice::IsDeviceLost() { return !IsDeviceOK(); }

bool CD3DDevice::IsInScene() { return IsDeviceOK() && m_InScene; }

void CD3DDevice::_KeepDefaultTargets() {
  _ReleaseKeptTargets();
  if (m_Device == nullptr) return;
  // Getting a surface adds a reference, which _ReleaseKeptTargets gives back; a failed call must
  // leave null there, or that release would act on a bad pointer.
  if (FAILED(m_Device->GetRenderTarget(&m_KeptTarget))) m_KeptTarget = nullptr;
  if (HasDepthBuffer() && FAILED(m_Device->GetDepthStencilSurface(&m_KeptDepth))) m_KeptDepth = nullptr;
  m_KeptViewport = GetViewport();
}

void CD3DDevice::_ReleaseKeptTargets() {
  if (m_KeptTarget != nullptr) m_KeptTarget->Release();
  if (m_KeptDepth != nullptr) m_KeptDepth->Release();
  m_KeptTarget = nullptr;
  m_KeptDepth = nullptr;
  m_KeptViewport = CD3DViewport();
}

// Results of the single calls are ignored and the answer is true even without a device. It also
// runs during destruction, where it serves to unbind what is still set.
bool CD3DDevice::ApplyDefaultStates() {
  EnableZBuffer(true, true);
  EnableStencil(false);
  ClearTarget(0xFF000000u);
  ClearZBuffer(1.0f);
  SetVertexShader(0);
  SetVertexBuffer(nullptr);
  EnableDither(false);
  EnableSpecular(false);
  EnableAntialias(false);
  SetShadeMode(D3DSHADE_GOURAUD, D3DFILL_SOLID);
  SetRenderState(D3DCULL_CCW);
  Matrix4 view;
  // Puts the camera at the origin, looking along positive Z with Y up.
  MatrixLookAt(view, Vector3{0.0f, 0.0f, 0.0f}, Vector3{0.0f, 0.0f, 1.0f}, Vector3{0.0f, 1.0f, 0.0f});
  SetViewTransform(view);
  SetPerspective(100.0f, 1000.0f, 3.14159265358979323846f / 4.0f);
  SetZBufferFunc(D3DCMP_LESSEQUAL);
  EnableAlphaBlend(false);
  // One times the source plus zero times the target is the source itself, so switching blending on
  // without choosing a mode still draws opaque.
  SetAlphaBlendMode(D3DBLEND_ONE, D3DBLEND_ZERO);
  EnableAlphaBlendTest(false);
  SetAlphaBlendTestFunc(D3DCMP_ALWAYS, 0);
  SetPixelShader(0);
  EnableLight(false);
  SetLightAmbient(0);
  // The loop ends because RemoveLight takes the front entry out of the list. The index is copied
  // first, since the entry is gone after that, and the light is switched off while it is still
  // known.
  while (!m_Lights.empty()) {
    int index = m_Lights.front().index;
    EnableLightObject(index, false);
    RemoveLight(index);
  }
  CD3DMaterial none;
  SetMaterial(&none);
  for (DWORD stage = 0; stage < kStageCount; ++stage) {
    SetTexture(stage, nullptr);
    SetTextureAddressMode(stage, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP);
    SetTextureFilter(stage, D3DTEXF_POINT, D3DTEXF_POINT);
    // Disabling the colour operation of a stage also cuts off the stages above it, so with stage 0
    // disabled no texture is applied.
    SetTextureColorBlendMode(stage, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
    SetTextureAlphaBlendMode(stage, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT);
  }
  EnableFog(false);
  SetFogColor(0xFF000000u);
  SetFogRange(0.0f, 1.0f, false);
  return true;
}

bool CD3DDevice::BeginScene() {
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->BeginScene();
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::BeginScene() BeginScene()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  m_InScene = true;
  return true;
}

bool CD3DDevice::EndScene() {
  // Cleared before the device check, so a device lost in the middle of a scene does not leave the
  // flag set.
  m_InScene = false;
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->EndScene();
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::EndScene() EndScene()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::Present() {
  if (!IsDeviceOK()) return false;
  // The null arguments present the whole back buffer to the whole client area of the device
  // window.
  HRESULT hr = m_Device->Present(nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::Present() Present()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::ClearTarget(D3DCOLOR color) {
  if (!IsDeviceOK()) return false;
  // A count of 0 without rectangles clears the whole viewport. The flag selects the colour target
  // alone, so the depth and stencil values passed here have no effect.
  HRESULT hr = m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::ClearTarget() Clear()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::ClearZBuffer(float z) {
  // Direct3D refuses to clear a depth buffer that does not exist, so without one the call returns
  // quietly instead of logging a failure.
  if (!HasDepthBuffer() || !IsDeviceOK()) return false;
  HRESULT hr = m_Device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, z, 0);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::ClearZBuffer() Clear()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}

bool CD3DDevice::ClearStencil(DWORD value) {
  if (!IsDeviceOK()) return false;
  HRESULT hr = m_Device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, value);
  if (FAILED(hr)) {
    LogD3DFailure("CD3DDevice::ClearStencil() Clear()に失敗[APIReturnValue:%s]", hr);
    return false;
  }
  return true;
}
