#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/kernel/PictureHeap.h"

namespace {

// This thread's own: the heap's committing thread faults pages in too.
long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

bool KernelCommitsAhead() {
#ifdef MADV_POPULATE_WRITE
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  const bool commits = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  munmap(probe, page);
  return commits;
#else
  return false;
#endif
}

bool AllResident(const void* block, size_t bytes) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  std::vector<unsigned char> resident((end - start) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) return false;
  for (unsigned char r : resident)
    if ((r & 1) == 0) return false;
  return true;
}

// A block the size of a wide picture sheet, written whole, freed and taken again, as one picture
// after another is read: after the first, the heap hands back memory already touched instead of
// fresh pages (by default such a block is mapped anew, or the heap is grown and cut back).
TEST(PictureHeap, APictureSizedBlockFreedIsTakenAgainWithoutFreshPages) {
  if (!platform::PictureHeapIsPrepared()) GTEST_SKIP() << "the sanitizer's allocator is not the heap set up here";
  platform::PreparePictureHeap();
  constexpr size_t kBlock = size_t{6} << 20;  // 1,536 small pages
  long faults = 0;
  for (int round = 0; round < 3; ++round) {
    const long before = MinorFaults();
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, round + 1, kBlock);
    // Read back, so that the writes are not dropped as dead before the free.
    unsigned sum = 0;
    for (size_t at = 0; at < kBlock; at += 4096) sum += static_cast<const volatile unsigned char*>(block)[at];
    EXPECT_EQ(sum, (kBlock / 4096) * static_cast<unsigned>(round + 1));
    std::free(block);
    if (round > 0) faults += MinorFaults() - before;
  }
  EXPECT_LT(faults, 64) << "pages faulted in by the second and third blocks";
}

// The first pictures read find their pages already committed: the heap's first stretch is
// faulted in behind the game's back, so a block taken from it is resident without being touched.
TEST(PictureHeap, TheFirstBlocksAreResidentUntouched) {
  if (!platform::PictureHeapIsPrepared()) GTEST_SKIP() << "the sanitizer's allocator is not the heap set up here";
  if (!KernelCommitsAhead()) GTEST_SKIP() << "this kernel cannot fault pages in ahead";
  platform::PreparePictureHeap();
  // Larger than anything the other test touched, and within the committed stretch.
  constexpr size_t kBlock = size_t{24} << 20;
  void* block = std::malloc(kBlock);
  ASSERT_NE(block, nullptr);
  while (!platform::PictureHeapIsCommitted()) usleep(1000);
  EXPECT_TRUE(AllResident(block, kBlock));
  std::free(block);
}

}  // namespace
