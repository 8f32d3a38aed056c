/*
 * Offers each dispatched window message to a list of listeners until one answers non-zero, then
 * falls back to a window procedure. One lock guards the list in every method. Listeners are not
 * owned, so each must be removed before it is destroyed.
 */
#include "engine/foundation/app/WindowMessageHook.h"

#include <algorithm>

void CWindowMessageHook::Add(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  m_Listeners.push_back(listener);
}

void CWindowMessageHook::Remove(IWindowMessageListener* listener) {
  CCriticalLock lock(&m_Lock);
  m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
}

void CWindowMessageHook::Clear() {
  CCriticalLock lock(&m_Lock);
  m_Listeners.clear();
}

size_t CWindowMessageHook::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Listeners.size();
}

LRESULT CWindowMessageHook::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, WNDPROC previous,
                                     bool useDefault) {
  {
    // Held while the listeners run, so a Remove from another thread returns only after this pass;
    // released before the window procedures below.
    CCriticalLock lock(&m_Lock);
    // A listener may add or remove listeners while it runs: walk a snapshot, and skip those
    // removed meanwhile.
    std::vector<IWindowMessageListener*> snapshot = m_Listeners;
    for (IWindowMessageListener* listener : snapshot) {
      // A listener added during the pass is not in the snapshot and first sees the next message.
      if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end()) continue;
      LRESULT result = listener->OnMessage(window, message, wParam, lParam);
      if (result != 0) return result;
    }
  }
  if (!useDefault) return 0;
  if (previous != nullptr) return CallWindowProcA(previous, window, message, wParam, lParam);
  return DefWindowProcA(window, message, wParam, lParam);
}
