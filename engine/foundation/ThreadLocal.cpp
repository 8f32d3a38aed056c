/*
 * Stores an int per thread id in a locked list, and keeps a second locked list of the stores
 * themselves. A store adds itself on construction and removes itself on destruction, unless
 * DetachAll, registered as a start-up callback, has marked it detached. One made after that call
 * still removes itself.
 */
#include "engine/foundation/ThreadLocal.h"

#include <algorithm>

#include "engine/foundation/CallbackRegistry.h"
#include "engine/foundation/Singleton.h"
#include "platform/kernel/Thread.h"

CThreadLocal::CThreadLocal() { GetThreadLocalRegistry().Add(this); }

CThreadLocal::~CThreadLocal() {
  // Clear has released the store's lock before Remove takes the registry's. DetachAll takes the
  // registry's first and the store's inside it, so nesting them the other way here could deadlock.
  Clear();
  if (!m_Detached) GetThreadLocalRegistry().Remove(this);
}

int* CThreadLocal::Get() {
  CCriticalLock lock(&m_Lock);
  DWORD self = GetCurrentThreadId();
  for (auto& entry : m_Entries) {
    if (entry.first == self) return entry.second.get();
  }
  return nullptr;
}

void CThreadLocal::Set(int value) {
  CCriticalLock lock(&m_Lock);
  if (int* cell = Get()) {
    *cell = value;
    return;
  }
  // The int has its own allocation, so a pointer another thread got from Get stays good when this
  // insertion moves the entries.
  m_Entries.emplace_back(GetCurrentThreadId(), std::make_unique<int>(value));
}

void CThreadLocal::Erase() {
  CCriticalLock lock(&m_Lock);
  DWORD self = GetCurrentThreadId();
  auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [self](const auto& entry) { return entry.first == self; });
  if (it != m_Entries.end()) m_Entries.erase(it);
}

void CThreadLocal::Clear() {
  CCriticalLock lock(&m_Lock);
  m_Entries.clear();
}

void CThreadLocal::SetDetached(bool detached) {
  CCriticalLock lock(&m_Lock);
  m_Detached = detached;
}

CThreadLocalRegistry& GetThreadLocalRegistry() { return EngineSingleton<CThreadLocalRegistry>(); }

CThreadLocalRegistry::CThreadLocalRegistry() {
  AddStartupCallback(MakeMethodCallback(this, &CThreadLocalRegistry::DetachAll));
}

void CThreadLocalRegistry::Add(CThreadLocal* value) {
  CCriticalLock lock(&m_Lock);
  m_Values.push_back(value);
}

void CThreadLocalRegistry::Remove(CThreadLocal* value) {
  CCriticalLock lock(&m_Lock);
  m_Values.erase(std::remove(m_Values.begin(), m_Values.end(), value), m_Values.end());
}

void CThreadLocalRegistry::DetachAll() {
  CCriticalLock lock(&m_Lock);
  for (CThreadLocal* value : m_Values) value->SetDetached(true);
}
