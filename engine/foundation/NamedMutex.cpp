/*
 * Wraps a Win32 named mutex so that an object holds at most one handle and gives it up when
 * destroyed. The guard turns Create's three answers into success or failure, waiting when the
 * mutex already existed.
 */
#include "engine/foundation/NamedMutex.h"

#include "platform/kernel/Sync.h"

CNamedMutex::~CNamedMutex() { Release(); }

int CNamedMutex::Create(const char* name) {
  Release();
  m_hMutex = CreateMutexA(nullptr, TRUE, name);
  if (m_hMutex == nullptr) return 0;
  // CreateMutexA ignores the ownership request for an existing mutex, so 2 means Wait must follow.
  return GetLastError() == ERROR_ALREADY_EXISTS ? 2 : 1;
}

void CNamedMutex::Wait(DWORD milliseconds) {
  if (m_hMutex != nullptr) WaitForSingleObject(m_hMutex, milliseconds);
}

void CNamedMutex::Release() {
  if (m_hMutex == nullptr) return;
  ReleaseMutex(m_hMutex);
  CloseHandle(m_hMutex);
  m_hMutex = nullptr;
}

CNamedMutexGuard::~CNamedMutexGuard() { Release(); }

bool CNamedMutexGuard::Acquire(const char* name) {
  switch (m_Mutex.Create(name)) {
    case 1:
      return true;
    case 2:
      m_Mutex.Wait(INFINITE);
      return true;
    default:
      return false;
  }
}

void CNamedMutexGuard::Release() { m_Mutex.Release(); }
