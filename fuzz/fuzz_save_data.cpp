// The saved records as the game reads them at start: the input is served both as the packed
// files save\cfg.sav and save\save01.sav and, unpacked, as their content, so the records' own
// loading is reached without first passing the unpacking.
#include <cstdint>
#include <cstddef>

#include "FuzzSupport.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = fuzz::Bytes(data, size);
  fuzz::ServeAsFiles({{"save\\cfg.sav", bytes}, {"save\\save01.sav", bytes}});

  CSaveData save;
  save.Load("save\\save01.sav");
  save.LoadPayload(data, size);
  // What loaded must store again, and every value it holds reach the keyed and numbered reads.
  CSerialStream stored(true);
  save.Serialize(stored);
  CParamBlock& params = save.GetPlayData()->params;
  for (int category = 0; category <= 143; ++category)
    for (int index = 0; index <= 36; ++index) (void)params.Get(category, index);
  for (int n = 0; n < CPlayData::kIntCount; n += 7) (void)save.GetPlayData()->GetInt(n);

  CConfigData config;  // loads save\cfg.sav
  config.SetAutoSave(false);
  config.LoadPayload(data, size);
  fuzz::ServeAsFiles({});
  return 0;
}
