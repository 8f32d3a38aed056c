/*
 * Guards a named mapping with a named mutex and lends out a view of it. Create or Open must come
 * first, since they set the mapping and the name from which the mutex name is built. Map then
 * takes the mutex before the view, and Unmap gives them back in the opposite order. A mutex
 * belongs to the thread that took it, so Unmap has to run on the thread that called Map.
 */
#include "engine/foundation/SharedMemory.h"

#include "engine/foundation/DebugLog.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Sync.h"

#include <atomic>

namespace {
std::atomic<DWORD> g_mutexWaitMs{5000};
}  // namespace

void CSharedMemory::SetMutexWait(DWORD milliseconds) { g_mutexWaitMs = milliseconds; }

CSharedMemory::~CSharedMemory() { Close(); }

bool CSharedMemory::Create(const char* name, DWORD sizeLow, DWORD sizeHigh) {
  Close();
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, sizeHigh, sizeLow, name);
  if (mapping == nullptr) return false;
  m_Mapping = mapping;
  m_Name = name;
  return true;
}

bool CSharedMemory::Open(const char* name) {
  Close();
  HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
  if (mapping == nullptr) return false;
  m_Mapping = mapping;
  m_Name = name;
  return true;
}

bool CSharedMemory::_AcquireMutex() {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, (m_Name + "MutexName").c_str());
  if (mutex == nullptr) return false;
  // The TRUE above gives ownership only to the creator, so an existing mutex must still be waited
  // for.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // Another process may hang while holding it: wait a bounded time, never for ever.
    DWORD result = WaitForSingleObject(mutex, m_WaitMs != INFINITE ? m_WaitMs : g_mutexWaitMs.load());
    // An abandoned mutex counts as taken: its owner ended without releasing it, and the wait still
    // hands it over.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
      DebugPrintf("CSharedMemory::Map() ミューテックスの取得がタイムアウトしました。[%s]", m_Name.c_str());
      CloseHandle(mutex);
      return false;
    }
  }
  m_Mutex = mutex;
  return true;
}

void CSharedMemory::_ReleaseMutex() {
  if (m_Mutex == nullptr) return;
  ReleaseMutex(m_Mutex);
  CloseHandle(m_Mutex);
  m_Mutex = nullptr;
}

void* CSharedMemory::Map() {
  // Gives back an earlier view and its mutex, so repeated Map calls do not stack ownership.
  Unmap();
  if (m_Mapping == nullptr) return nullptr;
  if (!_AcquireMutex()) return nullptr;
  m_View = MapViewOfFile(m_Mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
  return m_View;  // the mutex stays held until Unmap, even when mapping failed
}

void CSharedMemory::Unmap() {
  if (m_View != nullptr) UnmapViewOfFile(m_View);
  m_View = nullptr;
  _ReleaseMutex();
}

void CSharedMemory::Close() {
  Unmap();
  if (m_Mapping != nullptr) CloseHandle(m_Mapping);
  m_Mapping = nullptr;
  m_Name.clear();
}
