#include "platform/registry/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include <mutex>

#include "platform/kernel/HostPath.h"
#include "platform/kernel/IoSteps.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/TemporaryFile.h"
#include "platform/kernel/UserFolders.h"
#include "platform/registry/Registry.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Up to maxDigits hex digits making all of s.
bool ParseHex(std::string_view s, size_t maxDigits, uint32_t& value) {
  if (s.empty() || s.size() > maxDigits) return false;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  return error == std::errc() && end == s.data() + s.size();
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

// A quoted text as people type a Windows path: single backslashes, one of them right before
// the closing quote ("Z:\game\"). Taken as it stands between the first and the last quote,
// with only a doubled backslash read as one.
bool ParseTypedText(std::string_view s, std::string& out) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
  std::string_view inner = s.substr(1, s.size() - 2);
  out.clear();
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '"' && (i == 0 || inner[i - 1] != '\\')) return false;
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
    out += inner[i];
  }
  return true;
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

// Depth first in the order Windows enumerates, without recursion: the depth of the tree
// never reaches the stack.
void WriteHive(std::string& out, const RegistryNode& hive) {
  struct Pending {
    std::string path;  // UTF-8, as the file spells it
    const RegistryNode* node;
  };
  std::vector<Pending> pending{{Cp932ToUtf8(hive.name), &hive}};
  while (!pending.empty()) {
    Pending item = std::move(pending.back());
    pending.pop_back();
    const RegistryNode& node = *item.node;
    if (item.node != &hive || !node.Values().empty()) {
      out += "\n[" + item.path + "]\n";
      for (const RegistryValue& value : node.Values()) {
        std::string line = value.name.empty() ? "@" : Quote(Cp932ToUtf8(value.name));
        line += '=';
        line += FormatData(value, line.size());
        out += line + "\n";
      }
    }
    for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
      pending.push_back({item.path + "\\" + Cp932ToUtf8(it->second.name), &it->second});
  }
}

void SkipLine(size_t lineNumber, const char* why, size_t* skipped) {
  std::fprintf(stderr, "velmora: registry store line %zu skipped (%s); the file is kept as it is\n", lineNumber, why);
  ++*skipped;
}

// Names in the file are UTF-8; a name that does not convert exactly is no name of ours.
bool NameFromFile(std::string_view utf8, std::string* cp932) { return Utf8ToCp932(utf8, cp932); }

// What stands before a comment: outside a quoted text, ';' starts one to the end of the line.
std::string_view BeforeComment(std::string_view s) {
  size_t semicolon = s.find(';');
  return Trim(semicolon == std::string_view::npos ? s : s.substr(0, semicolon));
}

// A quoted text followed by nothing or a comment.
bool ParseQuotedData(std::string_view rest, std::string& text) {
  size_t p = 0;
  if (ParseQuoted(rest, p, text) && BeforeComment(rest.substr(p)).empty()) return true;
  // A typed path: its text ends at the last quote of the line.
  size_t last = rest.rfind('"');
  if (last == std::string_view::npos || !BeforeComment(rest.substr(last + 1)).empty()) return false;
  return ParseTypedText(rest.substr(0, last + 1), text);
}

// The byte list of a hex value, with its continuation lines. A line ending in '\' (before any
// comment) goes on in the next line that is neither blank nor a comment; the end of the file
// ends the list there. A continuation that is no byte list leaves the value unread, as an import
// does; after a comma it was still taken as the continuation (so a value line there is lost with
// the value: *swallowed), else it is read as a line of its own. A key line is never taken, and
// a continuation that starts with a comma is refused with the value.
bool ParseHexList(std::string_view first, const std::vector<std::string_view>& lines, size_t& next,
                  std::string& data, bool* swallowed) {
  std::string list(BeforeComment(first));
  while (!list.empty() && list.back() == '\\') {
    list.pop_back();
    const std::string_view head = Trim(list);
    const bool afterComma = !head.empty() && head.back() == ',';
    std::string_view part;
    while (next < lines.size()) {
      std::string_view line = Trim(lines[next]);
      if (!line.empty() && line[0] != ';') {
        part = BeforeComment(line);
        break;
      }
      ++next;
    }
    if (next >= lines.size()) break;
    if (part.find_first_not_of("0123456789abcdefABCDEF, \t\\") != std::string_view::npos) {
      if (afterComma && Trim(lines[next])[0] != '[') {
        ++next;
        *swallowed = true;
      }
      return false;
    }
    ++next;
    if (part[0] == ',') return false;
    list += part;
  }
  std::string_view rest = Trim(list);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    uint32_t b = 0;
    if (!ParseHex(Trim(rest.substr(0, comma)), 2, b)) return false;
    data += static_cast<char>(b);
    if (comma == std::string_view::npos) break;
    rest = Trim(rest.substr(comma + 1));  // a comma may end the list
  }
  return true;
}

// why: what was wrong with a line refused.
bool ParseValueLine(std::string_view line, const std::vector<std::string_view>& lines,
                    size_t& next, RegistryNode& node, const char** why) {
  *why = "not a value";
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
  std::string valueName;
  if (!NameFromFile(name, &valueName)) return false;
  if (BeforeComment(rest) == "-") {  // a deletion, as a merge file carries it
    node.RemoveValue(valueName);
    return true;
  }

  RegistryValue value;
  if (!rest.empty() && rest[0] == '"') {
    std::string text;
    if (!ParseQuotedData(rest, text)) return false;
    std::string cp932;
    if (!Utf8ToCp932(text, &cp932)) return false;
    value.type = REG_SZ;
    value.data = cp932 + '\0';
  } else if (rest.substr(0, 6) == "dword:") {
    uint32_t v = 0;
    if (!ParseHex(BeforeComment(rest.substr(6)), 8, v)) return false;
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
    bool swallowed = false;
    if (!ParseHexList(rest.substr(1), lines, next, value.data, &swallowed)) {
      if (swallowed) *why = "a byte list continued into the next line, which is lost with it";
      return false;
    }
  } else {
    return false;
  }
  node.SetValue(valueName, value.type, std::move(value.data));
  return true;
}

// The desktop as the user's XDG_DESKTOP_DIR line names it, else ~/Desktop.
std::string DesktopFolder(const std::string& home) {
  if (home.empty()) return "";
  std::string config = XdgFolder("XDG_CONFIG_HOME", "/.config");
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

struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

FileStamp StampOf(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

// The whole file, unless it is the one already read (same stamp): then only the stamp.
ReadResult ReadWholeFile(const std::string& path, const FileStamp* known, FileStamp& stamp, bool& unchanged,
                         std::string& text) {
  unchanged = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > (64 << 20)) {
    close(fd);
    return ReadResult::kFailed;
  }
  stamp = StampOf(info);
  if (known != nullptr && *known == stamp) {
    close(fd);
    unchanged = true;
    return ReadResult::kRead;
  }
  text.clear();
  text.reserve(static_cast<size_t>(info.st_size));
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

// A writer's temporary is the store's name and six characters ("registry.reg.Ab12Cd").
std::string TemporaryPrefix(const std::string& path) { return std::string(HostNameOf(path)) + "."; }

// A finished temporary file renamed over the store: a reader sees the old or the new file whole.
// False when a step before the rename fails; once renamed, the new store is in place.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp;
  int fd = CreateTemporaryFile(HostFolderOf(path), TemporaryPrefix(path), &temp);
  if (fd < 0) return false;
  if (!WriteFully(fd, text)) {
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  return CommitTemporaryFile(fd, temp, path);
}

std::mutex& StoreLock() {
  static std::mutex lock;
  return lock;
}

// The last store read, by path and file stamp. Guarded by StoreLock.
struct Cache {
  std::string path;
  FileStamp stamp;
  LoadedRegistryStore loaded;
  bool valid = false;
};

Cache& StoreCache() {
  static Cache* cache = new Cache;  // read by calls made while static objects are destroyed
  return *cache;
}

LoadedRegistryStore LoadFrom(const std::string& path) {
  LoadedRegistryStore loaded;
  if (path.empty()) {
    loaded.store = std::make_shared<RegistryStore>(RegistryStore::Seeded());
    loaded.state = RegistryStoreState::kMissing;
    return loaded;
  }
  Cache& cache = StoreCache();
  bool cached = cache.valid && cache.path == path;
  FileStamp stamp;
  bool unchanged = false;
  std::string text;
  switch (ReadWholeFile(path, cached ? &cache.stamp : nullptr, stamp, unchanged, text)) {
    case ReadResult::kMissing:
      loaded.store = std::make_shared<RegistryStore>(RegistryStore::Seeded());
      loaded.state = RegistryStoreState::kMissing;
      return loaded;
    case ReadResult::kFailed:
      loaded.store = std::make_shared<RegistryStore>();
      loaded.state = RegistryStoreState::kBroken;
      return loaded;
    case ReadResult::kRead:
      break;
  }
  if (unchanged) return cache.loaded;
  size_t skipped = 0;
  if (auto parsed = RegistryStore::Parse(text, &skipped)) {
    loaded.store = std::make_shared<RegistryStore>(std::move(*parsed));
    loaded.skippedLines = skipped;
  } else {
    std::fprintf(stderr, "velmora: %s is no registry store file; it reads as empty and is kept\n", path.c_str());
    loaded.store = std::make_shared<RegistryStore>();
    loaded.state = RegistryStoreState::kBroken;
  }
  cache.path = path;
  cache.stamp = stamp;
  cache.loaded = loaded;
  cache.valid = true;
  return loaded;
}

LONG Modify(const std::function<LONG(RegistryStore&, RegistryStoreState, bool&)>& change) {
  std::string path = RegistryStorePath();
  if (path.empty()) return ERROR_ACCESS_DENIED;
  std::lock_guard<std::mutex> guard(StoreLock());
  MakeHostFolders(HostFolderOf(path));
  // A lock file beside the store: the store itself is replaced on every write, so it cannot
  // carry the lock. Without the lock, another writer's values could be lost: nothing is written.
  int lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) return ERROR_ACCESS_DENIED;
  int locked = -1;
  do {
    locked = IoStepFails(IoStep::kLock) ? -1 : flock(lockFd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    std::fprintf(stderr, "velmora: the registry store cannot be locked; nothing is written\n");
    close(lockFd);
    return ERROR_ACCESS_DENIED;
  }
  LoadedRegistryStore loaded = LoadFrom(path);
  LONG result = ERROR_BADDB;
  if (loaded.state != RegistryStoreState::kBroken && loaded.skippedLines == 0) {
    RegistryStore store = *loaded.store;
    bool changed = false;
    result = change(store, loaded.state, changed);
    if (result == ERROR_SUCCESS && changed) {
      RemoveTemporaryFiles(HostFolderOf(path), TemporaryPrefix(path));  // writers killed midway
      if (!ReplaceFile(path, store.Serialize())) result = ERROR_ACCESS_DENIED;
      StoreCache().valid = false;
    }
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

RegistryNode::~RegistryNode() {
  std::vector<std::map<std::string, RegistryNode>> pending;
  pending.push_back(std::move(children));
  while (!pending.empty()) {
    std::map<std::string, RegistryNode> level = std::move(pending.back());
    pending.pop_back();
    for (auto& [folded, child] : level)
      if (!child.children.empty()) pending.push_back(std::move(child.children));
  }  // each level goes with its children already taken out
}

RegistryValue* RegistryNode::FindValue(std::string_view valueName) {
  auto it = valueIndex.find(FoldRegistryName(valueName));
  return it == valueIndex.end() ? nullptr : &values[it->second];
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
  auto [it, inserted] = valueIndex.try_emplace(FoldRegistryName(valueName), values.size());
  if (inserted) values.push_back({std::string(valueName), type, {}});
  RegistryValue& value = values[it->second];
  value.type = type;
  value.data = std::move(data);
}

bool RegistryNode::RemoveValue(std::string_view valueName) {
  auto it = valueIndex.find(FoldRegistryName(valueName));
  if (it == valueIndex.end()) return false;
  size_t position = it->second;
  valueIndex.erase(it);
  values.erase(values.begin() + static_cast<std::ptrdiff_t>(position));
  for (auto& [folded, index] : valueIndex)
    if (index > position) --index;
  return true;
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
  auto [it, inserted] = m_Hives.try_emplace(FoldRegistryName(hive));
  RegistryNode* node = &it->second;
  if (inserted) node->name = std::string(hive);  // spelled as first given, written back so
  bool isNew = false;
  for (const std::string& part : path) {
    RegistryNode* child = node->FindChild(part);
    isNew = child == nullptr;
    node = isNew ? &node->AddChild(part) : child;
  }
  if (created) *created = isNew;
  return *node;
}

void RegistryStore::Delete(std::string_view hive, const std::vector<std::string>& path) {
  if (path.empty()) {
    m_Hives.erase(FoldRegistryName(hive));
    return;
  }
  std::vector<std::string> parentPath(path.begin(), path.end() - 1);
  if (RegistryNode* parent = Find(hive, parentPath)) parent->children.erase(FoldRegistryName(path.back()));
}

bool RegistryStore::operator==(const RegistryStore& other) const {
  return Serialize() == other.Serialize();
}

// ---- the text ----

std::optional<RegistryStore> RegistryStore::Parse(std::string_view text, size_t* skippedLines) {
  size_t skippedHere = 0;
  size_t& skipped = skippedLines != nullptr ? *skippedLines : skippedHere;
  skipped = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines;
  // CR LF, LF or CR alone ends a line.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
  }
  size_t next = 0;
  while (next < lines.size() && Trim(lines[next]).empty()) ++next;
  if (next >= lines.size() || Trim(lines[next]) != "REGEDIT4") return std::nullopt;
  ++next;

  RegistryStore store;
  RegistryNode* current = nullptr;  // none before the first key, under a deletion or a skipped key
  enum class Section { kNone, kKey, kDeleted, kSkipped } section = Section::kNone;
  while (next < lines.size()) {
    size_t lineNumber = next + 1;
    std::string_view line = Trim(lines[next++]);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      current = nullptr;
      section = Section::kSkipped;
      bool deletion = line.size() >= 2 && line[1] == '-';
      std::string_view inner = line.back() == ']' && line.size() >= 3 ? line.substr(1, line.size() - 2) : "";
      if (deletion && !inner.empty()) inner.remove_prefix(1);
      // Converted whole: a '\\' in the UTF-8 file always separates, and in the Shift-JIS result
      // the splitter tells it from a trail byte.
      std::string path;
      std::vector<std::string> parts;
      // A path names its hive first; one that starts with a separator names none.
      if (!inner.empty() && inner[0] != '\\' && NameFromFile(inner, &path)) parts = SplitRegistryPath(path);
      if (parts.empty()) {
        SkipLine(lineNumber, "not a key", &skipped);
        continue;
      }
      if (parts.size() - 1 > kMaxRegistryKeyDepth) {
        SkipLine(lineNumber, "a key nested deeper than 512 levels", &skipped);
        continue;
      }
      std::string hive = parts.front();
      parts.erase(parts.begin());
      if (deletion) {
        store.Delete(hive, parts);
        section = Section::kDeleted;
      } else {
        current = &store.Create(hive, parts, nullptr);
        section = Section::kKey;
      }
      continue;
    }
    if (section == Section::kDeleted) continue;  // as an import ignores them
    if (section == Section::kSkipped) {
      ++skipped;  // under a key already reported
      continue;
    }
    if (current == nullptr) {
      SkipLine(lineNumber, "a value outside a key", &skipped);
      continue;
    }
    const char* why = nullptr;
    if (!ParseValueLine(line, lines, next, *current, &why)) SkipLine(lineNumber, why, &skipped);
  }
  return store;
}

std::string RegistryStore::Serialize() const {
  std::string out = "REGEDIT4\n";
  for (const auto& [folded, hive] : m_Hives) WriteHive(out, hive);
  return out;
}

RegistryStore RegistryStore::Seeded() {
  RegistryStore store;
  std::string home = HomeFolder();
  std::string programs = XdgFolder("XDG_DATA_HOME", "/.local/share");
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
  std::string path = RegistryStorePath();
  std::lock_guard<std::mutex> guard(StoreLock());
  return LoadFrom(path);
}

LONG ModifyRegistryStore(const std::function<LONG(RegistryStore&, bool& changed)>& change) {
  return Modify([&](RegistryStore& store, RegistryStoreState, bool& changed) {
    return change(store, changed);
  });
}

}  // namespace platform
