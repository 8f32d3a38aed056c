// A private folder for one test, removed afterwards; optionally the current folder meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

// Files each test of a suite needs a copy of, written once per run into a folder of their own:
// writing them (pictures, voices, a movie) takes far longer under the sanitizers than the copy.
class WrittenOnce {
 public:
  // write: puts the files in the folder it is given; false when it could not.
  explicit WrittenOnce(const std::function<bool(const std::string& folder)>& write);

  // Copies the files, or only the subfolders named, into folder, over what is there.
  ::testing::AssertionResult CopyTo(const std::string& folder, std::initializer_list<const char*> parts = {}) const;

 private:
  TempDir m_Made{false};
  bool m_Written = false;
};

// Whole contents of a file ("" when missing).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// A file of size bytes holding each piece at its offset and zeros elsewhere, left as holes the
// disc does not store: a file of gigabytes costs no time and no space.
void WriteSparseFile(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, std::string>>& pieces);

}  // namespace testsupport
