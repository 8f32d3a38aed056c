// The settings a player left in a game folder's save\cfg.sav, written before the program starts
// there, as a player's earlier run would have left them.
#pragma once

#include <string>

namespace gametest {

// save\cfg.sav in `folder` naming the display mode (0 window, 16 or 32 full screen), every other
// setting its default; false when it could not be written.
bool WriteScreenModeSettings(const std::string& folder, int mode);

}  // namespace gametest
