// Keeps the system's critical-error dialogs away while a path is resolved.
#pragma once

#include "platform/kernel/Types.h"

class CErrorModeGuard {
 public:
  CErrorModeGuard();
  virtual ~CErrorModeGuard();
  CErrorModeGuard(const CErrorModeGuard&) = delete;
  CErrorModeGuard& operator=(const CErrorModeGuard&) = delete;

 private:
  UINT m_PreviousMode;
};
