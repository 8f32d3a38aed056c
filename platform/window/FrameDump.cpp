/*
 * Turns one frame of 32-bit pixels into picture bytes and writes them to a file. WriteFrameDump
 * chooses by the path: a .png ending goes through EncodePng, any other path gets a PPM header and
 * plain RGB bytes. The picture is built whole in memory before the file is opened, so a frame that
 * fails to encode leaves an existing file untouched.
 */
#include "platform/window/FrameDump.h"

#include <zlib.h>

#include <cstdio>

namespace platform::windowing {
namespace {

// Most significant byte first, as PNG wants its numbers: 640 goes out as 00 00 02 80.
void PutBig32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift & 0xFFu));
}

// The length counts the data alone, while the checksum covers type and data; hence start is taken
// after the length is written.
void PutChunk(std::string& out, const char type[4], const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  PutBig32(out, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(out.size() - start))));
}

// Only the text's ASCII capitals are lowered, so the tail must be given in lower case; "A.PNG"
// matches ".png".
bool EndsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  if (text.size() < t.size()) return false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = text[text.size() - t.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != t[i]) return false;
  }
  return true;
}

}  // namespace

std::string EncodePng(const std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return std::string();
  // Filter 1 (each byte less the one a pixel to its left) packs the flat fills of a game
  // screen well at zlib's fastest level.
  const size_t stride = static_cast<size_t>(width) * 3 + 1;
  std::string raw(stride * height, '\0');
  for (int y = 0; y < height; ++y) {
    char* row = raw.data() + stride * y;
    row[0] = 1;
    // Starts at zero on each row, since a row's first pixel has no left neighbour.
    uint8_t left[3] = {0, 0, 0};
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      const uint8_t rgb[3] = {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
      for (int c = 0; c < 3; ++c) {
        // The difference wraps modulo 256: 4 after 250 is stored as 10.
        row[1 + x * 3 + c] = static_cast<char>(static_cast<uint8_t>(rgb[c] - left[c]));
        left[c] = rgb[c];
      }
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
    return std::string();
  // compress2 has put the real length in packedSize; the unused rest of the bound must not enter
  // the chunk.
  packed.resize(packedSize);
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, filtered, not interlaced
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

bool WriteFrameDump(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
  std::string bytes;
  if (EndsWith(path, ".png")) {
    bytes = EncodePng(pixels, width, height);
    if (bytes.empty()) return false;
  } else {
    bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    bytes.reserve(bytes.size() + pixels.size() * 3);
    for (uint32_t pixel : pixels) {
      bytes.push_back(static_cast<char>(pixel >> 16));
      bytes.push_back(static_cast<char>(pixel >> 8));
      bytes.push_back(static_cast<char>(pixel));
    }
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose runs first, so the file is closed even after a short write, and a failed flush counts
  // as failure.
  return std::fclose(out) == 0 && whole;
}

}  // namespace platform::windowing
