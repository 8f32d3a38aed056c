/*
 * Holds the context that ImmAssociateContext returns on detaching; a non-null m_Saved means
 * detached, and Enable gives it back once.
 */
#include "engine/foundation/app/ImeSwitch.h"

CImeSwitch::CImeSwitch(HWND window) : m_hWnd(window) { m_Saved = ImmAssociateContext(window, nullptr); }

CImeSwitch::~CImeSwitch() { Enable(); }

void CImeSwitch::Enable() {
  if (m_Saved == nullptr) return;
  ImmAssociateContext(m_hWnd, m_Saved);
  m_Saved = nullptr;
}

void CImeSwitch::Disable() {
  if (m_Saved != nullptr) return;
  m_Saved = ImmAssociateContext(m_hWnd, nullptr);
}
