#include "platform/kernel/FileAttributes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/TemporaryFile.h"

namespace {

DWORD ErrorOf(int error) {
  switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_INVALID_FUNCTION;
  }
}

BOOL AttributesFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Names match without regard to letter case, as every other file's do.
std::string HostPath(LPCSTR path) { return path && path[0] ? platform::ResolveHostPathForRead(path) : std::string(); }

bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!platform::WriteFully(to, std::string_view(buffer, static_cast<size_t>(n)))) return false;
  }
}

// A copy is written to ".<name>.copy-XXXXXX" beside its target and renamed over it.
std::string CopyPrefix(const std::string& target) {
  std::string prefix(".");
  prefix += platform::HostNameOf(target);
  prefix += ".copy-";
  return prefix;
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

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  std::string host = HostPath(path);
  if (platform::MemoryFilesServed()) {
    if (!host.empty() && platform::MemoryFileSize(host) >= 0) return FILE_ATTRIBUTE_READONLY;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  if (host.empty() || stat(host.c_str(), &info) != 0) {
    SetLastError(host.empty() ? ERROR_FILE_NOT_FOUND : ErrorOf(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(info.st_mode))
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  else if (!S_ISREG(info.st_mode))
    attributes |= FILE_ATTRIBUTE_DEVICE;
  if (!(info.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  std::string host = HostPath(path);
  struct stat info;
  if (host.empty()) return AttributesFail(ERROR_FILE_NOT_FOUND);
  if (lstat(host.c_str(), &info) != 0) return AttributesFail(ErrorOf(errno));
  // A link has no attributes of its own; what it points to, perhaps outside the folder, stays.
  if (S_ISLNK(info.st_mode)) return TRUE;
  mode_t mode = info.st_mode & 07777;
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                : (mode | S_IWUSR);
  if (mode != (info.st_mode & 07777) && chmod(host.c_str(), mode) != 0) return AttributesFail(ErrorOf(errno));
  return TRUE;
}

BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists) {
  std::string from = HostPath(existingPath);
  std::string to = newPath && newPath[0] ? platform::ResolveHostPathForWrite(newPath) : std::string();
  if (from.empty() || to.empty()) return AttributesFail(ERROR_PATH_NOT_FOUND);

  // Opened without waiting, so a pipe or device in the source's place never blocks the copy;
  // only a regular file is copied.
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (source < 0) return AttributesFail(ErrorOf(errno));
  struct stat sourceInfo;
  if (fstat(source, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode) ||
      fcntl(source, F_SETFL, fcntl(source, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(source);
    return AttributesFail(ERROR_ACCESS_DENIED);
  }

  mode_t mode;
  struct stat targetInfo;
  // A link in the target's place is replaced itself: what it points to is left alone.
  if (lstat(to.c_str(), &targetInfo) == 0 && S_ISLNK(targetInfo.st_mode)) {
    if (failIfExists) {
      close(source);
      return AttributesFail(ERROR_FILE_EXISTS);
    }
    mode = sourceInfo.st_mode & 0777 & ~CurrentUmask();
  } else if (lstat(to.c_str(), &targetInfo) == 0) {
    if (failIfExists) {
      close(source);
      return AttributesFail(ERROR_FILE_EXISTS);
    }
    // As on Windows, a read-only file (or a folder) is not replaced.
    if (!S_ISREG(targetInfo.st_mode) || !(targetInfo.st_mode & S_IWUSR)) {
      close(source);
      return AttributesFail(ERROR_ACCESS_DENIED);
    }
    mode = targetInfo.st_mode & 07777;
  } else {
    mode = sourceInfo.st_mode & 0777 & ~CurrentUmask();
  }

  std::string temp;
  int target = platform::CreateTemporaryFile(platform::HostFolderOf(to), CopyPrefix(to), &temp);
  if (target < 0) {
    DWORD error = ErrorOf(errno);
    close(source);
    return AttributesFail(error);
  }
  bool copied = CopyContents(source, target) && fchmod(target, mode) == 0;
  int error = errno;
  close(source);
  if (!copied) {
    close(target);
    unlink(temp.c_str());
    return AttributesFail(ErrorOf(error));
  }
  // The copy is done once the rename itself is on the disc.
  if (!platform::CommitTemporaryFile(target, temp, to)) return AttributesFail(errno == EIO ? ERROR_WRITE_FAULT : ErrorOf(errno));
  return TRUE;
}

namespace platform {

BOOL RemoveStaleCopies(LPCSTR newPath) {
  std::string to = newPath && newPath[0] ? ResolveHostPathForWrite(newPath) : std::string();
  if (to.empty()) return AttributesFail(ERROR_PATH_NOT_FOUND);
  return RemoveTemporaryFiles(HostFolderOf(to), CopyPrefix(to)) ? TRUE : AttributesFail(ErrorOf(errno));
}

}  // namespace platform
