// The developer family's screens, reached only by a scene change to their numbers: the letter
// playback test and the transition, text and balloon samples.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> DeveloperScreenRows();
