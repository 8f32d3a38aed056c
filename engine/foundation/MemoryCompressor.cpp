#include "engine/foundation/MemoryCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"

namespace {

// The scramble's key: first byte ((T >> kKeyShift) + kKeyAddend), each next one the previous
// shifted left by kKeyStep. Archives and saved files depend on these three values, and these
// change every one of the scrambled bytes of every block: the key never shifts to zero, and
// for any 32-bit T the first key is 0x5A to 0xD9, never zero either.
constexpr uint32_t kKeyShift = 25;
constexpr uint8_t kKeyAddend = 0x5A;
constexpr uint32_t kKeyStep = 0;
static_assert((0xFFFFFFFFu >> kKeyShift) + kKeyAddend <= 0xFF && kKeyAddend != 0 && kKeyStep == 0);
constexpr uint32_t kScrambledBytes = 32;

// Deflate cannot expand data by more than about 1032 to 1; a recorded length beyond that (or
// beyond the caller's cap) is a corrupt or hostile block, refused before allocating.
constexpr uint64_t kMaxRatio = 1032;
// The room UnpackTo gives the stream first; each further step doubles what it has.
constexpr size_t kFirstUnpackStep = 4096;

}  // namespace

void CMemoryCompressor::Scramble(uint8_t* block, uint32_t size) {
  uint8_t key = static_cast<uint8_t>((size >> kKeyShift) + kKeyAddend);
  uint32_t n = size < kScrambledBytes ? size : kScrambledBytes;
  for (uint32_t i = 0; i < n; ++i) {
    block[i] ^= key;
    key = static_cast<uint8_t>(key << kKeyStep);
  }
}

bool CMemoryCompressor::SetPackSource(const void* data, uint32_t size) {
  FreePacked();
  m_PackSource = static_cast<const uint8_t*>(data);
  m_PackSourceSize = size;
  return true;
}

bool CMemoryCompressor::Pack(int level) {
  if (m_PackSource == nullptr || m_PackSourceSize == 0) return false;
  FreePacked();
  uLong bound = compressBound(m_PackSourceSize);
  if (bound + 5 > UINT32_MAX) return false;
  if (AllocPacked(static_cast<uint32_t>(bound + 4)) == nullptr) return false;
  uLongf written = bound + 4;
  if (compress2(m_Packed.get(), &written, m_PackSource, m_PackSourceSize, level) != Z_OK || written + 4 > bound + 4) {
    FreePacked();
    return false;
  }
  uint32_t length = m_PackSourceSize;
  for (int i = 0; i < 4; ++i) m_Packed[written + i] = static_cast<uint8_t>(length >> (8 * i));
  m_PackedSize = static_cast<uint32_t>(written + 4);
  Scramble(m_Packed.get(), m_PackedSize);
  return true;
}

bool CMemoryCompressor::SetUnpackSource(void* data, uint32_t size) {
  FreeUnpacked();
  m_UnpackSource = static_cast<uint8_t*>(data);
  m_UnpackSourceSize = size;
  return true;
}

bool CMemoryCompressor::_UnpackedLength(uint32_t* length, uint32_t maxLength) {
  if (m_UnpackSource == nullptr || m_UnpackSourceSize == 0) return false;
  uint32_t size = m_UnpackSourceSize;
  Scramble(m_UnpackSource, size);
  if (size < 4) {
    DebugPrintf("CMemoryCompressor::Unpack() 圧縮データが短すぎます。[%ubyte]", size);
    return false;
  }
  *length = 0;
  for (int i = 0; i < 4; ++i) *length |= static_cast<uint32_t>(m_UnpackSource[size - 4 + i]) << (8 * i);
  uint64_t limit = static_cast<uint64_t>(size - 4) * kMaxRatio + 64;
  if (*length > limit || *length > maxLength) {
    DebugPrintf("CMemoryCompressor::Unpack() 展開サイズが不正です。[%u/%ubyte]", *length, size);
    return false;
  }
  return true;
}

bool CMemoryCompressor::Unpack() {
  uint32_t length = 0;
  if (!_UnpackedLength(&length, kMaxUnpacked)) return false;
  FreeUnpacked();
  if (AllocUnpacked(length) == nullptr) return false;
  // One call that must finish: the output holds the whole result, so zlib keeps no window copy
  // of it. Anything short of the stream's end within the announced length is a failure.
  z_stream stream{};
  stream.next_in = m_UnpackSource;
  stream.avail_in = m_UnpackSourceSize - 4;
  stream.next_out = m_Unpacked.get();
  stream.avail_out = length;
  int result = inflateInit(&stream);
  if (result == Z_OK) {
    result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result == Z_STREAM_END) {
      m_UnpackedSize = static_cast<uint32_t>(produced);
      return true;
    }
  }
  FreeUnpacked();
  return false;
}

bool CMemoryCompressor::UnpackTo(std::vector<uint8_t>& out, uint32_t maxLength) {
  out.clear();
  uint32_t length = 0;
  if (!_UnpackedLength(&length, maxLength)) return false;
  // Room for the announced length (no more than the cap and what the block's size can inflate
  // to) is reserved, not filled: it is filled (and so touched) in doubling steps only as far as
  // the stream goes, so a damaged length costs about the bytes really there, and a whole record
  // is written once, where it stays.
  try {
    out.reserve(length);
  } catch (const std::bad_alloc&) {
    return false;
  }
  z_stream stream{};
  stream.next_in = m_UnpackSource;
  stream.avail_in = m_UnpackSourceSize - 4;
  int result = inflateInit(&stream);
  if (result != Z_OK) return false;
  uint8_t none = 0;  // zlib refuses a null output even for a block that holds nothing
  while (true) {
    const size_t produced = out.size();
    const size_t step = std::min<size_t>(length - produced, std::max(produced, kFirstUnpackStep));
    out.resize(produced + step);
    stream.next_out = step > 0 ? out.data() + produced : &none;
    stream.avail_out = static_cast<uInt>(step);
    result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // More room is given only while the announced length has some left: a stream that runs past
    // it fails, as it does in Unpack.
    if (result != Z_BUF_ERROR || stream.avail_out != 0 || out.size() >= length) break;
  }
  inflateEnd(&stream);
  if (result == Z_STREAM_END) return true;
  out.clear();
  return false;
}

void CMemoryCompressor::FreePacked() {
  m_Packed.reset();
  m_PackedSize = 0;
}

void CMemoryCompressor::FreeUnpacked() {
  m_Unpacked.reset();
  m_UnpackedSize = 0;
}

void CMemoryCompressor::ResetPack() {
  FreePacked();
  m_PackSource = nullptr;
  m_PackSourceSize = 0;
}

void CMemoryCompressor::ResetUnpack() {
  FreeUnpacked();
  m_UnpackSource = nullptr;
  m_UnpackSourceSize = 0;
}

uint8_t* CMemoryCompressor::AllocPacked(uint32_t n) {
  FreePacked();
  if (n == UINT32_MAX) return nullptr;
  m_Packed.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1]);
  return m_Packed.get();
}

uint8_t* CMemoryCompressor::AllocUnpacked(uint32_t n) {
  FreeUnpacked();
  if (n == UINT32_MAX) return nullptr;
  m_Unpacked.reset(new (std::nothrow) uint8_t[static_cast<size_t>(n) + 1]);
  return m_Unpacked.get();
}
