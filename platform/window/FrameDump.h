// The play tests' frame dumps: the last presented frame as a binary PPM, or as a PNG when the
// path ends in ".png" (a person looks through a run's dumps with any picture viewer).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::windowing {

// pixels: X8R8G8B8 words, rows tightly packed. False when the file could not be written whole.
bool WriteFrameDump(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

// The PNG file's bytes (8-bit RGB, rows filtered by their left neighbour, one zlib stream).
std::string EncodePng(const std::vector<uint32_t>& pixels, int width, int height);

}  // namespace platform::windowing
