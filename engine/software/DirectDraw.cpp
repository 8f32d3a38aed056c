/*
 * Brings up DirectDraw for a window and tears it down in dependency order. The manager's static
 * functions find the single instance, take its lock and search the list by window; Initialize
 * builds a CDirectDraw, whose constructor creates the COM object, sets the normal cooperative
 * level and makes the clipper. Destruction runs the other way: clipper, display mode, surfaces,
 * interface, then COM. Success is judged by whether GetInterface is non-null, since the
 * constructors only log their failures.
 */
#include "engine/software/DirectDraw.h"

#include "engine/foundation/ComInitialize.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/Singleton.h"
#include "engine/software/DirectDrawSurface.h"
#include "platform/kernel/Com.h"

// ---------------------------------------------------------------------------------------------
// Clipper.

CDirectDrawClipper::CDirectDrawClipper(CDirectDraw* owner) {
  IDirectDraw7* ddraw = owner != nullptr ? owner->GetInterface() : nullptr;
  if (ddraw == nullptr || FAILED(ddraw->CreateClipper(0, &m_Clipper, nullptr))) {
    DebugPrintf("CDirectDrawClipper::CDirectDrawClipper() DirectDrawClipper作成失敗");
    m_Clipper = nullptr;
    return;
  }
  // The clip list follows this window from here on. A clipper without a window is of no use, so a
  // failure gives the interface back and leaves null.
  if (FAILED(m_Clipper->SetHWnd(0, owner->GetHWnd()))) {
    DebugPrintf("CDirectDrawClipper::CDirectDrawClipper() SetHWnd()に失敗しました");
    m_Clipper->Release();
    m_Clipper = nullptr;
  }
}

CDirectDrawClipper::~CDirectDrawClipper() {
  if (m_Clipper != nullptr) m_Clipper->Release();
  m_Clipper = nullptr;
}

// ---------------------------------------------------------------------------------------------
// DirectDraw object.

CDirectDraw::CDirectDraw(HWND window) : m_hWnd(window) {
  if (!_Initialize()) DebugPrintf("CDirectDraw::CDirectDraw() DirectDraw作成に失敗しました");
}

CDirectDraw::~CDirectDraw() { _Finalize(); }

IDirectDrawClipper* CDirectDraw::GetClipperInterface() {
  return m_Clipper != nullptr ? m_Clipper->GetInterface() : nullptr;
}

bool CDirectDraw::_Initialize() {
  // Each failure exit below pairs this with ComUninitialize; after a success, _Finalize does it.
  if (!ComInitialize()) return false;
  if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                              reinterpret_cast<void**>(&m_DirectDraw)))) {
    m_DirectDraw = nullptr;
    DebugPrintf("CDirectDraw::_Initialize() CoCreateInstanceに失敗しました");
    ComUninitialize();
    return false;
  }
  // An object from CoCreateInstance must be initialised before use. Null selects the active
  // display driver; if that fails, the software emulation is tried before giving up.
  if (FAILED(m_DirectDraw->Initialize(nullptr))) {
    DebugPrintf("CDirectDraw::_Initialize() HALでのInitializeに失敗しました");
    if (FAILED(m_DirectDraw->Initialize(DDCREATE_EMULATIONONLY))) {
      DebugPrintf("CDirectDraw::_Initialize() HELでのInitializeに失敗しました");
      m_DirectDraw->Release();
      m_DirectDraw = nullptr;
      ComUninitialize();
      return false;
    }
  }
  SetCooperativeLevel(kDirectDrawLevelNormal);
  // A failed clipper does not fail the whole object: GetClipperInterface then answers null.
  _CreateClipper();
  return true;
}

bool CDirectDraw::_CreateClipper() {
  m_Clipper.reset();
  m_Clipper = std::make_unique<CDirectDrawClipper>(this);
  return m_Clipper->GetInterface() != nullptr;
}

void CDirectDraw::_Finalize() {
  m_Clipper.reset();
  // A null interface means _Initialize failed and has already balanced COM, so nothing may be
  // undone a second time.
  if (m_DirectDraw != nullptr) {
    if (m_FullScreen) {
      // The mode is restored while the window still holds the full-screen level, and only then is
      // the level lowered to normal.
      m_DirectDraw->RestoreDisplayMode();
      if (SUCCEEDED(m_DirectDraw->SetCooperativeLevel(m_hWnd, kDirectDrawLevelNormal))) m_FullScreen = false;
    }
    // Surfaces made from this object must not outlive its interface.
    CDirectDrawSurfaceRegistry::ReleaseAll(this);
    m_DirectDraw->Release();
    ComUninitialize();
  }
  m_DirectDraw = nullptr;
}

bool CDirectDraw::SetCooperativeLevel(DWORD flags) {
  if (m_DirectDraw == nullptr || FAILED(m_DirectDraw->SetCooperativeLevel(m_hWnd, flags))) return false;
  // Reached only on success, so a refused change keeps the old state. kDirectDrawLevelFullScreen
  // gives true here, kDirectDrawLevelNormal false.
  m_FullScreen = (flags & DDSCL_FULLSCREEN) != 0;
  return true;
}

bool CDirectDraw::SetDisplayMode(int width, int height, int bpp, int refreshRate) {
  if (m_DirectDraw == nullptr) return false;
  return SUCCEEDED(m_DirectDraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                                static_cast<DWORD>(bpp), static_cast<DWORD>(refreshRate), 0));
}

bool CDirectDraw::RestoreDisplayMode() {
  if (m_DirectDraw == nullptr) return false;
  return SUCCEEDED(m_DirectDraw->RestoreDisplayMode());
}

// ---------------------------------------------------------------------------------------------
// Manager.

CDirectDrawManager& GetDirectDrawManager() { return EngineSingleton<CDirectDrawManager>(); }

CDirectDrawManager::CDirectDrawManager() {
  // Built first, so destroyed after this manager: objects left at exit still release their
  // surfaces through it and log through the log.
  GetDirectDrawSurfaceRegistry();
  GetDebugLog();
}

CDirectDrawManager::~CDirectDrawManager() {
  if (!m_Entries.empty()) {
    DebugPrintf("CDirectDrawManager::~CDirectDrawManager() DirectDrawが解放されずにいるものがあります");
    for (CDirectDraw* entry : m_Entries) delete entry;
  }
  m_Entries.clear();
}

bool CDirectDrawManager::Initialize(HWND window) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  // Held from the search to the push_back, so two threads cannot both find the window free and
  // make two objects for it.
  CCriticalLock lock(&manager.m_Lock);
  for (CDirectDraw* entry : manager.m_Entries) {
    if (entry->GetHWnd() == window) {
      DebugPrintf("CDirectDrawManager::Initialize() hWndにDirectDrawが複数作成されようとしました");
      return false;
    }
  }
  auto made = std::make_unique<CDirectDraw>(window);
  // On this return the unique_ptr destroys the failed object; ownership passes to the list only
  // through release() below.
  if (made->GetInterface() == nullptr) return false;
  manager.m_Entries.push_back(made.release());
  return true;
}

CDirectDraw* CDirectDrawManager::Get(HWND window) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  CCriticalLock lock(&manager.m_Lock);
  for (CDirectDraw* entry : manager.m_Entries)
    if (entry->GetHWnd() == window) return entry;
  return nullptr;
}

void CDirectDrawManager::Finalize(HWND window) {
  CDirectDrawManager& manager = GetDirectDrawManager();
  CCriticalLock lock(&manager.m_Lock);
  for (auto it = manager.m_Entries.begin(); it != manager.m_Entries.end(); ++it) {
    if ((*it)->GetHWnd() == window) {
      // This runs _Finalize, which takes the surface registry's lock while the manager's is held.
      // Code that holds the registry's lock must therefore not call into the manager, or the two
      // could deadlock.
      delete *it;
      manager.m_Entries.erase(it);
      // The erase has invalidated the iterator, so the loop must not go on; a window has at most
      // one entry anyway.
      return;
    }
  }
}

size_t CDirectDrawManager::GetCount() {
  CDirectDrawManager& manager = GetDirectDrawManager();
  CCriticalLock lock(&manager.m_Lock);
  return manager.m_Entries.size();
}
