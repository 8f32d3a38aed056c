// Little-endian fields as the tool's file writers append them.
#pragma once

#include <cstdint>
#include <string>

namespace sampledata {

inline void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace sampledata
