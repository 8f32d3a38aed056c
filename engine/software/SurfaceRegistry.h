// The images that want to be rebuilt after a display change, grouped by owner window. An image
// joins when it is created with auto-restore on and leaves when it is released.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/foundation/CriticalSection.h"
#include "platform/kernel/Types.h"

class CSurface;

class CSurfaceRegistry {
 public:
  CSurfaceRegistry() = default;
  CSurfaceRegistry(const CSurfaceRegistry&) = delete;
  CSurfaceRegistry& operator=(const CSurfaceRegistry&) = delete;

  // Both do nothing while a walk runs: a restoring image releases and re-creates itself, and the
  // walk keeps its entry in place.
  void Add(CSurface* surface, HWND owner);
  void Remove(CSurface* surface);
  // Restores every image of the owner; an image whose Restore fails is released and dropped.
  void RestoreAll(HWND owner);
  void ReleaseAll(HWND owner);

  // Entries held for the image (tests).
  size_t CountEntries(const CSurface* surface);

 private:
  struct Entry {
    CSurface* surface;
    HWND owner;
  };

  using EntryList = std::list<Entry>;
  // Drops the entry from the list and from the index.
  EntryList::iterator _Erase(EntryList::iterator it);

  EntryList m_Entries;
  // Each surface's entries, oldest first: images come and go by the thousand, and a removal
  // must not walk the whole list.
  std::unordered_map<const CSurface*, std::vector<EntryList::iterator>> m_Index;
  bool m_Walking = false;
  CCriticalSection m_Lock;
};

CSurfaceRegistry& GetSurfaceRegistry();
