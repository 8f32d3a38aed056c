// Two scripts that use every picture and effect command and every sound, wait and flow command
// once or more with plausible arguments, and the pictures, rule, music, sound effects and voices
// they name that the rest of the set does not hold.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

namespace sampledata {

extern const char kPictureCommandScript[];  // pictures and effects (types 9-22, 51-54)
extern const char kSoundCommandScript[];    // sound, waits and flow (types 0-2, 30-48, 50, 60, 70)

// A free picture of 300 x 200 (with its thumbnail) and the rule picture of the transitions.
extern const char kSampleFreePicture[];
extern const char kSampleRulePicture[];

// The commands of a script worth a look, by name: the id of each in its script.
struct NamedCommand {
  const char* name;
  uint32_t id;
};
const std::vector<NamedCommand>& PictureCommandMarks();
const std::vector<NamedCommand>& SoundCommandMarks();

void AddPictureCommandSamples(SampleDataWriter& writer);

}  // namespace sampledata
