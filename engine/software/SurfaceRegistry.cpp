/*
 * Keeps a list of surfaces with their owner windows beside a per-surface index of list iterators,
 * both changed together under one lock. RestoreAll and ReleaseAll raise m_Walking while they call
 * into surfaces. Add and Remove calls made from inside those surfaces then return early, so only
 * the walk edits the list.
 */
#include "engine/software/SurfaceRegistry.h"

#include <iterator>

#include "engine/foundation/Singleton.h"
#include "engine/software/Surface.h"

CSurfaceRegistry& GetSurfaceRegistry() { return EngineSingleton<CSurfaceRegistry>(); }

void CSurfaceRegistry::Add(CSurface* surface, HWND owner) {
  CCriticalLock lock(&m_Lock);
  if (m_Walking) return;
  m_Entries.push_back(Entry{surface, owner});
  // A std::list iterator stays valid while other entries come and go, so the index can store it.
  m_Index[surface].push_back(std::prev(m_Entries.end()));
}

CSurfaceRegistry::EntryList::iterator CSurfaceRegistry::_Erase(EntryList::iterator it) {
  auto found = m_Index.find(it->surface);
  if (found != m_Index.end()) {
    std::vector<EntryList::iterator>& entries = found->second;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
      if (*entry == it) {
        entries.erase(entry);
        break;
      }
    // Empty vectors are dropped, so Remove can take front() of whatever it finds.
    if (entries.empty()) m_Index.erase(found);
  }
  return m_Entries.erase(it);
}

void CSurfaceRegistry::Remove(CSurface* surface) {
  CCriticalLock lock(&m_Lock);
  if (m_Walking) return;
  auto found = m_Index.find(surface);
  // Drops one entry, the oldest; a surface added twice needs two calls.
  if (found != m_Index.end()) _Erase(found->second.front());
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
      // Add is ignored during the walk, so an owner changed inside Restore is picked up here.
      it->owner = it->surface->GetOwner();
      ++it;
    } else {
      it->surface->Release();
      it = _Erase(it);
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
      it = _Erase(it);
    } else {
      ++it;
    }
  }
  m_Walking = false;
}

size_t CSurfaceRegistry::CountEntries(const CSurface* surface) {
  CCriticalLock lock(&m_Lock);
  auto found = m_Index.find(surface);
  return found != m_Index.end() ? found->second.size() : 0;
}
