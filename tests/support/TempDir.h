// A private folder for one test, removed afterwards; optionally the current folder meanwhile.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  // enter: make the folder the current folder until destruction.
  explicit TempDir(bool enter = true);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_Path; }
  std::string File(const std::string& name) const { return m_Path + "/" + name; }

 private:
  std::string m_Path;
  std::string m_Previous;
};

// Whole contents of a file ("" when missing).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace testsupport
