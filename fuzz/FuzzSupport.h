// Shared by the fuzz targets: a private folder that is the current folder for the whole run.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline void EnterScratchFolder() {
  static bool entered = false;
  if (entered) return;
  entered = true;
  char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) abort();
}

inline void WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

}  // namespace fuzz
