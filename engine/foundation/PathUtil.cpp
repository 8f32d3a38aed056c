#include "engine/foundation/PathUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/foundation/SystemUtil.h"
#include "platform/kernel/Debug.h"
#include "platform/kernel/File.h"

namespace {

bool Lead(const std::string& s, size_t i) {
  return IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size();
}

// Copies s, handing every single-byte character to change().
template <class F>
std::string MapSingleBytes(const std::string& s, F change) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (Lead(s, i)) {
      out += s[i];
      out += s[++i];
      continue;
    }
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
  if (path.size() >= 2 && path[1] == ':' && !IsSjisLeadByte(static_cast<unsigned char>(path[0]))) {
    *drive = path.substr(0, 2);
    start = 2;
  }
  size_t afterLast = start;
  for (size_t i = start; i < path.size(); ++i) {
    if (Lead(path, i)) {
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

std::string CollapseBackslashes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  bool afterBackslash = false;  // the last character was a single-byte '\'
  for (size_t i = 0; i < s.size(); ++i) {
    if (Lead(s, i)) {
      out += s[i];
      out += s[++i];
      afterBackslash = false;
      continue;
    }
    // A network path keeps its two leading backslashes.
    if (s[i] == '\\' && afterBackslash && i != 1) continue;
    afterBackslash = s[i] == '\\';
    out += s[i];
  }
  return out;
}

std::string RemoveSpaces(const std::string& s) { return Remove(s, ' '); }
std::string RemoveTabs(const std::string& s) { return Remove(s, '\t'); }
std::string RemoveCarriageReturns(const std::string& s) { return Remove(s, '\r'); }

std::string ToCrLf(const std::string& s) {
  return MapSingleBytes(RemoveCarriageReturns(s), [](std::string& out, char c) {
    if (c == '\n') out += '\r';
    out += c;
  });
}

std::string IntToString(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", n);
  return buffer;
}

std::string FloatToString(float x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%1.2f", static_cast<double>(x));
  return buffer;
}

std::string FormatString(const char* format, ...) {
  char buffer[1025 + 16];
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  if (n <= 0) return std::string();
  std::string out(buffer, static_cast<size_t>(n));
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string GetFullPath(const std::string& path) {
  if (IsAbsolutePath(path.c_str())) return CollapseBackslashes(ToBackslashes(path));
  char buffer[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
  if (n == 0 || n >= MAX_PATH) return std::string();
  return std::string(buffer, n);
}

std::string GetParentPath(const std::string& path) {
  std::string normal = CollapseBackslashes(ToBackslashes(path));
  size_t leading = 0;
  while (leading < normal.size() && normal[leading] == '\\') ++leading;
  size_t cut = std::string::npos;
  for (size_t i = leading; i < normal.size(); ++i) {
    if (Lead(normal, i)) {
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
  bool onlyBackslashes = !directory.empty() && directory.find_first_not_of('\\') == std::string::npos;
  if (!directory.empty() && !onlyBackslashes) directory.pop_back();
  folder = drive + directory;
}

void SplitFileName(const std::string& path, std::string& base, std::string& extension) {
  std::string drive, directory, name;
  SplitParts(path, &drive, &directory, &name);
  size_t dot = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (Lead(name, i)) {
      ++i;
      continue;
    }
    if (name[i] == '.') dot = i;
  }
  base = dot == std::string::npos ? name : name.substr(0, dot);
  extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string MakeRelativePath(const std::string& path, const std::string& base) {
  if (base.empty() || path.compare(0, base.size(), base) != 0) return std::string();
  std::string rest = path.substr(base.size());
  if (base.back() != '\\' && !rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  return rest;
}

std::string CombinePath(const std::string& baseIn, const std::string& relativeIn) {
  if (relativeIn.empty()) return std::string();
  if (IsAbsolutePath(relativeIn.c_str())) return relativeIn;
  std::string base = ToBackslashes(baseIn);
  std::string relative = ToBackslashes(relativeIn);
  if (base.empty()) base = GetCurrentFolder();
  while (!relative.empty()) {
    if (relative.compare(0, 3, "..\\") == 0) {
      base = GetParentPath(base);
      relative.erase(0, 3);
    } else if (relative.compare(0, 2, ".\\") == 0) {
      relative.erase(0, 2);
    } else {
      size_t end = relative.size();
      for (size_t i = 0; i < relative.size(); ++i) {
        if (Lead(relative, i)) {
          ++i;
          continue;
        }
        if (relative[i] == '\\') {
          end = i + 1;
          break;
        }
      }
      base += "\\" + relative.substr(0, end);
      relative.erase(0, end);
      base = CollapseBackslashes(base);
    }
  }
  return base;
}

std::string GetDriveRoot(const std::string& path) {
  if (!IsAbsolutePath(path.c_str())) return std::string();
  std::string drive, directory, name;
  SplitParts(path, &drive, &directory, &name);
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
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool CreateParentDirectories(const std::string& path) {
  std::string parent = GetParentPath(path);
  if (parent == path) return true;
  CreateParentDirectories(parent);
  MakeDirectory(parent);
  return true;
}

bool CreateDirectories(const std::string& path) {
  CreateParentDirectories(path);
  return MakeDirectory(path);
}
