// Directory archives ("4A") found by walking up a path, then read through the file object.
// The input is the only file there is (FuzzSupport.h): the walk-up never reaches the disc.
#include <string>
#include <vector>

#include "engine/foundation/File.h"
#include "engine/foundation/PakArchive.h"
#include "fuzz/FuzzSupport.h"

namespace {
void ReadAll(const std::string& name) {
  CFile file;
  if (!file.Open(name.c_str())) return;
  static std::vector<uint8_t> buffer(4096);
  file.GetSize();
  while (file.Read(buffer.data(), 7, 100) > 0) {
  }
  file.Seek(-5, 2);
  file.Read(buffer.data(), 1, 10);
}
}  // namespace

// The archive stands one folder below the top, wherever the fuzzer runs: a walk-up that finds
// nothing tries the folder above it and the top, and costs the same in every working folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("Z:\\f\\d.pak", data, size);
  std::vector<PakRecord> records;
  ReadPakDirectory("Z:\\f\\d.pak", &records);
  // Every listed entry, as the game would ask for it (the walk-up finds d.pak first).
  for (size_t i = 0; i < records.size() && i < 8; ++i) ReadAll("Z:\\f\\d\\" + records[i].name);
  ReadAll("Z:\\f\\d\\a.txt");
  ReadAll("Z:/f/d/A.TXT");
  return 0;
}
