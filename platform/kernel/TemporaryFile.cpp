/*
 * Makes uniquely named files, finds or removes the ones left behind, and moves a finished one over
 * its target. A writer calls CreateTemporaryFile, fills the descriptor and hands both descriptor
 * and path to CommitTemporaryFile, which closes the one and renames or unlinks the other. The
 * removing and finding calls share one folder scan, ForEachTemporary, and differ in the prefix
 * rule and in what they do with each path.
 */
#include "platform/kernel/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/kernel/IoSteps.h"

namespace platform {

namespace {

constexpr size_t kRandomLength = 6;  // what mkostemp puts in place of "XXXXXX"

}  // namespace

int CreateTemporaryFile(const std::string& folder, std::string_view prefix, std::string* path,
                        std::string_view suffix) {
  std::string name = folder + "/" + std::string(prefix) + std::string(kRandomLength, 'X') + std::string(suffix);
  // The suffix length tells mkostemps where the six X's end; it writes the chosen characters into
  // name itself.
  int fd = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd >= 0) *path = std::move(name);
  return fd;
}

namespace {

// Calls visit with the full path of every file named as a temporary; with no prefix given, any
// "<name>.XXXXXX<suffix>" of a file beside it counts.
template <typename Visit>
bool ForEachTemporary(const std::string& folder, const std::string_view* prefix, std::string_view suffix, Visit visit) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    // The length test must come first: without it the subtraction below could wrap around.
    if (name.size() < kRandomLength + suffix.size() || !name.ends_with(suffix)) continue;
    const size_t start = name.size() - suffix.size() - kRandomLength;
    // A given prefix must fill the name exactly up to the random part, so "a." does not take
    // "a.b.Ab12Cd". Without one, "a.Ab12Cd" passes (start is 2, after a dot) and ".Ab12Cd" does
    // not (start is 1).
    if (prefix != nullptr ? name.size() != prefix->size() + kRandomLength + suffix.size() || !name.starts_with(*prefix)
                          : start < 2 || name[start - 1] != '.')
      continue;
    std::string_view random = name.substr(start, kRandomLength);
    bool temporary = std::all_of(random.begin(), random.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
    std::string full = folder + "/" + std::string(name);
    struct stat info;
    // lstat looks at a link itself, so a link to a folder is visited and unlink removes just the
    // link.
    if (temporary && lstat(full.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) visit(full);
  }
  closedir(dir);
  return true;
}

void Remove(const std::string& path) { unlink(path.c_str()); }

}  // namespace

bool RemoveTemporaryFiles(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  return ForEachTemporary(folder, &prefix, suffix, Remove);
}

bool RemoveEveryTemporaryFile(const std::string& folder, std::string_view suffix) {
  return ForEachTemporary(folder, nullptr, suffix, Remove);
}

bool FindTemporaryFile(const std::string& folder, std::string_view prefix, std::string* path) {
  path->clear();
  // Keeps the first match in the folder's own order, which is not sorted.
  bool read = ForEachTemporary(folder, &prefix, {}, [path](const std::string& found) {
    if (path->empty()) *path = found;
  });
  return read && !path->empty();
}

bool FindTemporaryFiles(const std::string& folder, std::string_view prefix, std::vector<std::string>* paths) {
  paths->clear();
  return ForEachTemporary(folder, &prefix, {}, [paths](const std::string& found) { paths->push_back(found); });
}

bool CommitTemporaryFile(int fd, const std::string& temporary, const std::string& target) {
  // The data must reach the disc before the rename, or a crash could leave the target's name on an
  // incomplete file.
  bool ok = !IoStepFails(IoStep::kFsync) && fsync(fd) == 0;
  int error = errno;
  // close stands first in the condition so that it runs even after a failed fsync.
  ok = close(fd) == 0 && ok;
  if (ok && !IoStepFails(IoStep::kRename) && rename(temporary.c_str(), target.c_str()) == 0) {
    SyncFolderAfterRename(target);
    return true;
  }
  error = ok ? errno : error;
  unlink(temporary.c_str());
  // unlink may have changed errno, so the saved error is put back for the caller.
  errno = error;
  return false;
}

}  // namespace platform
