#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/kernel/HostPath.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Up to maxDigits hex digits making all of s.
bool ParseHex(std::string_view s, size_t maxDigits, uint32_t& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  value = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return true;
}

// A quoted text with \\ and \" escapes, starting at s[pos] == '"'. A backslash before any other
// character stays, since people typing a Windows path by hand often write it single.
bool ParseQuoted(std::string_view s, size_t& pos, std::string& out) {
  if (pos >= s.size() || s[pos] != '"') return false;
  ++pos;
  while (pos < s.size()) {
    char c = s[pos];
    if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
      out += s[pos + 1];
      pos += 2;
    } else if (c == '"') {
      ++pos;
      return true;
    } else {
      out += c;
      ++pos;
    }
  }
  return false;
}

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

bool HasControlCharacters(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

bool SurvivesUtf8(std::string_view cp932) { return Utf8ToCp932(Cp932ToUtf8(cp932)) == cp932; }

// A REG_SZ that reads back byte for byte from a quoted text.
bool IsPlainText(const RegistryValue& value) {
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != '\0') return false;
  std::string_view body(value.data.data(), value.data.size() - 1);
  return body.find('\0') == std::string_view::npos && !HasControlCharacters(body) &&
         SurvivesUtf8(body);
}

std::string FormatData(const RegistryValue& value, size_t column) {
  if (IsPlainText(value))
    return Quote(Cp932ToUtf8(std::string_view(value.data.data(), value.data.size() - 1)));
  char buffer[32];
  if (value.type == REG_DWORD && value.data.size() == 4) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(value.data[i]);
    std::snprintf(buffer, sizeof buffer, "dword:%08x", v);
    return buffer;
  }
  std::string out;
  if (value.type == REG_BINARY) {
    out = "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
    out = buffer;
  }
  column += out.size();
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned char>(value.data[i]));
    out += buffer;
    column += 2;
    if (i + 1 < value.data.size()) {
      out += ',';
      ++column;
      if (column > 76) {  // wrapped as the export format does, to stay readable
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  return out;
}

void WriteNode(std::string& out, const std::string& pathText, const RegistryNode& node, bool root) {
  if (!root || !node.values.empty()) {
    out += "\n[" + pathText + "]\n";
    for (const RegistryValue& value : node.values) {
      std::string line = value.name.empty() ? "@" : Quote(Cp932ToUtf8(value.name));
      line += '=';
      line += FormatData(value, line.size());
      out += line + "\n";
    }
  }
  for (const auto& [folded, child] : node.children)
    WriteNode(out, pathText + "\\" + Cp932ToUtf8(child.name), child, false);
}

bool ParseValueLine(std::string_view line, const std::vector<std::string_view>& lines,
                    size_t& next, RegistryNode& node) {
  size_t pos = 0;
  std::string name;
  if (line[0] == '@') {
    pos = 1;
  } else if (!ParseQuoted(line, pos, name)) {
    return false;
  }
  std::string_view rest = Trim(line.substr(pos));
  if (rest.empty() || rest[0] != '=') return false;
  rest = Trim(rest.substr(1));

  RegistryValue value;
  if (!rest.empty() && rest[0] == '"') {
    size_t p = 0;
    std::string text;
    if (!ParseQuoted(rest, p, text) || !Trim(rest.substr(p)).empty()) return false;
    value.type = REG_SZ;
    value.data = Utf8ToCp932(text) + '\0';
  } else if (rest.substr(0, 6) == "dword:") {
    uint32_t v = 0;
    if (!ParseHex(rest.substr(6), 8, v)) return false;
    value.type = REG_DWORD;
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((v >> (8 * i)) & 0xFF);
  } else if (rest.substr(0, 3) == "hex") {
    rest.remove_prefix(3);
    if (!rest.empty() && rest[0] == '(') {
      size_t close = rest.find(')');
      uint32_t type = 0;
      if (close == std::string_view::npos || !ParseHex(rest.substr(1, close - 1), 8, type))
        return false;
      value.type = type;
      rest.remove_prefix(close + 1);
    } else {
      value.type = REG_BINARY;
    }
    if (rest.empty() || rest[0] != ':') return false;
    std::string bytes(rest.substr(1));
    while (!bytes.empty() && bytes.back() == '\\') {  // continued on the next line
      bytes.pop_back();
      if (next >= lines.size()) return false;
      bytes += Trim(lines[next++]);
    }
    std::string_view list = Trim(bytes);
    while (!list.empty()) {
      size_t comma = list.find(',');
      std::string_view item = Trim(list.substr(0, comma));
      uint32_t b = 0;
      if (!ParseHex(item, 2, b)) return false;
      value.data += static_cast<char>(b);
      if (comma == std::string_view::npos) break;
      list = list.substr(comma + 1);
      if (Trim(list).empty()) return false;
    }
  } else {
    return false;
  }
  node.SetValue(Utf8ToCp932(name), value.type, std::move(value.data));
  return true;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return "";
}

std::string XdgFolder(const char* variable, const std::string& home, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  return home.empty() ? "" : home + fallback;
}

// The desktop as the user's XDG_DESKTOP_DIR line names it, else ~/Desktop.
std::string DesktopFolder(const std::string& home) {
  if (home.empty()) return "";
  std::string config = XdgFolder("XDG_CONFIG_HOME", home, "/.config");
  FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r");
  std::string found;
  if (file) {
    char line[4096];
    while (std::fgets(line, sizeof line, file)) {
      std::string_view text = Trim(line);
      while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
      const std::string_view key = "XDG_DESKTOP_DIR=\"";
      if (text.substr(0, key.size()) != key || text.size() < key.size() + 1 || text.back() != '"')
        continue;
      std::string_view value = text.substr(key.size(), text.size() - key.size() - 1);
      if (value.substr(0, 5) == "$HOME")
        found = home + std::string(value.substr(5));
      else if (!value.empty() && value[0] == '/')
        found = value;
    }
    std::fclose(file);
  }
  return found.empty() ? home + "/Desktop" : found;
}

// ---- the file ----

enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadWholeFile(const std::string& path, std::string& text) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (64 << 20)) {
    close(fd);
    return ReadResult::kFailed;
  }
  text.clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ReadResult::kRead;
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the missing folders of a path; only the ones made here get the private mode.
void MakeFolders(const std::string& folder) {
  for (size_t i = 1; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0700);
  }
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A finished temporary file renamed over the store: a reader sees the old or the new file whole.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string folder = ParentFolder(path);
  std::string temp = path + ".XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  if (ok && rename(temp.c_str(), path.c_str()) == 0) {
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      close(dir);
    }
    return true;
  }
  unlink(temp.c_str());
  return false;
}

LoadedRegistryStore LoadFrom(const std::string& path) {
  LoadedRegistryStore loaded;
  if (path.empty()) {
    loaded.store = RegistryStore::Seeded();
    loaded.state = RegistryStoreState::kMissing;
    return loaded;
  }
  std::string text;
  switch (ReadWholeFile(path, text)) {
    case ReadResult::kMissing:
      loaded.store = RegistryStore::Seeded();
      loaded.state = RegistryStoreState::kMissing;
      break;
    case ReadResult::kFailed:
      loaded.state = RegistryStoreState::kBroken;
      break;
    case ReadResult::kRead:
      if (auto parsed = RegistryStore::Parse(text)) {
        loaded.store = std::move(*parsed);
      } else {
        loaded.state = RegistryStoreState::kBroken;
      }
      break;
  }
  return loaded;
}

std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

LONG Modify(const std::function<LONG(RegistryStore&, RegistryStoreState, bool&)>& change) {
  std::string path = RegistryStorePath();
  if (path.empty()) return ERROR_ACCESS_DENIED;
  std::lock_guard<std::mutex> guard(StoreLock());
  MakeFolders(ParentFolder(path));
  // A lock file beside the store: the store itself is replaced on every write, so it cannot
  // carry the lock.
  int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) return ERROR_ACCESS_DENIED;
  while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  LoadedRegistryStore loaded = LoadFrom(path);
  LONG result = ERROR_BADDB;
  if (loaded.state != RegistryStoreState::kBroken) {
    bool changed = false;
    result = change(loaded.store, loaded.state, changed);
    if (result == ERROR_SUCCESS && changed && !ReplaceFile(path, loaded.store.Serialize()))
      result = ERROR_ACCESS_DENIED;
  }
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return result;
}

}  // namespace

// ---- names ----

std::string FoldRegistryName(std::string_view name) {
  std::string folded(name);
  for (size_t i = 0; i < folded.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(folded[i]);
    if (IsShiftJisLeadByte(c)) {
      ++i;
    } else if (c >= 'a' && c <= 'z') {
      folded[i] = static_cast<char>(c - 'a' + 'A');
    }
  }
  return folded;
}

bool IsStorableRegistryName(std::string_view name, bool keyName) {
  if (HasControlCharacters(name) || !SurvivesUtf8(name)) return false;
  if (keyName && !name.empty() && (name.front() == ' ' || name.back() == ' ')) return false;
  return true;
}

std::vector<std::string> SplitRegistryPath(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsShiftJisLeadByte(static_cast<unsigned char>(path[i]))) {
      ++i;
    } else if (path[i] == '\\') {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < path.size()) parts.emplace_back(path.substr(start));
  return parts;
}

// ---- the tree ----

RegistryValue* RegistryNode::FindValue(std::string_view valueName) {
  std::string folded = FoldRegistryName(valueName);
  for (RegistryValue& value : values)
    if (FoldRegistryName(value.name) == folded) return &value;
  return nullptr;
}

const RegistryValue* RegistryNode::FindValue(std::string_view valueName) const {
  return const_cast<RegistryNode*>(this)->FindValue(valueName);
}

RegistryNode* RegistryNode::FindChild(std::string_view childName) {
  auto it = children.find(FoldRegistryName(childName));
  return it == children.end() ? nullptr : &it->second;
}

const RegistryNode* RegistryNode::FindChild(std::string_view childName) const {
  return const_cast<RegistryNode*>(this)->FindChild(childName);
}

RegistryNode& RegistryNode::AddChild(std::string_view childName) {
  auto [it, inserted] = children.try_emplace(FoldRegistryName(childName));
  if (inserted) it->second.name = std::string(childName);
  return it->second;
}

void RegistryNode::SetValue(std::string_view valueName, DWORD type, std::string data) {
  RegistryValue* value = FindValue(valueName);
  if (!value) {
    values.push_back({std::string(valueName), type, {}});
    value = &values.back();
  }
  value->type = type;
  value->data = std::move(data);
}

bool RegistryNode::RemoveValue(std::string_view valueName) {
  std::string folded = FoldRegistryName(valueName);
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (FoldRegistryName(it->name) == folded) {
      values.erase(it);
      return true;
    }
  }
  return false;
}

RegistryNode* RegistryStore::Find(std::string_view hive, const std::vector<std::string>& path) {
  auto it = m_Hives.find(FoldRegistryName(hive));
  if (it == m_Hives.end()) return nullptr;
  RegistryNode* node = &it->second;
  for (const std::string& part : path) {
    node = node->FindChild(part);
    if (!node) return nullptr;
  }
  return node;
}

const RegistryNode* RegistryStore::Find(std::string_view hive,
                                        const std::vector<std::string>& path) const {
  return const_cast<RegistryStore*>(this)->Find(hive, path);
}

RegistryNode& RegistryStore::Create(std::string_view hive, const std::vector<std::string>& path,
                                    bool* created) {
  std::string folded = FoldRegistryName(hive);
  RegistryNode* node = &m_Hives[folded];
  node->name = folded;
  bool isNew = false;
  for (const std::string& part : path) {
    RegistryNode* child = node->FindChild(part);
    isNew = child == nullptr;
    node = isNew ? &node->AddChild(part) : child;
  }
  if (created) *created = isNew;
  return *node;
}

bool RegistryStore::operator==(const RegistryStore& other) const {
  return Serialize() == other.Serialize();
}

// ---- the text ----

std::optional<RegistryStore> RegistryStore::Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  size_t next = 0;
  while (next < lines.size() && Trim(lines[next]).empty()) ++next;
  if (next >= lines.size() || Trim(lines[next]) != "REGEDIT4") return std::nullopt;
  ++next;

  RegistryStore store;
  RegistryNode* current = nullptr;
  while (next < lines.size()) {
    std::string_view line = Trim(lines[next++]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Deletion sections belong to files meant for merging, not to a store.
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') return std::nullopt;
      std::vector<std::string> parts;
      std::string_view inner = line.substr(1, line.size() - 2);
      size_t start = 0;
      for (size_t i = 0; i <= inner.size(); ++i) {
        if (i == inner.size() || inner[i] == '\\') {
          if (i > start) parts.push_back(Utf8ToCp932(inner.substr(start, i - start)));
          start = i + 1;
        }
      }
      if (parts.empty()) return std::nullopt;
      std::string hive = parts.front();
      parts.erase(parts.begin());
      current = &store.Create(hive, parts, nullptr);
      continue;
    }
    if (!current || !ParseValueLine(line, lines, next, *current)) return std::nullopt;
  }
  return store;
}

std::string RegistryStore::Serialize() const {
  std::string out = "REGEDIT4\n";
  for (const auto& [folded, hive] : m_Hives) WriteNode(out, hive.name, hive, true);
  return out;
}

RegistryStore RegistryStore::Seeded() {
  RegistryStore store;
  std::string home = HomeFolder();
  std::string programs = XdgFolder("XDG_DATA_HOME", home, "/.local/share");
  if (!programs.empty()) {
    store.Create("HKEY_LOCAL_MACHINE", {"SOFTWARE", "Microsoft", "Windows", "CurrentVersion"}, nullptr)
        .SetValue("ProgramFilesDir", REG_SZ, HostToWindowsPath(programs) + '\0');
  }
  std::string desktop = DesktopFolder(home);
  if (!desktop.empty()) {
    store
        .Create("HKEY_CURRENT_USER",
                {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"},
                nullptr)
        .SetValue("Desktop", REG_SZ, HostToWindowsPath(desktop) + '\0');
  }
  return store;
}

// ---- the file ----

std::string RegistryStorePath() {
  const char* explicitPath = std::getenv("VELMORA_REGISTRY");
  if (explicitPath && explicitPath[0]) return explicitPath;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/velmora/registry.reg";
  std::string home = HomeFolder();
  return home.empty() ? "" : home + "/.config/velmora/registry.reg";
}

LoadedRegistryStore LoadRegistryStore() {
  LoadedRegistryStore loaded = LoadFrom(RegistryStorePath());
  if (loaded.state == RegistryStoreState::kMissing) {
    // Best effort: a folder we may not write to still reads as the seeded store.
    Modify([](RegistryStore&, RegistryStoreState state, bool& changed) {
      changed = state == RegistryStoreState::kMissing;
      return ERROR_SUCCESS;
    });
  }
  return loaded;
}

LONG ModifyRegistryStore(const std::function<LONG(RegistryStore&, bool& changed)>& change) {
  return Modify([&](RegistryStore& store, RegistryStoreState, bool& changed) {
    return change(store, changed);
  });
}

}  // namespace platform
