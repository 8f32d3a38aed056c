/*
 * Sets up and tears down Direct3D for each window. CDirect3D8 creates the Direct3D object, then
 * the capabilities and the device object, and releases them in reverse. The manager lists one such
 * object per window behind a lock, and its static functions forward to the process-wide instance.
 * _Initialize also hands CAppManager the look-ups through which other code reaches a window's
 * device and capabilities.
 */
#include "engine/graphics/Direct3D8.h"

#include <algorithm>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Singleton.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/D3DDevice.h"
#include "engine/graphics/D3DDeviceCaps.h"
#include "engine/graphics/D3DError.h"

CDirect3D8::CDirect3D8(HWND window) : m_hWnd(window) { _Create(); }

CDirect3D8::~CDirect3D8() { Release(); }

// The Direct3D object comes first because the other two are built from this object. They are
// created even when it is null, so success is judged by GetDirect3D.
void CDirect3D8::_Create() {
  m_Direct3D = Direct3DCreate8(D3D_SDK_VERSION);
  CreateCaps();
  CreateDeviceObject();
  if (m_Direct3D == nullptr) DebugPrintf("CDirect3D8::CDirect3D8() Direct3D作成に失敗しました");
}

void CDirect3D8::Release() {
  DeleteDeviceObject();
  DeleteCaps();
  if (m_Direct3D != nullptr) m_Direct3D->Release();
  m_Direct3D = nullptr;
}

// The object keeps its window and its place in the manager's list, but device and capability
// pointers obtained earlier become invalid.
bool CDirect3D8::Recreate() {
  Release();
  _Create();
  return m_Direct3D != nullptr;
}

void CDirect3D8::CreateCaps() {
  DeleteCaps();
  m_Caps = new CD3DDeviceCaps(this, 0, D3DDEVTYPE_HAL);
}

void CDirect3D8::DeleteCaps() {
  delete m_Caps;
  m_Caps = nullptr;
}

void CDirect3D8::CreateDeviceObject() {
  DeleteDeviceObject();
  m_Device = new CD3DDevice(this);
}

void CDirect3D8::DeleteDeviceObject() {
  // The device's destructor still reaches the device through the manager while it runs.
  delete m_Device;
  // Cleared only after the delete, so GetDevice still answers while the destructor runs.
  m_Device = nullptr;
}

IDirect3DDevice8* CDirect3D8::CreateDevice(D3DPRESENT_PARAMETERS& params, UINT adapter, D3DDEVTYPE type,
                                           DWORD behavior) {
  if (m_Direct3D == nullptr) return nullptr;
  IDirect3DDevice8* device = nullptr;
  HRESULT hr = m_Direct3D->CreateDevice(adapter, type, CAppManager::GetHWnd(), behavior, &params, &device);
  if (FAILED(hr)) {
    DebugPrintf("CDirect3D8::CreateDevice() CreateDevice()に失敗[APIReturnValue:%s]", GetD3DErrorString(hr).c_str());
    return nullptr;
  }
  return device;
}

bool CDirect3D8::GetAdapterDisplayMode(D3DDISPLAYMODE& mode, UINT adapter) {
  mode = D3DDISPLAYMODE{};
  if (m_Direct3D == nullptr) return false;
  HRESULT hr = m_Direct3D->GetAdapterDisplayMode(adapter, &mode);
  if (FAILED(hr)) {
    // Zeroed again in case the failed call wrote part of the record.
    mode = D3DDISPLAYMODE{};
    DebugPrintf("CDirect3D8::GetAdapterDisplayMode() GetAdapterDisplayMode()に失敗[APIReturnValue:%s]",
                GetD3DErrorString(hr).c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

CDirect3D8Manager::~CDirect3D8Manager() {
  if (!m_List.empty()) {
    DebugPrintf("CDirect3D8Manager::~CDirect3D8Manager() Direct3Dが解放されずにいるものがあります");
  }
  while (!m_List.empty()) {
    CDirect3D8* direct3d = m_List.back();
    // Removed from the list only after its destructor has run, as in _Finalize; the newest goes
    // first.
    delete direct3d;
    m_List.pop_back();
  }
}

CDirect3D8Manager& GetDirect3D8Manager() { return EngineSingleton<CDirect3D8Manager>(); }

bool CDirect3D8Manager::Initialize(HWND window) { return GetDirect3D8Manager()._Initialize(window); }

CDirect3D8* CDirect3D8Manager::Get(HWND window) { return GetDirect3D8Manager()._Get(window); }

void CDirect3D8Manager::Finalize(HWND window) { GetDirect3D8Manager()._Finalize(window); }

namespace {

// What the context registry, which sits below this layer, answers its Direct3D look-ups with.
const CAppManager::Direct3DLookups kLookups = {
    [](HWND window) { return CDirect3D8Manager::Get(window); },
    [](CDirect3D8* direct3D) { return direct3D->GetDevice(); },
    [](CDirect3D8* direct3D) { return direct3D->GetCaps(); },
};

}  // namespace

bool CDirect3D8Manager::_Initialize(HWND window) {
  // Installed before any CDirect3D8 is built, so look-ups through CAppManager are available during
  // construction.
  CAppManager::SetDirect3DLookups(&kLookups);
  CCriticalLock lock(&m_Lock);
  // _Get takes m_Lock again on the same thread, so the lock must allow re-entry.
  if (_Get(window) != nullptr) {
    DebugPrintf("CDirect3DManager::Initialize() hWndにDirect3Dが複数作成されようとしました");
    return false;
  }
  CDirect3D8* direct3d = new CDirect3D8(window);
  // The constructor cannot report failure itself; an object without Direct3D is discarded and
  // never listed.
  if (direct3d->GetDirect3D() == nullptr) {
    delete direct3d;
    return false;
  }
  m_List.push_back(direct3d);
  return true;
}

CDirect3D8* CDirect3D8Manager::_Get(HWND window) {
  CCriticalLock lock(&m_Lock);
  for (CDirect3D8* direct3d : m_List)
    if (direct3d->GetHWnd() == window) return direct3d;
  return nullptr;
}

void CDirect3D8Manager::_Finalize(HWND window) {
  CCriticalLock lock(&m_Lock);
  auto it = std::find_if(m_List.begin(), m_List.end(), [&](CDirect3D8* d) { return d->GetHWnd() == window; });
  if (it == m_List.end()) return;
  // An index rather than the iterator is kept across the delete, since an iterator would become
  // invalid if the vector reallocated meanwhile.
  size_t index = static_cast<size_t>(it - m_List.begin());
  // Deleted while still listed: the device's destroy notices find their device through it.
  delete m_List[index];
  m_List.erase(m_List.begin() + static_cast<std::ptrdiff_t>(index));
}
