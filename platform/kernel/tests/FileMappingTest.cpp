/*
 * Checks that named shared memory is backed by a file in the user's private runtime folder. The
 * fixture points XDG_RUNTIME_DIR at a temporary folder with mode 0700; the tests then put
 * something in the way, a foreign file in /dev/shm or a link in the runtime folder, and check that
 * neither is used or changed.
 */
#include "platform/kernel/FileMapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/kernel/Handle.h"
#include "platform/kernel/RuntimeFolder.h"
#include "tests/support/TempDir.h"

namespace {

class FileMappingTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir{false};
  void SetUp() override {
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
    setenv("XDG_RUNTIME_DIR", dir.Path().c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
};

TEST_F(FileMappingTest, NamedBlocksLiveInThePrivateRuntimeFolder) {
  // What another user could have made first in a shared folder does not stand in the way.
  std::string shared = "/dev/shm/velmora-" + std::to_string(getuid()) + "-velmora_test_taken";
  bool planted = false;
  // Giving a file to another user takes root, so for an ordinary user planted stays false and the
  // check of the shared file at the end is skipped.
  if (getuid() == 0 && std::filesystem::is_directory("/dev/shm")) {
    testsupport::WriteFileBytes(shared, "theirs");
    planted = chown(shared.c_str(), 65534, 65534) == 0;
  }
  HANDLE block = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "velmora_test_taken");
  ASSERT_NE(block, nullptr);
  std::string file = platform::PrivateRuntimeFolder() + "/velmora_test_taken.mapping";
  struct stat info {};
  ASSERT_EQ(lstat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto* view = static_cast<char*>(MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  std::strcpy(view, "ours");
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, "velmora_test_taken");
  ASSERT_NE(again, nullptr);
  auto* read = static_cast<const char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(read, "ours");
  // Both views and both handles go before the check that the file is gone, because the block lasts
  // as long as a handle to it.
  UnmapViewOfFile(read);
  UnmapViewOfFile(view);
  CloseHandle(again);
  CloseHandle(block);
  EXPECT_FALSE(std::filesystem::exists(file));  // gone with its last handle
  if (planted) {
    EXPECT_EQ(testsupport::ReadFileBytes(shared), "theirs");
  }
  std::filesystem::remove(shared);
}

TEST_F(FileMappingTest, APlantedLinkIsNeverMapped) {
  // Asked for first, because the link below needs the folder to exist.
  std::string folder = platform::PrivateRuntimeFolder();
  std::string victim = dir.File("victim");
  testsupport::WriteFileBytes(victim, "keep");
  // The link has the block's own file name, so create and open would both reach the victim if they
  // followed links.
  ASSERT_EQ(symlink(victim.c_str(), (folder + "/velmora_test_link.mapping").c_str()), 0);
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "velmora_test_link"), nullptr);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "velmora_test_link"), nullptr);
  EXPECT_EQ(testsupport::ReadFileBytes(victim), "keep");
}

}  // namespace
