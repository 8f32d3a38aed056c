/*
 * Checks that the Windows attribute and copy calls act on the host's files as expected, with names
 * given in Windows form and results read back through stat and the host's file functions. Both
 * tests work in a temporary folder that the fixture holds. The copy test is one table run in order
 * over the same files, so a row sees what the rows before it left.
 */
#include "platform/kernel/FileAttributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/kernel/HostPath.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Permission bits without the file type; 0 also stands for a path that stat cannot read, so a
// missing file looks like mode 000.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

size_t EntriesIn(const std::string& folder) {
  size_t count = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder)) {
    (void)entry;
    ++count;
  }
  return count;
}

class FileAttributesTest : public ::testing::Test {
 protected:
  // The tests name the same files by relative names and through m_Dir.File, so they rely on this
  // being the current folder.
  testsupport::TempDir m_Dir;
};

TEST_F(FileAttributesTest, AttributesFollowTheOwnersWritePermission) {
  std::filesystem::create_directory("game");
  WriteFileBytes("game/Velmora.exe", "old");
  EXPECT_EQ(GetFileAttributesA("game"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("game\\Velmora.exe"), FILE_ATTRIBUTE_NORMAL);

  ASSERT_TRUE(SetFileAttributesA("game\\Velmora.exe", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(ModeOf("game/Velmora.exe") & 0222, 0u);
  EXPECT_EQ(GetFileAttributesA("game\\Velmora.exe"), FILE_ATTRIBUTE_READONLY);

  // Execute is set and write is not, so the 0755 afterwards shows that the owner's write bit alone
  // was added: 0555 | 0200.
  chmod("game/Velmora.exe", 0555);
  std::string absolute = platform::HostToWindowsPath(m_Dir.File("game/Velmora.exe"));
  ASSERT_TRUE(SetFileAttributesA(absolute.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ModeOf("game/Velmora.exe"), 0755u);  // write given back, execute kept
  EXPECT_EQ(GetFileAttributesA(absolute.c_str()), FILE_ATTRIBUTE_NORMAL);

  SetLastError(0);
  EXPECT_EQ(GetFileAttributesA("game\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetFileAttributesA("game\\missing", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileAttributesTest, CopiesReplaceWholeOrLeaveTheTargetAsItWas) {
  std::filesystem::create_directories("data");
  std::filesystem::create_directories("game/folder");
  WriteFileBytes("data/new.bin", std::string(200000, 'n'));  // more than one buffer
  // Different from the 0755 of game/program, so the mode check at the end can tell whether the
  // copy took the source's mode or kept the target's.
  chmod("data/new.bin", 0644);
  WriteFileBytes("game/program", "old program");
  chmod("game/program", 0755);
  WriteFileBytes("game/locked", "old locked");
  chmod("game/locked", 0444);

  struct Case {
    const char* name;
    const char* from;
    const char* to;
    BOOL failIfExists;
    BOOL result;
    DWORD error;
    // Null when there is no file to read back, as for the folder target. A row with empty contents
    // relies on ReadFileBytes giving an empty string for a file that does not exist.
    const char* checkPath;
    std::string contents;
  } cases[] = {
      {"replaces, keeping the target's mode", "data\\new.bin", "game\\program", FALSE, TRUE, 0,
       "game/program", std::string(200000, 'n')},
      {"creates a missing target", "data/new.bin", "game\\created", FALSE, TRUE, 0, "game/created",
       std::string(200000, 'n')},
      {"refuses a read-only target", "data\\new.bin", "game\\locked", FALSE, FALSE,
       ERROR_ACCESS_DENIED, "game/locked", "old locked"},
      {"refuses an existing target when asked", "data\\new.bin", "game\\program", TRUE, FALSE,
       ERROR_FILE_EXISTS, "game/program", std::string(200000, 'n')},
      {"fails without a source", "data\\none.bin", "game\\program", FALSE, FALSE,
       ERROR_FILE_NOT_FOUND, "game/program", std::string(200000, 'n')},
      {"refuses a folder as target", "data\\new.bin", "game\\folder", FALSE, FALSE,
       ERROR_ACCESS_DENIED, nullptr, ""},
      {"refuses a folder as source", "data", "game\\other", FALSE, FALSE, ERROR_ACCESS_DENIED,
       "game/other", ""},
      {"fails into a missing folder", "data\\new.bin", "nowhere\\x", FALSE, FALSE,
       ERROR_FILE_NOT_FOUND, "nowhere/x", ""},
  };
  // The order counts: the refused rows on game/program expect the 200000 bytes the first row put
  // there, not its old text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(CopyFileA(c.from, c.to, c.failIfExists), c.result);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    if (c.checkPath) {
      EXPECT_EQ(ReadFileBytes(c.checkPath), c.contents);
    }
  }
  // folder, program, locked and created make the four entries counted below; a leftover temporary
  // would be a fifth.
  EXPECT_TRUE(std::filesystem::is_directory("game/folder"));
  EXPECT_EQ(ModeOf("game/program"), 0755u);
  EXPECT_EQ(ModeOf("game/created") & 0600, 0600u);
  EXPECT_EQ(ModeOf("game/locked"), 0444u);
  // No half-written copy is left behind by any of them.
  EXPECT_EQ(EntriesIn("game"), 4u);

  // A copy onto itself keeps the contents.
  EXPECT_TRUE(CopyFileA("game\\created", "game\\created", FALSE));
  EXPECT_EQ(ReadFileBytes("game/created"), std::string(200000, 'n'));
}

}  // namespace
