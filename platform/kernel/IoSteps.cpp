#include "platform/kernel/IoSteps.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

constexpr int kKinds = static_cast<int>(IoStep::kCount);
std::atomic<int> g_taken[kKinds];
std::atomic<int> g_failFrom[kKinds];

}  // namespace

bool IoStepFails(IoStep step) {
  int kind = static_cast<int>(step);
  int taken = ++g_taken[kind];
  int from = g_failFrom[kind].load();
  if (from == 0 || taken < from) return false;
  errno = EIO;
  return true;
}

bool SyncParentFolder(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  if (IoStepFails(IoStep::kFolderFsync)) return false;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  int error = errno;
  close(fd);
  errno = error;
  return synced;
}

namespace testing {

void FailIoStepsFrom(IoStep step, int nth) {
  ResetIoSteps();
  g_failFrom[static_cast<int>(step)] = nth;
}

int CountIoSteps(IoStep step) { return g_taken[static_cast<int>(step)].load(); }

void ResetIoSteps() {
  for (int kind = 0; kind < kKinds; ++kind) {
    g_taken[kind] = 0;
    g_failFrom[kind] = 0;
  }
}

}  // namespace testing

}  // namespace platform
