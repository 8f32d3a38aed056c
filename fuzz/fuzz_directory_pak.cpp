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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("d.pak", data, size);
  std::vector<PakRecord> records;
  ReadPakDirectory("d.pak", &records);
  // Every listed entry, as the game would ask for it (the walk-up finds d.pak first).
  for (size_t i = 0; i < records.size() && i < 8; ++i) ReadAll("d\\" + records[i].name);
  ReadAll("d\\a.txt");
  ReadAll("d/A.TXT");
  return 0;
}
