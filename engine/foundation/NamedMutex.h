// Named mutexes shared with the user's other processes: the start-up's "velmora_mutex" and the
// guard of a shared memory block.
#pragma once

#include "platform/kernel/Types.h"

class CNamedMutex {
 public:
  CNamedMutex() = default;
  virtual ~CNamedMutex();
  CNamedMutex(const CNamedMutex&) = delete;
  CNamedMutex& operator=(const CNamedMutex&) = delete;

  // Releases any mutex held, then creates the named one owned by the caller: 1 when it was
  // created and is owned, 2 when it already existed (opened, not owned), 0 on failure.
  virtual int Create(const char* name);
  virtual void Wait(DWORD milliseconds);
  // Releases and closes the mutex when there is one.
  virtual void Release();

 private:
  HANDLE m_hMutex = nullptr;
};

// The named mutex created owned, or else waited for without limit.
class CNamedMutexGuard {
 public:
  CNamedMutexGuard() = default;
  virtual ~CNamedMutexGuard();
  CNamedMutexGuard(const CNamedMutexGuard&) = delete;
  CNamedMutexGuard& operator=(const CNamedMutexGuard&) = delete;

  virtual bool Acquire(const char* name);
  virtual void Release();

 private:
  CNamedMutex m_Mutex;
};
