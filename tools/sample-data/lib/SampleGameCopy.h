// The sample game for a test suite: a copy of the set the build wrote once with the tool (writing
// it anew takes most of a minute under the sanitizers), or, in a suite the build has not told
// where that set is (VELMORA_SAMPLE_GAME), the set written afresh. Also the parts of the set that
// a suite writes for itself.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

inline bool WriteSampleGame(const std::string& folder) {
#ifdef VELMORA_SAMPLE_GAME
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error)
    std::filesystem::copy(VELMORA_SAMPLE_GAME, folder,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                          error);
  if (!error) return true;
#endif
  return WriteSampleData(folder);
}

// A part of the sample data: the files the adders put in a writer, written into folder.
template <typename... Add>
bool WriteSamples(const std::string& folder, Add... add) {
  SampleDataWriter writer(folder);
  (add(writer), ...);
  return writer.Write();
}

}  // namespace sampledata
