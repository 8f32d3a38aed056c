// Refusing a second running copy: a mutex named after the program's path, owned by the first
// copy for its whole run.
#pragma once

#include "platform/kernel/Types.h"

class CSingleInstance {
 public:
  CSingleInstance();
  // Closes the handle; the mutex is not released first.
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // False when the mutex already existed (another copy runs); a mutex that could not be made
  // for another reason counts as a first instance.
  bool IsFirstInstance() const { return m_FirstInstance; }

 private:
  HANDLE m_hMutex = nullptr;
  bool m_FirstInstance = true;
};
