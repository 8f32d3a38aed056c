/*
 * Pairs a kernel event with a flag: Set and Reset change both under m_Lock, and IsSet reads only
 * the flag. Wait blocks on the handle without taking the lock, so a waiting thread does not hold
 * up Set.
 */
#include "engine/foundation/Event.h"

#include <vector>

CEvent::CEvent() {
  Close();
  m_hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

CEvent::~CEvent() {
  if (m_hEvent != nullptr) CloseHandle(m_hEvent);
}

void CEvent::Set() {
  CCriticalLock lock(&m_Lock);
  SetEvent(m_hEvent);
  m_Signaled = true;
}

void CEvent::Reset() {
  CCriticalLock lock(&m_Lock);
  ResetEvent(m_hEvent);
  m_Signaled = false;
}

DWORD CEvent::Wait(DWORD milliseconds) { return WaitForSingleObject(m_hEvent, milliseconds); }

bool CEvent::IsSet() {
  CCriticalLock lock(&m_Lock);
  return m_Signaled;
}

HANDLE CEvent::GetHandle() { return m_hEvent; }

HANDLE CEvent::Create() {
  Close();
  m_hEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return m_hEvent;
}

void CEvent::Close() {
  if (m_hEvent != nullptr) {
    CloseHandle(m_hEvent);
    m_hEvent = nullptr;
  }
}

// TRUE makes the event manual-reset, so one Set releases every waiter until Reset.
HANDLE CManualResetEvent::Create() {
  Close();
  m_hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return m_hEvent;
}

// WaitForMultipleObjects accepts at most MAXIMUM_WAIT_OBJECTS handles, which bounds count.
DWORD WaitForSeveral(DWORD count, CEvent* events, BOOL waitAll, DWORD milliseconds) {
  std::vector<HANDLE> handles(count);
  for (DWORD i = 0; i < count; ++i) handles[i] = events[i].GetHandle();
  return WaitForMultipleObjects(count, handles.data(), waitAll, milliseconds);
}
