// What the sample game's screens and scripts open: the files each screen opens by name, and the
// files a script's commands name or make the talk scene open. The tests of the set's files and
// of the words on its pictures both read it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/sample-data/lib/SampleData.h"

class CAdvCommandControl;

namespace sampleinventory {

// The whole set, the game's and the developer samples', added to a writer once per test program
// and kept in memory (nothing is written).
const sampledata::SampleDataWriter& SampleGameInMemory();

// The group of the developer screens, and of the noise layer's picture, which only the command
// samples their script picker plays turn on; every other group is a screen a player reaches.
extern const char kDeveloperScreens[];

bool EndsWith(const std::string& s, const char* tail);
// format with n put in (printf).
std::string Numbered(const char* format, int n);

// Every file the game's screens open by name, by the screen that opens it.
const std::map<std::string, std::vector<std::string>>& ScreenInventory();
// The numbered families (the item popups, the hub's buttons, the staff roll, the tracks and the
// per-tab tables) and the backdrops of the other times of day.
std::vector<std::string> NumberedInventory();

// The files a loaded script opens: the pictures and sounds its commands name, the names of the
// three list commands (which leave out the folder and the extension), the reduced copy of every
// picture a layer shows, the whole time-of-day backdrop a backdrop picture stands for, and the
// noise layer's picture.
std::vector<std::string> FilesAScriptOpens(CAdvCommandControl& script);

}  // namespace sampleinventory
