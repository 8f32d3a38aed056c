// The sample set's save slots. Slots 1 and 3 hold what the game itself stores at two points of a
// play of the sample game (its first seed, every question given its first answer), so a load
// resumes where the slot's memo and figures say; slot 2 holds clear data as the end screen
// writes it, and slot 4 a file with no game in it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

class CSaveData;

namespace sampledata {

// A point of a play as the game stores it: the play data's numbered ints that differ from a new
// game's, the events seen and last started, the letters read; and the talk scene's state there.
struct PlayPoint {
  struct Layer {
    int key;
    int kind;  // 0 a picture, 2 a colour, 4 a backdrop
    const char* file;
    uint32_t colour;
  };
  struct LastEvent {
    int category, number, id;
  };
  std::vector<std::pair<int, int32_t>> ints;
  std::vector<int32_t> seenEvents;
  std::vector<LastEvent> lastEvents;
  std::vector<std::string> readLetters;
  const char* script;   // the event played last
  const char* speaker;  // and its last line, still in the message window
  const char* line;
  std::vector<Layer> layers;
  const char* music;  // looping on music channel 0 at volume 80
};

// April's second week, at the work hub before its first action (slot 1).
const PlayPoint& SecondWeekAtTheHub();
// April's month's end, at home (slot 3).
const PlayPoint& MonthEndAtHome();

// The save holds the point (its other fields as a new game's).
void StorePlayPoint(const PlayPoint& point, CSaveData* save);

void AddSampleSaves(SampleDataWriter& writer);

}  // namespace sampledata
