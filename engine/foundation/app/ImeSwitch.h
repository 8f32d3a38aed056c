// Detaches the input method from a window while it lives; the text box gives it back for as
// long as it needs it.
#pragma once

#include "platform/window/Ime.h"

class CImeSwitch {
 public:
  explicit CImeSwitch(HWND window);
  ~CImeSwitch();
  CImeSwitch(const CImeSwitch&) = delete;
  CImeSwitch& operator=(const CImeSwitch&) = delete;

  void Enable();
  void Disable();
  bool IsEnabled() const { return m_Saved == nullptr; }

 private:
  HWND m_hWnd;
  HIMC m_Saved = nullptr;
};
