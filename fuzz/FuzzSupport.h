// Shared by the fuzz targets: a private folder that is the current folder for the whole run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::string& ScratchFolder() {
  static std::string folder;
  return folder;
}

// Removed when the run ends normally; a crash leaves it for a look.
inline void EnterScratchFolder() {
  if (!ScratchFolder().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) abort();
  ScratchFolder() = pattern;
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(ScratchFolder(), ec);
  });
}

inline void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace fuzz
