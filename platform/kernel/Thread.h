// Threads in the runtime library's shape: started running or suspended, joinable through their
// waitable handle, with 32-bit ids and the Win32 priority numbers.
#pragma once

#include <cstdint>

#include "platform/kernel/Types.h"

#define CREATE_SUSPENDED 0x00000004u

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

typedef unsigned (*THREAD_START_ROUTINE_EX)(void* argument);

// Answers the thread's handle (0 on failure) and stores its id. The handle is signalled once the
// thread has ended; CloseHandle does not end the thread.
uintptr_t _beginthreadex(void* security, unsigned stackSize, THREAD_START_ROUTINE_EX start, void* argument,
                         unsigned initFlag, unsigned* threadId);
// Ends the calling thread (created by _beginthreadex) with the exit code.
[[noreturn]] void _endthreadex(unsigned exitCode);

// The previous suspend count, or (DWORD)-1 on failure. A thread is held only while it has not begun
// its body (created suspended); one already running cannot be paused here and SuspendThread fails.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
#define STILL_ACTIVE 259u

// Ids are never 0 nor all bits set; every thread has one, also those not made by _beginthreadex.
DWORD GetCurrentThreadId();
// A pseudo handle that means "the calling thread" to the priority calls.
HANDLE GetCurrentThread();

// Priorities are kept as the Win32 numbers; the host scheduler is not asked to raise anything.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

void Sleep(DWORD milliseconds);

namespace platform {
// Test seam: while set, _beginthreadex fails as when the system has no room for a thread.
void SetThreadCreationFailure(bool fail);
}  // namespace platform
