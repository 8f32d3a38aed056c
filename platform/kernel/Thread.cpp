/*
 * Runs Win32-style threads on detached pthreads, with a shared ThreadObject holding each one's
 * state. _beginthreadex registers the object under a handle and passes a second reference to the
 * host thread, which waits out any suspension, runs the start routine and then marks the object
 * ended and wakes the waiters. Two locks divide the state: m_HoldLock covers the suspend count and
 * the start of the body, WaitLock() the end and the exit code. Calls by handle look the object up,
 * while the thread itself reaches it through t_self.
 */
#include "platform/kernel/Thread.h"

#include "platform/kernel/Time.h"

#include <pthread.h>
#include <limits.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/kernel/Sync.h"

namespace platform {
namespace {

std::atomic<DWORD> g_nextThreadId{1};
std::atomic<bool> g_failCreation{false};

DWORD NewThreadId() {
  DWORD id = g_nextThreadId.fetch_add(1);
  if (id == 0 || id == 0xFFFFFFFFu) id = g_nextThreadId.fetch_add(1);  // after 2^32 threads
  return id;
}

// 0 means no id drawn yet; GetCurrentThreadId draws one at the first call on a thread that Run has
// not given its own.
thread_local DWORD t_threadId = 0;
thread_local int t_priority = THREAD_PRIORITY_NORMAL;  // for threads not made by _beginthreadex

class ThreadObject;
// Keeps the object alive while its thread runs, even after the handle is closed; empty on threads
// not made by _beginthreadex.
thread_local std::shared_ptr<ThreadObject> t_self;

// A thread made by _beginthreadex. Its handle is signalled once the body has returned.
class ThreadObject : public Waitable {
 public:
  ThreadObject(THREAD_START_ROUTINE_EX start, void* argument, DWORD id, bool suspended)
      : m_Start(start), m_Argument(argument), m_Id(id), m_SuspendCount(suspended ? 1 : 0) {}

  bool IsSignaledFor(DWORD) override { return m_Ended; }

  DWORD Id() const { return m_Id; }
  int Priority() const { return m_Priority.load(); }
  void SetPriority(int priority) { m_Priority = priority; }

  // Answers the count before the call: a thread created suspended gives 1 and is let go, and a
  // further call gives 0 and changes nothing.
  DWORD Resume() {
    std::lock_guard<std::mutex> guard(m_HoldLock);
    DWORD previous = m_SuspendCount;
    if (m_SuspendCount > 0 && --m_SuspendCount == 0) m_HoldCondition.notify_all();
    return previous;
  }

  // m_Began is set under the same lock, so a thread is either counted as held before its body
  // starts or refused. One created running can still be held if this comes before it gets that
  // far.
  DWORD Suspend() {
    std::lock_guard<std::mutex> guard(m_HoldLock);
    if (m_Began) return static_cast<DWORD>(-1);
    return m_SuspendCount++;
  }

  // A body that itself returns 259 looks the same as one still running; waiting on the handle
  // tells them apart.
  bool ExitCode(DWORD* code) {
    std::lock_guard<std::mutex> guard(WaitLock());
    *code = m_Ended ? m_ExitCode : STILL_ACTIVE;
    return true;
  }

  // The body of the host thread: held while suspended, then the start routine.
  void Run(std::shared_ptr<ThreadObject> self) {
    t_threadId = m_Id;
    t_self = std::move(self);
    {
      std::unique_lock<std::mutex> guard(m_HoldLock);
      // The condition is checked before sleeping, so a resume that came before this thread arrived
      // is not lost.
      m_HoldCondition.wait(guard, [this] { return m_SuspendCount == 0; });
      m_Began = true;
    }
    // On a normal return the destructor runs after code is set; when _endthreadex unwinds, code is
    // still 0 and the pending exit code counts instead.
    struct EndMark {  // also runs when _endthreadex unwinds the thread
      ThreadObject* object;
      unsigned code = 0;
      ~EndMark() { object->End(code); }
    } mark{this};
    mark.code = m_Start(m_Argument);
  }

  // Needs no lock: _endthreadex calls it through t_self, and End reads the value later on the same
  // thread.
  void SetExitCode(unsigned code) { m_PendingExit = code; }

 private:
  void End(unsigned code) {
    // Comes before the handle is signalled, so a waiter woken by the thread's end finds this
    // already done.
    AbandonMutexesOwnedBy(m_Id);
    std::lock_guard<std::mutex> guard(WaitLock());
    // After _endthreadex(3), code is 0 and the pending value 3 wins.
    m_ExitCode = m_PendingExit.value_or(code);
    m_Ended = true;
    NotifyWaiters();
  }

  THREAD_START_ROUTINE_EX m_Start;
  void* m_Argument;
  DWORD m_Id;
  std::atomic<int> m_Priority{THREAD_PRIORITY_NORMAL};
  std::mutex m_HoldLock;
  std::condition_variable m_HoldCondition;
  DWORD m_SuspendCount;
  bool m_Began = false;
  bool m_Ended = false;  // under WaitLock()
  DWORD m_ExitCode = STILL_ACTIVE;
  std::optional<unsigned> m_PendingExit;
};

void* HostThreadMain(void* raw) {
  // Takes over the reference that _beginthreadex allocated, so it is freed here once the thread
  // has started.
  std::unique_ptr<std::shared_ptr<ThreadObject>> self(static_cast<std::shared_ptr<ThreadObject>*>(raw));
  // Fetched before the move below, which leaves *self empty; from then on t_self keeps the object
  // alive.
  ThreadObject* object = self->get();
  object->Run(std::move(*self));
  return nullptr;
}

bool IsValidPriority(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
      return true;
    default:
      return false;
  }
}

// Not a registered handle: the priority calls compare against it before they look anything up.
const HANDLE kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

}  // namespace

void SetThreadCreationFailure(bool fail) { g_failCreation = fail; }

}  // namespace platform

using platform::ThreadObject;

// The security argument is ignored, and CREATE_SUSPENDED is the one flag looked at.
uintptr_t _beginthreadex(void*, unsigned stackSize, THREAD_START_ROUTINE_EX start, void* argument, unsigned initFlag,
                         unsigned* threadId) {
  if (start == nullptr || platform::g_failCreation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD id = platform::NewThreadId();
  auto object = std::make_shared<ThreadObject>(start, argument, id, (initFlag & CREATE_SUSPENDED) != 0);
  HANDLE handle = platform::RegisterHandle(object);
  if (threadId != nullptr) *threadId = id;  // known before the thread runs, as callers expect

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // Nobody joins the host thread; its end is seen through the handle, and a detached thread frees
  // its own resources.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  // The default is larger than a Windows program's 1 MiB reserve: sanitizer builds need the room
  // and untouched stack costs only address space.
  size_t size = stackSize != 0 ? stackSize : (4u << 20);
  // pthread_attr_setstacksize refuses sizes under the minimum, so a small request is raised to it.
  if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
  pthread_attr_setstacksize(&attributes, size);
  // A reference of the thread's own, since the caller may close the handle before the thread has
  // run.
  auto* self = new std::shared_ptr<ThreadObject>(object);
  pthread_t host;
  int error = pthread_create(&host, &attributes, platform::HostThreadMain, self);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    // The host thread never started, so its reference is still ours to free, and the handle and id
    // are taken back too.
    delete self;
    CloseHandle(handle);
    if (threadId != nullptr) *threadId = 0;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return reinterpret_cast<uintptr_t>(handle);
}

void _endthreadex(unsigned exitCode) {
  if (platform::t_self) platform::t_self->SetExitCode(exitCode);
  pthread_exit(nullptr);  // unwinds the thread's frames, which marks its handle ended
}

DWORD ResumeThread(HANDLE thread) {
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  return object->Resume();
}

DWORD SuspendThread(HANDLE thread) {
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  DWORD previous = object->Suspend();
  // Suspend reports a begun thread by -1 alone; the last error is set here.
  if (previous == static_cast<DWORD>(-1)) SetLastError(ERROR_INVALID_FUNCTION);
  return previous;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object || exitCode == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return object->ExitCode(exitCode) ? TRUE : FALSE;
}

DWORD GetCurrentThreadId() {
  if (platform::t_threadId == 0) platform::t_threadId = platform::NewThreadId();
  return platform::t_threadId;
}

HANDLE GetCurrentThread() { return platform::kCurrentThreadPseudoHandle; }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (!platform::IsValidPriority(priority)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (thread == platform::kCurrentThreadPseudoHandle) {
    // A begun thread's priority is kept in its object, where others can read it by handle; the
    // rest have only their thread-local value.
    if (platform::t_self) {
      platform::t_self->SetPriority(priority);
    } else {
      platform::t_priority = priority;
    }
    return TRUE;
  }
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  object->SetPriority(priority);
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  if (thread == platform::kCurrentThreadPseudoHandle) {
    return platform::t_self ? platform::t_self->Priority() : platform::t_priority;
  }
  auto object = platform::LookupHandleAs<ThreadObject>(thread);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return object->Priority();
}

void Sleep(DWORD milliseconds) {
  if (platform::ManualClockSleep(milliseconds)) return;  // tests' manual clock moves instead
  // The answer is ignored on purpose: the test clock moves, and the thread still waits in real
  // time below.
  platform::TestClockSleep(milliseconds);
  if (milliseconds == 0) {
    sched_yield();
  } else if (milliseconds == INFINITE) {
    // An INFINITE sleep never returns; the loop starts another day's wait whenever one ends.
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}
