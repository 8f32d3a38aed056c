// The play tests' frame dumps: a PNG that any reader takes (chunks whole, checksums right) and
// that gives the frame's pixels back exactly; other names stay binary PPM.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/FrameDump.h"
#include "tests/support/TempDir.h"

namespace {

uint32_t Big32(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 8 | static_cast<uint8_t>(bytes[at + 3]);
}

struct Chunk {
  std::string type, data;
};

// The chunks after the signature; empty when a length runs past the end or a checksum is wrong.
std::vector<Chunk> ReadChunks(const std::string& png) {
  std::vector<Chunk> chunks;
  if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return {};
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t length = Big32(png, at);
    if (at + 12 + length > png.size()) return {};
    const auto* typed = reinterpret_cast<const Bytef*>(png.data() + at + 4);
    if (crc32(crc32(0, nullptr, 0), typed, length + 4) != Big32(png, at + 8 + length)) return {};
    chunks.push_back({png.substr(at + 4, 4), png.substr(at + 8, length)});
    at += 12 + length;
  }
  return at == png.size() ? chunks : std::vector<Chunk>{};
}

// Undoes the row filters (None and Sub are what a writer of ours may use; any other fails).
std::vector<uint32_t> Unfilter(const std::string& raw, int width, int height) {
  const size_t stride = static_cast<size_t>(width) * 3 + 1;
  if (raw.size() != stride * height) return {};
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const uint8_t filter = static_cast<uint8_t>(raw[stride * y]);
    if (filter > 1) return {};
    uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < width; ++x) {
      uint8_t rgb[3];
      for (int c = 0; c < 3; ++c) {
        rgb[c] = static_cast<uint8_t>(static_cast<uint8_t>(raw[stride * y + 1 + x * 3 + c]) + (filter == 1 ? left[c] : 0));
        left[c] = rgb[c];
      }
      pixels.push_back(0xFF000000u | static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2]);
    }
  }
  return pixels;
}

TEST(FrameDump, APngHoldsTheFramesPixelsExactly) {
  const int width = 37, height = 5;  // an odd width: rows are not a multiple of four bytes
  std::vector<uint32_t> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(0xFF000000u | static_cast<uint32_t>(i * 7919u & 0xFFFFFFu));  // neighbours differ
  pixels[3] = 0xFF00FF00u;
  pixels[4] = 0xFFFF0000u;  // green wraps below zero against its left neighbour
  const std::string png = platform::windowing::EncodePng(pixels, width, height);
  const std::vector<Chunk> chunks = ReadChunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  ASSERT_EQ(chunks[0].data.size(), 13u);
  EXPECT_EQ(Big32(chunks[0].data, 0), static_cast<uint32_t>(width));
  EXPECT_EQ(Big32(chunks[0].data, 4), static_cast<uint32_t>(height));
  EXPECT_EQ(chunks[0].data.substr(8), std::string("\x08\x02\x00\x00\x00", 5)) << "8-bit RGB";
  EXPECT_EQ(chunks[1].type, "IDAT");
  EXPECT_EQ(chunks[2].type, "IEND");
  std::string raw(static_cast<size_t>(width * 3 + 1) * height, '\0');
  uLongf size = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(chunks[1].data.data()), static_cast<uLong>(chunks[1].data.size())),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  EXPECT_EQ(Unfilter(raw, width, height), pixels);
}

TEST(FrameDump, TheNameChoosesTheFormatAndNothingIsWrittenForAnEmptyFrame) {
  testsupport::TempDir dir(false);
  const std::vector<uint32_t> pixels = {0x00102030u, 0x00405060u};
  ASSERT_TRUE(platform::windowing::WriteFrameDump(dir.File("a.PNG"), pixels, 2, 1));
  EXPECT_EQ(ReadChunks(testsupport::ReadFileBytes(dir.File("a.PNG"))).size(), 3u);
  ASSERT_TRUE(platform::windowing::WriteFrameDump(dir.File("a.ppm"), pixels, 2, 1));
  EXPECT_EQ(testsupport::ReadFileBytes(dir.File("a.ppm")), std::string("P6\n2 1\n255\n\x10\x20\x30\x40\x50\x60", 17));
  EXPECT_FALSE(platform::windowing::WriteFrameDump(dir.File("b.png"), {}, 0, 0)) << "no frame was shown yet";
  EXPECT_FALSE(platform::windowing::WriteFrameDump(dir.File("missing/c.png"), pixels, 2, 1));
}

}  // namespace
