/*
 * Holds a list of records, with one slot per kind of object, behind a single lock in the
 * process-wide CAppManager. The public setters, unsetters and getters hand a member pointer to
 * _Set, _Unset and _Get, which lock, find the record and touch that one slot. A record is added
 * when a Set finds none and goes when its last slot is unset. The Direct3D look-ups use a separate
 * atomic table pointer and need the records only for a default window.
 */
#include "engine/foundation/app/AppManager.h"

#include <atomic>

#include "engine/foundation/app/AppBase.h"
#include "engine/foundation/Singleton.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/Thread.h"

CAppManager& GetAppManager() { return EngineSingleton<CAppManager>(); }

// Callers hold m_Lock: the result points into m_Records, and an insertion or erase can invalidate
// it.
CAppManager::Record* CAppManager::_Find(Key key) {
  if (key == 0) {
    DWORD self = GetCurrentThreadId();
    for (Record& r : m_Records)
      if (r.threadId == self) return &r;
    return nullptr;
  }
  HWND window = reinterpret_cast<HWND>(key);
  // The key is non-zero here, so an application without a window, whose GetHWnd is null, does not
  // match.
  for (Record& r : m_Records)
    if (r.app != nullptr && r.app->GetHWnd() == window) return &r;
  return nullptr;
}

CAppManager::Record& CAppManager::_FindOrAdd(Key key) {
  if (Record* r = _Find(key)) return *r;
  Record r;
  r.threadId = GetCurrentThreadId();
  m_Records.push_back(r);
  return m_Records.back();
}

template <class T>
void CAppManager::_Set(T* Record::*field, T* value, Key key) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  m._FindOrAdd(key).*field = value;
}

template <class T>
void CAppManager::_Unset(T* Record::*field, T* value) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  for (auto it = m.m_Records.begin(); it != m.m_Records.end(); ++it) {
    // Matched by pointer, not by thread, so an object can be unset from a thread other than the
    // one that set it.
    if ((*it).*field != value) continue;
    (*it).*field = nullptr;
    // A record holding an app and graphics outlives UnsetApp and goes with UnsetGraphics. The
    // erase invalidates the iterator, so the loop must end here.
    if (it->IsEmpty()) m.m_Records.erase(it);
    return;
  }
}

template <class T>
T* CAppManager::_Get(T* Record::*field, Key key) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  Record* r = m._Find(key);
  // The lock covers the look-up alone and does not keep the object alive, so an owner must unset
  // it before destroying it.
  return r != nullptr ? r->*field : nullptr;
}

void CAppManager::SetApp(CAppBase* app, Key key) {
  // The engine's error boxes below this layer are owned by the calling thread's window.
  SetOwnerWindowProvider(&CAppManager::GetHWnd);
  _Set(&Record::app, app, key);
}
void CAppManager::SetGameHost(CGameHost* host, Key key) { _Set(&Record::host, host, key); }
void CAppManager::SetBackBuffer(CGDIBackBuffer* buffer, Key key) { _Set(&Record::backBuffer, buffer, key); }
void CAppManager::SetSoundDevice(CSoundDevice* device, Key key) { _Set(&Record::soundDevice, device, key); }
void CAppManager::SetGraphics(CGraphicsHandle* graphics, Key key) { _Set(&Record::graphics, graphics, key); }

void CAppManager::UnsetApp(CAppBase* app) {
  // Null would match the first record whose app slot is empty.
  if (app != nullptr) _Unset(&Record::app, app);
}
void CAppManager::UnsetGameHost(CGameHost* host) {
  if (host != nullptr) _Unset(&Record::host, host);
}
void CAppManager::UnsetBackBuffer(CGDIBackBuffer* buffer) {
  if (buffer != nullptr) _Unset(&Record::backBuffer, buffer);
}
void CAppManager::UnsetSoundDevice(CSoundDevice* device) {
  if (device != nullptr) _Unset(&Record::soundDevice, device);
}
void CAppManager::UnsetGraphics(CGraphicsHandle* graphics) {
  if (graphics != nullptr) _Unset(&Record::graphics, graphics);
}

CAppBase* CAppManager::GetApp(Key key) { return _Get(&Record::app, key); }
CGameHost* CAppManager::GetGameHost(Key key) { return _Get(&Record::host, key); }
CGDIBackBuffer* CAppManager::GetBackBuffer(Key key) { return _Get(&Record::backBuffer, key); }
CSoundDevice* CAppManager::GetSoundDevice(Key key) { return _Get(&Record::soundDevice, key); }
CGraphicsHandle* CAppManager::GetGraphics(Key key) { return _Get(&Record::graphics, key); }

HWND CAppManager::GetHWnd() {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  Record* r = m._Find(0);
  return r != nullptr && r->app != nullptr ? r->app->GetHWnd() : nullptr;
}

namespace {

std::atomic<const CAppManager::Direct3DLookups*> g_direct3DLookups{nullptr};

}  // namespace

void CAppManager::SetDirect3DLookups(const Direct3DLookups* lookups) { g_direct3DLookups = lookups; }

CDirect3D8* CAppManager::GetDirect3D(HWND window) {
  const Direct3DLookups* lookups = g_direct3DLookups.load();
  if (lookups == nullptr) return nullptr;
  // The pointer was loaded once above, so the null test and this call use the same table. GetHWnd
  // has let go of its hold on the registry lock before the look-up runs.
  return lookups->direct3D(window != nullptr ? window : GetHWnd());
}

CD3DDevice* CAppManager::GetD3DDevice(HWND window) {
  CDirect3D8* direct3D = GetDirect3D(window);
  // A null object also stands for an unregistered table, so this test covers both cases.
  return direct3D != nullptr ? g_direct3DLookups.load()->device(direct3D) : nullptr;
}

CD3DDeviceCaps* CAppManager::GetD3DDeviceCaps(HWND window) {
  CDirect3D8* direct3D = GetDirect3D(window);
  return direct3D != nullptr ? g_direct3DLookups.load()->caps(direct3D) : nullptr;
}

HWND CAppManager::GetHWndOfThread(DWORD threadId) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  for (Record& r : m.m_Records)
    if (r.threadId == threadId && r.app != nullptr) return r.app->GetHWnd();
  return nullptr;
}

void CAppManager::AddWindowListener(IWindowMessageListener* listener, Key key) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  Record* r = m._Find(key);
  // Without an application and its window object the listener is dropped silently. The
  // application's ThreadProc therefore creates the window object, then calls SetApp, then this.
  if (r == nullptr || r->app == nullptr || r->app->GetWindow() == nullptr) return;
  r->app->GetWindow()->AddListener(listener);
}

void CAppManager::RemoveWindowListener(IWindowMessageListener* listener, Key key) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  Record* r = m._Find(key);
  // After UnsetApp the record no longer leads to the window, so the listener has to be removed
  // first.
  if (r == nullptr || r->app == nullptr || r->app->GetWindow() == nullptr) return;
  r->app->GetWindow()->RemoveListener(listener);
}

size_t CAppManager::GetRecordCount() {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  return m.m_Records.size();
}

bool CAppManager::HasRecordForThread(DWORD threadId) {
  CAppManager& m = GetAppManager();
  CCriticalLock lock(&m.m_Lock);
  for (Record& r : m.m_Records)
    if (r.threadId == threadId) return true;
  return false;
}
