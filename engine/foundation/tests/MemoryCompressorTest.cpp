#include "engine/foundation/MemoryCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Pack(const std::string& bytes, int level = 9) {
  CMemoryCompressor compressor;
  compressor.SetPackSource(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!compressor.Pack(level)) return {};
  return std::vector<uint8_t>(compressor.GetPackedData(), compressor.GetPackedData() + compressor.GetPackedSize());
}

bool Unpack(std::vector<uint8_t> block, std::string* out) {
  CMemoryCompressor compressor;
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  if (!compressor.Unpack()) return false;
  out->assign(reinterpret_cast<const char*>(compressor.GetUnpackedData()), compressor.GetUnpackedSize());
  return true;
}

void PutLength(std::vector<uint8_t>* block, uint32_t length) {
  for (int i = 0; i < 4; ++i) (*block)[block->size() - 4 + i] = static_cast<uint8_t>(length >> (8 * i));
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
  for (const std::string& source : {std::string("a"), std::string("hello, world"), big}) {
    for (int level : {0, 1, 9}) {
      std::string out;
      ASSERT_TRUE(Unpack(Pack(source, level), &out)) << source.size() << " " << level;
      EXPECT_EQ(out, source);
    }
  }
}

TEST(MemoryCompressor, ShortBlocksScrambleTheirLengthFieldToo) {
  std::string source = "ab";
  std::vector<uint8_t> block = Pack(source);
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
  for (uint64_t t = 64; t <= 0xFFFFFFFFu; t += 0x00FFF0F1u) lengths.push_back(static_cast<uint32_t>(t));
  for (uint32_t bit = 6; bit < 32; ++bit) lengths.insert(lengths.end(), {(1u << bit) - 1, 1u << bit});
  lengths.push_back(0xFFFFFFFFu);
  for (uint32_t t : lengths) {
    uint8_t start[32] = {};  // only the first min(32, T) bytes are ever touched
    CMemoryCompressor::Scramble(start, t);
    for (uint32_t i = 0; i < std::min<uint32_t>(32, t); ++i) ASSERT_NE(start[i], 0) << "T=" << t << " byte " << i;
  }
}

TEST(MemoryCompressor, LongBlocksKeepTheirLengthFieldPlain) {
  std::string source(5000, '\0');
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>(i * 131 + (i >> 5));
  std::vector<uint8_t> block = Pack(source);
  ASSERT_GE(block.size(), 32u);
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(block[block.size() - 4 + i]) << (8 * i);
  EXPECT_EQ(length, 5000u);
}

TEST(MemoryCompressor, UnpackWorksInPlaceSoASecondTryFails) {
  std::vector<uint8_t> block = Pack("some text to pack");
  CMemoryCompressor compressor;
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_TRUE(compressor.Unpack());
  compressor.SetUnpackSource(block.data(), static_cast<uint32_t>(block.size()));
  EXPECT_FALSE(compressor.Unpack());
  EXPECT_EQ(compressor.GetUnpackedData(), nullptr);
}

TEST(MemoryCompressor, RecordedLengthsAreNeverTrusted) {
  std::string source(4000, 'q');
  std::vector<uint8_t> plain = Pack(source);
  CMemoryCompressor::Scramble(plain.data(), static_cast<uint32_t>(plain.size()));
  struct Case {
    uint32_t length;
    const char* why;
  } cases[] = {
      {3999, "smaller than the real data"},
      {0xFFFFFFFFu, "would wrap the buffer size"},
      {0x7FFFFFFFu, "beyond any deflate ratio"},
      {0, "empty"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = plain;
    PutLength(&block, c.length);
    CMemoryCompressor::Scramble(block.data(), static_cast<uint32_t>(block.size()));
    std::string out;
    EXPECT_FALSE(Unpack(block, &out)) << c.why;
  }
  std::string out;
  for (size_t size : {1u, 2u, 3u}) EXPECT_FALSE(Unpack(std::vector<uint8_t>(size, 0), &out)) << size;
  std::vector<uint8_t> garbage(64, 0x55);
  EXPECT_FALSE(Unpack(garbage, &out));
}

TEST(MemoryCompressor, ResetsForgetSourcesAndResults) {
  std::string source = "abcdef";
  CMemoryCompressor compressor;
  compressor.SetPackSource(source.data(), 6);
  ASSERT_TRUE(compressor.Pack(9));
  compressor.ResetPack();
  EXPECT_EQ(compressor.GetPackedData(), nullptr);
  EXPECT_FALSE(compressor.Pack(9));
  EXPECT_NE(compressor.AllocUnpacked(10), nullptr);
  compressor.ResetUnpack();
  EXPECT_EQ(compressor.GetUnpackedData(), nullptr);
  EXPECT_FALSE(compressor.Unpack());
}

}  // namespace
