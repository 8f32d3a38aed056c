#include "platform/kernel/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/TemporaryFile.h"

namespace platform {

namespace {

// A step made to fail stands for a failing device.
BOOL CopyFail(int error) {
  SetLastError(error == EIO ? ERROR_WRITE_FAULT : ErrorFromErrno(error));
  return FALSE;
}

BOOL CopyRefused(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteFully(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
  }
}

// Staged copies and old files kept aside are ".<name>.copy-XXXXXX" beside their target.
std::string CopyPrefix(const std::string& target) { return std::string(".").append(HostNameOf(target)).append(".copy-"); }

// Read without changing it: setting and restoring the mask would race with other threads.
mode_t CurrentUmask() {
  FILE* status = std::fopen("/proc/self/status", "r");
  mode_t mask = 022;
  if (status) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return mask;
}

// Gives the old file a second name of its own, so that the target's name is never missing while
// the new file takes it. Where the file system has no links the old file moves to that name for
// the moment (*moved). False with errno set.
bool KeepAside(const std::string& target, std::string* aside, bool* moved) {
  std::string name;
  int reserved = CreateTemporaryFile(HostFolderOf(target), CopyPrefix(target), &name);
  if (reserved < 0) return false;
  close(reserved);
  // A link is only made where nothing is: the file that reserved the name goes first.
  unlink(name.c_str());
  *moved = false;
  if (link(target.c_str(), name.c_str()) != 0) {
    if (errno == EEXIST) return false;
    if (IoStepFails(IoStep::kRename) || rename(target.c_str(), name.c_str()) != 0) return false;
    *moved = true;
  }
  *aside = std::move(name);
  return true;
}

}  // namespace

CStagedCopy::~CStagedCopy() {
  if (!m_Staged.empty()) unlink(m_Staged.c_str());
  if (!m_Aside.empty()) unlink(m_Aside.c_str());
}

BOOL CStagedCopy::Stage(LPCSTR existingPath, LPCSTR newPath) {
  std::string from = existingPath && existingPath[0] ? ResolveHostPathForRead(existingPath) : std::string();
  m_Target = newPath && newPath[0] ? ResolveHostPathForWrite(newPath) : std::string();
  if (from.empty() || m_Target.empty()) return CopyRefused(ERROR_PATH_NOT_FOUND);

  // Opened without waiting, so a pipe or device in the source's place never blocks the copy.
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (source < 0) return CopyFail(errno);
  struct stat sourceInfo;
  if (fstat(source, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode) ||
      fcntl(source, F_SETFL, fcntl(source, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(source);
    return CopyRefused(ERROR_ACCESS_DENIED);
  }

  // A link in the target's place is replaced itself, so the copy takes the source's mode.
  mode_t mode = sourceInfo.st_mode & 0777 & ~CurrentUmask();
  struct stat targetInfo;
  if (lstat(m_Target.c_str(), &targetInfo) == 0 && !S_ISLNK(targetInfo.st_mode)) {
    // As on Windows, a read-only file (or a folder) is not replaced.
    if (!S_ISREG(targetInfo.st_mode) || !(targetInfo.st_mode & S_IWUSR)) {
      close(source);
      return CopyRefused(ERROR_ACCESS_DENIED);
    }
    mode = targetInfo.st_mode & 07777;
  }

  int staged = CreateTemporaryFile(HostFolderOf(m_Target), CopyPrefix(m_Target), &m_Staged);
  if (staged < 0) {
    int error = errno;
    close(source);
    return CopyFail(error);
  }
  bool written = CopyContents(source, staged) && fchmod(staged, mode) == 0 && !IoStepFails(IoStep::kFsync) &&
                 fsync(staged) == 0;
  int error = errno;
  close(source);
  written = close(staged) == 0 && written;
  if (written) return TRUE;
  unlink(m_Staged.c_str());
  m_Staged.clear();
  return CopyFail(error);
}

BOOL CStagedCopy::Replace() {
  if (m_Staged.empty() || m_Replaced) return CopyRefused(ERROR_INVALID_FUNCTION);
  struct stat info;
  bool moved = false;
  if (lstat(m_Target.c_str(), &info) == 0 && !KeepAside(m_Target, &m_Aside, &moved)) return CopyFail(errno);
  if (IoStepFails(IoStep::kRename) || rename(m_Staged.c_str(), m_Target.c_str()) != 0) {
    int error = errno;
    // An old file that moved aside and cannot go back stays there rather than be lost.
    if (!m_Aside.empty() && (moved ? rename(m_Aside.c_str(), m_Target.c_str()) : unlink(m_Aside.c_str())) != 0)
      std::fprintf(stderr, "velmora: %s is kept as %s\n", m_Target.c_str(), m_Aside.c_str());
    m_Aside.clear();
    return CopyFail(error);
  }
  m_Staged.clear();
  m_Replaced = true;
  SyncFolderAfterRename(m_Target);
  return TRUE;
}

BOOL CStagedCopy::PutBack() {
  if (!m_Replaced) return TRUE;
  if (m_Aside.empty() ? unlink(m_Target.c_str()) != 0
                      : IoStepFails(IoStep::kRename) || rename(m_Aside.c_str(), m_Target.c_str()) != 0)
    return CopyFail(errno);
  m_Aside.clear();
  m_Replaced = false;
  SyncFolderAfterRename(m_Target);
  return TRUE;
}

BOOL RemoveStaleCopies(LPCSTR newPath) {
  std::string to = newPath && newPath[0] ? ResolveHostPathForWrite(newPath) : std::string();
  if (to.empty()) return CopyRefused(ERROR_PATH_NOT_FOUND);
  return RemoveTemporaryFiles(HostFolderOf(to), CopyPrefix(to)) ? TRUE : CopyFail(errno);
}

}  // namespace platform
