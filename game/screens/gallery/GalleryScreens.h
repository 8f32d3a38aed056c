// The gallery family's screens: the picture gallery and its viewer, the replay gallery and the
// music room.
#pragma once

#include <span>

#include "game/shell/OuterSceneTable.h"

std::span<const OuterSceneRow> GalleryScreenRows();
