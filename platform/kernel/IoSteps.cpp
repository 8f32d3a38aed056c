/*
 * Counts the durable steps by kind and lets a test make a chosen one fail, end the process or call
 * a function. IoStepFails compares each new count with the settings of its kind, which the testing
 * functions store in the shared atomics below. WriteFully and SyncParentFolder ask it before their
 * system call, so a step made to fail never reaches the kernel.
 */
#include "platform/kernel/IoSteps.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/PathComponents.h"

namespace platform {
namespace {

constexpr int kKinds = static_cast<int>(IoStep::kCount);
std::atomic<int> g_taken[kKinds];
std::atomic<int> g_failFrom[kKinds];
std::atomic<int> g_failOnly[kKinds];
std::atomic<int> g_error[kKinds];
std::atomic<int> g_stopAt[kKinds];
std::atomic<int> g_callAt[kKinds];
std::atomic<void (*)()> g_call[kKinds];

}  // namespace

bool IoStepFails(IoStep step) {
  int kind = static_cast<int>(step);
  // The first step is number 1, so a setting of 0 matches none.
  int taken = ++g_taken[kind];
  if (taken == g_stopAt[kind].load()) _exit(testing::kStoppedAtIoStep);
  if (taken == g_callAt[kind].load()) {
    if (void (*call)() = g_call[kind].load()) call();
  }
  int from = g_failFrom[kind].load();
  // With 3 in g_failFrom, steps 3, 4, 5 and so on fail; with 3 in g_failOnly, step 3 alone does.
  bool fails = (from != 0 && taken >= from) || taken == g_failOnly[kind].load();
  if (!fails) return false;
  errno = g_error[kind].load() != 0 ? g_error[kind].load() : EIO;
  return true;
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (IoStepFails(IoStep::kWrite)) return false;
    // May take fewer bytes than given: if 4 of 10 go out, the next round offers the other 6 and
    // counts as another step.
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool SyncParentFolder(const std::string& hostPath) {
  std::string folder = HostFolderOf(hostPath);
  if (IoStepFails(IoStep::kFolderFsync)) return false;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  // close may change errno, and the caller needs the one fsync left.
  int error = errno;
  close(fd);
  errno = error;
  return synced;
}

void SyncFolderAfterRename(const std::string& hostPath) {
  if (SyncParentFolder(hostPath)) return;
  int error = errno;
  std::fprintf(stderr, "velmora: %s is in place, but its folder could not be flushed (%s)\n", hostPath.c_str(),
               std::strerror(error));
  errno = error;
}

namespace testing {

void FailIoStepsFrom(IoStep step, int nth, int error) {
  // Has to come first, as it would wipe the settings made below.
  ResetIoSteps();
  g_failFrom[static_cast<int>(step)] = nth;
  g_error[static_cast<int>(step)] = error;
}

void AlsoFailIoStepsFrom(IoStep step, int nth, int error) {
  const int kind = static_cast<int>(step);
  g_taken[kind] = 0;
  g_failOnly[kind] = 0;
  g_failFrom[kind] = nth;
  g_error[kind] = error;
}

void FailOneIoStep(IoStep step, int nth, int error) {
  ResetIoSteps();
  g_failOnly[static_cast<int>(step)] = nth;
  g_error[static_cast<int>(step)] = error;
}

// Relative to the steps already taken: after 5, an nth of 2 stops at step 7.
void StopAtIoStep(IoStep step, int nth) { g_stopAt[static_cast<int>(step)] = g_taken[static_cast<int>(step)].load() + nth; }

void CallAtIoStep(IoStep step, int nth, void (*call)()) {
  // Stored before the number, so a step that reaches the number finds the function.
  g_call[static_cast<int>(step)] = call;
  g_callAt[static_cast<int>(step)] = call != nullptr ? g_taken[static_cast<int>(step)].load() + nth : 0;
}

int CountIoSteps(IoStep step) { return g_taken[static_cast<int>(step)].load(); }

void ResetIoSteps() {
  for (int kind = 0; kind < kKinds; ++kind) {
    g_taken[kind] = 0;
    g_failFrom[kind] = 0;
    g_failOnly[kind] = 0;
    g_error[kind] = 0;
    g_stopAt[kind] = 0;
    g_callAt[kind] = 0;
    g_call[kind] = nullptr;
  }
}

}  // namespace testing

}  // namespace platform
