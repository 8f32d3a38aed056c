// Waitable kernel objects (events, threads, mutexes) and the waits over them.
#pragma once

#include <mutex>

#include "platform/kernel/Handle.h"
#include "platform/kernel/Types.h"

#define MAXIMUM_WAIT_OBJECTS 64

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Named mutexes are shared with the user's other processes through lock files (see NamedLock.h);
// unnamed ones are private to the process.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// WAIT_OBJECT_0 + index, WAIT_ABANDONED_0 + index (a mutex whose owner ended without releasing
// it, now owned by the caller), WAIT_TIMEOUT or WAIT_FAILED (bad handle; an object twice in a
// wait-all).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

namespace platform {

// Every waitable object's state is read and changed under one process-wide lock, and every
// change wakes all waiters, which then test their own conditions again. The engine has few
// threads, so one lock keeps multi-object waits simple and free of lost wake-ups.
std::mutex& WaitLock();
// Called with WaitLock() held after a change that may satisfy a wait.
void NotifyWaiters();

class Waitable : public KernelObject {
 public:
  // With WaitLock() held: whether a wait by this thread would be satisfied now.
  virtual bool IsSignaledFor(DWORD threadId) = 0;
  // With WaitLock() held: take the signal (an auto-reset event clears, a mutex becomes owned).
  // Answers true when the object was abandoned by its previous owner.
  virtual bool Acquire(DWORD threadId) {
    (void)threadId;
    return false;
  }
  // With WaitLock() held: give back anything IsSignaledFor reserved but Acquire did not take.
  virtual void Unreserve() {}
  // Objects another process can change are polled; in-process ones are notified.
  virtual bool NeedsPolling() const { return false; }
  // With WaitLock() held, after IsSignaledFor answered false: another process holds it.
  virtual bool HeldByAnotherProcess() const { return false; }
};

// A wait without limit held up only by another process's ownership ends with WAIT_TIMEOUT after
// this long (10 s unless a test changes it), so a hung peer cannot freeze the program.
void SetCrossProcessWaitLimit(DWORD milliseconds);

// Marks every mutex the ending thread still owns as abandoned (called as a thread ends).
void AbandonMutexesOwnedBy(DWORD threadId);

}  // namespace platform
