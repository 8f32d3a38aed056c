// Pixel storage of released surfaces, kept by their device for the next surface of the same size.
// The transitions that work on the CPU make and release full-screen surfaces every frame: storage
// fresh from the system would cost a page fault for every page it touches, every frame. Kept
// storage holds its old pixels, as a new surface's pixels are undefined; a caller that needs
// them cleared clears them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::d3d8 {

struct FreeStorage {
  void operator()(uint32_t* words) const { std::free(words); }
};
using SurfaceStorage = std::unique_ptr<uint32_t[], FreeStorage>;

class SurfaceStoragePool {
 public:
  // At most this many blocks and bytes are kept: a frame's surfaces, not a cache of pictures.
  static constexpr size_t kMaxBlocks = 12;
  static constexpr size_t kMaxBytes = size_t{48} << 20;

  SurfaceStoragePool() = default;
  SurfaceStoragePool(const SurfaceStoragePool&) = delete;
  SurfaceStoragePool& operator=(const SurfaceStoragePool&) = delete;

  // Storage of words 32-bit words: a kept block of that size with whatever it holds, else a new
  // one, zero-filled (memory fresh from the system is cleared without a pass over it). Null when
  // memory runs out.
  SurfaceStorage Take(size_t words);
  // Keeps storage of words for a later Take when the bounds allow (the oldest kept block makes
  // room), else frees it.
  void Give(SurfaceStorage storage, size_t words);
  // Frees everything kept.
  void Clear();
  size_t KeptBlocks() const;

 private:
  struct Block {
    size_t words;
    SurfaceStorage storage;
  };
  mutable std::mutex m_lock;
  std::vector<Block> m_blocks;  // oldest first
  size_t m_keptWords = 0;
};

}  // namespace platform::d3d8
