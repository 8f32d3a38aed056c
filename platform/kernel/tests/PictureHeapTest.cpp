#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "platform/kernel/PictureHeap.h"

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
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

}  // namespace
