/*
 * Checks the thread base class, the callbacks it can run and the global list of running threads. A
 * started thread is registered in the list before its body begins; the body loops while IsRunning
 * holds and sleeps in Wait, which a stop request ends. Stop then joins the thread, so what the
 * body wrote can be read afterwards. StopAllAndWait does the same for the whole list, even when
 * called from a thread that is in it.
 */
#include "engine/foundation/ThreadBase.h"

#include <gtest/gtest.h>

#include <atomic>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/ThreadList.h"
#include "tests/support/TempDir.h"

namespace {

// A thread body that reports it began and then sleeps in Wait until asked to stop.
class Sleeper : public CThreadBase {
 public:
  // Signals that the body has been entered; a test that reads the fields below without waiting for
  // it could see their initial values.
  CEvent began;
  std::atomic<int> loops{0};
  std::atomic<DWORD> seenId{0};
  std::atomic<bool> registeredWhenRunning{false};
  void ThreadProc() override {
    seenId = GetCurrentThreadId();
    registeredWhenRunning = GetThreadList().GetCount() > 0;
    began.Set();
    while (IsRunning()) {
      ++loops;
      Wait(INFINITE);
    }
  }
};

TEST(CThreadBase, StartRunsTheBodyRegisteredAndStopJoinsIt) {
  Sleeper thread;
  // This id means that no thread belongs to the object, and Stop brings it back. A failed start
  // leaves 0 instead.
  EXPECT_EQ(thread.GetId(), 0xFFFFFFFFu);
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsRunning());
  thread.began.Wait(INFINITE);
  EXPECT_TRUE(thread.registeredWhenRunning);
  EXPECT_EQ(thread.seenId.load(), thread.GetId());
  thread.Stop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetId(), 0xFFFFFFFFu);
  EXPECT_EQ(GetThreadList().GetCount(), 0u);
}

TEST(CThreadBase, StartAgainJoinsTheOldThreadAndGetsANewId) {
  Sleeper thread;
  ASSERT_TRUE(thread.Start());
  thread.began.Wait(INFINITE);
  DWORD first = thread.GetId();
  // Starting a running object stops and joins the old thread first, which is why the list still
  // holds just one entry below.
  ASSERT_TRUE(thread.Start());
  thread.began.Wait(INFINITE);
  EXPECT_NE(thread.GetId(), first);
  EXPECT_EQ(GetThreadList().GetCount(), 1u);
  thread.Stop();
}

TEST(CThreadBase, NonZeroPriorityIsAppliedBeforeTheBodyRuns) {
  class PriorityProbe : public CThreadBase {
   public:
    std::atomic<int> seen{-100};
    void ThreadProc() override { seen = GetThreadPriority(GetCurrentThread()); }
  } thread;
  ASSERT_TRUE(thread.Start(THREAD_PRIORITY_HIGHEST));
  // The body may have returned already, yet the priority must stay readable until Stop lets go of
  // the thread.
  EXPECT_EQ(thread.GetPriority(), THREAD_PRIORITY_HIGHEST);
  thread.Stop();
  // Read after the join, so the body has certainly stored its value.
  EXPECT_EQ(thread.seen.load(), THREAD_PRIORITY_HIGHEST);
}

TEST(CThreadBase, FailedStartLeavesNothingRunning) {
  Sleeper thread;
  platform::SetThreadCreationFailure(true);
  EXPECT_FALSE(thread.Start());
  // The forced failure applies to the whole process and must be off before the object is started
  // again.
  platform::SetThreadCreationFailure(false);
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(thread.GetId(), 0u);
  EXPECT_EQ(GetThreadList().GetCount(), 0u);
  ASSERT_TRUE(thread.Start());  // and the object can still be started
  thread.Stop();
}

TEST(CThreadBase, OperationsWithoutAThreadAnswerNothing) {
  CThreadBase thread;
  thread.Stop();
  EXPECT_EQ(thread.Suspend(), 0u);
  EXPECT_EQ(thread.Resume(), 0u);
  EXPECT_EQ(thread.GetPriority(), 0);
  EXPECT_FALSE(thread.SetPriority(THREAD_PRIORITY_HIGHEST));
  thread.Wait(50);  // not the object's thread: returns at once
}

TEST(CThreadBase, RequestStopEndsALongWaitAtOnce) {
  class LongWait : public CThreadBase {
   public:
    CEvent began;
    void ThreadProc() override {
      began.Set();
      // 0xFFFFFFFE milliseconds, about 49.7 days: a finite timeout, so the request must also cut
      // short a timed wait.
      Wait(INFINITE - 1);  // far beyond any test's run time
    }
  } thread;
  ASSERT_TRUE(thread.Start());
  thread.began.Wait(INFINITE);
  thread.RequestStop();
  thread.Stop();  // would hang if the wait had not ended
  EXPECT_FALSE(thread.IsRunning());
}

TEST(CThreadBase, StopFromTheThreadItselfOnlyRequests) {
  class SelfStopper : public CThreadBase {
   public:
    std::atomic<bool> returned{false};
    void ThreadProc() override {
      // A thread that joined itself would wait forever, so from inside the body Stop only asks and
      // returns.
      Stop();
      returned = true;
    }
  } thread;
  ASSERT_TRUE(thread.Start());
  thread.Stop();
  EXPECT_TRUE(thread.returned);
}

int g_calls = 0;
void CountCall() { ++g_calls; }

TEST(CThreadBase, CallbackRunsInsteadOfThreadProc) {
  class Body : public CThreadBase {
   public:
    // A plain bool is enough here, because it is read only after Stop has joined the thread.
    bool procRan = false;
    void ThreadProc() override { procRan = true; }
  } thread;
  g_calls = 0;
  ASSERT_TRUE(thread.StartWithCallback(MakeFunctionCallback(CountCall), 0));
  thread.Stop();
  EXPECT_EQ(g_calls, 1);
  EXPECT_FALSE(thread.procRan);
}

TEST(CThreadBase, MethodAndMemberCallbacksCallTheBoundObject) {
  struct Base0 {
    int pad = 0;
  };
  struct Counter {
    int count = 0;
    void Hit() { ++count; }
  };
  // Base0 comes first, so Counter does not start at the address of Both: with a four-byte int,
  // count lies 4 bytes in. A callback that used the address of Both unchanged would increment pad.
  struct Both : Base0, Counter {};
  Both both;
  Counter other;
  callback_base* method = MakeMethodCallback<Counter>(&other, &Counter::Hit);
  method->invoke();
  callback_base* member = MakeMemberCallback<Counter>(&both, &Counter::Hit);
  member->invoke();
  EXPECT_EQ(other.count, 1);
  EXPECT_EQ(both.count, 1);
  Both rebound;
  // inner_bind takes an untyped pointer, here to a Both, so the callback itself has to find the
  // Counter inside it.
  member->inner_bind(&rebound);
  member->invoke();
  EXPECT_EQ(rebound.count, 1);
  delete method;
  delete member;
}

TEST(Callbacks, FunctionCallbackRefusesBindWithItsLogLine) {
  testsupport::TempDir dir;
  // Switched on after the temporary folder exists, since log.txt is read back from there.
  EnableDebugLog();
  function_callback callback(CountCall);
  callback.inner_bind(&g_calls);
  g_calls = 0;
  callback.invoke();
  // The refused bind leaves the function in place, so invoke still calls it.
  EXPECT_EQ(g_calls, 1);
  EXPECT_NE(testsupport::ReadFileBytes(dir.File("log.txt"))
                .find("function_callback::inner_bind() グローバルな関数に対してbindは行えない\r\n"),
            std::string::npos);
}

TEST(Callbacks, HolderIsDeletedWithItsCallbackAtTheLastRelease) {
  // Static because a local class cannot use the automatic variables of the function around it.
  static int destroyed = 0;
  struct Tracked : callback_base {
    void invoke() override {}
    ~Tracked() override { ++destroyed; }
  };
  auto* holder = new callback_holder(new Tracked);
  {
    callback_ref list(holder);  // adopts the first reference
    holder->AddRef();
    callback_ref copy = list;
    // The holder starts with one reference, which list adopts; AddRef makes 2 and the copy makes
    // 3. Release takes it to 2, and the two refs going out of scope bring it to 0, which deletes
    // the callback.
    EXPECT_EQ(holder->GetRefCount(), 3);
    holder->Release();
  }
  EXPECT_EQ(destroyed, 1);
}

class ThreadListTest : public ::testing::Test {};

TEST_F(ThreadListTest, StopAllAndWaitStopsEveryThreadAndRunsOnce) {
  Sleeper a, b;
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  EXPECT_EQ(GetThreadList().GetCount(), 2u);
  EXPECT_TRUE(GetThreadList().StopAllAndWait());
  EXPECT_EQ(GetThreadList().GetCount(), 0u);
  EXPECT_FALSE(a.IsRunning());
  GetThreadList().WaitAll();  // empty: returns at once
  ASSERT_TRUE(a.Start());
  EXPECT_FALSE(GetThreadList().StopAllAndWait()) << "a second call answers at once";
  a.Stop();
  b.Stop();
}

TEST_F(ThreadListTest, StopAllFromARegisteredThreadReturnsWhenItIsTheLastOne) {
  class Stopper : public CThreadBase {
   public:
    std::atomic<bool> result{false};
    // The caller is itself in the list, so waiting for the list to empty would hang; it has to
    // return once only its own thread is left.
    void ThreadProc() override { result = GetThreadList().StopAllAndWait(); }
  };
  Sleeper other;
  ASSERT_TRUE(other.Start());
  other.began.Wait(INFINITE);
  Stopper stopper;
  ASSERT_TRUE(stopper.Start());
  // Returns when the list is empty, so the stopper has finished and its result can be read.
  GetThreadList().WaitAll();
  EXPECT_TRUE(stopper.result);
  EXPECT_FALSE(other.IsRunning());
  stopper.Stop();
  other.Stop();
}

}  // namespace
