/*
 * Starts, stops and joins one system thread per object, running either a callback or the virtual
 * body on it. Start first ends an earlier thread, then waits until ThreadEntry has registered the
 * new one and signalled m_StartedEvent. Stop sets m_StopEvent, which cuts Wait short, and joins.
 * m_Lock guards the handle; the id and the running flag are atomic and read without it.
 */
#include "engine/foundation/ThreadBase.h"

#include "engine/foundation/ThreadList.h"

CThreadBase::CThreadBase() : m_Callback(new callback_holder()) {}

CThreadBase::~CThreadBase() {
  // Owners stop the thread first; a handle still open would only leak.
  if (m_hThread != nullptr) CloseHandle(m_hThread);
  m_Callback->Release();
}

bool CThreadBase::Start(int priority) {
  CCriticalLock lock(&m_Lock);
  Stop();
  m_StartedEvent.Reset();
  // Must follow Stop, which sets this manual-reset event; left set, it would end Wait at once in
  // the new thread.
  m_StopEvent.Reset();
  m_Running = true;
  unsigned id = 0;
  // With a priority of 1 the thread is created suspended, given that priority and only then
  // resumed, so its body never runs at the default one.
  uintptr_t handle = _beginthreadex(nullptr, 0, &CThreadBase::ThreadEntry, this,
                                    priority == 0 ? 0 : CREATE_SUSPENDED, &id);
  if (handle == 0) {
    // Nothing runs, so nothing may look as if it did.
    m_ThreadId = 0;
    m_Running = false;
    return false;
  }
  m_hThread = reinterpret_cast<HANDLE>(handle);
  m_ThreadId = id;
  if (priority != 0) {
    SetPriority(priority);
    Resume();
  }
  m_StartedEvent.Wait(INFINITE);
  return true;
}

unsigned CThreadBase::ThreadEntry(void* argument) {
  CThreadBase* self = static_cast<CThreadBase*>(argument);
  self->m_ThreadId = GetCurrentThreadId();  // before the body can ask for it in Wait
  GetThreadList().Register(self);
  // Start holds m_Lock while it waits for this, so nothing above may take that lock.
  self->m_StartedEvent.Set();
  if (!self->m_Callback->invoke()) self->ThreadProc();
  self->RequestStop();
  GetThreadList().Unregister(self);
  return 0;
}

void CThreadBase::RequestStop() {
  m_Running = false;
  m_StopEvent.Set();
}

void CThreadBase::Stop() {
  CCriticalLock lock(&m_Lock);
  RequestStop();
  // A thread joining itself would wait forever; its handle stays open for a later Stop from
  // another thread.
  if (m_hThread == nullptr || GetCurrentThreadId() == m_ThreadId) return;
  HANDLE thread = m_hThread;
  // Taken under the lock so that one caller joins and closes it; a second Stop finds null and
  // returns without waiting.
  m_hThread = nullptr;
  m_ThreadId = 0xFFFFFFFFu;
  lock.Leave();
  WaitForSingleObject(thread, INFINITE);
  lock.Enter();
  CloseHandle(thread);
}

DWORD CThreadBase::Suspend() {
  CCriticalLock lock(&m_Lock);
  return m_hThread == nullptr ? 0 : SuspendThread(m_hThread);
}

DWORD CThreadBase::Resume() {
  CCriticalLock lock(&m_Lock);
  return m_hThread == nullptr ? 0 : ResumeThread(m_hThread);
}

bool CThreadBase::IsRunning() { return m_Running; }

int CThreadBase::GetPriority() {
  CCriticalLock lock(&m_Lock);
  return m_hThread == nullptr ? 0 : GetThreadPriority(m_hThread);
}

bool CThreadBase::SetPriority(int priority) {
  CCriticalLock lock(&m_Lock);
  return m_hThread != nullptr && SetThreadPriority(m_hThread, priority) != FALSE;
}

DWORD CThreadBase::GetId() { return m_ThreadId; }

void CThreadBase::Wait(DWORD milliseconds) {
  if (milliseconds == 0 || GetCurrentThreadId() != m_ThreadId) return;
  m_StopEvent.Wait(milliseconds);
}

bool CThreadBase::StartWithCallback(callback_base* callback, int priority) {
  CCriticalLock lock(&m_Lock);
  SetCallback(callback);
  return Start(priority);
}

void CThreadBase::SetCallback(callback_base* callback) {
  CCriticalLock lock(&m_Lock);
  m_Callback->Set(callback);
}
