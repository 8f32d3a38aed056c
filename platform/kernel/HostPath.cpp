#include "platform/kernel/File.h"
#include "platform/kernel/HostPath.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/kernel/PathComponents.h"
#include "platform/kernel/UserFolders.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

std::atomic<int> g_forcedWritable{-1};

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

// Folder listings for case matching. Games probe for many files that are not there (archives
// beside loose files and up the folder chain, alpha companions), and each miss would read its
// folder again; a listing is kept while the folder's change time and identity stay the same.
// A change within the same clock tick would not show in the change time, so a folder changed in
// the last seconds is kept only while the kernel watches it for us (folders such as /tmp change
// several times a second on a busy machine); without a watch it is read afresh each time.
class FolderListings {
 public:
  FolderListings() : m_Notify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

  // The first name in the folder equal to part but for ASCII case, or "" for none.
  std::string Find(const std::string& folder, std::string_view part) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return std::string();
    std::lock_guard<std::mutex> lock(m_Lock);
    _ForgetChanged();
    auto it = m_Listings.find(folder);
    if (it == m_Listings.end() || !_Same(it->second, st)) {
      if (m_Listings.size() >= kMaxFolders) _ForgetAll();
      // Watched before it is read: a change while reading shows as an event.
      const bool watched = _Watch(folder);
      Listing listing{st.st_dev, st.st_ino, st.st_ctim, _Read(folder)};
      if (!watched && !_Settled(st)) return _Search(listing.names, part);
      it = m_Listings.insert_or_assign(folder, std::move(listing)).first;
    }
    return _Search(it->second.names, part);
  }

 private:
  static constexpr size_t kMaxFolders = 256;
  static constexpr time_t kSettledSeconds = 2;
  static constexpr uint32_t kNameChanges =
      IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

  struct Listing {
    dev_t device;
    ino_t inode;
    timespec changed;
    std::vector<std::string> names;
  };

  static bool _Same(const Listing& listing, const struct stat& st) {
    return listing.device == st.st_dev && listing.inode == st.st_ino && listing.changed.tv_sec == st.st_ctim.tv_sec &&
           listing.changed.tv_nsec == st.st_ctim.tv_nsec;
  }
  static bool _Settled(const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return st.st_ctim.tv_sec + kSettledSeconds < now.tv_sec;
  }
  static std::vector<std::string> _Read(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
      closedir(dir);
    }
    return names;
  }
  static std::string _Search(const std::vector<std::string>& names, std::string_view part) {
    for (const std::string& name : names)
      if (EqualsIgnoringAsciiCase(name, part)) return name;
    return std::string();
  }

  // Whether changes to the folder's names now reach _ForgetChanged. A folder watched under
  // another name (a link, "." beside its full path) is not: its events would name only one.
  bool _Watch(const std::string& folder) {
    if (m_Notify < 0) return false;
    int watch = inotify_add_watch(m_Notify, folder.c_str(), kNameChanges);
    if (watch < 0) return false;
    auto [it, added] = m_Watches.try_emplace(watch, folder);
    return added || it->second == folder;
  }
  // Drops the listings of folders whose names changed since the last look.
  void _ForgetChanged() {
    if (m_Notify < 0) return;
    alignas(inotify_event) char buffer[4096];
    while (true) {
      ssize_t length = read(m_Notify, buffer, sizeof buffer);
      if (length <= 0) return;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {
          m_Listings.clear();
          continue;
        }
        auto watch = m_Watches.find(event->wd);
        if (watch == m_Watches.end()) continue;
        m_Listings.erase(watch->second);
        if (event->mask & IN_IGNORED) m_Watches.erase(watch);
      }
    }
  }
  void _ForgetAll() {
    for (const auto& [watch, folder] : m_Watches) inotify_rm_watch(m_Notify, watch);
    m_Watches.clear();
    m_Listings.clear();
  }

  std::mutex m_Lock;
  int m_Notify;
  std::unordered_map<std::string, Listing> m_Listings;
  std::unordered_map<int, std::string> m_Watches;  // watch -> the folder as Find was given it
};

FolderListings& GetFolderListings() {
  static FolderListings* listings = new FolderListings;  // used from threads until the process ends
  return *listings;
}

std::string CurrentFolder() {
  char buffer[4096];  // on the stack: every relative path made absolute comes here
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
  return buffer;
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

}  // namespace

void MakeHostFolders(const std::string& path) {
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

std::string HostToWindowsPath(std::string_view hostPath) {
  std::string path;
  if (!Utf8ToCp932(hostPath, &path)) return std::string();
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
  // Each name is converted on its own: 0x5C can be a Shift-JIS trail byte, never a separator.
  std::string path;
  path.reserve(windowsPath.size() + 1);
  std::string name;  // one buffer for every name: each file opened comes through here
  for (const PathComponent& part : SplitPathComponents(rest, PathSyntax::kWindows)) {
    if (!Cp932ToUtf8(part.name, &name)) return std::string();  // no host path for it: every use fails
    path += name;
    if (part.separated) path += '/';
  }
  if (absolute && (path.empty() || path[0] != '/')) path = "/" + path;
  return path;
}

std::string MatchHostPathCase(std::string_view hostPath) {
  std::string path(hostPath);
  if (path.empty() || MemoryFilesServed() || Exists(path)) return path;
  // The common miss (a probe for a file that is not there) has its folder as spelled: only the
  // last name needs matching, without testing each folder above it.
  const size_t last = path.rfind('/');
  const std::string_view name = last == std::string::npos ? std::string_view(path) : std::string_view(path).substr(last + 1);
  if (!name.empty() && name != "." && name != ".." && last != 0) {
    struct stat st;
    const std::string folder = last == std::string::npos ? "." : path.substr(0, last + 1);
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::string found = GetFolderListings().Find(folder, name);
      if (found.empty()) return path;
      return last == std::string::npos ? found : folder + found;
    }
  }
  std::string result = path[0] == '/' ? "/" : "";
  size_t i = path[0] == '/' ? 1 : 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    std::string candidate = result + part;
    if (!part.empty() && part != "." && part != ".." && !Exists(candidate)) {
      std::string found = GetFolderListings().Find(result.empty() ? "." : result, part);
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
  std::string data = XdgFolder("XDG_DATA_HOME", "/.local/share");
  return data.empty() ? std::string() : data + "/velmora";
}

bool IsOverlayActive() {
  int forced = g_forcedWritable.load();
  if (forced >= 0) return forced == 0;
  return access(".", W_OK) != 0;
}

std::string OverlayHostPath(std::string_view windowsPath) {
  std::string relative;
  if (!IsOverlayActive() || !RelativeToDataFolder(WindowsToHostPath(windowsPath), &relative)) return std::string();
  std::string overlayRoot = OverlayFolder();
  if (overlayRoot.empty()) return std::string();
  return relative.empty() ? overlayRoot : MatchHostPathCase(overlayRoot + "/" + relative);
}

std::string ResolveHostPathForRead(std::string_view windowsPath) {
  std::string host = WindowsToHostPath(windowsPath);
  if (MemoryFilesServed()) return host;
  std::string relative;
  if (IsOverlayActive() && RelativeToDataFolder(host, &relative) && !relative.empty() && !OverlayFolder().empty()) {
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
  if (overlayRoot.empty()) return std::string();  // nowhere of our own to write: the write fails
  MakeHostFolders(overlayRoot);
  // Mirror the parent folders that exist in the data folder.
  size_t slash = relative.rfind('/');
  if (slash != std::string::npos) {
    std::string parent = relative.substr(0, slash);
    struct stat st;
    if (stat(MatchHostPathCase(parent).c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        !Exists(MatchHostPathCase(overlayRoot + "/" + parent)))
      MakeHostFolders(overlayRoot + "/" + parent);
  }
  return MatchHostPathCase(overlayRoot + "/" + relative);
}

namespace testing {
void ForceDataFolderWritable(int writable) { g_forcedWritable = writable; }
}  // namespace testing

}  // namespace platform
