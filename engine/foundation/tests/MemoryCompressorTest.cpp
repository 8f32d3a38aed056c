/*
 * Packs byte strings into blocks and unpacks them again, both intact and with damaged data or
 * length fields. A block is zlib data followed by a 4-byte little-endian length, with up to 32
 * leading bytes scrambled. The tests forge a length by unscrambling, patching the last four bytes
 * and scrambling again, since Scramble undoes itself. Most unpacking goes through one helper that
 * runs either output path, so the same expectations hold for the compressor's own buffer and the
 * caller's vector.
 */
#include "engine/foundation/MemoryCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Copies the packed bytes out while the compressor that owns them is alive. A failed pack gives an
// empty vector.
std::vector<uint8_t> Pack(const std::string& bytes, int level = 9) {
  CMemoryCompressor compressor;
  compressor.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!compressor.Pack(level)) return {};
  return std::vector<uint8_t>(compressor.GetPackedData(), compressor.GetPackedData() + compressor.GetPackedSize());
}

// Writes the length into the last four bytes, low byte first: 5000 is 0x1388 and becomes 88 13 00
// 00. The block needs at least four bytes, and a short one must be unscrambled first.
void PutLength(std::vector<uint8_t>* block, uint32_t length) {
  for (int i = 0; i < 4; ++i) (*block)[block->size() - 4 + i] = static_cast<uint8_t>(length >> (8 * i));
}

// Into the compressor's own buffer, or straight into the caller's vector: both must agree.
enum class UnpackWay { kOwnBuffer, kIntoVector };
constexpr UnpackWay kUnpackWays[] = {UnpackWay::kOwnBuffer, UnpackWay::kIntoVector};

// Takes the block by value because unpacking changes its source in place; callers can then reuse
// one block for both ways.
bool Unpack(std::vector<uint8_t> block, std::string* out, UnpackWay way = UnpackWay::kOwnBuffer) {
  CMemoryCompressor compressor;
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  if (way == UnpackWay::kIntoVector) {
    std::vector<uint8_t> bytes(3, 'x');  // whatever it held goes
    const bool unpacked = compressor.UnpackTo(bytes);
    // The vector path must leave the compressor's own result buffer unset, and a failure must
    // empty the vector so no partial data remains.
    EXPECT_EQ(compressor.GetUnpackedData(), nullptr);
    if (!unpacked) {
      EXPECT_TRUE(bytes.empty());
      return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
  }
  if (!compressor.Unpack()) return false;
  out->assign(reinterpret_cast<const char*>(compressor.GetUnpackedData()), compressor.GetUnpackedSize());
  return true;
}

// Bytes that pack only a little, so a block of them unpacks in many steps.
std::string Noise(size_t size) {
  std::string text(size, '\0');
  uint32_t state = 12345;
  for (char& c : text) {
    state = state * 1103515245u + 12345u;
    // Uses the top byte because the low bits of this kind of generator repeat after short periods.
    c = static_cast<char>(state >> 24);
  }
  return text;
}

// Both Scramble calls must be given the same block size, as the scrambling depends on it.
std::vector<uint8_t> WithLength(std::vector<uint8_t> block, uint32_t length) {
  CMemoryCompressor::Scramble(block.data(), static_cast<uint32_t>(block.size()));
  PutLength(&block, length);
  CMemoryCompressor::Scramble(block.data(), static_cast<uint32_t>(block.size()));
  return block;
}

TEST(MemoryCompressor, PackingNothingFails) {
  CMemoryCompressor compressor;
  EXPECT_FALSE(compressor.Pack(9));
  compressor.SetPackSource("", 0);
  EXPECT_FALSE(compressor.Pack(9));
  EXPECT_EQ(compressor.GetPackedData(), nullptr);
  EXPECT_EQ(compressor.GetPackedSize(), 0u);
}

TEST(MemoryCompressor, BlocksRoundTripAtEveryLevel) {
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * i) >> 3);
  // The last two take several steps of the vector's filling, with all or only part of a last step.
  for (const std::string& source : {std::string("a"), std::string("hello, world"), big, Noise(600000), Noise(524288)}) {
    for (int level : {0, 1, 9}) {
      for (UnpackWay way : kUnpackWays) {
        std::string out;
        ASSERT_TRUE(Unpack(Pack(source, level), &out, way)) << source.size() << " " << level;
        EXPECT_EQ(out, source);
      }
    }
  }
}

TEST(MemoryCompressor, ALengthBeyondTheDataGivesOnlyTheData) {
  for (const std::string& source : {std::string("hello, world"), Noise(600000)}) {
    // The recorded length acts as an upper limit here: 12 bytes are announced as 118 and 600000 as
    // 900100, yet the result has the real size.
    const std::vector<uint8_t> block = WithLength(Pack(source), static_cast<uint32_t>(source.size() * 3 / 2 + 100));
    for (UnpackWay way : kUnpackWays) {
      std::string out;
      ASSERT_TRUE(Unpack(block, &out, way)) << source.size();
      EXPECT_EQ(out, source);
    }
  }
}

TEST(MemoryCompressor, DataBeyondTheLengthOrCutShortFailsPastTheFirstSteps) {
  const std::string source = Noise(600000);
  const std::vector<uint8_t> block = Pack(source);
  std::vector<uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(block.size() * 3 / 4));
  // The length is read from the end of the block, so the original four bytes are put back after
  // the cut.
  cut.insert(cut.end(), block.end() - 4, block.end());
  // Announcing 599999 is one byte short, so the mismatch appears only near the end of unpacking;
  // 300000 shows it halfway.
  const std::vector<uint8_t> cases[] = {WithLength(block, 599999), WithLength(block, 300000), cut};
  for (const std::vector<uint8_t>& damaged : cases) {
    for (UnpackWay way : kUnpackWays) {
      std::string out;
      EXPECT_FALSE(Unpack(damaged, &out, way)) << damaged.size();
    }
  }
}

TEST(MemoryCompressor, ShortBlocksScrambleTheirLengthFieldToo) {
  std::string source = "ab";
  std::vector<uint8_t> block = Pack(source);
  // Under 32 bytes the whole block is scrambled, which includes the trailing length.
  ASSERT_LT(block.size(), 32u);
  std::vector<uint8_t> plain = block;
  CMemoryCompressor::Scramble(plain.data(), static_cast<uint32_t>(plain.size()));
  EXPECT_EQ(plain[plain.size() - 4], 2u);  // length 2, little-endian, once unscrambled
  EXPECT_EQ(plain[0], 0x78u);              // a zlib header
  std::vector<uint8_t> again = plain;
  CMemoryCompressor::Scramble(again.data(), static_cast<uint32_t>(again.size()));
  EXPECT_EQ(again, block);  // self-inverse
}

TEST(MemoryCompressor, EveryScrambledByteOfEveryBlockLengthChanges) {
  std::vector<uint32_t> lengths;
  for (uint32_t t = 1; t <= 64; ++t) lengths.push_back(t);
  for (uint32_t t = 712; t <= 719; ++t) lengths.push_back(t);  // where a shifted length met the addend
  // The counter has 64 bits so that the last addition passes 0xFFFFFFFF and ends the loop; a
  // 32-bit counter would wrap and go on.
  for (uint64_t t = 64; t <= 0xFFFFFFFFu; t += 0x00FFF0F1u) lengths.push_back(static_cast<uint32_t>(t));
  // Adds the lengths on both sides of each power of two from 64 up to 2^31.
  for (uint32_t bit = 6; bit < 32; ++bit) lengths.insert(lengths.end(), {(1u << bit) - 1, 1u << bit});
  lengths.push_back(0xFFFFFFFFu);
  for (uint32_t t : lengths) {
    uint8_t start[32] = {};  // only the first min(32, T) bytes are ever touched
    CMemoryCompressor::Scramble(start, t);
    // The buffer starts as zeros, so a byte that is still 0 was left unchanged for that length.
    for (uint32_t i = 0; i < std::min<uint32_t>(32, t); ++i) ASSERT_NE(start[i], 0) << "T=" << t << " byte " << i;
  }
}

TEST(MemoryCompressor, LongBlocksKeepTheirLengthFieldPlain) {
  std::string source(5000, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 131 + (i >> 5));
  std::vector<uint8_t> block = Pack(source);
  ASSERT_GE(block.size(), 32u);
  uint32_t length = 0;
  // Reads the field without calling Scramble first, which works because it lies beyond the
  // scrambled start.
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(block[block.size() - 4 + i]) << (8 * i);
  EXPECT_EQ(length, 5000u);
}

TEST(MemoryCompressor, UnpackWorksInPlaceSoASecondTryFails) {
  std::vector<uint8_t> block = Pack("some text to pack");
  CMemoryCompressor compressor;
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(compressor.Unpack());
  // The first Unpack left this buffer unscrambled. Unpacking it again scrambles it instead, so it
  // no longer begins as zlib data, and the earlier result must be gone too.
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  EXPECT_FALSE(compressor.Unpack());
  EXPECT_EQ(compressor.GetUnpackedData(), nullptr);
}

TEST(MemoryCompressor, RecordedLengthsAreNeverTrusted) {
  std::string source(4000, 'q');
  std::vector<uint8_t> plain = Pack(source);
  // Kept unscrambled so that each case can copy it, patch the length and scramble once.
  CMemoryCompressor::Scramble(plain.data(), static_cast<uint32_t>(plain.size()));
  struct Case {
    // 0xFFFFFFFF plus one wraps to 0 in 32 bits. Deflate expands by at most about 1032 to 1, so a
    // small block cannot hold 0x7FFFFFFF bytes, and the claim can be refused before allocating.
    uint32_t length;
    const char* why;
  } cases[] = {
      {3999, "smaller than the real data"},
      {0xFFFFFFFFu, "would wrap the buffer size"},
      {0x7FFFFFFFu, "beyond any deflate ratio"},
      {0, "empty"},
  };
  for (UnpackWay way : kUnpackWays) {
    for (const Case& c : cases) {
      std::vector<uint8_t> block = plain;
      PutLength(&block, c.length);
      CMemoryCompressor::Scramble(block.data(), static_cast<uint32_t>(block.size()));
      std::string out;
      EXPECT_FALSE(Unpack(block, &out, way)) << c.why;
    }
    std::string out;
    // Fewer than four bytes cannot even hold the length field.
    for (size_t size : {0u, 1u, 2u, 3u}) EXPECT_FALSE(Unpack(std::vector<uint8_t>(size, 0), &out, way)) << size;
    std::vector<uint8_t> garbage(64, 0x55);
    EXPECT_FALSE(Unpack(garbage, &out, way));
  }
}

TEST(MemoryCompressor, ResetsForgetSourcesAndResults) {
  std::string source = "abcdef";
  CMemoryCompressor compressor;
  compressor.SetPackSource(source.data(), 6);
  ASSERT_TRUE(compressor.Pack(9));
  compressor.ResetPack();
  EXPECT_EQ(compressor.GetPackedData(), nullptr);
  // The source was set before the reset, so this failure shows that the reset drops the source
  // along with the packed result.
  EXPECT_FALSE(compressor.Pack(9));
  EXPECT_NE(compressor.AllocUnpacked(10), nullptr);
  compressor.ResetUnpack();
  EXPECT_EQ(compressor.GetUnpackedData(), nullptr);
  EXPECT_FALSE(compressor.Unpack());
}

}  // namespace
