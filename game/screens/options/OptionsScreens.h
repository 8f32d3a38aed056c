// The options family's screens: the options screen with its six pages, and the help pages.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> OptionsScreenRows();
