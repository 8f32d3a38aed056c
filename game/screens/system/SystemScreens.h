// The system family's screens: the two status pages (and the save and load screens).
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> SystemScreenRows();
