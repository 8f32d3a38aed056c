/*
 * Runs the Win32 thread calls on real threads: plain and suspended starts, priorities, exit codes
 * and waits, then the answers of repeated CoInitialize calls on one thread. The first two tests
 * start Note, which writes what it sees from inside the thread into a Record on the test's stack.
 * They wait on the handle before reading the results, and that wait also keeps the Record alive
 * until the thread is done with it.
 */
#include "platform/kernel/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/kernel/Com.h"
#include "platform/kernel/Sync.h"

namespace {

// Atomic because the test may read it while the thread still exists. The priority starts at -100,
// which no thread can have, so a body that never ran is not mistaken for one at normal priority,
// 0.
struct Record {
  std::atomic<DWORD> id{0};
  std::atomic<int> priority{-100};
  std::atomic<int> runs{0};
};

unsigned Note(void* argument) {
  auto* record = static_cast<Record*>(argument);
  record->id = GetCurrentThreadId();
  record->priority = GetThreadPriority(GetCurrentThread());
  ++record->runs;
  // Becomes the thread's exit code, which the first test reads back.
  return 7;
}

TEST(Threads, HandleIsSignalledWhenTheBodyEndsAndKeepsTheExitCode) {
  Record record;
  unsigned id = 0;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Note, &record, 0, &id));
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
  // A zero timeout only polls; the first wait must not have used up the signal.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0) << "an ended thread stays signalled";
  EXPECT_EQ(record.id.load(), id);
  EXPECT_NE(id, GetCurrentThreadId());
  EXPECT_NE(id, 0u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, SuspendedThreadRunsOnlyAfterResumeWithThePrioritySetMeanwhile) {
  Record record;
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Note, &record, CREATE_SUSPENDED, nullptr));
  ASSERT_NE(thread, nullptr);
  // Not ended, so not signalled: the poll times out instead of blocking.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
  EXPECT_EQ(GetThreadPriority(thread), 15);
  EXPECT_EQ(record.runs.load(), 0);
  // ResumeThread answers the suspend count from before the call: 1 for the suspended start, and 0
  // below, once nothing is suspended.
  EXPECT_EQ(ResumeThread(thread), 1u);
  WaitForSingleObject(thread, INFINITE);
  EXPECT_EQ(record.runs.load(), 1);
  EXPECT_EQ(record.priority.load(), THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(Threads, PrioritiesKeepTheWin32NumbersAndRefuseOthers) {
  const int valid[] = {-15, -2, -1, 0, 1, 2, 15};
  for (int priority : valid) {
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), priority)) << priority;
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), priority);
  }
  // 3 lies in the gap between 2 and 15. The refusal must leave the last priority the loop set, 15.
  EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 3));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), 15);
  // The test changed the thread it runs on, so it puts the normal priority back for whatever runs
  // there next.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
}

// Has no return statement because _endthreadex does not come back; 42 reaches the handle as a
// returned value would.
unsigned EndEarly(void*) {
  _endthreadex(42);
}

TEST(Threads, EndThreadExEndsWithItsCode) {
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndEarly, nullptr, 0, nullptr));
  WaitForSingleObject(thread, INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, 42u);
  CloseHandle(thread);
}

TEST(Com, FirstInitializeOnAThreadIsSOkThenSFalse) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  // The S_FALSE call counts as an initialization too, so it needs its own CoUninitialize.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(platform::GetComCallCounts().initialize, 2);
  EXPECT_EQ(platform::GetComCallCounts().uninitialize, 2);
}

}  // namespace
