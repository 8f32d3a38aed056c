// Single-file archives ("4S") named after the file they hold.
#include <vector>

#include "engine/foundation/File.h"
#include "engine/foundation/PakArchive.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 116, 120 and 116 are the character codes of "txt", so this name stands for a.txt, opened
  // below.
  fuzz::ServeAsFile("a116120116.pak", data, size);
  ReadSingleFilePakName("a116120116.pak");
  CFile file;
  if (file.Open("a.txt")) {
    // One byte over the size: the read asks past the end, and an empty file still gets a buffer.
    std::vector<uint8_t> buffer(static_cast<size_t>(file.GetSize()) + 1);
    file.Read(buffer.data(), 1, static_cast<unsigned int>(buffer.size()));
  }
  return 0;
}
