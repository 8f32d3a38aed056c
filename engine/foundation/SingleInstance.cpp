/*
 * Claims a mutex named after the running program's path, and takes an existing one as the sign of
 * another copy.
 */
#include "engine/foundation/SingleInstance.h"

#include "engine/foundation/PathUtil.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Sync.h"

CSingleInstance::CSingleInstance() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = ToSlashes(path);
  m_hMutex = CreateMutexA(nullptr, TRUE, name.c_str());
  // Read at once, before another call can replace the error code.
  m_FirstInstance = GetLastError() != ERROR_ALREADY_EXISTS;
}

CSingleInstance::~CSingleInstance() {
  if (m_hMutex != nullptr) CloseHandle(m_hMutex);
}
