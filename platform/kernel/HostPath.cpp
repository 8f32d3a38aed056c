#include "platform/kernel/HostPath.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "platform/kernel/PathComponents.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

std::atomic<int> g_forcedWritable{-1};

// Most names are plain ASCII, which both encodings spell alike: no converter is opened for them.
bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string ToUtf8(std::string_view cp932) { return IsAscii(cp932) ? std::string(cp932) : Cp932ToUtf8(cp932); }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string CurrentFolder() {
  std::vector<char> buffer(4096);
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return std::string();
  return buffer.data();
}

// Lexical clean-up of an absolute host path: no ".", "..", or doubled slashes.
std::string Normalize(const std::string& path) {
  std::string result;
  for (std::string_view part : FoldPathComponents(path, PathSyntax::kHost)) (result += '/') += part;
  return result.empty() ? "/" : result;
}

std::string MakeAbsolute(const std::string& hostPath) {
  if (!hostPath.empty() && hostPath[0] == '/') return Normalize(hostPath);
  return Normalize(CurrentFolder() + "/" + hostPath);
}

// The path below the data folder ("" when the path lies outside it or is the folder itself).
bool RelativeToDataFolder(const std::string& hostPath, std::string* relative) {
  std::string root = Normalize(CurrentFolder());
  std::string absolute = MakeAbsolute(hostPath);
  if (root == "/") return false;
  if (absolute == root) {
    relative->clear();
    return true;
  }
  if (absolute.size() <= root.size() + 1 || absolute.compare(0, root.size(), root) != 0 ||
      absolute[root.size()] != '/')
    return false;
  *relative = absolute.substr(root.size() + 1);
  return true;
}

void MakeFolders(const std::string& path) {
  std::string partial;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i + 1);
    if (j == std::string::npos) j = path.size();
    partial = path.substr(0, j);
    if (!partial.empty()) mkdir(partial.c_str(), 0700);
    i = j;
  }
}

}  // namespace

std::string HostToWindowsPath(std::string_view hostPath) {
  std::string path = IsAscii(hostPath) ? std::string(hostPath) : Utf8ToCp932(hostPath);
  for (char& c : path)
    if (c == '/') c = '\\';
  if (!path.empty() && path[0] == '\\') path.insert(0, "Z:");
  return path;
}

std::string WindowsToHostPath(std::string_view windowsPath) {
  std::string_view rest = windowsPath;
  bool absolute = false;
  if (rest.size() >= 2 && rest[1] == ':' && (rest[0] == 'Z' || rest[0] == 'z')) {
    rest.remove_prefix(2);
    absolute = true;
  }
  // Separators are turned after conversion: 0x5C can be a Shift-JIS trail byte.
  std::string path;
  std::string cp932(rest);
  std::string converted;
  size_t start = 0;
  for (size_t i = 0; i < cp932.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(cp932[i]);
    if (IsShiftJisLeadByte(c)) {
      ++i;  // skip the trail byte
      continue;
    }
    if (c == '\\' || c == '/') {
      converted += ToUtf8(std::string_view(cp932).substr(start, i - start));
      converted += '/';
      start = i + 1;
    }
  }
  if (start < cp932.size()) converted += ToUtf8(std::string_view(cp932).substr(start));
  path = std::move(converted);
  if (absolute && (path.empty() || path[0] != '/')) path = "/" + path;
  return path;
}

std::string MatchHostPathCase(std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty() || Exists(path)) return path;
  std::string result = path[0] == '/' ? "/" : "";
  size_t i = path[0] == '/' ? 1 : 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    std::string candidate = result + part;
    if (!part.empty() && part != "." && part != ".." && !Exists(candidate)) {
      std::string found;
      if (DIR* dir = opendir(result.empty() ? "." : result.c_str())) {
        while (dirent* entry = readdir(dir)) {
          if (EqualsIgnoringAsciiCase(entry->d_name, part)) {
            found = entry->d_name;
            break;
          }
        }
        closedir(dir);
      }
      if (found.empty()) return result + path.substr(i);  // nothing matches: the rest as given
      candidate = result + found;
    }
    result = candidate;
    if (j < path.size()) result += '/';
    i = j + 1;
  }
  return result;
}

std::string OverlayFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/velmora";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "/tmp") + "/.local/share/velmora";
}

bool IsOverlayActive() {
  int forced = g_forcedWritable.load();
  if (forced >= 0) return forced == 0;
  return access(".", W_OK) != 0;
}

std::string OverlayHostPath(std::string_view windowsPath) {
  std::string relative;
  if (!IsOverlayActive() || !RelativeToDataFolder(WindowsToHostPath(windowsPath), &relative)) return std::string();
  return relative.empty() ? OverlayFolder() : MatchHostPathCase(OverlayFolder() + "/" + relative);
}

std::string ResolveHostPathForRead(std::string_view windowsPath) {
  std::string host = WindowsToHostPath(windowsPath);
  std::string relative;
  if (IsOverlayActive() && RelativeToDataFolder(host, &relative) && !relative.empty()) {
    std::string overlay = MatchHostPathCase(OverlayFolder() + "/" + relative);
    if (Exists(overlay)) return overlay;
  }
  return MatchHostPathCase(host);
}

std::string ResolveHostPathForWrite(std::string_view windowsPath) {
  std::string host = WindowsToHostPath(windowsPath);
  std::string relative;
  if (!IsOverlayActive() || !RelativeToDataFolder(host, &relative) || relative.empty())
    return MatchHostPathCase(host);
  std::string overlayRoot = OverlayFolder();
  MakeFolders(overlayRoot);
  // Mirror the parent folders that exist in the data folder.
  size_t slash = relative.rfind('/');
  if (slash != std::string::npos) {
    std::string parent = relative.substr(0, slash);
    struct stat st;
    if (stat(MatchHostPathCase(parent).c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        !Exists(MatchHostPathCase(overlayRoot + "/" + parent)))
      MakeFolders(overlayRoot + "/" + parent);
  }
  return MatchHostPathCase(overlayRoot + "/" + relative);
}

namespace testing {
void ForceDataFolderWritable(int writable) { g_forcedWritable = writable; }
}  // namespace testing

}  // namespace platform
