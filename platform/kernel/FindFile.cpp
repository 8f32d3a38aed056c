/*
 * Runs folder searches as snapshots: FindFirstFileA gathers every match into a FindObject and
 * registers it as a handle, FindNextFileA hands out the stored entries one by one, and FindClose
 * drops the handle. Changes on disk after the first call therefore do not show. Host names are
 * turned into Shift-JIS before they are matched and reported. With wildcards the overlay folder is
 * read before the data folder, and the first entry of a name wins.
 */
#include "platform/kernel/FindFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/kernel/File.h"
#include "platform/kernel/FileAttributes.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/HostPath.h"
#include "platform/kernel/PathComponents.h"
#include "platform/text/Cp932.h"

namespace platform {
namespace {

// A name of pure ASCII is the same in both encodings and skips the conversion.
std::string ToCp932(const std::string& utf8) {
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return Utf8ToCp932(utf8);
  return utf8;
}

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// A lead byte right before the terminator counts as one byte, so stepping by this length never
// jumps past the end of the string.
size_t CharLength(const char* s) {
  return IsShiftJisLeadByte(static_cast<unsigned char>(s[0])) && s[1] != '\0' ? 2 : 1;
}

// Walks pattern and name together and recurses only after a star. For "*.txt" and "a.b.txt" the
// rest ".txt" is tried at "a.b.txt", ".b.txt", "b.txt" and then ".txt", where it matches.
bool Match(const char* p, const char* n) {
  while (*p != '\0') {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      // Starts at n itself because a star may stand for nothing, and tries the empty rest before
      // giving up. Whole-character steps keep a trail byte from being taken for a letter.
      for (const char* s = n;; s += CharLength(s)) {
        if (Match(p, s)) return true;
        if (*s == '\0') return false;
      }
    }
    if (*n == '\0') return false;
    if (*p == '?') {
      ++p;
      n += CharLength(n);
      continue;
    }
    size_t length = CharLength(p);
    // Double-byte characters must be equal byte for byte: a trail byte can lie in the letter
    // range, so folding would make 0x83 0x41 equal to 0x83 0x61, another character.
    if (length == 2) {
      if (p[0] != n[0] || p[1] != n[1]) return false;
    } else if (Fold(static_cast<unsigned char>(*p)) != Fold(static_cast<unsigned char>(*n))) {
      return false;
    }
    p += length;
    n += length;
  }
  return *n == '\0';
}

// One search in progress: next is the index of the entry FindNextFileA gives out next, and equals
// the size of entries once all are given.
class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

FILETIME ToFileTime(const struct timespec& t) {
  // 100 ns steps since 1601-01-01.
  uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                   static_cast<uint64_t>(t.tv_nsec) / 100;
  // The Unix epoch itself becomes 116444736000000000 ticks, split into low and high halves. Times
  // before 1970 work too, since the unsigned sum wraps back into range.
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Fills one result; false means the caller leaves the entry out. stat follows links, so a link is
// described by its target and one that leads nowhere is dropped.
bool MakeEntry(const std::string& hostPath, const std::string& windowsName, WIN32_FIND_DATAA* data) {
  struct stat st;
  if (int64_t memory = MemoryFileSize(hostPath); memory >= 0) {
    // A memory file has no times, so the zeroed fields report 1970; mode 0400 makes it read-only
    // below.
    std::memset(&st, 0, sizeof st);
    st.st_mode = S_IFREG | 0400;
    st.st_size = memory;
  } else if (MemoryFilesServed() || stat(hostPath.c_str(), &st) != 0) {
    return false;
  }
  if (windowsName.size() >= MAX_PATH) return false;  // a name Windows could not hold
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) data->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  data->ftCreationTime = ToFileTime(st.st_ctim);
  data->ftLastAccessTime = ToFileTime(st.st_atim);
  data->ftLastWriteTime = ToFileTime(st.st_mtim);
  uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  // A file of 5368709120 bytes gives high 1 and low 1073741824.
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data->cFileName, windowsName.c_str(), windowsName.size() + 1);
  return true;
}

// Folder part (Windows form, may be empty) and name part of a search pattern.
void SplitPattern(const std::string& pattern, std::string* folder, std::string* name) {
  size_t last = std::string::npos;
  // Steps by whole characters because 0x5C can be the trail byte of a Shift-JIS character, which
  // must not split the path.
  for (size_t i = 0; i < pattern.size(); i += CharLength(pattern.c_str() + i))
    if (pattern[i] == '\\' || pattern[i] == '/') last = i;
  if (last == std::string::npos) {
    // With no separator a drive prefix is still the folder: "Z:*.bin" gives "Z:" and "*.bin".
    if (pattern.size() >= 2 && pattern[1] == ':') {
      *folder = pattern.substr(0, 2);
      *name = pattern.substr(2);
    } else {
      folder->clear();
      *name = pattern;
    }
    return;
  }
  *folder = pattern.substr(0, last + 1);
  *name = pattern.substr(last + 1);
}

void Collect(const std::string& hostFolder, const std::string& namePattern, std::set<std::string>* seen,
             std::vector<WIN32_FIND_DATAA>* entries) {
  DIR* dir = opendir(hostFolder.empty() ? "." : hostFolder.c_str());
  // A folder that cannot be opened adds nothing and is no error, as the other folder may still
  // have matches.
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = ToCp932(entry->d_name);
    if (!Match(namePattern.c_str(), name.c_str())) continue;
    std::string key;
    for (char c : name) key += static_cast<char>(Fold(static_cast<unsigned char>(c)));
    // The key goes in before the entry is made, so an overlay name hides the data folder's even
    // when MakeEntry refuses it. Names in one folder that differ only in ASCII case also collapse
    // to the first one read.
    if (!seen->insert(key).second) continue;  // shadowed by the overlay
    WIN32_FIND_DATAA data;
    std::string host = (hostFolder.empty() ? std::string(".") : hostFolder) + "/" + entry->d_name;
    if (MakeEntry(host, name, &data)) entries->push_back(data);
  }
  closedir(dir);
}

}  // namespace

bool MatchDosWildcard(const char* pattern, const char* name) {
  // Match alone would demand a dot, and "*.*" must also find "README".
  if (std::strcmp(pattern, "*.*") == 0) return true;
  return Match(pattern, name);
}

}  // namespace platform

using namespace platform;

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
  if (fileName == nullptr || findData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string folder, name;
  SplitPattern(fileName, &folder, &name);
  auto find = std::make_shared<FindObject>();
  // A path that ends in a separator has no name part and finds nothing.
  if (!name.empty()) {
    if (name.find_first_of("*?") == std::string::npos) {
      std::string host = ResolveHostPathForRead(fileName);
      std::string realName = ToCp932(std::string(HostNameOf(host)));
      WIN32_FIND_DATAA data;
      if (MakeEntry(host, realName, &data)) find->entries.push_back(data);
    } else if (!MemoryFilesServed()) {
      // Collect calls Match directly, so the special meaning of "*.*" is applied here.
      std::string pattern = name == "*.*" ? "*" : name;
      std::set<std::string> seen;
      std::string overlay = OverlayHostPath(folder.empty() ? "." : folder);
      // The check matters because Collect would read an empty folder as the current one.
      if (!overlay.empty()) Collect(overlay, pattern, &seen, &find->entries);
      Collect(MatchHostPathCase(WindowsToHostPath(folder.empty() ? "." : folder)), pattern, &seen,
              &find->entries);
    }
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findData = find->entries[0];
  // Entry 0 has just been handed out.
  find->next = 1;
  return RegisterHandle(find);
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData) {
  std::shared_ptr<FindObject> find = LookupHandleAs<FindObject>(findFile);
  if (!find || findData == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // The type is checked before closing, so a handle of another kind is refused and stays open.
  if (!LookupHandleAs<FindObject>(findFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(findFile);
}
