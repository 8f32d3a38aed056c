/*
 * Exercises named shared memory blocks together with the mutex that guards each one. Create or
 * Open attaches an object to a name, Map waits for the name's mutex and returns the view, and
 * Unmap gives up both so that another holder can map. The fixture points XDG_RUNTIME_DIR at a
 * temporary folder, so the blocks live there. The wait for the mutex is a static setting shared by
 * the objects, and one test shortens it.
 */
#include "engine/foundation/SharedMemory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/RuntimeFolder.h"
#include "platform/kernel/Sync.h"
#include "tests/support/TempDir.h"

namespace {

class SharedMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", m_Dir.Path().c_str(), 1); }
  void TearDown() override {
    // The wait is static, so the 20 ms of the bounded test would leak into later tests if an
    // assertion ended that test early.
    CSharedMemory::SetMutexWait(5000);
    unsetenv("XDG_RUNTIME_DIR");
  }
  testsupport::TempDir m_Dir{false};
};

TEST_F(SharedMemoryTest, NothingToMapWithoutABlock) {
  CSharedMemory memory;
  EXPECT_EQ(memory.Map(), nullptr);
  EXPECT_FALSE(memory.Open("velmora_test_missing"));
  memory.Close();
  memory.Close();
  // No mutex was taken: another object can take it at once.
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "velmora_test_missingMutexName");
  // ERROR_ALREADY_EXISTS here would mean that the failed Open had left its mutex behind.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  CloseHandle(mutex);
}

TEST_F(SharedMemoryTest, TwoObjectsOfOneNameShareOneBlockOfZeros) {
  CSharedMemory first, second;
  ASSERT_TRUE(first.Create("velmora_test_block", 4096, 0));
  auto* view = static_cast<unsigned char*>(first.Map());
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(view[i], 0) << i;
  std::strcpy(reinterpret_cast<char*>(view), "hello");
  first.Unmap();
  ASSERT_TRUE(second.Create("velmora_test_block", 4096, 0));
  auto* other = static_cast<char*>(second.Map());
  ASSERT_NE(other, nullptr);
  EXPECT_STREQ(other, "hello");
  char* again = static_cast<char*>(second.Map());  // unmaps and releases, then maps again
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again, "hello");
  second.Unmap();
  first.Close();
  second.Close();

  // Once nobody has it open, the name gives a new block.
  CSharedMemory third;
  ASSERT_TRUE(third.Create("velmora_test_block", 4096, 0));
  auto* fresh = static_cast<char*>(third.Map());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh[0], 0);
  CSharedMemory opened;
  EXPECT_TRUE(opened.Open("velmora_test_block"));
}

TEST_F(SharedMemoryTest, BlocksArePerUserAndPrivate) {
  CSharedMemory memory;
  ASSERT_TRUE(memory.Create("../odd name/", 4096, 0));
  // Dots, slashes and spaces are percent-encoded, so "../odd name/" becomes one file name instead
  // of a path that climbs out of the folder.
  std::string path = platform::PrivateRuntimeFolder() + "/%2E%2E%2Fodd%20name%2F.mapping";
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0) << path;
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SharedMemoryTest, WaitingForAnotherHolderIsBounded) {
  CSharedMemory holder, waiter;
  ASSERT_TRUE(holder.Create("velmora_test_busy", 4096, 0));
  ASSERT_TRUE(waiter.Create("velmora_test_busy", 4096, 0));
  std::thread other([&] {
    ASSERT_NE(holder.Map(), nullptr);  // held by another thread, never released in time
  });
  // Joining first makes sure the mutex is already held when the waiter tries.
  other.join();
  CSharedMemory::SetMutexWait(20);
  EXPECT_EQ(waiter.Map(), nullptr);
  std::thread release([&] { holder.Unmap(); });
  release.join();
  CSharedMemory::SetMutexWait(5000);
  EXPECT_NE(waiter.Map(), nullptr);
}

}  // namespace
