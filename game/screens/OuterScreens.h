// Puts every screen family's rows into the outer scene table; the program calls it once before
// the game thread starts.
#pragma once

void RegisterOuterScreens();
