/*
 * Edits Shift-JIS text and paths, looks up system folders, shows the folder and file dialogs and
 * starts programs. Single-character edits share one walker that passes double-byte pairs through
 * whole, and the path routines build on each other: splitting rests on one splitter, while
 * combining and folder creation climb with GetParentPath. Folder lookups answer an empty string on
 * failure, so callers test for empty. Relative paths depend on the process's current folder, which
 * the file dialogs put back after use.
 */
#include "engine/foundation/PathUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <atomic>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/FindFile.h"
#include "engine/foundation/RegistryKey.h"
#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/CommandLine.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/File.h"
#include "platform/kernel/PathComponents.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

namespace {

// Copies s, handing every single-byte character to change().
template <class F>
std::string MapSingleBytes(const std::string& s, F change) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Both bytes of a pair are copied before change() can see them. Katakana "so" is 0x83 0x5C,
    // and its second byte equals '\', so looking at it alone would turn half a character into a
    // separator.
    if (SjisCharLength(s, i) == 2) {
      out += s[i];
      out += s[++i];
      continue;
    }
    // change() appends the result itself, so it can drop a character by appending nothing, or
    // append two as ToCrLf does.
    change(out, s[i]);
  }
  return out;
}

std::string Remove(const std::string& s, char drop) {
  return MapSingleBytes(s, [drop](std::string& out, char c) {
    if (c != drop) out += c;
  });
}

// Drive ("X:" or ""), directory (with its trailing separator) and name of a path, as the
// C library's splitter gives them, '\' and '/' both separating.
void SplitParts(const std::string& path, std::string* drive, std::string* directory, std::string* name) {
  size_t start = 0;
  drive->clear();
  // A first byte that opens a double-byte character is not a drive letter, whatever follows it.
  if (path.size() >= 2 && path[1] == ':' && !IsSjisLeadByte(static_cast<unsigned char>(path[0]))) {
    *drive = path.substr(0, 2);
    start = 2;
  }
  // Index just past the last separator, or the start when there is none. For "C:\a\b.txt" it moves
  // from 2 to 3 and then to 5, which gives drive "C:", directory "\a\" and name "b.txt".
  size_t afterLast = start;
  for (size_t i = start; i < path.size(); ++i) {
    if (SjisCharLength(path, i) == 2) {
      ++i;
      continue;
    }
    if (path[i] == '\\' || path[i] == '/') afterLast = i + 1;
  }
  *directory = path.substr(start, afterLast - start);
  *name = path.substr(afterLast);
}

}  // namespace

std::string ToLowerSjis(const std::string& s) {
  return MapSingleBytes(s, [](std::string& out, char c) {
    // Only the ASCII letters change; full-width letters are double-byte and pass through
    // unchanged.
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  });
}

std::string ToUpperSjis(const std::string& s) {
  return MapSingleBytes(s, [](std::string& out, char c) {
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  });
}

std::string ToBackslashes(const std::string& s) {
  return MapSingleBytes(s, [](std::string& out, char c) { out += c == '/' ? '\\' : c; });
}

std::string ToSlashes(const std::string& s) {
  return MapSingleBytes(s, [](std::string& out, char c) { out += c == '\\' ? '/' : c; });
}

// Shrinks each run of backslashes to one, except for a pair at the very start: "\\\srv\\a" becomes
// "\\srv\a".
std::string CollapseBackslashes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool afterBackslash = false;  // the last character was a single-byte '\'
  for (size_t i = 0; i < s.size(); ++i) {
    if (SjisCharLength(s, i) == 2) {
      out += s[i];
      out += s[++i];
      afterBackslash = false;
      continue;
    }
    // A network path keeps its two leading backslashes.
    if (s[i] == '\\' && afterBackslash && i != 1) continue;
    // Skipped backslashes do not reach this line, so the flag stays set and a run of any length
    // leaves one behind.
    afterBackslash = s[i] == '\\';
    out += s[i];
  }
  return out;
}

std::string RemoveSpaces(const std::string& s) { return Remove(s, ' '); }
std::string RemoveTabs(const std::string& s) { return Remove(s, '\t'); }
std::string RemoveCarriageReturns(const std::string& s) { return Remove(s, '\r'); }

std::string ToCrLf(const std::string& s) {
  // Carriage returns go first, so text that already has "\r\n" does not end up with "\r\r\n". A
  // lone '\r' is lost as well.
  return MapSingleBytes(RemoveCarriageReturns(s), [](std::string& out, char c) {
    if (c == '\n') out += '\r';
    out += c;
  });
}

std::string IntToString(int n) {
  // Room for the longest 32-bit value, "-2147483648", which takes 11 characters and the
  // terminator.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return buffer;
}

std::string FloatToString(float x) {
  // The largest float prints 39 digits before the point, so sign, point, two decimals and
  // terminator still fit.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%1.2f", static_cast<double>(x));
  return buffer;
}

std::string FormatString(const char* format, ...) {
  // wvsprintfA stops at 1024 characters, so longer text is cut and the buffer still holds the
  // terminator.
  char buffer[1025 + 16];
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  if (n <= 0) return std::string();
  std::string out(buffer, static_cast<size_t>(n));
  // Takes off one final newline only; "a\n\n" keeps its first.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string GetFullPath(const std::string& path) {
  // An absolute path is only tidied as text, so "." and ".." stay in it. A relative one is
  // resolved by Windows against the current folder.
  if (IsAbsolutePath(path.c_str())) return CollapseBackslashes(ToBackslashes(path));
  char buffer[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  // When the buffer is too small the call returns the size it needs, not a length written, so such
  // an n must not be used to read the buffer.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

// Cuts at the last backslash that has something after it: "C:\a\b\" gives "C:\a", then "C:", and
// "C:" gives itself. Leading backslashes are no place to cut, so "\\srv" also stays as it is. A
// result equal to the normalized input means the top is reached, which CreateParentDirectories
// relies on to stop.
std::string GetParentPath(const std::string& path) {
  std::string normal = CollapseBackslashes(ToBackslashes(path));
  size_t leading = 0;
  while (leading < normal.size() && normal[leading] == '\\') ++leading;
  size_t cut = std::string::npos;
  for (size_t i = leading; i < normal.size(); ++i) {
    if (SjisCharLength(normal, i) == 2) {
      ++i;
      continue;
    }
    if (normal[i] == '\\' && i + 1 != normal.size()) cut = i;
  }
  return cut == std::string::npos ? normal : normal.substr(0, cut);
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  std::string drive, directory;
  SplitParts(path, &drive, &directory, &name);
  // A root keeps its backslash: "C:\b.txt" gives folder "C:\", because a bare "C:" means the
  // current folder of that drive. Otherwise the closing separator goes, so "C:\a\b.txt" gives
  // "C:\a".
  bool onlyBackslashes = !directory.empty() && directory.find_first_not_of('\\') == std::string::npos;
  if (!directory.empty() && !onlyBackslashes) directory.pop_back();
  folder = drive + directory;
}

void SplitFileName(const std::string& path, std::string& base, std::string& extension) {
  std::string drive, directory, name;
  SplitParts(path, &drive, &directory, &name);
  // The last dot of the name decides, and dots in folder names do not count: "a.tar.gz" gives
  // "a.tar" and "gz", ".cfg" gives an empty base and "cfg".
  size_t dot = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (SjisCharLength(name, i) == 2) {
      ++i;
      continue;
    }
    if (name[i] == '.') dot = i;
  }
  base = dot == std::string::npos ? name : name.substr(0, dot);
  extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string MakeRelativePath(const std::string& path, const std::string& base) {
  // The prefix is compared byte for byte, so letter case and separators must already agree. An
  // empty result stands both for no match and for a path equal to base.
  if (base.empty() || path.compare(0, base.size(), base) != 0) return std::string();
  std::string rest = path.substr(base.size());
  if (base.back() != '\\' && !rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  return rest;
}

// Walks relative part by part from base: "C:\a\b" with "..\c.txt" climbs to "C:\a" and then
// appends, giving "C:\a\c.txt". An absolute relativeIn is returned untouched, with its slashes as
// they were.
std::string CombinePath(const std::string& baseIn, const std::string& relativeIn) {
  if (relativeIn.empty()) return std::string();
  if (IsAbsolutePath(relativeIn.c_str())) return relativeIn;
  std::string base = ToBackslashes(baseIn);
  std::string relative = ToBackslashes(relativeIn);
  if (base.empty()) base = GetCurrentFolder();
  // Only a ".." or "." with a separator after it moves; a final one is a name like any other.
  for (const platform::PathComponent& part : platform::SplitPathComponents(relative, platform::PathSyntax::kWindows)) {
    if (part.separated && part.name == "..") {
      // At the top GetParentPath returns its input, so surplus ".." parts stay there.
      base = GetParentPath(base);
    } else if (!(part.separated && part.name == ".")) {
      base += '\\';
      base += part.name;
      if (part.separated) base += '\\';
      // The part before may have left a closing backslash, and one more was just put in front of
      // this part; without this step "x\y" would be joined with a doubled separator.
      base = CollapseBackslashes(base);
    }
  }
  return base;
}

std::string GetDriveRoot(const std::string& path) {
  if (!IsAbsolutePath(path.c_str())) return std::string();
  std::string drive, directory, name;
  SplitParts(path, &drive, &directory, &name);
  // An absolute path without a drive letter gives just "\".
  return drive + "\\";
}

std::string GetCurrentFolder() {
  char buffer[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(MAX_PATH, buffer);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

bool MakeDirectory(const std::string& path) {
  if (path.empty()) return false;
  // Also false when the folder exists already, because CreateDirectoryA fails then.
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool CreateParentDirectories(const std::string& path) {
  std::string parent = GetParentPath(path);
  if (parent == path) return true;
  // The outermost folder is made first, since CreateDirectoryA cannot make a folder inside a
  // missing one. Results are ignored, as the upper levels usually exist; for "C:\a\b\c" the calls
  // are "C:", "C:\a", "C:\a\b".
  CreateParentDirectories(parent);
  MakeDirectory(parent);
  return true;
}

bool CreateDirectories(const std::string& path) {
  CreateParentDirectories(path);
  return MakeDirectory(path);
}

std::string GetModulePath() {
  char buffer[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  // A path that does not fit is cut and n comes back as MAX_PATH, so this check also refuses cut
  // paths.
  if (n == 0 || n >= MAX_PATH) return std::string();
  return GetFullPath(std::string(buffer, n));
}

// Strips closing backslashes as well, so a program in the root of a drive gives "C:" rather than
// the "C:\" of SplitPath.
std::string GetModuleFolder() {
  std::string folder, name;
  SplitPath(GetModulePath(), folder, name);
  while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
  return folder;
}

// GetTempPathA ends its path with a backslash, unlike the other folder lookups here.
std::string GetTempFolder() {
  char buffer[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, buffer);
  return n == 0 || n >= MAX_PATH ? std::string() : std::string(buffer, n);
}

std::string GetWindowsFolder() {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
  return n == 0 || n >= MAX_PATH ? std::string() : std::string(buffer, n);
}

std::string GetSpecialFolderPath(int folderId) {
  char buffer[MAX_PATH];
  // FALSE means that a missing folder is not created.
  if (!SHGetSpecialFolderPathA(nullptr, buffer, folderId, FALSE)) return std::string();
  return buffer;
}

namespace {
// Asks only for the right to query values, which ordinary accounts have on these keys. caller
// serves only to name the routine in the debug message.
std::string ReadRegistryPath(HKEY root, const char* key, const char* value, const char* caller) {
  CRegistryKey registry(root);
  if (!registry.Open(key, KEY_QUERY_VALUE)) {
    DebugPrintf("%s レジストリオープンに失敗", caller);
    return std::string();
  }
  std::string path;
  if (!registry.GetString(value, path)) {
    DebugPrintf("%s レジストリ値取得に失敗", caller);
    return std::string();
  }
  return path;
}
}  // namespace

std::string GetProgramFilesPath() {
  return ReadRegistryPath(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                          "GetProgramFilesPath()");
}

std::string GetDesktopPath() {
  return ReadRegistryPath(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "Desktop", "GetDesktopPath()");
}

bool IsAdministrator() {
  // Asked once: true until the one try has failed.
  static std::atomic<int> s_answer{-1};
  int answer = s_answer.load();
  if (answer < 0) {
    HKEY root = nullptr;
    // The test is whether the root of the machine-wide registry opens with full access, which
    // Windows refuses to ordinary accounts. Two threads arriving together may both ask, and each
    // stores its own answer.
    answer = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_ALL_ACCESS, &root) == ERROR_SUCCESS ? 1 : 0;
    if (root != nullptr) RegCloseKey(root);
    s_answer = answer;
  }
  return answer != 0;
}

std::string BrowseForFolder(HWND owner, const std::string& initialFolder, const std::string& title) {
  char display[MAX_PATH] = {};
  BROWSEINFOA browse{};
  browse.hwndOwner = owner;
  browse.pszDisplayName = display;
  browse.lpszTitle = title.c_str();
  browse.lpfn = BrowseFolderCallback;
  // The callback gets a bare pointer into initialFolder, which holds because the dialog is modal
  // and the string outlives the call.
  browse.lParam = initialFolder.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.c_str());
  LPITEMIDLIST list = SHBrowseForFolderA(&browse);
  if (list == nullptr) return std::string();
  char path[MAX_PATH] = {};
  // Fails for items without a place in the file system, such as virtual folders; the result is
  // then empty, as after a cancel.
  bool chosen = SHGetPathFromIDListA(list, path) != 0;
  // The shell hands the item list over to the caller, who must free it.
  CoTaskMemFree(list);
  return chosen ? std::string(path) : std::string();
}

namespace {
std::string FileDialog(bool save, HWND owner, const std::string& filter, const std::string& defaultExtension,
                       const std::string& initialFolder, const std::string& initialFileName, const std::string& title) {
  char file[MAX_PATH] = {};
  // The array starts zeroed and its last byte is not copied into, so a long name is cut but stays
  // terminated.
  std::strncpy(file, initialFileName.c_str(), MAX_PATH - 1);
  std::string folder = initialFolder.empty() ? std::string() : GetFullPath(initialFolder);
  OPENFILENAMEA dialog{};
  dialog.lStructSize = 76;
  dialog.hwndOwner = owner;
  // The dialog reads label and pattern pairs separated by NULs up to an empty string, so filter
  // must hold those NULs itself; c_str() adds just the last one.
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
  // Opening accepts only what exists, while saving may name a new file.
  dialog.Flags = save ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  std::string current = GetCurrentFolder();  // the dialog may move it
  BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  // Relative paths elsewhere in the process would otherwise resolve against the folder the user
  // browsed to.
  if (!current.empty()) SetCurrentDirectoryA(current.c_str());
  return chosen ? std::string(file) : std::string();
}
}  // namespace

std::string OpenFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                           const std::string& initialFolder, const std::string& initialFileName,
                           const std::string& title) {
  return FileDialog(false, owner, filter, defaultExtension, initialFolder, initialFileName, title);
}

std::string SaveFileDialog(HWND owner, const std::string& filter, const std::string& defaultExtension,
                           const std::string& initialFolder, const std::string& initialFileName,
                           const std::string& title) {
  return FileDialog(true, owner, filter, defaultExtension, initialFolder, initialFileName, title);
}

bool LaunchProgram(const std::string& command, bool wait, const std::string& workingFolder) {
  if (command.empty()) return false;
  std::string line = command;
  CFindFile find;
  // CreateProcessA splits an unquoted line at spaces and would try "C:\My" first for "C:\My
  // Tools\a.exe". A command with arguments does not name a file as a whole and goes through as
  // given.
  if (find.Exists(command.c_str()) && command[0] != '"') line = "\"" + command + "\"";
  find.Close();
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process))
    return false;
  if (wait) WaitForSingleObject(process.hProcess, INFINITE);
  // Both handles belong to the caller even without waiting; closing them does not end the process.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

bool ActivateProgramWindow(const std::string& programPath) {
  CWindowFinder finder;
  std::string folder;
  SplitPath(programPath, folder, finder.programName);
  if (!finder.LoadToolhelp()) return false;
  return true;  // no window matched
}
