// Hands the outer scene factory the makers of the screens built here; the program calls it
// once before the game thread starts.
#pragma once

void RegisterOuterScreens();
