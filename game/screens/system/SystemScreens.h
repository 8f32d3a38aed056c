// The system family's screens: save and load (of the running game and of clear data) and the
// two status pages.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> SystemScreenRows();
