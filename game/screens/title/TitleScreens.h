// The title family's screens: the start-up chain (boot, logo, notice, pause, title animation),
// the title menu and the end screen.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> TitleScreenRows();
