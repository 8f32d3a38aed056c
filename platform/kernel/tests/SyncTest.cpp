/*
 * Exercises events, mutexes and waits through the Windows calls, first inside one process and then
 * across two. Waits with a zero timeout probe an object's state, but a successful probe of an
 * auto-reset event or a mutex also takes it, so the order of the checks matters. The two-process
 * tests start NamedMutexChild.Role as a child and step it along by the lines it sends and by
 * Release or Kill. NamedMutexTest gives named mutexes a temporary runtime folder; the last test
 * checks which folder is used when XDG_RUNTIME_DIR is unset.
 */
#include "platform/kernel/Sync.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/kernel/RuntimeFolder.h"
#include "platform/kernel/Thread.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Closes its handle at the end of the scope, also when an ASSERT leaves the test early; a null
// handle is skipped.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() {
    if (handle != nullptr) CloseHandle(handle);
  }
};

TEST(Events, AutoResetEventReleasesOneWaitThenTimesOut) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  HandleCloser closer{event};
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  // Taking the signal resets the event, so the same wait times out on the next line.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WAIT_TIMEOUT, 258u);
}

TEST(Events, ManualResetEventStaysSignalledUntilReset) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HandleCloser closer{event};
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  // Even a wait without limit returns at once, since the wait before it left the signal in place.
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
}

TEST(Events, BadHandlesFailTheCallsAndTheWaits) {
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  ASSERT_TRUE(CloseHandle(event));
  // The variable still holds the old handle value, which no longer names an open object.
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(WaitForMultipleObjects(0, &event, FALSE, 0), WAIT_FAILED);
}

TEST(Waits, WaitAnyAnswersTheFirstSignalledIndexAndConsumesOnlyIt) {
  HANDLE events[3] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr),
                      CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HandleCloser c0{events[0]}, c1{events[1]}, c2{events[2]};
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(events[1]);
  SetEvent(events[2]);
  // Two events are signalled: the lower index wins, and event 2 keeps its signal for the next
  // call.
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, events, FALSE, 0), WAIT_TIMEOUT);
}

TEST(Waits, WaitAllTakesNothingUntilEveryObjectIsSignalled) {
  HANDLE events[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HandleCloser c0{events[0]}, c1{events[1]};
  SetEvent(events[0]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(events[0], 0), WAIT_OBJECT_0) << "a failed wait-all must not consume";
  // The check above consumed this event's signal, so both must be set here.
  SetEvent(events[0]);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
  // Wait-any times out only if the wait-all reset both events.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_TIMEOUT);
}

unsigned SetAfterStart(void* argument) {
  SetEvent(static_cast<HANDLE>(argument));
  return 0;
}

TEST(Waits, WaitAllWakesWhenAnotherThreadCompletesTheSet) {
  // Event 0 is signalled from the start, so the thread's SetEvent on event 1 is what completes the
  // set.
  HANDLE events[2] = {CreateEventA(nullptr, TRUE, TRUE, nullptr), CreateEventA(nullptr, FALSE, FALSE, nullptr)};
  HandleCloser c0{events[0]}, c1{events[1]};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SetAfterStart, events[1], 0, nullptr));
  HandleCloser ct{thread};
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
}

TEST(Mutexes, OwnerMayEnterAgainAndMustReleaseAsOften) {
  // Created owned, the mutex counts one entry, and the wait below makes it two. So two releases
  // succeed and the third fails.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  HandleCloser closer{mutex};
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
}

// The defaults are the opposite of what the test expects, so a thread that never ran would make it
// fail.
struct MutexProbe {
  HANDLE mutex;
  DWORD waitResult = 0;
  BOOL released = TRUE;
};

unsigned ProbeMutex(void* argument) {
  auto* probe = static_cast<MutexProbe*>(argument);
  // The release comes first: after a wait that took the mutex, it would succeed and show nothing
  // about another thread's ownership.
  probe->released = ReleaseMutex(probe->mutex);
  probe->waitResult = WaitForSingleObject(probe->mutex, 0);
  return 0;
}

TEST(Mutexes, AnotherThreadCanNeitherReleaseNorTakeAnOwnedMutex) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, nullptr);
  HandleCloser closer{mutex};
  MutexProbe probe{mutex};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ProbeMutex, &probe, 0, nullptr));
  HandleCloser ct{thread};
  // The thread writes to probe, so probe may be read only after the thread has ended.
  WaitForSingleObject(thread, INFINITE);
  EXPECT_FALSE(probe.released);
  EXPECT_EQ(probe.waitResult, WAIT_TIMEOUT);
  EXPECT_TRUE(ReleaseMutex(mutex));
}

unsigned TakeAndEnd(void* argument) {
  WaitForSingleObject(static_cast<HANDLE>(argument), INFINITE);
  return 0;  // ends owning the mutex
}

TEST(Mutexes, ThreadEndingWhileOwningLeavesItAbandoned) {
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  HandleCloser closer{mutex};
  HANDLE thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, TakeAndEnd, mutex, 0, nullptr));
  HandleCloser ct{thread};
  WaitForSingleObject(thread, INFINITE);
  // An abandoned wait still grants ownership, hence the release that follows. The wait after that
  // is an ordinary success, so the abandonment is reported once.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
}

class NamedMutexTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  void SetUp() override {
    // A runtime folder open to others is passed over, so the mode must be 0700 for the lock files
    // to land here.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  }
};

TEST_F(NamedMutexTest, SecondCreateInTheProcessOpensTheSameMutexUnowned) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "velmora_mutex");
  HandleCloser c1{first};
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // Asking for ownership has no effect when the name exists. Otherwise this thread would own the
  // mutex twice and the last release below would succeed.
  HANDLE second = CreateMutexA(nullptr, TRUE, "velmora_mutex");
  HandleCloser c2{second};
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(ReleaseMutex(second));  // the same object, owned once by this thread
  EXPECT_FALSE(ReleaseMutex(first));
}

TEST_F(NamedMutexTest, LockFilesArePrivateAndNamesCannotLeaveTheFolder) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "../../etc/x/..");
  HandleCloser closer{mutex};
  ASSERT_NE(mutex, nullptr);
  std::string folder = platform::PrivateRuntimeFolder();
  EXPECT_EQ(folder, dir.Path() + "/velmora");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  std::string lockFile = folder + "/" + platform::EscapeObjectName("../../etc/x/..") + ".mutex";
  ASSERT_EQ(lstat(lockFile.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(platform::EscapeObjectName("../a/b"), "%2E%2E%2Fa%2Fb");
  // Each '/' becomes "%2F", so 1000 of them would give 3000 characters; the result is held to 177.
  EXPECT_EQ(platform::EscapeObjectName(std::string(1000, '/')).size(), 160u + 17u);
  // Names alike in their first 300 characters must still come out different, or they would share
  // one lock file.
  EXPECT_NE(platform::EscapeObjectName(std::string(300, 'a')), platform::EscapeObjectName(std::string(301, 'a')));
}

TEST_F(NamedMutexTest, PlantedLinkIsNotFollowed) {
  std::string folder = platform::PrivateRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  std::string target = dir.File("victim");
  testsupport::WriteFileBytes(target, "keep");
  // The link sits exactly where the lock file of "planted" would go, so following it would open
  // the target.
  ASSERT_EQ(symlink(target.c_str(), (folder + "/planted.mutex").c_str()), 0);
  EXPECT_EQ(CreateMutexA(nullptr, TRUE, "planted"), nullptr);
  EXPECT_EQ(testsupport::ReadFileBytes(target), "keep");
}

TEST_F(NamedMutexTest, RuntimeFolderOpenToOthersIsNotUsed) {
  testsupport::TempDir tmp(false);
  platform::SetSharedTempRoot(tmp.Path());
  // Mode 0777 rules out the XDG_RUNTIME_DIR folder, so the choice falls to the per-user folder
  // under the temp root set above.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
  EXPECT_EQ(platform::PrivateRuntimeFolder(), tmp.Path() + "/velmora-" + std::to_string(getuid()));
  ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
}

// The child half of the two-process tests (runs only when started by one of them).
TEST(NamedMutexChild, Role) {
  const char* role = testsupport::ChildRole();
  if (role == nullptr) GTEST_SKIP() << "runs as a second process only";
  // The tests that start this child use the same name.
  std::string name = "velmora_cross_process";
  HANDLE mutex = CreateMutexA(nullptr, TRUE, name.c_str());
  // Read before another call can replace it; the handle alone does not tell a new mutex from an
  // opened one.
  bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (std::string(role) == "probe") {
    testsupport::ChildSend(mutex == nullptr ? "failed" : existed ? "exists" : "created");
    // When the mutex existed, "busy" shows that asking for ownership on creation did not grant it.
    if (mutex != nullptr) testsupport::ChildSend(WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT ? "busy" : "taken");
    _exit(0);
  }
  // "hold": own the mutex until the parent lets go, then die without releasing it.
  testsupport::ChildSend(existed ? "exists" : "owned");
  testsupport::ChildWaitForParent();
  // _exit runs no destructors or exit handlers, so the mutex stays unreleased and only the end of
  // the process gives it up.
  _exit(0);
}

TEST_F(NamedMutexTest, SecondProcessFindsTheMutexExistingAndOwned) {
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "velmora_cross_process");
  HandleCloser closer{mutex};
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  testsupport::ChildProcess child;
  ASSERT_TRUE(child.Start("NamedMutexChild.Role", "probe"));
  EXPECT_EQ(child.ReadLine(), "exists");
  EXPECT_EQ(child.ReadLine(), "busy");
  EXPECT_EQ(child.Wait(), 0);
}

TEST_F(NamedMutexTest, MutexOfADeadProcessIsGoneAndItsOwnershipAbandoned) {
  testsupport::ChildProcess holder;
  ASSERT_TRUE(holder.Start("NamedMutexChild.Role", "hold"));
  // Waiting for this line makes sure that the child creates the mutex first; otherwise the parent
  // could become its owner.
  ASSERT_EQ(holder.ReadLine(), "owned");
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "velmora_cross_process");
  HandleCloser closer{mutex};
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  holder.Kill();
  holder.Wait();
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The parent's handle must go before the second child starts, or the child would find the name
  // still in use and send "exists".
  CloseHandle(mutex);
  // Keeps closer from closing the same handle again at the end of the scope.
  closer.handle = nullptr;

  // With every holder gone the name is free again: a new copy creates it afresh.
  testsupport::ChildProcess second;
  ASSERT_TRUE(second.Start("NamedMutexChild.Role", "hold"));
  holder.Release();
  EXPECT_EQ(second.ReadLine(), "owned");
  second.Release();
  EXPECT_EQ(second.Wait(), 0);
}

TEST_F(NamedMutexTest, OwnerEndingWithoutReleaseHandsItToAWaitingProcess) {
  testsupport::ChildProcess holder;
  ASSERT_TRUE(holder.Start("NamedMutexChild.Role", "hold"));
  ASSERT_EQ(holder.ReadLine(), "owned");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "velmora_cross_process");
  HandleCloser closer{mutex};
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT);
  holder.Release();  // the child ends without releasing: abandoned, yet ours now
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_ABANDONED);
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "a clean release is not abandoned";
  EXPECT_TRUE(ReleaseMutex(mutex));
}

}  // namespace

namespace {

TEST(Waits, WaitAllRefusesTheSameObjectTwice) {
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE twice[2] = {event, event};
  // The event is signalled, so it is the repeated handle that makes this fail; wait-any accepts
  // the same array below.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

TEST_F(NamedMutexTest, WaitWithoutLimitOnAHungPeerEnds) {
  testsupport::ChildProcess holder;
  ASSERT_TRUE(holder.Start("NamedMutexChild.Role", "hold"));
  ASSERT_EQ(holder.ReadLine(), "owned");
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "velmora_cross_process");
  HandleCloser closer{mutex};
  platform::SetCrossProcessWaitLimit(20);
  // The holder is alive and keeps the mutex, so only the limit can end this wait, and the answer
  // is a timeout, not an abandoned mutex.
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_TIMEOUT);
  // The limit is set without naming a mutex, so it is raised again before other waits depend on
  // it.
  platform::SetCrossProcessWaitLimit(10000);
  holder.Release();
  EXPECT_EQ(holder.Wait(), 0);
}

TEST(RuntimeFolder, NameTakenInTmpFallsBackToTheHomeCache) {
  testsupport::TempDir tmp(false), cache(false);
  // With this unset, the folder under the shared temp root is tried first and the cache folder
  // after it.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
  platform::SetSharedTempRoot(tmp.Path());
  std::string ours = tmp.Path() + "/velmora-" + std::to_string(getuid());
  EXPECT_EQ(platform::PrivateRuntimeFolder(), ours);
  ASSERT_EQ(chmod(ours.c_str(), 0755), 0);  // as if someone else had made it: not private
  EXPECT_EQ(platform::PrivateRuntimeFolder(), cache.Path() + "/velmora-run");
  // symlink fails on a name that exists, so the folder has to go first.
  ASSERT_EQ(rmdir(ours.c_str()), 0);
  ASSERT_EQ(symlink(cache.Path().c_str(), ours.c_str()), 0);  // a planted link is no folder of ours
  EXPECT_EQ(platform::PrivateRuntimeFolder(), cache.Path() + "/velmora-run");
}

}  // namespace
