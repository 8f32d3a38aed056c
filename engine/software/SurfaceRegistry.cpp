#include "engine/software/SurfaceRegistry.h"

#include "engine/foundation/Singleton.h"
#include "engine/software/Surface.h"

CSurfaceRegistry& GetSurfaceRegistry() { return EngineSingleton<CSurfaceRegistry>(); }

void CSurfaceRegistry::Add(CSurface* surface, HWND owner) {
  CCriticalLock lock(&m_Lock);
  if (!m_Walking) m_Entries.push_back(Entry{surface, owner});
}

void CSurfaceRegistry::Remove(CSurface* surface) {
  CCriticalLock lock(&m_Lock);
  if (m_Walking) return;
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->surface == surface) {
      m_Entries.erase(it);
      return;
    }
  }
}

void CSurfaceRegistry::RestoreAll(HWND owner) {
  CCriticalLock lock(&m_Lock);
  m_Walking = true;
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (it->owner != owner) {
      ++it;
      continue;
    }
    if (it->surface->Restore()) {
      it->owner = it->surface->GetOwner();
      ++it;
    } else {
      it->surface->Release();
      it = m_Entries.erase(it);
    }
  }
  m_Walking = false;
}

void CSurfaceRegistry::ReleaseAll(HWND owner) {
  CCriticalLock lock(&m_Lock);
  m_Walking = true;
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    if (it->owner == owner) {
      it->surface->Release();
      it = m_Entries.erase(it);
    } else {
      ++it;
    }
  }
  m_Walking = false;
}

size_t CSurfaceRegistry::CountEntries(const CSurface* surface) {
  CCriticalLock lock(&m_Lock);
  size_t count = 0;
  for (const Entry& entry : m_Entries) count += entry.surface == surface ? 1 : 0;
  return count;
}
