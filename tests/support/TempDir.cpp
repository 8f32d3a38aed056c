/*
 * Makes folders and files for tests and clears them away again. A TempDir owns its folder from
 * constructor to destructor; WrittenOnce holds one such folder as the master from which tests take
 * copies. The free functions read and write whole files as raw bytes.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace testsupport {

TempDir::TempDir(bool enter) {
  // mkdtemp replaces the six X in place, so it needs this writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  m_Path = made ? made : pattern;
  if (enter) {
    // Stays empty when the folder is not entered, which tells the destructor that there is nothing
    // to go back to.
    m_Previous = std::filesystem::current_path().string();
    std::filesystem::current_path(m_Path);
  }
}

TempDir::~TempDir() {
  // The error code keeps the destructor from throwing when a step fails.
  std::error_code ec;
  if (!m_Previous.empty()) std::filesystem::current_path(m_Previous, ec);
  // A test may have taken rights away, and a folder its owner cannot write or search cannot be
  // emptied. The loop gives each entry its rights before the iterator steps down into it.
  std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, ec);
  for (auto& entry : std::filesystem::recursive_directory_iterator(m_Path, ec))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(m_Path, ec);
}

WrittenOnce::WrittenOnce(const std::function<bool(const std::string& folder)>& write)
    : m_Written(write(m_Made.Path())) {}

::testing::AssertionResult WrittenOnce::CopyTo(const std::string& folder, std::initializer_list<const char*> parts) const {
  if (!m_Written) return ::testing::AssertionFailure() << "the files were not written in " << m_Made.Path();
  const auto copy = [&](const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::create_directories(to, error);
    if (!error)
      std::filesystem::copy(from, to,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                            error);
    return error;
  };
  std::vector<std::string> subs;
  for (const char* part : parts) subs.push_back(std::string("/") + part);
  // One empty suffix stands for the whole folder; the part "a" would give "/a" on both sides. The
  // first part that fails ends the copying, with the earlier ones left in place.
  if (subs.empty()) subs.emplace_back();
  for (const std::string& sub : subs)
    if (const std::error_code error = copy(m_Made.Path() + sub, folder + sub))
      return ::testing::AssertionFailure() << m_Made.Path() + sub << ": " << error.message();
  return ::testing::AssertionSuccess();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The inner block closes the stream, so that the bytes are on file before the resize. With size
// 100 and three bytes at offset 10, the file is 13 bytes long after the writes and then grows to
// 100. A size below the end of the last piece would cut it off.
void WriteSparseFile(const std::string& path, int64_t size, const std::vector<std::pair<int64_t, std::string>>& pieces) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [offset, bytes] : pieces) {
      out.seekp(offset);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
}

}  // namespace testsupport
