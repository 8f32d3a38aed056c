#include "platform/kernel/Sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/RuntimeFolder.h"
#include "platform/kernel/Thread.h"

namespace platform {
namespace {

std::condition_variable& WaitCondition() {
  static auto* condition = new std::condition_variable;  // outlives static destructors that wait
  return *condition;
}

// How often a wait looks again at objects another process may change.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

// A wait without limit that is held up by another process gives up after this long, so a hung
// or stopped peer cannot freeze the game.
std::atomic<DWORD> g_crossProcessWaitLimit{10000};

class EventObject : public Waitable {
 public:
  EventObject(bool manualReset, bool signaled) : m_Manual(manualReset), m_Signaled(signaled) {}
  bool IsSignaledFor(DWORD) override { return m_Signaled; }
  bool Acquire(DWORD) override {
    if (!m_Manual) m_Signaled = false;
    return false;
  }
  void Set(bool signaled) { m_Signaled = signaled; }

 private:
  bool m_Manual;
  bool m_Signaled;
};

// The cross-process half of a named mutex. Each name has two lock files in the private folder:
// "<name>.mutex", held shared by every process that has the mutex open (so a creator can tell
// whether it exists elsewhere), and "<name>.owner", held exclusively by the process whose thread
// owns it, with that process's id written inside until it releases it. The kernel drops both
// locks of a process that dies, and the id left behind tells the next owner it was abandoned.
class NamedLockFiles {
 public:
  ~NamedLockFiles() {
    if (m_OwnerFd >= 0) close(m_OwnerFd);  // the owner lock goes before the existence lock
    if (m_ExistFd >= 0) close(m_ExistFd);
  }

  // Opens the files; *existed tells whether another process already had the mutex open.
  bool Open(const std::string& name, bool* existed) {
    std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) return false;
    std::string base = folder + "/" + EscapeObjectName(name);
    // Creation is serialised by a guard file, so the test-then-share step below is atomic
    // between the user's processes.
    int guard = OpenPrivateFile(folder + "/mutex.guard");
    if (guard < 0) return false;
    flock(guard, LOCK_EX);
    bool ok = false;
    m_ExistFd = OpenPrivateFile(base + ".mutex");
    m_OwnerFd = m_ExistFd >= 0 ? OpenPrivateFile(base + ".owner") : -1;
    if (m_OwnerFd >= 0) {
      *existed = flock(m_ExistFd, LOCK_EX | LOCK_NB) != 0;
      if (!*existed && ftruncate(m_OwnerFd, 0) != 0) {
        // A stale owner id would only make the first wait report an abandoned mutex.
      }
      ok = flock(m_ExistFd, LOCK_SH) == 0;
    }
    flock(guard, LOCK_UN);
    close(guard);
    return ok;
  }

  bool TryLockOwner() { return flock(m_OwnerFd, LOCK_EX | LOCK_NB) == 0; }

  // Records this process as the owner; answers whether a previous owner died holding it.
  bool TakeOwnership() {
    char previous[32];
    ssize_t n = pread(m_OwnerFd, previous, sizeof previous, 0);
    bool abandoned = n > 0;
    char text[32];
    int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    if (ftruncate(m_OwnerFd, 0) != 0 || pwrite(m_OwnerFd, text, length, 0) != length) {
      // Without the id a later owner cannot tell an abandoned mutex; ownership itself holds.
    }
    return abandoned;
  }

  void ReleaseOwnership(bool clean) {
    if (clean && ftruncate(m_OwnerFd, 0) != 0) {
      // The next owner will see the mutex as abandoned; nothing else depends on it.
    }
    flock(m_OwnerFd, LOCK_UN);
  }

 private:
  int m_ExistFd = -1;
  int m_OwnerFd = -1;
};

class MutexObject;
std::set<MutexObject*>& LiveMutexes() {
  static auto* mutexes = new std::set<MutexObject*>;
  return *mutexes;
}

class MutexObject : public Waitable {
 public:
  explicit MutexObject(std::unique_ptr<NamedLockFiles> files = nullptr) : m_Files(std::move(files)) {
    std::lock_guard<std::mutex> guard(WaitLock());
    LiveMutexes().insert(this);
  }
  ~MutexObject() override {
    std::lock_guard<std::mutex> guard(WaitLock());
    LiveMutexes().erase(this);
  }

  bool IsSignaledFor(DWORD threadId) override {
    m_HeldElsewhere = false;
    if (m_Owner != 0) return m_Owner == threadId;
    if (!m_Files || m_Reserved) return true;
    m_Reserved = m_Files->TryLockOwner();
    m_HeldElsewhere = !m_Reserved;
    return m_Reserved;
  }

  bool HeldByAnotherProcess() const override { return m_HeldElsewhere; }

  bool Acquire(DWORD threadId) override {
    if (m_Owner == threadId) {
      ++m_Recursion;
      return false;
    }
    m_Owner = threadId;
    m_Recursion = 1;
    bool abandoned = m_Abandoned;
    m_Abandoned = false;
    if (m_Files) {
      m_Reserved = false;
      abandoned = m_Files->TakeOwnership() || abandoned;
    }
    return abandoned;
  }

  void Unreserve() override {
    if (m_Reserved && m_Owner == 0) m_Files->ReleaseOwnership(false);
    m_Reserved = false;
  }

  bool NeedsPolling() const override { return m_Files != nullptr; }

  bool Release(DWORD threadId) {
    if (m_Owner != threadId || m_Owner == 0) return false;
    if (--m_Recursion == 0) {
      m_Owner = 0;
      if (m_Files) m_Files->ReleaseOwnership(true);
    }
    return true;
  }

  void Abandon(DWORD threadId) {
    if (m_Owner != threadId) return;
    m_Owner = 0;
    m_Recursion = 0;
    m_Abandoned = true;
    if (m_Files) m_Files->ReleaseOwnership(false);  // the id stays: other processes see it abandoned
  }

 private:
  std::unique_ptr<NamedLockFiles> m_Files;
  DWORD m_Owner = 0;
  int m_Recursion = 0;
  bool m_Abandoned = false;
  bool m_Reserved = false;  // owner file locked by a wait that has not decided yet
  bool m_HeldElsewhere = false;  // the last test found another process owning it
};

struct NamedMutexTable {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<MutexObject>> byName;
};
NamedMutexTable& NamedMutexes() {
  static auto* table = new NamedMutexTable;
  return *table;
}

}  // namespace

std::mutex& WaitLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

void SetCrossProcessWaitLimit(DWORD milliseconds) { g_crossProcessWaitLimit = milliseconds; }

void AbandonMutexesOwnedBy(DWORD threadId) {
  std::lock_guard<std::mutex> guard(WaitLock());
  for (MutexObject* mutex : LiveMutexes()) mutex->Abandon(threadId);
  NotifyWaiters();
}

}  // namespace platform

using platform::EventObject;
using platform::MutexObject;

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (name != nullptr) {
    // No caller shares events by name; refusing beats handing out an unshared one.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return platform::RegisterHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

static BOOL SetEventState(HANDLE event, bool signaled) {
  auto object = platform::LookupHandleAs<EventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(platform::WaitLock());
  object->Set(signaled);
  if (signaled) platform::NotifyWaiters();
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

namespace {

// The one wait loop: every object's condition is tested under the wait lock; a wait that cannot
// be satisfied sleeps on the shared condition (in short steps when another process may change
// one of its objects) until a change, the time-out or success.
DWORD WaitObjects(const std::vector<std::shared_ptr<platform::Waitable>>& objects, bool waitAll,
                  DWORD milliseconds) {
  using Clock = std::chrono::steady_clock;
  DWORD self = GetCurrentThreadId();
  bool poll = false;
  for (const auto& object : objects) poll = poll || object->NeedsPolling();
  bool infinite = milliseconds == INFINITE;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : milliseconds);

  std::unique_lock<std::mutex> lock(platform::WaitLock());
  for (;;) {
    if (waitAll) {
      bool all = true;
      for (const auto& object : objects) all = object->IsSignaledFor(self) && all;  // tests every one
      if (all) {
        DWORD result = WAIT_OBJECT_0;
        for (size_t i = 0; i < objects.size(); ++i) {
          if (objects[i]->Acquire(self) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        }
        return result;
      }
      for (const auto& object : objects) object->Unreserve();
    } else {
      for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSignaledFor(self)) {
          bool abandoned = objects[i]->Acquire(self);
          return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(i);
        }
      }
    }
    Clock::time_point now = Clock::now();
    if (infinite && poll) {
      bool heldElsewhere = false;
      for (const auto& object : objects) heldElsewhere = heldElsewhere || object->HeldByAnotherProcess();
      if (heldElsewhere) {
        infinite = false;
        deadline = now + std::chrono::milliseconds(platform::g_crossProcessWaitLimit.load());
      }
    }
    if (!infinite && now >= deadline) return WAIT_TIMEOUT;
    Clock::time_point until = infinite ? now + std::chrono::hours(1) : deadline;
    if (poll && until > now + platform::kPollInterval) until = now + platform::kPollInterval;
    platform::WaitCondition().wait_until(lock, until);
  }
}

bool CollectWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<platform::Waitable>>* out) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::LookupHandleAs<platform::Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    out->push_back(std::move(object));
  }
  return true;
}

bool HasDuplicates(const std::vector<std::shared_ptr<platform::Waitable>>& objects) {
  for (size_t i = 0; i < objects.size(); ++i) {
    for (size_t j = i + 1; j < objects.size(); ++j) {
      if (objects[i] == objects[j]) return true;
    }
  }
  return false;
}

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  std::vector<std::shared_ptr<platform::Waitable>> objects;  // released after the wait lock
  if (!CollectWaitables(count, handles, &objects)) return WAIT_FAILED;
  if (waitAll && HasDuplicates(objects)) {
    // One object twice in a wait-all cannot be taken twice; refused as the caller's mistake.
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return WaitObjects(objects, waitAll != FALSE, milliseconds);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  if (name == nullptr) {
    auto mutex = std::make_shared<MutexObject>();
    if (initialOwner) {
      std::lock_guard<std::mutex> guard(platform::WaitLock());
      mutex->Acquire(GetCurrentThreadId());
    }
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(mutex);
  }

  platform::NamedMutexTable& table = platform::NamedMutexes();
  std::lock_guard<std::mutex> tableGuard(table.lock);
  std::string key(name);
  if (auto existing = table.byName[key].lock()) {
    // An existing mutex is opened, never taken: the initial-owner request does not apply.
    HANDLE handle = platform::RegisterHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return handle;
  }
  auto files = std::make_unique<platform::NamedLockFiles>();
  bool existed = false;
  if (!files->Open(key, &existed)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  auto mutex = std::make_shared<MutexObject>(std::move(files));
  if (initialOwner && !existed) {
    // Nobody else has it open, so its owner lock is free at once; the bound only covers a
    // process that is just letting go of a mutex it was closing.
    WaitObjects({mutex}, false, 1000);
  }
  table.byName[key] = mutex;
  HANDLE handle = platform::RegisterHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = platform::LookupHandleAs<MutexObject>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(platform::WaitLock());
  if (!mutex->Release(GetCurrentThreadId())) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  platform::NotifyWaiters();
  return TRUE;
}
