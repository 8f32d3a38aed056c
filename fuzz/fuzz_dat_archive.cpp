// The .dat readers: the input served as a directory archive and as a single coded file, each
// entry read whole through its reader.
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/foundation/LZSSArchiveFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/window/MessageBox.h"

namespace {
void ReadAll(IFileImpl& reader, const char* path) {
  if (reader.Open(path) != 1) return;
  std::vector<uint8_t> buffer(4096);
  while (reader.Read(buffer.data(), 7, 100) > 0) {
  }
  reader.Close();
}
}  // namespace

// A damaged file asks the player to reinstall: the box is only recorded, never shown.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VELMORA_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFiles({{"d.dat", fuzz::Bytes(data, size)}, {"s.txt.dat", fuzz::Bytes(data, size)}});
  CLZSSArchiveFile archive;
  ReadAll(archive, "d\\table\\numbers.csv");
  ReadAll(archive, "d\\readme.txt");
  CLZSSSingleFile single;
  ReadAll(single, "s.txt");
  platform::ClearRecordedMessageBoxes();
  return 0;
}
