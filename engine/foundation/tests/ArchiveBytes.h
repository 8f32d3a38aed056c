// Byte patching for the archive tests, which damage a copy of a good archive in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Overwrites the four bytes at `at` with value, low byte first.
inline void PutU32(std::string* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<char>(value >> (8 * i));
}
