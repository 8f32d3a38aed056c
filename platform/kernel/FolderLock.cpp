#include "platform/kernel/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"

namespace platform {

CFolderLock::CFolderLock(LPCSTR folder, DWORD milliseconds) {
  std::string host = folder && folder[0] ? ResolveHostPathForRead(folder) : std::string();
  if (host.empty()) {
    m_Error = ERROR_PATH_NOT_FOUND;
    return;
  }
  // Read access is all a lock on the folder needs, so every user who may patch it can take it.
  // A link to the folder is followed: the folder's lock is the same by any of its names.
  int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || IoStepFails(IoStep::kLock)) {
    m_Error = ErrorFromErrno(errno);
    if (fd >= 0) close(fd);
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_Fd = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      m_Error = ErrorFromErrno(errno);
      break;
    }
    if (Clock::now() >= deadline) {
      m_Error = ERROR_TIMEOUT;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fd);
}

CFolderLock::~CFolderLock() {
  if (m_Fd >= 0) close(m_Fd);  // closing drops the lock
}

}  // namespace platform
