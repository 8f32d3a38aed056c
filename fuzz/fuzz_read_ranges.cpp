// save\read.sav as the game object reads it at start: the input served as the packed file and,
// unpacked, as its payload; what loads must store the same again and take further marks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "engine/foundation/SerialStream.h"
#include "game/scenario/script/ReadRangeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ServeAsFile("save\\read.sav", data, size);
  CReadRangeTable table;
  table.Load("save\\read.sav");
  CSerialStream stream(false);
  stream.GetBuffer().assign(data, data + size);
  table.LoadPayload(stream);
  CSerialStream stored(true);
  table.StorePayload(stored);
  CReadRangeTable again;
  stored.SetDirection(false);
  again.LoadPayload(stored);
  CSerialStream restored(true);
  again.StorePayload(restored);
  if (restored.GetBuffer() != stored.GetBuffer()) std::abort();  // what loaded stores the same again
  for (const auto& entry : table.GetEntries()) {
    (void)table.IsScriptRead(entry->path);
    table.SetRead(entry->path, 5, true);
    table.SetRead(entry->path, 5, false);
  }
  fuzz::ServeAsFiles({});
  return 0;
}
