// Tables as the game reads them, under every combination of the reader's options.
#include <string>

#include "engine/foundation/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint8_t options = data[0];
  CCsvReader reader;
  reader.SetSpaceSeparates(options & 1);
  reader.SetCommaSeparates(options & 2);
  reader.SetCollapseSpaces(options & 4);
  reader.SetCollapseCommas(options & 8);
  reader.LoadMemory(data + 1, static_cast<uint32_t>(size - 1));
  std::string fields[6];
  while (reader.ReadFields(6, fields)) {
  }
  reader.SeekRecord(3);
  reader.ReadFields(0, nullptr);
  return 0;
}
