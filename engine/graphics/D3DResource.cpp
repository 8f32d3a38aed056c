/*
 * Keeps a list of resource and window pairs and calls a device notice on the entries of one
 * window. Changes to the list and the walk over it share one lock, and m_Broadcasting turns
 * changes made from inside a handler into no-ops. The registry does not own the resources, so each
 * must unregister before it is destroyed.
 */
#include "engine/graphics/D3DResource.h"

#include <algorithm>

#include "engine/foundation/Singleton.h"
#include "engine/foundation/app/AppManager.h"
#include "engine/graphics/Direct3D8.h"

CD3DDevice* CD3DResource::GetDevice() { return CAppManager::GetD3DDevice(nullptr); }

CD3DDeviceCaps* CD3DResource::GetCaps() { return CAppManager::GetD3DDeviceCaps(nullptr); }

CD3DDevice* GetD3DResourceDevice() { return CD3DResource::GetDevice(); }

CD3DDeviceCaps* GetD3DResourceCaps() { return CD3DResource::GetCaps(); }

void CD3DResourceRegistry::Register(ID3DDeviceResource* resource, HWND window) {
  CCriticalLock lock(&m_Lock);
  // The flag is set and cleared under the lock, so only a call made from within a handler can find
  // it set.
  if (m_Broadcasting || resource == nullptr) return;
  auto entry = std::make_pair(resource, window);
  // The whole pair is compared: the same resource under a second window gets a second entry.
  if (std::find(m_Entries.begin(), m_Entries.end(), entry) == m_Entries.end()) m_Entries.push_back(entry);
}

void CD3DResourceRegistry::Unregister(ID3DDeviceResource* resource) {
  CCriticalLock lock(&m_Lock);
  if (m_Broadcasting) return;
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [&](const auto& e) { return e.first == resource; });
  // An unlisted resource is no error; CD3DTexture::Release relies on this for textures that were
  // never registered.
  if (it != m_Entries.end()) m_Entries.erase(it);
}

void CD3DResourceRegistry::_Broadcast(HWND window, void (ID3DDeviceResource::*notice)()) {
  CCriticalLock lock(&m_Lock);
  // Handlers cannot change the list while the flag is set, so walking by index is safe; a
  // nested broadcast from a handler (which no resource makes) would find the flag set too.
  bool outer = !m_Broadcasting;
  m_Broadcasting = true;
  for (size_t i = 0; i < m_Entries.size(); ++i) {
    if (m_Entries[i].second == window) (m_Entries[i].first->*notice)();
  }
  // A nested walk leaves the flag set for the outer one, which is still going through the list.
  if (outer) m_Broadcasting = false;
}

void CD3DResourceRegistry::OnLostDevice(HWND window) { _Broadcast(window, &ID3DDeviceResource::OnLostDevice); }

void CD3DResourceRegistry::OnResetDevice(HWND window) { _Broadcast(window, &ID3DDeviceResource::OnResetDevice); }

void CD3DResourceRegistry::OnDestroyDevice(HWND window) {
  _Broadcast(window, &ID3DDeviceResource::OnDestroyDevice);
}

size_t CD3DResourceRegistry::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Entries.size();
}

size_t CD3DResourceRegistry::CountOf(ID3DDeviceResource* resource) {
  CCriticalLock lock(&m_Lock);
  return static_cast<size_t>(
      std::count_if(m_Entries.begin(), m_Entries.end(), [&](const auto& e) { return e.first == resource; }));
}

CD3DResourceRegistry& GetD3DResourceRegistry() { return EngineSingleton<CD3DResourceRegistry>(); }

void RegisterD3DResource(ID3DDeviceResource* resource) {
  // The window is read once, here, and stays with the entry.
  GetD3DResourceRegistry().Register(resource, CAppManager::GetHWnd());
}

void UnregisterD3DResource(ID3DDeviceResource* resource) { GetD3DResourceRegistry().Unregister(resource); }
