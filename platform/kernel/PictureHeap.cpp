#include "platform/kernel/PictureHeap.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The sanitizers bring allocators of their own, which these settings do not reach.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_OWN_ALLOCATOR 1
#endif
#endif

#if defined(__GLIBC__) && !defined(VELMORA_OWN_ALLOCATOR)
#define VELMORA_PICTURE_HEAP 1
#include <malloc.h>
#include <sys/mman.h>

#include <thread>
#else
#define VELMORA_PICTURE_HEAP 0
#endif

namespace platform {
namespace {
std::atomic<int> g_committing{0};
}  // namespace

#if VELMORA_PICTURE_HEAP
namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// How far the heap is grown as it is set up; past the part committed ahead, only what is touched
// is ever committed.
constexpr size_t kStretch = size_t{192} << 20;
// The largest block the heap hands out itself; larger ones are mapped on their own. A screen's
// picture is under 2 MiB, a wide sheet a few.
constexpr int kLargestHeapBlock = 32 << 20;
// Blocks the heap is grown by while its first stretch is set up: under the largest heap block.
constexpr size_t kGrowthStep = size_t{24} << 20;
// How much of the stretch is asked for in large pages and committed ahead, from its low end where
// the heap hands out blocks first: about what a play of the whole game comes to at its peak. No
// more is asked for in large pages: the kernel's collapsing thread fills in a whole large page
// around any page touched in such a range, so the rest of the stretch would come to be committed
// piecemeal as the game runs, whatever its blocks use.
constexpr size_t kCommittedAhead = size_t{48} << 20;

void AskLargePages(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kLargePage - 1) & ~(uintptr_t{kLargePage} - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(uintptr_t{kLargePage} - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// Faults the stretch's pages in on a thread of their own, a large page at a time, so that the
// frames that read pictures find them committed. The kernel fills in missing pages without
// writing to any page, so blocks the heap has handed out meanwhile keep what they hold.
void CommitAhead(uintptr_t start, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  ++g_committing;
  std::thread([start, bytes] {
    for (size_t done = 0; done < bytes; done += kLargePage)
      if (madvise(reinterpret_cast<void*>(start + done), std::min(kLargePage, bytes - done), MADV_POPULATE_WRITE) != 0)
        break;
    --g_committing;
  }).detach();
#else
  (void)start;
  (void)bytes;
#endif
}

}  // namespace

void PreparePictureHeap() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, INT32_MAX);
  // Grown in steps and given back to the heap at once: the stretch stays, untouched (so not yet
  // committed), for the blocks to come.
  // The steps lie end to end as the heap grows; the advice covers its low end at once, so that the
  // large pages run across their seams.
  std::vector<void*> steps;
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (size_t grown = 0; grown < kStretch; grown += kGrowthStep) {
    void* step = std::malloc(kGrowthStep);
    if (step == nullptr) break;
    steps.push_back(step);
    low = std::min(low, reinterpret_cast<uintptr_t>(step));
    high = std::max(high, reinterpret_cast<uintptr_t>(step) + kGrowthStep);
  }
  for (void* step : steps) std::free(step);
  if (high > low) {
    constexpr uintptr_t kPage = 4096;  // the smallest page: a step starts a block header past one
    const uintptr_t start = (low + kPage - 1) & ~(kPage - 1);
    const size_t ahead = std::min<size_t>(kCommittedAhead, (high & ~(kPage - 1)) - start);
    AskLargePages(reinterpret_cast<void*>(start), ahead);
    CommitAhead(start, ahead);
  }
}
#else
void PreparePictureHeap() {}
#endif

bool PictureHeapIsPrepared() { return VELMORA_PICTURE_HEAP != 0; }

bool PictureHeapIsCommitted() { return g_committing.load() == 0; }

}  // namespace platform
