/*
 * Wraps the Win32 find calls in an object that owns one search handle, and builds file and folder
 * lists on it. Each listing clears the earlier result, then loops from FindFirst through FindNext
 * until no match is left. A folder that cannot be searched gives an empty list.
 */
#include "engine/foundation/FindFile.h"

#include <cstring>

#include "engine/foundation/PathUtil.h"
#include "platform/kernel/File.h"

CFindFile::~CFindFile() { Close(); }

bool CFindFile::FindFirst(const char* pattern, WIN32_FIND_DATAA* findData) {
  Close();
  HANDLE find = FindFirstFileA(pattern, findData);
  if (find == INVALID_HANDLE_VALUE) return false;
  // Only a valid handle is stored, so nullptr alone means no search and INVALID_HANDLE_VALUE does
  // not reach FindClose.
  m_Find = find;
  return true;
}

bool CFindFile::FindNext(WIN32_FIND_DATAA* findData) {
  if (m_Find == nullptr) return false;
  return FindNextFileA(m_Find, findData) != 0;
}

// The search stays open until the next FindFirst, Close or destruction.
bool CFindFile::Exists(const char* path) {
  WIN32_FIND_DATAA data;
  return FindFirst(path, &data);
}

void CFindFile::Close() {
  if (m_Find != nullptr) FindClose(m_Find);
  m_Find = nullptr;
}

namespace {
bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }
}  // namespace

void CDirectoryList::FindFiles(const std::string& folder, const std::string& pattern, bool recursive) {
  m_Files.clear();
  _Collect(folder, pattern, recursive);
}

void CDirectoryList::_Collect(const std::string& folder, const std::string& pattern, bool recursive) {
  // An empty folder adds no backslash, since a leading one would search the root of the drive.
  std::string search = CollapseBackslashes(ToBackslashes(folder.empty() ? pattern : folder + "\\" + pattern));
  CFindFile find;
  WIN32_FIND_DATAA data;
  for (bool found = find.FindFirst(search.c_str(), &data); found; found = find.FindNext(&data)) {
    // Following "." or ".." would make the recursion revisit the same folders without end.
    if (IsDotEntry(data.cFileName)) continue;
    std::string path = folder.empty() ? std::string(data.cFileName)
                                      : CollapseBackslashes(ToBackslashes(folder + "\\" + data.cFileName));
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The subfolder came from the same pattern search, so its own name has matched too. Each
      // level has its own CFindFile, which keeps the outer search in place.
      if (recursive) _Collect(path, pattern, recursive);
    } else {
      m_Files.push_back(path);
    }
  }
}

void CFolderList::FindFolders(const std::string& folder) {
  m_Folders.clear();
  std::string search = CollapseBackslashes(ToBackslashes(folder + "\\*.*"));
  CFindFile find;
  WIN32_FIND_DATAA data;
  for (bool found = find.FindFirst(search.c_str(), &data); found; found = find.FindNext(&data)) {
    if (IsDotEntry(data.cFileName)) continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) m_Folders.push_back(data.cFileName);
  }
}
