// Shared by the fuzz targets: the input served as a file that lives only in memory, so a run
// writes nothing and leaves nothing for the next one. While it is served it is the only file
// there is: a run makes no system call for its files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/File.h"

namespace fuzz {

inline void ServeAsFile(const char* windowsPath, const uint8_t* data, size_t size) {
  // Built in place and moved through: the input is copied once, as a large one is on every run.
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back(windowsPath, std::string(reinterpret_cast<const char*>(data), size));
  platform::testing::SetMemoryFiles(std::move(files));
}

// Several parts of one input, each served as its own file; replaces the earlier set.
inline void ServeAsFiles(const std::vector<std::pair<std::string, std::string>>& files) {
  platform::testing::SetMemoryFiles(files);
}

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace fuzz
