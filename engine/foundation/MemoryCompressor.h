// The packed block: a zlib stream followed by the uncompressed length (uint32, little-endian),
// its first 32 bytes (all of a shorter block) scrambled by a self-inverse routine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CMemoryCompressor {
 public:
  CMemoryCompressor() = default;
  virtual ~CMemoryCompressor() = default;
  CMemoryCompressor(const CMemoryCompressor&) = delete;
  CMemoryCompressor& operator=(const CMemoryCompressor&) = delete;

  bool SetPackSource(const void* data, uint32_t size);
  bool Pack(int level);
  const uint8_t* GetPackedData() const { return m_Packed.get(); }
  uint32_t GetPackedSize() const { return m_PackedSize; }

  // Unpack unscrambles the caller's block in place.
  bool SetUnpackSource(void* data, uint32_t size);
  bool Unpack();
  const uint8_t* GetUnpackedData() const { return m_Unpacked.get(); }
  uint32_t GetUnpackedSize() const { return m_UnpackedSize; }
  // Unpack refuses a block announcing more than this unpacked.
  static constexpr uint32_t kMaxUnpacked = 512u << 20;
  // The same result (and the same failures) as Unpack, written straight into out, which then
  // holds exactly the unpacked bytes (none on failure); the compressor keeps no copy. A block
  // announcing more than maxLength is refused as Unpack refuses one beyond kMaxUnpacked.
  bool UnpackTo(std::vector<uint8_t>& out, uint32_t maxLength = kMaxUnpacked);

  void FreePacked();
  void FreeUnpacked();
  void ResetPack();
  void ResetUnpack();
  uint8_t* AllocPacked(uint32_t n);
  uint8_t* AllocUnpacked(uint32_t n);

  // The self-inverse scramble over the first min(32, size) bytes of a block of that size.
  static void Scramble(uint8_t* block, uint32_t size);

 private:
  // Unscrambles the source and reads its announced length: false, with a log line, for a block
  // too short to hold one, a length over maxLength or one no deflate stream of its size could reach.
  bool _UnpackedLength(uint32_t* length, uint32_t maxLength);

  const uint8_t* m_PackSource = nullptr;
  uint8_t* m_UnpackSource = nullptr;
  uint32_t m_PackSourceSize = 0;
  uint32_t m_UnpackSourceSize = 0;
  std::unique_ptr<uint8_t[]> m_Packed;
  std::unique_ptr<uint8_t[]> m_Unpacked;
  uint32_t m_PackedSize = 0;
  uint32_t m_UnpackedSize = 0;
};
