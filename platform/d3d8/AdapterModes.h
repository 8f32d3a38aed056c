// What the adapter learns outside the tests' seam: the display modes the window layer offers,
// its current one, and the play tests' environment hook.
#pragma once

#include <vector>

#include "platform/d3d8/d3d8.h"

namespace platform::d3d8 {

// The window layer's mode list through EnumDisplaySettingsA (16-bit modes as D3DFMT_R5G6B5,
// 32-bit ones as D3DFMT_X8R8G8B8), so that both layers offer the same modes.
std::vector<D3DDISPLAYMODE> DesktopModeList();
// The window layer's current mode, in the format of its depth as the list gives it.
D3DDISPLAYMODE CurrentDesktopMode();

// VELMORA_TEST_REFUSE_DEVICES ("HAL,SW,REF", any of them) refuses those device types, so a play
// test can run the real program without Direct3D. Read once; nothing when it is not set.
void ApplyTestEnvironment();

}  // namespace platform::d3d8
