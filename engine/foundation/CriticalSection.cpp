/*
 * Pairs a recursive critical section with a count of its entries, and adds a scoped lock that
 * counts its own entries on top, so that its destructor undoes only what was entered through it.
 */
#include "engine/foundation/CriticalSection.h"

#include "engine/foundation/DebugLog.h"

CCriticalSection::CCriticalSection() { InitializeCriticalSection(&m_Section); }

CCriticalSection::~CCriticalSection() {
  if (m_EntryCount > 0) {
    DebugPrintf("CCriticalSection::~CCriticalSection() Leave()されていないまま解放されようとしている。");
    for (int n = m_EntryCount; n > 0; --n) Leave();
  }
  DeleteCriticalSection(&m_Section);
}

void CCriticalSection::Enter() {
  EnterCriticalSection(&m_Section);
  // Raised after entering and lowered before leaving, so the count changes only while the section
  // is held.
  ++m_EntryCount;
}

void CCriticalSection::Leave() {
  if (m_EntryCount == 0) {
    DebugPrintf("CCriticalSection::Leave() Enter()されていないのにLeave()が呼び出された。");
    return;
  }
  --m_EntryCount;
  LeaveCriticalSection(&m_Section);
}

CCriticalLock::CCriticalLock(ILock* lock) : m_Lock(lock) {
  if (m_Lock == nullptr) DebugPrintf("CCriticalLock::CCriticalLock() 無効なクリティカルセクションが渡された。");
  Enter();
}

CCriticalLock::~CCriticalLock() {
  // After an early Leave() the count is 0 and nothing is left twice.
  for (int n = m_Count; n > 0; --n) Leave();
}

void CCriticalLock::Enter() {
  if (m_Lock != nullptr) m_Lock->Enter();
  ++m_Count;
}

void CCriticalLock::Leave() {
  if (m_Count == 0) {
    DebugPrintf("CCriticalLock::Leave() Enter()されていないのにLeaveが呼び出された。");
    return;
  }
  --m_Count;
  if (m_Lock != nullptr) m_Lock->Leave();
}
