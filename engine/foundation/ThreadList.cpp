/*
 * Keeps the running threads in a locked list and lets callers wait for it to drain. ThreadEntry
 * adds and removes its thread, and both changes set both events, waking WaitAll and StopAllAndWait
 * to look at the list again.
 */
#include "engine/foundation/ThreadList.h"

#include <algorithm>

#include "engine/foundation/Singleton.h"
#include "engine/foundation/ThreadBase.h"

CThreadList& GetThreadList() { return EngineSingleton<CThreadList>(); }

CThreadList::CThreadList() {
  m_ChangedForStop.Reset();
  m_ChangedForWaitAll.Reset();
}

void CThreadList::Register(CThreadBase* thread) {
  CCriticalLock lock(&m_Lock);
  m_Threads.push_back(thread);
  m_ChangedForStop.Set();
  m_ChangedForWaitAll.Set();
}

void CThreadList::Unregister(CThreadBase* thread) {
  CCriticalLock lock(&m_Lock);
  auto it = std::find(m_Threads.begin(), m_Threads.end(), thread);
  if (it != m_Threads.end()) m_Threads.erase(it);
  m_ChangedForStop.Set();
  m_ChangedForWaitAll.Set();
}

size_t CThreadList::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Threads.size();
}

void CThreadList::WaitAll() {
  CCriticalLock lock(&m_Lock);
  while (!m_Threads.empty()) {
    lock.Leave();
    m_ChangedForWaitAll.Wait(INFINITE);
    lock.Enter();
  }
}

bool CThreadList::StopAllAndWait() {
  {
    CCriticalLock stopping(&m_StoppingLock);
    if (m_Stopping) return false;
    m_Stopping = true;
  }
  DWORD self = GetCurrentThreadId();
  CCriticalLock lock(&m_Lock);
  for (;;) {
    // A caller that is itself registered, such as the application thread, must not wait for its
    // own end.
    if (m_Threads.empty() || (m_Threads.size() == 1 && m_Threads[0]->GetId() == self)) break;
    // Asked again after each wake-up, so a thread that registers during the shutdown is told to
    // stop too.
    for (CThreadBase* thread : m_Threads) thread->RequestStop();
    lock.Leave();
    m_ChangedForStop.Wait(INFINITE);
    lock.Enter();
  }
  return true;
}
