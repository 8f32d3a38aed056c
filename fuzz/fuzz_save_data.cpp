// The saved records as the game reads them at start: the input is served both as the packed
// files save\cfg.sav and save\save01.sav and, unpacked, as their content, so the records' own
// loading is reached without first passing the unpacking. The settings record (600 KB of
// gallery progress) is made once and loaded again by every run.
#include <cstdint>
#include <cstddef>

#include "FuzzSupport.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/SaveData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = fuzz::Bytes(data, size);
  fuzz::ServeAsFiles({{"save\\cfg.sav", bytes}, {"save\\save01.sav", bytes}});

  static CSaveData save;  // every load replaces all of it
  // The packed file, else the input as the file's content: one load of the record per run.
  if (!save.Load("save\\save01.sav")) save.LoadPayload(data, size);
  // What loaded must store again, and every value it holds reach the keyed and numbered reads.
  static CSerialStream stored(true);
  stored.GetBuffer().clear();
  save.Serialize(stored);
  CParamBlock& params = save.GetPlayData()->params;
  // A seventh of the keys per run, which seventh chosen by the input: every key over the runs.
  for (int category = 0; category <= 143; ++category)
    for (int index = static_cast<int>(size % 7); index <= 36; index += 7) (void)params.Get(category, index);
  for (int n = 0; n < CPlayData::kIntCount; n += 7) (void)save.GetPlayData()->GetInt(n);

  static CConfigData config;  // loads save\cfg.sav; never written, see below
  config.SetAutoSave(false);
  if (!config.Load()) config.LoadPayload(data, size);
  fuzz::ServeAsFiles({});
  return 0;
}
