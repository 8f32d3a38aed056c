/*
 * Answers the Windows attribute calls from POSIX mode bits and copies whole files through a
 * CStagedCopy. The attribute calls first turn the path into a host path, then put failures of the
 * system calls through ErrorOf into the last error. The copy goes through stage, replace and flush
 * in that order, and is undone when the flush fails.
 */
#include "platform/kernel/FileAttributes.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/StagedCopy.h"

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

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  std::string host = HostPath(path);
  if (platform::MemoryFilesServed()) {
    // While memory files are served the disk is not asked: a name is a memory file, reported as
    // read-only, or it is not found.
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
  // NORMAL stands alone: mode 0644 gives 0x80, while 0444 gives just 0x01.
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
  // All three write bits go, but only the owner's comes back: 0664 becomes 0444, and that becomes
  // 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                : (mode | S_IWUSR);
  // A mode that is already right skips chmod, so the call succeeds even where this user may not
  // change permissions.
  if (mode != (info.st_mode & 07777) && chmod(host.c_str(), mode) != 0) return AttributesFail(ErrorOf(errno));
  return TRUE;
}

BOOL CopyFileA(LPCSTR existingPath, LPCSTR newPath, BOOL failIfExists) {
  struct stat info;
  // lstat does not follow links, so a link to nothing also counts as an existing target.
  if (failIfExists && newPath && newPath[0] &&
      lstat(platform::ResolveHostPathForWrite(newPath).c_str(), &info) == 0)
    return AttributesFail(ERROR_FILE_EXISTS);
  platform::CStagedCopy copy;
  if (!copy.Stage(existingPath, newPath) || !copy.Replace()) return FALSE;
  if (copy.Flush()) return TRUE;
  // A rename that may not survive a crash is no copy: the old file goes back.
  DWORD error = GetLastError();
  // The error is saved first, so the caller sees why the flush failed whatever PutBack does to the
  // last error.
  copy.PutBack();
  SetLastError(error);
  return FALSE;
}
