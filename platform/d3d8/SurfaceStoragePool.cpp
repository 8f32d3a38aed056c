/*
 * Recycles pixel memory by exact word count: Take removes a kept block or allocates one, and Give
 * puts a block back, dropping the oldest to stay within the bounds. The kept word total must match
 * the blocks in the list, so both change together under the lock.
 */
#include "platform/d3d8/SurfaceStoragePool.h"

#include <iterator>
#include <utility>

namespace platform::d3d8 {

SurfaceStorage SurfaceStoragePool::Take(size_t words) {
  // calloc may return null for zero words, which would look like running out of memory.
  if (words == 0) words = 1;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The newest block of the size: the one most likely still in the cache.
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it) {
      if (it->words != words) continue;
      SurfaceStorage storage = std::move(it->storage);
      m_keptWords -= words;
      // A reverse iterator's base lies one element past the one it refers to, so stepping on once
      // first gives the block itself.
      m_blocks.erase(std::next(it).base());
      return storage;
    }
  }
  return SurfaceStorage(static_cast<uint32_t*>(std::calloc(words, sizeof(uint32_t))));
}

void SurfaceStoragePool::Give(SurfaceStorage storage, size_t words) {
  if (storage == nullptr) return;
  constexpr size_t kMaxWords = kMaxBytes / sizeof(uint32_t);
  // A block larger than the whole budget is freed here; otherwise the loop below would empty the
  // pool for it.
  if (words > kMaxWords) return;
  std::vector<Block> dropped;  // freed outside the lock
  std::lock_guard<std::mutex> guard(m_lock);
  while (!m_blocks.empty() && (m_blocks.size() >= kMaxBlocks || m_keptWords + words > kMaxWords)) {
    m_keptWords -= m_blocks.front().words;
    dropped.push_back(std::move(m_blocks.front()));
    m_blocks.erase(m_blocks.begin());
  }
  m_blocks.push_back(Block{words, std::move(storage)});
  m_keptWords += words;
}

void SurfaceStoragePool::Clear() {
  // Declared before the guard, so it is destroyed after it and the memory is freed with the lock
  // released.
  std::vector<Block> dropped;
  std::lock_guard<std::mutex> guard(m_lock);
  dropped.swap(m_blocks);
  m_keptWords = 0;
}

size_t SurfaceStoragePool::KeptBlocks() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_blocks.size();
}

}  // namespace platform::d3d8
