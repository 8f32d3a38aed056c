// The adapter's mode list as the window layer offers it (the desktop mode itself is set through
// SetDesktopMode of D3D8Testing.h).
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

void SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);

}  // namespace platform::d3d8
