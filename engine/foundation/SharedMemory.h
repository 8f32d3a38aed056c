// A named block of memory shared with the user's other processes, with a named mutex (the
// block's name + "MutexName") that makes each access exclusive: a view exists only while the
// mutex is held.
#pragma once

#include <string>

#include "platform/kernel/Types.h"

class CSharedMemory {
 public:
  CSharedMemory() = default;
  virtual ~CSharedMemory();
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  // An existing block of that name is opened, so two processes share one block.
  bool Create(const char* name, DWORD sizeLow, DWORD sizeHigh);
  bool Open(const char* name);
  // Takes the mutex, then maps the whole block; null without a block, when the other process
  // keeps the mutex beyond the wait limit, or when the view cannot be made.
  void* Map();
  void Unmap();
  void Close();

  // How long Map waits for another process's access to end (5000 ms; tests shorten it).
  static void SetMutexWait(DWORD milliseconds);
  // This block's own limit, in place of the one above.
  void SetWait(DWORD milliseconds) { m_WaitMs = milliseconds; }

 private:
  bool _AcquireMutex();
  void _ReleaseMutex();

  std::string m_Name;
  HANDLE m_Mapping = nullptr;
  void* m_View = nullptr;
  HANDLE m_Mutex = nullptr;
  DWORD m_WaitMs = INFINITE;  // INFINITE: the shared limit
};
