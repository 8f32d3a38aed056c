// The saved records as the game reads them at start: the input is served as a packed file,
// save\cfg.sav when the length it announces unpacked is the settings record's (600 KB of
// gallery progress, far more than any save holds), else save\save01.sav; the record whose file
// it is not, and the one whose file does not unpack, take the input as their content, so the
// records' own loading is reached without first passing the unpacking. A run so unpacks at
// most once, and only settings-sized inputs unpack that much. Both records are made once and
// loaded again by every run.
#include <cstdint>
#include <cstddef>

#include "FuzzSupport.h"
#include "engine/foundation/SerialStream.h"
#include "game/shell/data/ConfigData.h"
#include "game/shell/data/RecordStream.h"
#include "game/shell/data/SaveData.h"

namespace {

// The unpacked length a packed file announces in its last four bytes (little-endian).
uint32_t AnnouncedLength(const uint8_t* data, size_t size) {
  uint32_t length = 0;
  if (size < 4) return length;
  for (size_t i = 0; i < 4; ++i) length |= static_cast<uint32_t>(data[size - 4 + i]) << (8 * i);
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool settings = AnnouncedLength(data, size) >= CConfigData::kStoredSize;
  fuzz::ServeAsFile(settings ? "save\\cfg.sav" : "save\\save01.sav", data, size);

  static CSaveData save;  // every load replaces all of it
  // Both records unpack into one stream kept across runs: a fresh block each run, as large as
  // the length the input announces (600 KB for the settings), cost its mapping and a fault a
  // page, most of such a run's time.
  static CRecordStream unpacked(false);
  // The packed file, else the input as the file's content: one load of the record per run. The
  // file not served is simply missing, the same every run, and is not asked for.
  if (settings || !save.Load("save\\save01.sav", unpacked)) save.LoadPayload(data, size);
  // What loaded must store again, and every value it holds reach the keyed and numbered reads.
  static CRecordStream stored(true);  // as the game stores a save
  stored.GetBuffer().clear();
  save.Serialize(stored);
  CParamBlock& params = save.GetPlayData()->params;
  // A seventh of the keys per run, which seventh chosen by the input: every key over the runs.
  for (int category = 0; category <= 143; ++category)
    for (int index = static_cast<int>(size % 7); index <= 36; index += 7) (void)params.Get(category, index);
  for (int n = 0; n < CPlayData::kIntCount; n += 7) (void)save.GetPlayData()->GetInt(n);

  static CConfigData config;  // loads save\cfg.sav; never written, see below
  config.SetAutoSave(false);
  if (!settings || !config.Load(unpacked)) config.LoadPayload(data, size);
  fuzz::ServeAsFiles({});
  return 0;
}
