#include "platform/kernel/RuntimeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/kernel/UserFolders.h"

namespace platform {
namespace {

// Makes the folder when missing and accepts it only as a real folder of ours closed to others.
bool EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string& SharedTempRoot() {
  static std::string root = "/tmp";
  return root;
}

}  // namespace

void SetSharedTempRoot(const std::string& root) { SharedTempRoot() = root; }

std::string PrivateRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat info {};
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 077) == 0) {
      std::string folder = std::string(runtime) + "/velmora";
      if (EnsurePrivateFolder(folder)) return folder;
    }
  }
  std::string folder = SharedTempRoot() + "/velmora-" + std::to_string(static_cast<unsigned long>(getuid()));
  if (EnsurePrivateFolder(folder)) return folder;
  // Another user can take that name in /tmp first; the home folder is ours alone.
  std::string base = XdgFolder("XDG_CACHE_HOME", "/.cache");
  if (base.empty()) return std::string();
  mkdir(base.c_str(), 0700);
  folder = base + "/velmora-run";
  return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string EscapeObjectName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (out.empty()) out.push_back('%');  // the empty name still names one file
  constexpr size_t kMaxLength = 160;  // leaves room for a suffix within a 255-byte component
  if (out.size() > kMaxLength) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a of the whole name
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "~%016llx", static_cast<unsigned long long>(hash));
    out.resize(kMaxLength);
    out += suffix;
  }
  return out;
}

int OpenPrivateFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace platform
