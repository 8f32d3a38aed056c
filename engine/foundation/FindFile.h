// Folder searches: one open search, and the file and folder lists built from them.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/FindFile.h"

class CFindFile {
 public:
  CFindFile() = default;
  virtual ~CFindFile();
  CFindFile(const CFindFile&) = delete;
  CFindFile& operator=(const CFindFile&) = delete;

  bool FindFirst(const char* pattern, WIN32_FIND_DATAA* findData);
  bool FindNext(WIN32_FIND_DATAA* findData);
  // Something (a file or a folder) matches the path; wildcards act as wildcards.
  bool Exists(const char* path);
  void Close();

 private:
  HANDLE m_Find = nullptr;
};

class CDirectoryList {
 public:
  virtual ~CDirectoryList() = default;
  void FindFiles(const std::string& folder, const std::string& pattern, bool recursive);
  int GetCount() const { return static_cast<int>(m_Files.size()); }
  const std::string& GetAt(int index) const { return m_Files.at(static_cast<size_t>(index)); }

 private:
  void _Collect(const std::string& folder, const std::string& pattern, bool recursive);
  std::vector<std::string> m_Files;
};

class CFolderList {
 public:
  virtual ~CFolderList() = default;
  void FindFolders(const std::string& folder);
  int GetCount() const { return static_cast<int>(m_Folders.size()); }
  const std::string& GetAt(int index) const { return m_Folders.at(static_cast<size_t>(index)); }

 private:
  std::vector<std::string> m_Folders;
};
