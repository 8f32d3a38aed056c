#include "platform/kernel/StagedCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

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

// Staged copies are ".<name>.new-XXXXXX" beside their target, old files kept aside
// ".<name>.old-XXXXXX": a run that finds one of the latter without its target puts it back.
// Earlier versions named both ".<name>.copy-XXXXXX", and where links were refused they moved
// the old file itself to such a name for the moment of the rename.
std::string StagedPrefix(const std::string& target) {
  return std::string(".").append(HostNameOf(target)).append(".new-");
}
std::string AsidePrefix(const std::string& target) { return std::string(".").append(HostNameOf(target)).append(".old-"); }
std::string EarlierPrefix(const std::string& target) {
  return std::string(".").append(HostNameOf(target)).append(".copy-");
}

// A file system that holds no modes (FAT) refuses the change, and the copy is whole without
// it: the mode is given where it can be held and never refuses the copy.
void GiveMode(int fd, mode_t mode) {
  if (!IoStepFails(IoStep::kChmod) && fchmod(fd, mode) != 0) {
    // Refused: the copy keeps the mode the file system gave it.
  }
}

// The old file an earlier version's killed run left without its target. Such a run moved the old
// file aside only once the new copy was staged whole beside it, so the file kept aside is the
// older of two or more; one alone is a copy staged where no file was, perhaps half written. A
// coarse clock (FAT's two seconds) rounds every time the same way, so files of different times
// stay in order; where the oldest time is shared none is chosen, and those of that time are
// undecided.
enum class EarlierAside { kNone, kFound, kUndecided };

EarlierAside FindEarlierAside(const std::string& target, std::string* aside, std::vector<std::string>* undecided) {
  std::vector<std::string> found;
  if (!FindTemporaryFiles(HostFolderOf(target), EarlierPrefix(target), &found) || found.size() < 2)
    return EarlierAside::kNone;
  std::vector<std::pair<struct timespec, std::string>> files;
  for (std::string& path : found) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.emplace_back(info.st_mtim, std::move(path));
  }
  if (files.empty()) return EarlierAside::kNone;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return std::tie(a.first.tv_sec, a.first.tv_nsec, a.second) < std::tie(b.first.tv_sec, b.first.tv_nsec, b.second);
  });
  auto sameTime = [&files](const auto& file) {
    return file.first.tv_sec == files[0].first.tv_sec && file.first.tv_nsec == files[0].first.tv_nsec;
  };
  if (files.size() > 1 && sameTime(files[1])) {
    undecided->clear();
    for (const auto& file : files)
      if (sameTime(file)) undecided->push_back(file.second);
    return EarlierAside::kUndecided;
  }
  *aside = files[0].second;
  return EarlierAside::kFound;
}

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

// A name of its own for a file kept aside, where nothing is. False with errno set.
bool ReserveAside(const std::string& target, std::string* name) {
  int reserved = CreateTemporaryFile(HostFolderOf(target), AsidePrefix(target), name);
  if (reserved < 0) return false;
  close(reserved);
  // Links are only made where nothing is: the file that reserved the name goes first.
  unlink(name->c_str());
  return true;
}

// Where the file system has no links (FAT), the old file's second name holds a copy of it,
// written whole and forced to the disc. A link in the target's place is not followed: that copy
// fails, and the link stays. False with errno set and nothing left.
bool CopyAside(const std::string& target, std::string* name) {
  int from = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (from < 0) return false;
  struct stat info;
  int to = fstat(from, &info) == 0 ? CreateTemporaryFile(HostFolderOf(target), AsidePrefix(target), name) : -1;
  if (to < 0) {
    int error = errno;
    close(from);
    errno = error;
    return false;
  }
  bool copied = CopyContents(from, to);
  if (copied) GiveMode(to, info.st_mode & 07777);
  copied = copied && !IoStepFails(IoStep::kFsync) && fsync(to) == 0;
  int error = errno;
  close(from);
  copied = close(to) == 0 && copied;
  if (copied) return true;
  unlink(name->c_str());
  errno = error;
  return false;
}

// Gives the old file a second name of its own, so that it can be put back while the target's
// name is never missing. False with errno set and nothing left.
bool KeepAside(const std::string& target, std::string* aside) {
  std::string name;
  if (!ReserveAside(target, &name)) return false;
  if (IoStepFails(IoStep::kLink) || link(target.c_str(), name.c_str()) != 0) {
    if (errno == EEXIST || !CopyAside(target, &name)) return false;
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
  bool targetThere = lstat(m_Target.c_str(), &targetInfo) == 0;
  if (targetThere && !S_ISLNK(targetInfo.st_mode)) {
    // As on Windows, a read-only file (or a folder) is not replaced.
    if (!S_ISREG(targetInfo.st_mode) || !(targetInfo.st_mode & S_IWUSR)) {
      close(source);
      return CopyRefused(ERROR_ACCESS_DENIED);
    }
    mode = targetInfo.st_mode & 07777;
  }

  int staged = CreateTemporaryFile(HostFolderOf(m_Target), StagedPrefix(m_Target), &m_Staged);
  if (staged < 0) {
    int error = errno;
    close(source);
    return CopyFail(error);
  }
  bool written = CopyContents(source, staged);
  if (written) GiveMode(staged, mode);
  written = written && !IoStepFails(IoStep::kFsync) && fsync(staged) == 0;
  int error = errno;
  close(source);
  written = close(staged) == 0 && written;
  if (written && (!targetThere || KeepAside(m_Target, &m_Aside))) return TRUE;
  error = written ? errno : error;
  unlink(m_Staged.c_str());
  m_Staged.clear();
  return CopyFail(error);
}

BOOL CStagedCopy::Replace() {
  if (m_Staged.empty() || m_Replaced) return CopyRefused(ERROR_INVALID_FUNCTION);
  if (IoStepFails(IoStep::kRename) || rename(m_Staged.c_str(), m_Target.c_str()) != 0) return CopyFail(errno);
  m_Staged.clear();
  m_Replaced = true;
  return TRUE;
}

BOOL CStagedCopy::Flush() {
  if (!m_Replaced) return CopyRefused(ERROR_INVALID_FUNCTION);
  return SyncParentFolder(m_Target) ? TRUE : CopyFail(errno);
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

BOOL RecoverStaleCopies(LPCSTR newPath, std::vector<std::string>* undecided) {
  std::vector<std::string> unused;
  if (!undecided) undecided = &unused;
  undecided->clear();
  std::string to = newPath && newPath[0] ? ResolveHostPathForWrite(newPath) : std::string();
  if (to.empty()) return CopyRefused(ERROR_PATH_NOT_FOUND);
  std::string folder = HostFolderOf(to);
  struct stat info;
  if (lstat(to.c_str(), &info) != 0 && errno == ENOENT) {
    std::string aside;
    EarlierAside earlier = EarlierAside::kNone;
    if (!FindTemporaryFile(folder, AsidePrefix(to), &aside)) earlier = FindEarlierAside(to, &aside, undecided);
    // Putting either in place, or removing the other, could lose the old file for good.
    if (earlier == EarlierAside::kUndecided) return CopyRefused(ERROR_FILE_EXISTS);
    if (!aside.empty()) {
      if (IoStepFails(IoStep::kRename) || rename(aside.c_str(), to.c_str()) != 0) return CopyFail(errno);
      SyncFolderAfterRename(to);
    }
  }
  bool removed = RemoveTemporaryFiles(folder, StagedPrefix(to)) && RemoveTemporaryFiles(folder, AsidePrefix(to)) &&
                 RemoveTemporaryFiles(folder, EarlierPrefix(to));
  return removed ? TRUE : CopyFail(errno);
}

}  // namespace platform
